// The inverse DCT of transposed blocks: every form and path against the model in guarded memory, the
// worked values, a destination over the second block, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "models/mpeg2dv.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace {

using oxavc::test::GuardedBlock;

// Runs one form on blocks a (and b) with the counts; returns the outputs by channel, row and column.
struct Outputs {
  // Holds 64 entries per channel in row order; the second vector stays empty for the single-block
  // forms.
  std::vector<int32_t> values[2];
  bool gapsIntact = true;
};

// Widths and steps are in bytes: a residual pair has 8 * 2 * 2 = 32 per row, a single block of
// samples 8. The C1R forms ignore b and countB.
Outputs runForm(bool residual, bool pair, const int16_t* a, const int16_t* b, int countA, int countB, int padding) {
  const int element = residual ? 2 : 1, width = 8 * element * (pair ? 2 : 1);
  GuardedBlock block(width, 8, width + padding);
  block.poison();
  PrimStatus status;
  if (residual) {
    auto* d = block.as<int16_t>();
    status = pair ? oxaiDCT8x8Inv_AANTransposed_16s_P2C2R(a, b, d, block.step(), countA, countB)
                  : oxaiDCT8x8Inv_AANTransposed_16s_C1R(a, d, block.step(), countA);
  } else {
    status = pair ? oxaiDCT8x8Inv_AANTransposed_16s8u_P2C2R(a, b, block.origin(), block.step(), countA, countB)
                  : oxaiDCT8x8Inv_AANTransposed_16s8u_C1R(a, block.origin(), block.step(), countA);
  }
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and this function returns
  // a value.
  EXPECT_EQ(status, StatusOk);
  Outputs result;
  result.gapsIntact = block.gapsIntact();
  for (int channel = 0; channel < (pair ? 2 : 1); ++channel)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        // Byte offset in the row. The outputs of a pair alternate, so residual column 3 of the
        // second block is at (2 * 3 + 1) * 2 = 14.
        const int at = (pair ? 2 * c + channel : c) * element;
        int16_t value16 = 0;
        // With padding 3 a residual pair steps by 35 bytes, so rows can start at odd addresses;
        // memcpy needs no alignment.
        if (residual) std::memcpy(&value16, block.row(r) + at, 2);
        result.values[channel].push_back(residual ? value16 : block.row(r)[at]);
      }
  return result;
}

std::vector<int32_t> model(const int16_t* coefficients, int count, bool residual) {
  std::vector<int32_t> out(64);
  oxavc::model::idctTransposed(coefficients, count, residual, out.data());
  return out;
}

// Random blocks for every path: full and reduced transforms of coefficients that fit the path, harsh
// values that wrap the sums, and the fills, in both output types and both layouts, with odd padding.
TEST(InverseDctTransposed, AgainstTheModel) {
  std::mt19937 random(130);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 800; ++round) {
    // Four successive rounds go through the four forms: round 5 is residual and single, round 6
    // samples and paired.
    const bool residual = round % 2, pair = round / 2 % 2;
    SCOPED_TRACE(::testing::Message() << (residual ? "16s" : "16s8u") << (pair ? " P2C2R" : " C1R") << ", round "
                                      << round);
    int16_t blocks[2][64];
    int counts[2];
    for (int k = 0; k < 2; ++k) {
      // Counts from 10 up take the full transform, 1 to 9 the reduced one, 0 and below the fills.
      counts[k] = between(0, 3) ? between(-2, 64) : 10 - between(0, 1);  // both sides of 9 | 10 often
      // Every seventh round draws from the full 16-bit range. As 7 shares no factor with 4, all
      // four forms get such rounds.
      const int most = round % 7 == 0 ? 32767 : between(0, 1) ? 2047 : 300;
      for (int at = 0; at < 64; ++at) {
        const bool corner = at / 8 < 4 && at % 8 < 4;
        // The last factor is 0 or 1. Below count 10 about half of the values outside the 4x4
        // corner survive, so a reduced path that read them would differ from the model.
        blocks[k][at] = int16_t(between(-most - 1, most) * (counts[k] >= 10 || corner || between(0, 1)));
      }
    }
    // The padding goes 0, 3, 6: no gap, an odd step and an even one.
    const Outputs got = runForm(residual, pair, blocks[0], blocks[1], counts[0], counts[1], round % 3 * 3);
    EXPECT_TRUE(got.gapsIntact);
    for (int k = 0; k < (pair ? 2 : 1); ++k)
      EXPECT_EQ(got.values[k], model(blocks[k], counts[k], residual)) << "block " << k << ", count " << counts[k];
  }
}

TEST(InverseDctTransposed, WorkedValues) {
  struct Case {
    const char* name;
    // Index of the one non-zero coefficient. The block is transposed, so index 1 varies down the
    // rows and index 8 along a row.
    int element;
    int16_t value;
    int count;
    bool residual;
    std::vector<int32_t> firstRow, firstColumn;
  };
  // 100 / 8 is 12.5: the transforms give 13, the fill 12. A count of -1 still fills samples from
  // the DC but makes residuals 0. -2100 / 8 is below -262 and is clamped to -256.
  const Case cases[] = {
      {"DC 100 by transform", 0, 100, 10, false, std::vector<int32_t>(8, 13), std::vector<int32_t>(8, 13)},
      {"DC 100 reduced", 0, 100, 5, true, std::vector<int32_t>(8, 13), std::vector<int32_t>(8, 13)},
      {"DC 100 filled", 0, 100, 0, true, std::vector<int32_t>(8, 12), std::vector<int32_t>(8, 12)},
      {"DC 100, count -1, samples", 0, 100, -1, false, std::vector<int32_t>(8, 12), std::vector<int32_t>(8, 12)},
      {"DC 100, count -1, residuals", 0, 100, -1, true, std::vector<int32_t>(8, 0), std::vector<int32_t>(8, 0)},
      {"DC -9 filled, samples", 0, -9, 0, false, std::vector<int32_t>(8, 0), std::vector<int32_t>(8, 0)},
      {"DC -9 filled, residuals", 0, -9, 0, true, std::vector<int32_t>(8, -1), std::vector<int32_t>(8, -1)},
      {"DC -2100 filled, residuals", 0, -2100, 0, true, std::vector<int32_t>(8, -256), std::vector<int32_t>(8, -256)},
      {"vertical frequency 1", 1, 100, 1, true, std::vector<int32_t>(8, 18), {18, 15, 10, 4, -3, -10, -15, -17}},
      {"horizontal frequency 1", 8, 100, 64, true, {17, 15, 10, 4, -3, -10, -15, -17}, std::vector<int32_t>(8, 17)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t block[64] = {};
    block[c.element] = c.value;
    const Outputs got = runForm(c.residual, false, block, block, c.count, c.count, 0);
    const std::vector<int32_t>& v = got.values[0];
    EXPECT_EQ(std::vector<int32_t>(v.begin(), v.begin() + 8), c.firstRow);
    std::vector<int32_t> column;
    for (int r = 0; r < 8; ++r) column.push_back(v[std::size_t(8 * r)]);
    EXPECT_EQ(column, c.firstColumn);
  }
  // All 64 coefficients 32767: the sums wrap.
  int16_t full[64];
  std::fill_n(full, 64, int16_t(32767));
  const std::vector<int32_t> samples = runForm(false, false, full, full, 64, 64, 0).values[0];
  EXPECT_EQ(std::vector<int32_t>(samples.begin(), samples.begin() + 8),
            (std::vector<int32_t>{255, 255, 0, 0, 0, 0, 0, 255}));
  // The same sums as residuals: the five places clamped to 0 as samples reach -256 here, and the
  // upper limit is 255 in both types.
  const std::vector<int32_t> residuals = runForm(true, false, full, full, 64, 64, 0).values[0];
  EXPECT_EQ(std::vector<int32_t>(residuals.begin(), residuals.begin() + 8),
            (std::vector<int32_t>{255, 255, -256, -256, -256, -256, -256, 255}));
  // An element outside the corner is not read by the reduced path.
  int16_t corner[64] = {100};
  corner[4] = 1000;
  int16_t dcOnly[64] = {100};
  // With count 9 the 1000 in row 0, column 4 must have no effect, which leaves the DC alone: 13 by
  // either transform, so the model may run with count 10. With count 10 the 1000 is read and the
  // outputs must differ.
  EXPECT_EQ(runForm(true, false, corner, corner, 9, 9, 0).values[0], model(dcOnly, 10, true));
  EXPECT_NE(runForm(true, false, corner, corner, 10, 10, 0).values[0], model(corner, 9, true));
}

// The second block lies in the destination's rows: it is read after the first block is stored.
TEST(InverseDctTransposed, DestinationOverTheSecondBlock) {
  alignas(16) int16_t memory[8 * 16 + 64] = {};
  int16_t first[64] = {};
  first[0] = 800;            // residuals of 100 everywhere
  int16_t* second = memory;  // rows 0..3 of the destination, 16 elements each
  for (int k = 0; k < 64; ++k) second[k] = int16_t(k % 5);
  int16_t expectedSecond[64];
  std::memcpy(expectedSecond, second, sizeof expectedSecond);
  // Storing the first block replaces the even columns before the second is read: element 22 (row
  // 1, column 3) goes from 22 % 5 = 2 to 100. The odd columns keep the second block's values.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) expectedSecond[16 * r + 2 * c] = 100;
  // Count 0 fills the first output with 800 / 8 = 100, which needs no rounding. The step of 32
  // bytes is 16 elements.
  ASSERT_EQ(oxaiDCT8x8Inv_AANTransposed_16s_P2C2R(first, second, memory, 32, 0, 64), StatusOk);
  std::vector<int32_t> expected(64);
  oxavc::model::idctTransposed(expectedSecond, 64, true, expected.data());
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(memory[16 * r + 2 * c], 100);
      EXPECT_EQ(memory[16 * r + 2 * c + 1], expected[std::size_t(8 * r + c)]) << r << ", " << c;
    }
}

// The same for samples: when the second block is read, its low bytes are the first block's samples.
TEST(InverseDctTransposed, SampleDestinationOverTheSecondBlock) {
  // These 128 bytes are exactly the 8 rows of 16 samples that the call writes, so the expected
  // input has to be copied before it.
  alignas(16) int16_t second[64];
  for (int k = 0; k < 64; ++k) second[k] = int16_t(3 * k - 90);
  auto* samples = reinterpret_cast<uint8_t*>(second);
  int16_t first[64] = {};
  first[0] = 800, first[9] = -370;
  int32_t firstOut[64], secondOut[64];
  oxavc::model::idctTransposed(first, 64, false, firstOut);
  int16_t seen[64];
  std::memcpy(seen, second, sizeof seen);
  // This byte is the low half of element 8 * r + c on a little-endian machine; the high half
  // stays. Element 10 is -60, or 0xFFC4, and a sample of 100 over its low byte would make it
  // 0xFF64, -156.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) reinterpret_cast<uint8_t*>(seen)[16 * r + 2 * c] = uint8_t(firstOut[8 * r + c]);
  oxavc::model::idctTransposed(seen, 64, false, secondOut);
  ASSERT_EQ(oxaiDCT8x8Inv_AANTransposed_16s8u_P2C2R(first, second, samples, 16, 64, 64), StatusOk);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(samples[16 * r + 2 * c], firstOut[8 * r + c]) << r << ", " << c;
      EXPECT_EQ(samples[16 * r + 2 * c + 1], secondOut[8 * r + c]) << r << ", " << c;
    }
}

TEST(InverseDctTransposed, Refusals) {
  // With count 0 a DC of 8 would fill the outputs with 1, which differs from the 7 and the 0 that
  // the destinations hold, so a write by a refused call would show.
  int16_t block[64] = {8};
  uint8_t samples[8 * 16];
  std::fill_n(samples, sizeof samples, uint8_t(7));
  int16_t residuals[8 * 16] = {};
  // Step 0 is wrong as well: the null pointer is reported first.
  EXPECT_EQ(oxaiDCT8x8Inv_AANTransposed_16s8u_C1R(nullptr, samples, 0, 0), StatusNullPointer);
  EXPECT_EQ(oxaiDCT8x8Inv_AANTransposed_16s8u_P2C2R(block, nullptr, samples, 16, 0, 0), StatusNullPointer);
  EXPECT_EQ(oxaiDCT8x8Inv_AANTransposed_16s_C1R(block, nullptr, 16, 0), StatusNullPointer);
  for (const int32_t step : {0, -1}) {
    EXPECT_EQ(oxaiDCT8x8Inv_AANTransposed_16s8u_C1R(block, samples, step, 0), StatusStepTooSmall);
    EXPECT_EQ(oxaiDCT8x8Inv_AANTransposed_16s8u_P2C2R(block, block, samples, step, 0, 0), StatusStepTooSmall);
    EXPECT_EQ(oxaiDCT8x8Inv_AANTransposed_16s_P2C2R(block, block, residuals, step, 0, 0), StatusStepTooSmall);
  }
  EXPECT_TRUE(std::all_of(samples, samples + sizeof samples, [](uint8_t v) { return v == 7; }));
  EXPECT_TRUE(std::all_of(residuals, residuals + 128, [](int16_t v) { return v == 0; }));
}

}  // namespace
