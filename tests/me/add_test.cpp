// Residual adds and block averages, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/me_blocks.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// The index comes from pointer subtraction, so the argument must be an element of kLayouts itself,
// never a copy. The remainder wraps round the four entries: entry 3 with shift 2 gives (3 + 2) % 4
// = entry 1. Shifts 1 to 3 therefore give an entry other than the one passed in.
const Layout& otherLayout(const Layout& layout, int shift) { return kLayouts[(&layout - kLayouts + shift) % 4]; }

// A residual of full-range 16-bit values for uniform and extreme fills, small ones for smooth.
void fillResidual(const GuardedBlock& residual, Random& random, Fill fill) {
  random.fill<int16_t>(residual, fill, fill == Fill::Smooth ? 9 : 16);
}

// Every position code (masked), every rounding and alias, every layout; the reference is exactly what
// the position reads.
TEST(ResidualAdd, HalfSampleMatchesModel) {
  Random random(21);
  // Codes 5 and -1 check the masking to two bits: 5 & 3 is 1 and -1 & 3 is 3, so they must behave
  // like codes already in the list.
  for (int acc : {0, 1, 2, 3, 5, -1})
    for (int rounding : {0, 1, 2, 3})
      for (const Layout& layout : kLayouts)
        for (Fill fill : kAllFills) {
          SCOPED_TRACE(::testing::Message() << "acc " << acc << " rounding " << rounding << ", " << describe(layout)
                                            << ", " << nameOf(fill));
          // Each half-sample direction needs one more column or row than the 8x8 result, so at acc
          // 3 the reference is 9 by 9 samples.
          const int dx = model::halfPelDx(acc), dy = model::halfPelDy(acc);
          GuardedBlock reference = blockFor(layout, 8 + dx, 8 + dy);
          // Widths are in bytes: eight 16-bit residuals make a row of 16. Residual, reference and
          // destination take three different entries of kLayouts, so a call that used one block's
          // step for another would not go unnoticed.
          GuardedBlock residual = blockFor(otherLayout(layout, 1), 16, 8);
          fillResidual(residual, random, fill);
          GuardedBlock destination = blockFor(otherLayout(layout, 2), 8, 8);
          random.fill<uint8_t>(reference, fill);
          // Poisoning comes before the call, so that the bytes between the rows hold a known value
          // when gapsIntact looks at them afterwards.
          destination.poison();
          ASSERT_EQ(oxaiAdd8x8HP_16s8u_C1RS(residual.as<int16_t>(), residual.step(), reference.origin(),
                                            reference.step(), destination.origin(), destination.step(), acc, rounding),
                    StatusOk);
          // The expected block has a step equal to its width, so it has no gaps, and the
          // comparison needs only the row width of 8.
          GuardedBlock expected(8, 8, 8);
          model::addHP(residual.as<int16_t>(), residual.step(), reference.origin(), reference.step(), expected.origin(),
                       8, acc, rounding);
          ASSERT_TRUE(sameSamples(expected.bytes(), destination.bytes(), 8));
          ASSERT_TRUE(destination.gapsIntact());
        }
}

// In place: the residual form and the constant form, both against the model's whole-sample add.
TEST(ResidualAdd, InPlaceMatchesModel) {
  Random random(22);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills) {
      SCOPED_TRACE(::testing::Message() << describe(layout) << ", " << nameOf(fill));
      GuardedBlock block = blockFor(layout, 8, 8);
      GuardedBlock residual = blockFor(otherLayout(layout, 3), 16, 8);
      fillResidual(residual, random, fill);
      random.fill<uint8_t>(block, fill);
      GuardedBlock expected(8, 8, 8);
      // The model has to run before the call under test, because that call overwrites the samples
      // both of them read. Position 0 with rounding 0 makes the prediction the block itself.
      model::addHP(residual.as<int16_t>(), residual.step(), block.origin(), block.step(), expected.origin(), 8, 0, 0);
      ASSERT_EQ(oxaiAdd8x8_16s8u_C1IRS(residual.as<int16_t>(), residual.step(), block.origin(), block.step()),
                StatusOk);
      ASSERT_TRUE(sameSamples(expected.bytes(), block.bytes(), 8));
      ASSERT_TRUE(block.gapsIntact());

      // The values cover no change, small steps, steps beyond the whole sample range in both
      // directions, and the two ends of int16_t.
      for (int16_t value :
           {int16_t(0), int16_t(1), int16_t(-7), int16_t(300), int16_t(-300), int16_t(32767), int16_t(-32768)}) {
        // The previous call left its result in the block, often saturated at 0 or 255, so each
        // constant starts from fresh samples.
        random.fill<uint8_t>(block, fill);
        // Adding a constant must equal adding a residual whose 64 values are all that constant,
        // which lets the same model serve both forms. The residual step is 16 bytes, or eight
        // values.
        std::vector<int16_t> constant(8 * 8, value);
        model::addHP(constant.data(), 16, block.origin(), block.step(), expected.origin(), 8, 0, 0);
        ASSERT_EQ(oxaiAddC8x8_16s8u_C1IR(value, block.origin(), block.step()), StatusOk);
        ASSERT_TRUE(sameSamples(expected.bytes(), block.bytes(), 8)) << "constant " << value;
        ASSERT_TRUE(block.gapsIntact());
      }
    }
}

// Each row is read before it is written, so the destination may be the reference itself.
TEST(ResidualAdd, DestinationMayBeTheReference) {
  Random random(24);
  for (int acc = 0; acc < 4; ++acc)
    for (int rounding = 0; rounding < 2; ++rounding) {
      // The reference has nine samples in each of nine rows, enough for the extra column and row
      // of acc 3. The result covers only the first eight of each.
      std::vector<uint8_t> reference(9 * 9), expected(8 * 8);
      std::vector<int16_t> residual(64);
      random.fill(reference.data(), reference.size(), Fill::Uniform);
      random.fill(residual.data(), residual.size(), Fill::Smooth, 9);
      // The expected samples are taken from the untouched reference. After the call below the
      // first eight columns of its first eight rows are gone.
      model::addHP(residual.data(), 16, reference.data(), 9, expected.data(), 8, acc, rounding);
      // At a vertical position output row y needs reference rows y and y + 1. Writing row y
      // destroys only a row that later output rows no longer read, so working from top to bottom
      // gives the same result as a separate destination.
      ASSERT_EQ(oxaiAdd8x8HP_16s8u_C1RS(residual.data(), 16, reference.data(), 9, reference.data(), 9, acc, rounding),
                StatusOk);
      // The two blocks have different steps, 9 and 8, so the samples are compared one by one.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(reference[9 * y + x], expected[8 * y + x]) << "acc " << acc << " rounding " << rounding;
    }
}

// The clamp acts on the true sum: 255 + 32767 is 255, not a wrapped 0.
TEST(ResidualAdd, SumsAreClampedNeverWrapped) {
  // The sum 255 + 32767 = 33022 does not fit in 16 signed bits. Wrapped, it would be -32514 and
  // clamp to 0 instead of 255. The pair 200 and 32513 adds up to 32713, which still fits, and 128
  // - 128 lands exactly on the lower bound.
  const struct {
    uint8_t prediction;
    int16_t residual;
    uint8_t expected;
  } cases[] = {{250, 10, 255},  {3, -7, 0},        {255, -32768, 0}, {255, 32767, 255},
               {0, 32767, 255}, {200, 32513, 255}, {128, -128, 0},   {17, 0, 17}};
  for (const auto& c : cases) {
    // In a flat reference every average equals the sample itself, whatever the rounding: (4 * 250
    // + 1) >> 2 is 250. The prediction at acc 3 is thus the same as in place, and one expected
    // value serves both calls.
    std::vector<uint8_t> block(64, c.prediction), reference(9 * 9, c.prediction);
    std::vector<int16_t> residual(64, c.residual);
    ASSERT_EQ(oxaiAdd8x8_16s8u_C1IRS(residual.data(), 16, block.data(), 8), StatusOk);
    // The unary plus promotes the uint8_t to int, so that the message shows a number and not a
    // character. The in-place form is checked at the last sample, the half-sample form at the
    // first.
    EXPECT_EQ(block[63], c.expected) << +c.prediction << " + " << c.residual;
    // The block still holds the in-place result, but here it is only the destination, so it needs
    // no refill.
    ASSERT_EQ(oxaiAdd8x8HP_16s8u_C1RS(residual.data(), 16, reference.data(), 9, block.data(), 8, 3, 1), StatusOk);
    EXPECT_EQ(block[0], c.expected) << +c.prediction << " + " << c.residual << " at acc 3";
  }
}

// The parameter is a function type, not a pointer type, so one struct can describe both the
// three-block and the in-place signature. The sizes are in samples, which for 8-bit data are also
// bytes.
template <class Function>
struct AverageMember {
  const char* name;
  Function* function;
  int width, height;
};
using OutOfPlace = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, uint8_t*, int32_t);
using InPlace = PrimStatus(const uint8_t*, int32_t, uint8_t*, int32_t);
constexpr AverageMember<OutOfPlace> kAverages[] = {{"Average16x16", oxaiAverage16x16_8u_C1R, 16, 16},
                                                   {"Average8x8", oxaiAverage8x8_8u_C1R, 8, 8}};
constexpr AverageMember<InPlace> kInPlaceAverages[] = {{"Average16x16I", oxaiAverage16x16_8u_C1IR, 16, 16},
                                                       {"Average8x8I", oxaiAverage8x8_8u_C1IR, 8, 8}};

// Both tables run under the same layouts and fills. The out-of-place members are called twice, the
// second time with the second source as destination.
TEST(BlockAverage, MatchesModel) {
  Random random(23);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills) {
      for (const auto& member : kAverages) {
        SCOPED_TRACE(::testing::Message() << member.name << ", " << describe(layout) << ", " << nameOf(fill));
        GuardedBlock first = blockFor(layout, member.width, member.height);
        GuardedBlock second = blockFor(otherLayout(layout, 1), member.width, member.height);
        GuardedBlock destination = blockFor(otherLayout(layout, 2), member.width, member.height);
        random.fill<uint8_t>(first, fill);
        random.fill<uint8_t>(second, fill);
        destination.poison();
        ASSERT_EQ(member.function(first.origin(), first.step(), second.origin(), second.step(), destination.origin(),
                                  destination.step()),
                  StatusOk);
        // Computed while both sources are still intact; the same block is used again below, after
        // the second source has been overwritten.
        GuardedBlock expected(member.width, member.height, member.width);
        model::averageHP(first.origin(), first.step(), second.origin(), second.step(), expected.origin(), member.width,
                         member.width, member.height, 0, 0);
        ASSERT_TRUE(sameSamples(expected.bytes(), destination.bytes(), member.width));
        ASSERT_TRUE(destination.gapsIntact());
        // The destination may be a source.
        ASSERT_EQ(member.function(first.origin(), first.step(), second.origin(), second.step(), second.origin(),
                                  second.step()),
                  StatusOk);
        // The gaps of the second block are not looked at here, only its samples.
        ASSERT_TRUE(sameSamples(expected.bytes(), second.bytes(), member.width));
      }
      for (const auto& member : kInPlaceAverages) {
        SCOPED_TRACE(::testing::Message() << member.name << ", " << describe(layout) << ", " << nameOf(fill));
        GuardedBlock source = blockFor(layout, member.width, member.height);
        GuardedBlock block = blockFor(otherLayout(layout, 3), member.width, member.height);
        random.fill<uint8_t>(source, fill);
        random.fill<uint8_t>(block, fill);
        GuardedBlock expected(member.width, member.height, member.width);
        // In the in-place form the block is both the second operand and the destination, so the
        // model must read it before the call changes it.
        model::averageHP(source.origin(), source.step(), block.origin(), block.step(), expected.origin(), member.width,
                         member.width, member.height, 0, 0);
        ASSERT_EQ(member.function(source.origin(), source.step(), block.origin(), block.step()), StatusOk);
        ASSERT_TRUE(sameSamples(expected.bytes(), block.bytes(), member.width));
        ASSERT_TRUE(block.gapsIntact());
      }
    }
}

TEST(ResidualAddAndAverage, NullPointersWriteNothing) {
  // The 17 * 17 samples are enough for every call below, the largest being 16 rows with a step of
  // 16. The block starts out poisoned, so any write to it can be seen at the end.
  std::vector<uint8_t> samples(17 * 17, 9), block(16 * 16, kPoison);
  std::vector<int16_t> residual(64, 5);
  // Each call passes exactly one null pointer and otherwise usable arguments, so the status can
  // only come from that pointer.
  EXPECT_EQ(oxaiAdd8x8HP_16s8u_C1RS(nullptr, 16, samples.data(), 9, block.data(), 8, 3, 0), StatusNullPointer);
  EXPECT_EQ(oxaiAdd8x8HP_16s8u_C1RS(residual.data(), 16, nullptr, 9, block.data(), 8, 0, 0), StatusNullPointer);
  EXPECT_EQ(oxaiAdd8x8HP_16s8u_C1RS(residual.data(), 16, samples.data(), 9, nullptr, 8, 0, 0), StatusNullPointer);
  EXPECT_EQ(oxaiAdd8x8_16s8u_C1IRS(nullptr, 16, block.data(), 8), StatusNullPointer);
  EXPECT_EQ(oxaiAdd8x8_16s8u_C1IRS(residual.data(), 16, nullptr, 8), StatusNullPointer);
  EXPECT_EQ(oxaiAddC8x8_16s8u_C1IR(7, nullptr, 8), StatusNullPointer);
  for (const auto& member : kAverages) {
    EXPECT_EQ(member.function(nullptr, 16, samples.data(), 16, block.data(), 16), StatusNullPointer);
    EXPECT_EQ(member.function(samples.data(), 16, nullptr, 16, block.data(), 16), StatusNullPointer);
    EXPECT_EQ(member.function(samples.data(), 16, samples.data(), 16, nullptr, 16), StatusNullPointer);
  }
  for (const auto& member : kInPlaceAverages) {
    EXPECT_EQ(member.function(nullptr, 16, block.data(), 16), StatusNullPointer);
    EXPECT_EQ(member.function(samples.data(), 16, nullptr, 16), StatusNullPointer);
  }
  // The block is shared by all the calls and never reset, so one pass at the end covers every
  // refusal that was given it.
  for (uint8_t byte : block) ASSERT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
