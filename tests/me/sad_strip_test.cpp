// SAD strips and the first least SAD, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/me_metrics.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Strip = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, uint16_t*, int32_t);
using StripWithIndex = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, uint16_t*, int32_t, int32_t*);

constexpr struct {
  const char* name;
  Strip* strip;
  StripWithIndex* withIndex;  // null where the size has no xNI form
  int width;
} kStrips[] = {{"2x2", oxaiSAD2x2xN_8u16u_C1R, nullptr, 2},
               {"4x4", oxaiSAD4x4xN_8u16u_C1R, oxaiSAD4x4xNI_8u16u_C1R, 4},
               {"8x8", oxaiSAD8x8xN_8u16u_C1R, oxaiSAD8x8xNI_8u16u_C1R, 8},
               {"16x16", oxaiSAD16x16xN_8u16u_C1R, oxaiSAD16x16xNI_8u16u_C1R, 16}};

// Each form against the model, for counts that are and are not multiples of 8 and 16, with the
// reference rows at every alignment and touching either guard: each row is read over exactly
// N' + W - 1 bytes, and nothing past entry N' - 1 is written.
TEST(SadStrip, MatchesModelAtEveryAlignment) {
  Random random(21);
  for (const auto& form : kStrips)
    for (int n : {8, 15, 16, 24, 47})
      for (int padding = 0; padding < 16; ++padding)
        for (bool upwards : {false, true}) {
          const int count = n & ~7, width = form.width;
          const Edge edge = padding % 2 ? Edge::Start : Edge::End;
          const Fill fill = kAllFills[padding % 3];
          SCOPED_TRACE(::testing::Message() << form.name << " N " << n << " padding " << padding
                                            << (upwards ? " upwards" : "") << " " << nameOf(fill));
          const int rowBytes = count + width - 1, step = rowBytes + padding;
          GuardedBlock source(width, width, upwards ? -width - 5 : width, edge == Edge::End ? Edge::Start : Edge::End);
          GuardedBlock reference(rowBytes, width, upwards ? -step : step, edge);
          GuardedBlock output(2 * count, 1, 2 * count, Edge::End);
          random.fill<uint8_t>(source, fill);
          random.fill<uint8_t>(reference, fill);
          const std::vector<uint16_t> expected =
              model::strip(source.origin(), source.step(), reference.origin(), reference.step(), width, count);
          ASSERT_EQ(form.strip(source.origin(), source.step(), reference.origin(), reference.step(),
                               output.as<uint16_t>(), n),
                    StatusOk);
          std::vector<uint16_t> sums(count);
          std::memcpy(sums.data(), output.origin(), 2 * count);
          EXPECT_TRUE(sameSamples(expected, sums, count));
          if (!form.withIndex) continue;
          output.poison();
          int32_t index = -1;
          ASSERT_EQ(form.withIndex(source.origin(), source.step(), reference.origin(), reference.step(),
                                   output.as<uint16_t>(), n, &index),
                    StatusOk);
          std::memcpy(sums.data(), output.origin(), 2 * count);
          EXPECT_TRUE(sameSamples(expected, sums, count));
          EXPECT_EQ(index, model::firstLeast(expected));
        }
}

// Extremes and ties: every sum at its top, exact copies at two positions, equal sums everywhere,
// and a least sum beyond 32767 that a signed comparison would miss.
TEST(SadStrip, ExtremesAndFirstLeast) {
  std::vector<uint8_t> white(16 * 16, 255), black(64 * 16, 0);
  std::vector<uint16_t> sums(40, 7);
  int32_t index = -1;
  ASSERT_EQ(oxaiSAD16x16xNI_8u16u_C1R(white.data(), 16, black.data(), 64, sums.data(), 39, &index), StatusOk);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(sums[i], 65280) << i;
  for (int i = 32; i < 40; ++i) EXPECT_EQ(sums[i], 7) << i;  // 39 positions measure 32
  EXPECT_EQ(index, 0);

  // A reference of ramps: position i differs from the source by |i - 21| in every sample, then a
  // copy of the source again at position 29: the first of the two zeros wins.
  std::vector<uint8_t> source(8 * 8), reference(8 * 64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) reference[64 * y + x] = uint8_t(100 + x);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) source[8 * y + x] = uint8_t(100 + 21 + x);
  ASSERT_EQ(oxaiSAD8x8xNI_8u16u_C1R(source.data(), 8, reference.data(), 64, sums.data(), 40, &index), StatusOk);
  EXPECT_EQ(index, 21);
  EXPECT_EQ(sums[21], 0);
  EXPECT_EQ(sums[20], 64);

  // Sums near 40000 and 30000: the least is found above the signed range too.
  std::vector<uint8_t> flat(16 * 16, 200), stripe(16 * 48);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x) stripe[48 * y + x] = uint8_t(x >= 16 && x < 32 ? 50 : 40);
  ASSERT_EQ(oxaiSAD16x16xNI_8u16u_C1R(flat.data(), 16, stripe.data(), 48, sums.data(), 16, &index), StatusOk);
  EXPECT_EQ(sums[0], 256 * 160);
  EXPECT_EQ(sums[15], 16 * (15 * 150 + 160));
  EXPECT_EQ(index, 15);  // position 15 sees fifteen columns of 50
}

// The index of a long strip is counted beyond 16 bits.
TEST(SadStrip, IndexBeyondSixteenBits) {
  constexpr int kCount = 70000;
  std::vector<uint8_t> source(4 * 4, 9), reference(4 * (kCount + 3), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) reference[std::size_t(y) * (kCount + 3) + 69000 + x] = 9;
  std::vector<uint16_t> sums(kCount);
  int32_t index = -1;
  ASSERT_EQ(oxaiSAD4x4xNI_8u16u_C1R(source.data(), 4, reference.data(), kCount + 3, sums.data(), kCount, &index),
            StatusOk);
  EXPECT_EQ(index, 69000);
}

TEST(SadStrip, Refusals) {
  uint8_t block[16 * 40] = {};
  uint16_t sums[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int32_t index = 12345;
  for (const auto& form : kStrips) {
    SCOPED_TRACE(form.name);
    for (int n : {7, 1, 0, -1, -8, INT32_MIN})
      EXPECT_EQ(form.strip(block, 16, block, 40, sums, n), StatusSizeNotAllowed);
    EXPECT_EQ(form.strip(nullptr, 16, block, 40, sums, 8), StatusNullPointer);
    EXPECT_EQ(form.strip(block, 16, nullptr, 40, sums, 8), StatusNullPointer);
    EXPECT_EQ(form.strip(block, 16, block, 40, nullptr, 0), StatusNullPointer);
    if (form.withIndex) {
      EXPECT_EQ(form.withIndex(block, 16, block, 40, sums, 8, nullptr), StatusNullPointer);
      EXPECT_EQ(form.withIndex(block, 16, block, 40, sums, 3, &index), StatusSizeNotAllowed);
    }
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sums[i], i + 1);
  EXPECT_EQ(index, 12345);
}

}  // namespace
}  // namespace oxavc::test
