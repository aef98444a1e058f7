// Block copies at whole- and half-sample positions, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "models/me.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using CopyHP = PrimStatus(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
using Copy = PrimStatus(const uint8_t*, int32_t, uint8_t*, int32_t);

// One row of the table below: the function and the size of the block it writes, in samples. The
// source may be one column and one row larger, depending on the position code.
struct HalfSampleCopy {
  const char* name;
  CopyHP* function;
  int width, height;
};
constexpr HalfSampleCopy kHalfSampleCopies[] = {{"Copy16x16HP", oxaiCopy16x16HP_8u_C1R, 16, 16},
                                                {"Copy16x8HP", oxaiCopy16x8HP_8u_C1R, 16, 8},
                                                {"Copy8x8HP", oxaiCopy8x8HP_8u_C1R, 8, 8},
                                                {"Copy8x4HP", oxaiCopy8x4HP_8u_C1R, 8, 4}};

// Every position code (masked: -1 acts as 3, 5 as 1), both roundings and their aliases, every layout.
// The source block is exactly what the position reads, so one byte more would fault.
TEST(BlockCopies, HalfSampleMatchesModel) {
  // The test goes through every combination of member, code, rounding, layout and fill, so the
  // trace has to name all five for a failure to be located.
  Random random(7);
  for (const HalfSampleCopy& copy : kHalfSampleCopies)
    for (int acc = -1; acc <= 7; ++acc)
      for (int rounding = 0; rounding <= 3; ++rounding)
        for (const Layout& layout : kLayouts)
          for (Fill fill : kAllFills) {
            SCOPED_TRACE(::testing::Message() << copy.name << " acc " << acc << " rounding " << rounding << ", "
                                              << describe(layout) << ", " << nameOf(fill));
            // The code is masked here only to size the source. For Copy8x4HP, acc 7 gives 7 & 3 =
            // 3, half a sample in both directions, so the source is 9 by 5.
            const int dx = model::halfPelDx(acc & 3), dy = model::halfPelDy(acc & 3);
            GuardedBlock source = blockFor(layout, copy.width + dx, copy.height + dy);
            // The destination takes the next layout, wrapping after the fourth, so source and
            // destination never share an entry of kLayouts.
            GuardedBlock destination = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], copy.width, copy.height);
            random.fill<uint8_t>(source, fill);
            ASSERT_EQ(
                copy.function(source.origin(), source.step(), destination.origin(), destination.step(), acc, rounding),
                StatusOk);
            GuardedBlock expected(copy.width, copy.height, copy.width);
            // The model receives the raw acc and rounding, just as the function does, so the two
            // must agree on what the aliases mean.
            model::copyHP(source.origin(), source.step(), expected.origin(), copy.width, copy.width, copy.height, acc,
                          rounding);
            ASSERT_TRUE(sameSamples(expected.bytes(), destination.bytes(), copy.width));
            ASSERT_TRUE(destination.gapsIntact());
          }
}

// No model is needed: the source is the expected result. It is exactly as large as the block
// copied, and the layouts are two entries apart.
TEST(BlockCopies, WholeSampleCopiesExactlyTheBlock) {
  const struct {
    Copy* function;
    int size;
  } copies[] = {{oxaiCopy16x16_8u_C1R, 16}, {oxaiCopy8x8_8u_C1R, 8}};
  Random random(8);
  for (const auto& copy : copies)
    for (const Layout& layout : kLayouts) {
      GuardedBlock source = blockFor(layout, copy.size, copy.size);
      GuardedBlock destination = blockFor(kLayouts[(&layout - kLayouts + 2) % 4], copy.size, copy.size);
      random.fill<uint8_t>(source, Fill::Uniform);
      ASSERT_EQ(copy.function(source.origin(), source.step(), destination.origin(), destination.step()), StatusOk);
      // The two blocks may have different steps, so the comparison goes by rows of copy.size
      // samples.
      EXPECT_TRUE(sameSamples(source.bytes(), destination.bytes(), copy.size)) << describe(layout);
      EXPECT_TRUE(destination.gapsIntact());
    }
}

// The rounding of each position on the standards' examples; the four-sample mean is exact, never an
// average of two averages.
TEST(BlockCopies, RoundingExamples) {
  // At acc 1, 254 and 255 give (254 + 255 + 1) >> 1 = 255 with rounding 0 and 509 >> 1 = 254 with
  // rounding 1. At acc 3, the samples 0, 1, 0, 0 give (1 + 2) >> 2 = 0, whereas averaging the
  // pairs first would give 1 and 0, and then 1.
  const struct {
    uint8_t topLeft, topRight, bottomLeft, bottomRight;
    int acc, rounding, expected;
  } cases[] = {
      {254, 255, 0, 0, 1, 0, 255},     {254, 255, 0, 0, 1, 1, 254}, {0, 0, 1, 1, 3, 0, 1},
      {0, 0, 1, 1, 3, 1, 0},           {0, 1, 0, 0, 3, 0, 0},       {255, 255, 255, 255, 3, 1, 255},
      {255, 255, 255, 255, 3, 0, 255}, {7, 0, 8, 0, 2, 0, 8},       {7, 0, 8, 0, 2, 1, 7},
      {9, 3, 1, 1, 0, 1, 9},
  };
  for (const auto& c : cases) {
    // Even rows alternate the top pair, odd rows the bottom pair, so every output sample sees them.
    uint8_t source[17 * 17], destination[16 * 16];
    // The 17 by 17 samples hold the extra column and row that acc 3 needs. For the first output
    // sample the four neighbours are indexes 0, 1, 17 and 18, which are top left, top right,
    // bottom left and bottom right.
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 17; ++x)
        source[17 * y + x] = y % 2 ? (x % 2 ? c.bottomRight : c.bottomLeft) : (x % 2 ? c.topRight : c.topLeft);
    ASSERT_EQ(oxaiCopy16x16HP_8u_C1R(source, 17, destination, 16, c.acc, c.rounding), StatusOk);
    // Only the first sample is compared, because the expected values are worked out for the
    // pattern in that order.
    EXPECT_EQ(destination[0], c.expected) << "acc " << c.acc << " rounding " << c.rounding;
  }
}

TEST(BlockCopies, NullPointersWriteNothing) {
  uint8_t source[17 * 17] = {}, destination[16 * 16];
  // The destination has room for the largest block, so the same poisoned array can serve every
  // member.
  std::memset(destination, kPoison, sizeof destination);
  for (const HalfSampleCopy& copy : kHalfSampleCopies) {
    EXPECT_EQ(copy.function(nullptr, 17, destination, 16, 3, 0), StatusNullPointer);
    EXPECT_EQ(copy.function(source, 17, nullptr, 16, 0, 0), StatusNullPointer);
    // With both pointers null the status is still the null one, so the check does not depend on
    // the other pointer being usable.
    EXPECT_EQ(copy.function(nullptr, 17, nullptr, 16, 0, 0), StatusNullPointer);
  }
  EXPECT_EQ(oxaiCopy16x16_8u_C1R(nullptr, 16, destination, 16), StatusNullPointer);
  EXPECT_EQ(oxaiCopy8x8_8u_C1R(source, 16, nullptr, 16), StatusNullPointer);
  // None of the calls above may write, so the poison must have survived all of them.
  for (uint8_t byte : destination) ASSERT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
