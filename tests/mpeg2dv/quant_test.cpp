// MPEG-2 quantisation: all four functions against the model on random and extreme blocks, worked
// values, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "models/mpeg2dv.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace {

using u8 = std::uint8_t;
#include "../../src/mpeg2dv/tables/matrices.inc"

using oxavc::test::GuardedBlock;

// A block at the end of a page, as the functions work in place.
struct InPlace {
  GuardedBlock memory{128, 1, 128};
  int16_t* block() const { return memory.as<int16_t>(); }
  // Returns a copy, so a source saved before a call survives the in-place work. The braces pick
  // the iterator-range constructor, as pointers do not convert to int16_t.
  std::vector<int16_t> values() const { return {block(), block() + 64}; }
};

TEST(Quantise, ForwardAgainstTheModel) {
  std::mt19937 random(105);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  float defaults[64];
  // The forward functions take reciprocals. The expected defaults are 1 / W rounded to six
  // decimals, so a weight of 19 would give 0.052632.
  for (int k = 0; k < 64; ++k) defaults[k] = float(std::round(1e6 / kDefaultIntraMatrix[k]) / 1e6);
  InPlace data;
  for (int round = 0; round < 600; ++round) {
    const int kind = round % 4;  // intra, intra with the default weights, non-intra weighted, non-intra flat
    SCOPED_TRACE(::testing::Message() << "kind " << kind << ", round " << round);
    const bool extremes = round % 5 == 0;
    int16_t* block = data.block();
    // In an extreme round a value is 0 about half the time, else one end of the 16-bit range. Five
    // shares no factor with four, so each kind gets such rounds.
    for (int k = 0; k < 64; ++k)
      block[k] = int16_t(extremes ? (between(0, 1) ? 32767 : -32768) * between(0, 1) : between(-3000, 3000));
    const std::vector<int16_t> source = data.values();
    // Mostly 1..112, with one draw in eight from -3..2 to include negative scales. The forward
    // functions refuse 0 with StatusZeroDivisor, so it is skipped below.
    const int32_t qp = between(0, 7) == 0 ? between(-3, 2) : between(1, 112);
    if (qp == 0) continue;
    float weights[64];
    for (float& w : weights) w = 1.0f / float(between(1, 255));
    int32_t count = -1;
    PrimStatus status;
    // A null matrix means the default weights in the intra function, but no weighting in the
    // non-intra one.
    if (kind < 2) status = oxaiQuantIntra_MPEG2_16s_C1I(block, qp, kind == 0 ? weights : nullptr, &count);
    else status = oxaiQuant_MPEG2_16s_C1I(block, qp, kind == 2 ? weights : nullptr, &count);
    ASSERT_EQ(status, StatusOk);
    std::vector<int16_t> expected(64);
    for (int k = 0; k < 64; ++k) {
      const float m = kind == 1 ? defaults[k] : weights[k];
      expected[std::size_t(k)] = kind < 2 && k == 0 ? source[0]
                                 : kind == 3        ? oxavc::model::quantiseFlat(source[std::size_t(k)], qp)
                                                    : oxavc::model::quantiseFloat(source[std::size_t(k)], qp, m);
    }
    EXPECT_EQ(data.values(), expected);
    // For intra the count leaves out the DC, which passes through unquantised: kind < 2 is 1 as an
    // integer, so 63 values from index 1 are counted.
    EXPECT_EQ(count, oxavc::model::nonZero(expected.data() + (kind < 2), 64 - (kind < 2)));
  }
}

TEST(Quantise, InverseAgainstTheModel) {
  std::mt19937 random(106);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  InPlace data;
  for (int round = 0; round < 600; ++round) {
    const int kind = round % 3;  // intra, non-intra weighted, non-intra flat
    SCOPED_TRACE(::testing::Message() << "kind " << kind << ", round " << round);
    const bool harsh = round % 4 == 0;  // products beyond 16 bits
    int16_t* block = data.block();
    // Chance in 64ths that a position gets a drawn value: 0 gives an empty block, 64 draws them
    // all.
    const int density = between(0, 64);
    for (int k = 0; k < 64; ++k)
      block[k] = int16_t(between(0, 63) >= density ? 0 : harsh ? between(-32768, 32767) : between(-200, 200));
    if (kind == 0) block[0] = int16_t(between(-2048, 2047));
    const std::vector<int16_t> source = data.values();
    // QP 0 is allowed here, unlike in the forward functions.
    const int32_t qp = between(0, harsh ? 112 : 20);
    int16_t weights[64];
    for (int16_t& w : weights) w = int16_t(between(1, harsh ? 255 : 40));
    PrimStatus status;
    if (kind == 0) status = oxaiQuantInvIntra_MPEG2_16s_C1I(block, qp, weights);
    else status = oxaiQuantInv_MPEG2_16s_C1I(block, qp, kind == 1 ? weights : nullptr);
    ASSERT_EQ(status, StatusOk);
    std::vector<int16_t> expected = source;
    if (kind == 0) oxavc::model::dequantiseIntraBlock(expected.data(), qp, weights);
    else oxavc::model::dequantiseNonIntraBlock(expected.data(), qp, kind == 1 ? weights : nullptr);
    EXPECT_EQ(data.values(), expected);
  }
}

// Scales and weights beyond the standard: the products saturate on the right side of the range,
// and a QP below 0 flips the intra signs.
TEST(Quantise, InverseBeyondTheStandard) {
  std::mt19937 random(107);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int32_t scales[] = {-70000, -32768, -113, -1, 1, 2, 32767, 70000};
  InPlace data;
  for (int round = 0; round < 400; ++round) {
    const bool intra = round % 2 == 0;
    // Dividing by 2 first gives an intra round and the non-intra round after it the same scale;
    // the list repeats after 16 rounds, so it is run through 25 times.
    const int32_t qp = scales[round / 2 % 8];
    SCOPED_TRACE(::testing::Message() << "intra " << intra << ", QP " << qp << ", round " << round);
    int16_t* block = data.block();
    for (int k = 0; k < 64; ++k) block[k] = int16_t(between(0, 3) ? 0 : between(-32768, 32767));
    if (intra) block[0] = int16_t(between(-2048, 2047));  // the model's exact sum equals the saturating one
    int16_t weights[64];  // non-intra weights stay positive, where W x QP has a stated meaning
    for (int16_t& w : weights) w = int16_t(intra ? between(-32768, 32767) : between(1, 32767));
    const std::vector<int16_t> source = data.values();
    std::vector<int16_t> expected = source;
    if (intra) {
      ASSERT_EQ(oxaiQuantInvIntra_MPEG2_16s_C1I(block, qp, weights), StatusOk);
      oxavc::model::dequantiseIntraBlock(expected.data(), qp, weights);
    } else {
      // Negative scales are tried for intra only. Four of the eight are negative, which leaves 100
      // of the 200 non-intra rounds.
      if (qp < 0) continue;
      ASSERT_EQ(oxaiQuantInv_MPEG2_16s_C1I(block, qp, weights), StatusOk);
      oxavc::model::dequantiseNonIntraBlock(expected.data(), qp, weights);
    }
    EXPECT_EQ(data.values(), expected);
  }
}

TEST(Quantise, WorkedValues) {
  struct Case {
    const char* name;
    int function;  // 0 forward non-intra, 1 inverse intra, 2 inverse non-intra
    int16_t coefficient;
    int32_t qp;
    // Matters for function 0 alone; the inverse calls below pass the weights regardless.
    bool weighted;
    int16_t weight;  // 1/W for the forward function
    int16_t result;
  };
  // Unweighted, 3000 stays beyond 2047 at QP 1, while the weighted form clamps it; -3 / 2 is cut
  // towards zero to -1. The inverse intra value is level * QP * W / 16: 5 * 2 * 16 / 16 = 10, and
  // 100 * 32 * 16 / 16 = 3200 is held at 2047.
  const Case cases[] = {
      {"3000 at QP 1 unweighted stays", 0, 3000, 1, false, 0, 3000},
      {"3000 at QP 1, 1/16, clamps", 0, 3000, 1, true, 16, 2047},
      {"3000 at QP 2 unweighted", 0, 3000, 2, false, 0, 1500},
      {"-3 at QP 2 unweighted", 0, -3, 2, false, 0, -1},
      {"inverse intra 5 at QP 2, W 16", 1, 5, 2, true, 16, 10},
      {"inverse intra -5 at QP 2, W 16", 1, -5, 2, true, 16, -10},
      {"inverse intra 100 at QP 32, W 16: 3200 saturates", 1, 100, 32, true, 16, 2047},
      {"inverse non-intra -100 at QP 112, W 255 saturates", 2, -100, 112, true, 255, -2048},
      {"inverse intra -1 at QP 32768, W 1: -2048 saturates", 1, -1, 32768, true, 1, -2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t block[64] = {};
    // Index 1, because the intra functions treat index 0, the DC, apart.
    block[1] = c.coefficient;
    int32_t count = 0;
    float reciprocals[64];
    int16_t weights[64];
    // Unweighted cases have weight 0; dividing by 1 instead keeps the value finite, and the array
    // is then not passed.
    std::fill_n(reciprocals, 64, 1.0f / float(c.weight ? c.weight : 1));
    std::fill_n(weights, 64, c.weight);
    const PrimStatus status = c.function == 0
                                  ? oxaiQuant_MPEG2_16s_C1I(block, c.qp, c.weighted ? reciprocals : nullptr, &count)
                              : c.function == 1 ? oxaiQuantInvIntra_MPEG2_16s_C1I(block, c.qp, weights)
                                                : oxaiQuantInv_MPEG2_16s_C1I(block, c.qp, weights);
    ASSERT_EQ(status, StatusOk);
    // Index 63 is not compared: an even sum, such as the 10 of the first inverse case, changes it.
    EXPECT_EQ(block[1], c.result);
  }
  // QP 0 in the inverse: every quantised position is 0, and the even sum sets coefficient 63.
  int16_t block[64];
  std::fill_n(block, 64, int16_t(9));
  block[0] = 4;
  // The block doubles as its own weights, whose values cannot matter as QP 0 makes the products 0.
  // The DC keeps its 4, and that even sum turns coefficient 63 from 0 to 1.
  ASSERT_EQ(oxaiQuantInvIntra_MPEG2_16s_C1I(block, 0, block), StatusOk);
  EXPECT_EQ(block[0], 4);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[63], 1);
}

TEST(Quantise, Refusals) {
  int16_t block[64];
  std::fill_n(block, 64, int16_t(5));
  int32_t count = -1;
  const int16_t weights[64] = {};
  // Null weights are legal in the forward functions, so the first three calls are refused for the
  // null block or count alone.
  EXPECT_EQ(oxaiQuantIntra_MPEG2_16s_C1I(nullptr, 2, nullptr, &count), StatusNullPointer);
  EXPECT_EQ(oxaiQuantIntra_MPEG2_16s_C1I(block, 2, nullptr, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiQuant_MPEG2_16s_C1I(block, 2, nullptr, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiQuantIntra_MPEG2_16s_C1I(block, 0, nullptr, &count), StatusZeroDivisor);
  EXPECT_EQ(oxaiQuant_MPEG2_16s_C1I(block, 0, nullptr, &count), StatusZeroDivisor);
  // The intra inverse refuses null weights; the non-intra one accepts them as its flat form.
  EXPECT_EQ(oxaiQuantInvIntra_MPEG2_16s_C1I(block, 2, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInvIntra_MPEG2_16s_C1I(nullptr, 2, weights), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInv_MPEG2_16s_C1I(nullptr, 2, weights), StatusNullPointer);
  // Neither the null nor the zero-QP refusals may touch the count or the block.
  EXPECT_EQ(count, -1);
  EXPECT_TRUE(std::all_of(block, block + 64, [](int16_t v) { return v == 5; }));
}

}  // namespace
