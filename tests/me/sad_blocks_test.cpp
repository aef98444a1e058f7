// Sub-block SADs, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/me_metrics.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Runs one form on a block pair and returns its sums widened.
template <class Sample, class Sum>
std::vector<int64_t> run(PrimStatus (*form)(const Sample*, int32_t, const Sample*, int32_t, Sum*), int count,
                         const Sample* src, int srcStep, const Sample* ref, int refStep) {
  // The form isn't told the count, so count must match the number of sums it writes: 4 for 8x8
  // sub-blocks, 16 for 4x4.
  std::vector<Sum> sums(count);
  // A fatal ASSERT can't be used here, because it returns without a value and this function
  // returns a vector.
  EXPECT_EQ(form(src, srcStep, ref, refStep, sums.data()), StatusOk);
  // Widening gives the 16-bit and 32-bit sums one type that compares directly with the model's
  // vector.
  return std::vector<int64_t>(sums.begin(), sums.end());
}

// Sample and Sum are deduced from the form passed in, so one body serves both the byte and the
// 16-bit forms.
template <class Sample, class Sum>
void expectMatchesModel(PrimStatus (*form)(const Sample*, int32_t, const Sample*, int32_t, Sum*), int size, int bits) {
  Random random(31);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills)
      for (int odd : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << size << "x" << size << " " << sizeof(Sample) * 8 << "-bit, " << bits
                                          << " bits, " << describe(layout) << ", " << nameOf(fill));
        // For bytes a step one larger is a real step to other samples, so the comparison with the
        // unchanged step would not hold.
        if (odd && sizeof(Sample) == 1) continue;
        // 16-bit forms take steps of whole samples and clear the low bit of any other: an even step and
        // the odd step one above it (33 and 32, -33 and -34) give the same sums.
        const auto block = [](const Layout& l) {
          // Words need an even step, so an odd padding loses its low bit: 3 gives 32 + 2 = 34.
          // Bytes keep the padding as it is.
          const int step = 16 * int(sizeof(Sample)) + (sizeof(Sample) == 2 ? l.padding & ~1 : l.padding);
          return GuardedBlock(16 * sizeof(Sample), 16, l.upwards ? -step : step, l.edge);
        };
        GuardedBlock source = block(layout), reference = block(kLayouts[(&layout - kLayouts + 1) % 4]);
        random.fill<Sample>(source, fill, bits);
        random.fill<Sample>(reference, fill, bits);
        // Only the form sees the odd step. The model gets the even one, so equal sums show that
        // the low bit was dropped.
        const int sourceStep = source.step() + odd, referenceStep = reference.step() + odd;
        EXPECT_EQ(
            run(form, 256 / (size * size), source.as<Sample>(), sourceStep, reference.as<Sample>(), referenceStep),
            model::subBlockSads(source.as<Sample>(), source.step(), reference.as<Sample>(), reference.step(), size));
      }
}

TEST(SadBlocks, MatchModel) {
  expectMatchesModel(oxaiSAD16x16Blocks8x8_8u16u, 8, 8);
  expectMatchesModel(oxaiSAD16x16Blocks4x4_8u16u, 4, 8);
  // Differences of 10-bit samples fit in signed 16 bits, while those of full 16-bit samples can
  // wrap, so both ranges are run.
  for (int bits : {10, 16}) {
    expectMatchesModel(oxaiSAD16x16Blocks8x8_16u32u_C1R, 8, bits);
    expectMatchesModel(oxaiSAD16x16Blocks4x4_16u32u_C1R, 4, bits);
  }
}

// Sub-block sums add up to the whole-block SAD; a single difference lands in its own sub-block.
TEST(SadBlocks, Examples) {
  std::vector<uint8_t> a(256, 255), b(256, 0);
  EXPECT_EQ(run(oxaiSAD16x16Blocks8x8_8u16u, 4, a.data(), 16, b.data(), 16), std::vector<int64_t>(4, 16320));
  EXPECT_EQ(run(oxaiSAD16x16Blocks4x4_8u16u, 16, a.data(), 16, b.data(), 16), std::vector<int64_t>(16, 4080));
  std::vector<uint8_t> c(256, 3), d(256, 3);
  // Row 5, column 9 lies in the top right quadrant, index 1. Among the 4x4 sub-blocks, counted row
  // by row, it lies in row 1, column 2, index 1 * 4 + 2 = 6. The difference is 10 - 3 = 7.
  c[16 * 5 + 9] = 10;
  std::vector<int64_t> one(4, 0), sixteen(16, 0);
  one[1] = 7, sixteen[6] = 7;
  EXPECT_EQ(run(oxaiSAD16x16Blocks8x8_8u16u, 4, c.data(), 16, d.data(), 16), one);
  EXPECT_EQ(run(oxaiSAD16x16Blocks4x4_8u16u, 16, c.data(), 16, d.data(), 16), sixteen);

  std::vector<uint16_t> top(256, 65535), none(256, 0);
  // The difference 65535 wraps to -1 in signed 16 bits, so each sample adds 1: 64 in a quadrant,
  // 16 in a 4x4 sub-block. The step of 32 is in bytes.
  EXPECT_EQ(run(oxaiSAD16x16Blocks8x8_16u32u_C1R, 4, top.data(), 32, none.data(), 32), std::vector<int64_t>(4, 64));
  EXPECT_EQ(run(oxaiSAD16x16Blocks4x4_16u32u_C1R, 16, top.data(), 32, none.data(), 32), std::vector<int64_t>(16, 16));
  // This wraps to -32768, whose magnitude 32768 doesn't fit in signed 16 bits. The sum of 16 of
  // them, 524288, needs the 32-bit output.
  std::vector<uint16_t> half(256, 32768);
  EXPECT_EQ(run(oxaiSAD16x16Blocks4x4_16u32u_C1R, 16, half.data(), 32, none.data(), 32),
            std::vector<int64_t>(16, 16 * 32768));
}

// Quadrants are the whole-block 8x8 SADs, and each adds up its four 4x4 sub-blocks.
TEST(SadBlocks, SubBlocksAddUp) {
  Random random(32);
  // Rows are 20 bytes apart but 16 are measured, so a form that took the width for the step would
  // give wrong sums.
  std::vector<uint8_t> a(16 * 20), b(16 * 20);
  random.fill(a.data(), a.size(), Fill::Uniform);
  random.fill(b.data(), b.size(), Fill::Uniform);
  const std::vector<int64_t> quadrants = run(oxaiSAD16x16Blocks8x8_8u16u, 4, a.data(), 20, b.data(), 20);
  const std::vector<int64_t> small = run(oxaiSAD16x16Blocks4x4_8u16u, 16, a.data(), 20, b.data(), 20);
  for (int k = 0; k < 4; ++k) {
    // For k = 3 the quadrant starts at 8 * 20 + 8 = 168, and its 4x4 sub-blocks are 10, 11, 14 and
    // 15: first, its right neighbour, and the two one row of four below.
    const int at = 8 * (k / 2) * 20 + 8 * (k % 2), first = 8 * (k / 2) + 2 * (k % 2);
    int32_t whole = -1;
    ASSERT_EQ(oxaiSAD8x8_8u32s_C1R(a.data() + at, 20, b.data() + at, 20, &whole, mcFullPel), StatusOk);
    EXPECT_EQ(quadrants[k], whole) << k;
    EXPECT_EQ(quadrants[k], small[first] + small[first + 1] + small[first + 4] + small[first + 5]) << k;
  }
}

TEST(SadBlocks, Refusals) {
  uint8_t bytes[256] = {};
  // The outputs start at zero and are checked after all the refusals, so a sum stored before the
  // null check would show unless it was itself zero.
  uint16_t words[256] = {}, sums[16] = {};
  uint32_t wide[16] = {};
  EXPECT_EQ(oxaiSAD16x16Blocks8x8_8u16u(nullptr, 16, bytes, 16, sums), StatusNullPointer);
  EXPECT_EQ(oxaiSAD16x16Blocks4x4_8u16u(bytes, 16, nullptr, 16, sums), StatusNullPointer);
  EXPECT_EQ(oxaiSAD16x16Blocks8x8_16u32u_C1R(words, 32, words, 32, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiSAD16x16Blocks4x4_16u32u_C1R(nullptr, 32, words, 32, wide), StatusNullPointer);
  for (uint16_t s : sums) EXPECT_EQ(s, 0);
  for (uint32_t s : wide) EXPECT_EQ(s, 0u);
}

}  // namespace
}  // namespace oxavc::test
