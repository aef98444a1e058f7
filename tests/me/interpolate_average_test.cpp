// Interpolate-average, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <vector>

#include "models/me_blocks.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using InterpolateAverage = PrimStatus(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
constexpr struct {
  const char* name;
  InterpolateAverage* function;
  // This is the size of the destination. The source can need more samples, depending on acc.
  int width, height;
} kMembers[] = {{"InterpolateAverage16x16", oxaiInterpolateAverage16x16_8u_C1IR, 16, 16},
                {"InterpolateAverage16x8", oxaiInterpolateAverage16x8_8u_C1IR, 16, 8},
                {"InterpolateAverage8x8", oxaiInterpolateAverage8x8_8u_C1IR, 8, 8},
                {"InterpolateAverage8x4", oxaiInterpolateAverage8x4_8u_C1IR, 8, 4}};

TEST(InterpolateAverage, MatchesModel) {
  Random random(31);
  for (const auto& member : kMembers)
    for (int acc : {0, 1, 2, 3, 7, -2})
      for (int rounding : {0, 1, 4})
        for (const Layout& layout : kLayouts)
          for (Fill fill : kAllFills) {
            SCOPED_TRACE(::testing::Message() << member.name << " acc " << acc << " rounding " << rounding << ", "
                                              << describe(layout) << ", " << nameOf(fill));
            const int dx = model::halfPelDx(acc), dy = model::halfPelDy(acc);
            // The source grows only by the dx and dy that the model gives for acc, so the guarded
            // block holds no spare column or row that could hide a read too far.
            GuardedBlock source = blockFor(layout, member.width + dx, member.height + dy);
            GuardedBlock block = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], member.width, member.height);
            random.fill<uint8_t>(source, fill);
            random.fill<uint8_t>(block, fill);
            GuardedBlock expected(member.width, member.height, member.width);
            // The destination is an input too, so the model must run before the function under
            // test overwrites block. Its result goes to a separate, tightly packed block.
            model::averageHP(source.origin(), source.step(), block.origin(), block.step(), expected.origin(),
                             member.width, member.width, member.height, acc, rounding);
            ASSERT_EQ(member.function(source.origin(), source.step(), block.origin(), block.step(), acc, rounding),
                      StatusOk);
            ASSERT_TRUE(sameSamples(expected.bytes(), block.bytes(), member.width));
            ASSERT_TRUE(block.gapsIntact());
          }
}

// The flag rounds the prediction only; the final average rounds up. Four samples 0, 0, 0, 1 predict 0.
TEST(InterpolateAverage, RoundingExamples) {
  // With 10 and 13 side by side, rounding 0 predicts (10 + 13 + 1) >> 1 = 12 and rounding 1
  // predicts 23 >> 1 = 11. Over a destination of 0 both average to 6, which hides the flag. Over a
  // destination of 1 they give 7 and 6, which shows it.
  const struct {
    uint8_t left, right, destination;
    int acc, rounding, expected;
  } cases[] = {{13, 13, 10, 0, 0, 12}, {13, 13, 10, 0, 1, 12}, {10, 13, 0, 1, 0, 6},       {10, 13, 0, 1, 1, 6},
               {10, 13, 1, 1, 0, 7},   {10, 13, 1, 1, 1, 6},   {255, 255, 255, 3, 0, 255}, {1, 1, 0, 2, 1, 1}};
  for (const auto& c : cases) {
    std::vector<uint8_t> source(17 * 17), block(16 * 16, c.destination);
    // Index 0 holds left and index 1 holds right, the pair that a horizontal prediction of
    // block[0] uses.
    for (int i = 0; i < 17 * 17; ++i) source[i] = i % 2 ? c.right : c.left;
    ASSERT_EQ(oxaiInterpolateAverage16x16_8u_C1IR(source.data(), 17, block.data(), 16, c.acc, c.rounding), StatusOk);
    EXPECT_EQ(block[0], c.expected) << "acc " << c.acc << " rounding " << c.rounding;
  }
  std::vector<uint8_t> corner(9 * 5, 0), zero(8 * 4, 0);
  // Row 1, column 1 is the diagonal neighbour of the first sample. The prediction is (1 + 2) >> 2
  // = 0. Had it been 1, the final average would round up to 1, so the zero below proves the
  // prediction.
  corner[9 + 1] = 1;
  ASSERT_EQ(oxaiInterpolateAverage8x4_8u_C1IR(corner.data(), 9, zero.data(), 8, 3, 0), StatusOk);
  EXPECT_EQ(zero[0], 0);
}

TEST(InterpolateAverage, NullPointersWriteNothing) {
  // All the calls with a null source share this block, so a single scan after the loop covers
  // every size.
  std::vector<uint8_t> source(17 * 17, 3), block(16 * 16, kPoison);
  for (const auto& member : kMembers) {
    EXPECT_EQ(member.function(nullptr, 17, block.data(), 16, 3, 0), StatusNullPointer);
    EXPECT_EQ(member.function(source.data(), 17, nullptr, 16, 0, 0), StatusNullPointer);
  }
  for (uint8_t byte : block) ASSERT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
