// AVS weighted prediction against the model, in guarded blocks, in place and with refused sizes.
#include <gtest/gtest.h>

#include <span>

#include "models/avs.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Runs the AVS weighted prediction on 8-bit blocks and holds each result to a scalar model
// evaluated sample by sample. The first test takes each pair of terms through both block widths,
// four heights and three memory layouts, filtering first into a second block and then over the
// source itself. The second test passes null pointers and a range of sizes and looks at the status
// alone, since page protection on the destination would expose a write.
struct Terms {
  uint32_t weight, offset;
};
// The identity, the standard's range, clamping at both ends, and 16-bit wrapping and saturation.
constexpr Terms kTerms[] = {{32, 0},           {0, 77},
                            {0, uint32_t(-5)}, {255, uint32_t(-1777)},
                            {255, 0},          {32, uint32_t(-40)},
                            {17, 300},         {256, uint32_t(-128)},
                            {257, 5},          {1000, 3},
                            {0x1ffff, 9},      {40000, 0x8000},
                            {1, 0x7fff}};

// Reads src as it is at the moment of the call, so for the in-place case it has to run before the
// prediction overwrites the samples.
std::vector<uint8_t> expected(const GuardedBlock& src, const Terms& t) {
  std::vector<uint8_t> out;
  for (uint8_t x : src.bytes()) out.push_back(uint8_t(model::avs::weigh(x, t.weight, t.offset)));
  return out;
}

TEST(AvsWeightPrediction, MatchesModel) {
  // The seed goes up before use: the first case gets 8 and Extremes, the next 9 and Uniform. Three
  // layouts per height is an odd number, so a layout meets the other fill at the next height.
  int seed = 7;
  for (const Terms& t : kTerms)
    for (int width : {8, 16})
      for (int height : {4, 8, 16, 20})
        for (const Layout& layout : std::span(kLayouts, 3)) {
          SCOPED_TRACE(::testing::Message() << width << "x" << height << " weight " << t.weight << " offset "
                                            << int32_t(t.offset) << " " << describe(layout));
          GuardedBlock src = blockFor(layout, width, height), dst = blockFor(layout, width, height);
          Random random{uint32_t(++seed)};
          random.fill<uint8_t>(src, seed % 2 ? Fill::Uniform : Fill::Extremes);
          dst.poison();
          src.setReadOnly(true);
          ASSERT_EQ(oxaiWeightPrediction_AVS_8u_C1R(src.origin(), src.step(), dst.origin(), dst.step(), t.weight,
                                                    t.offset, {width, height}),
                    StatusOk);
          // The in-place call below writes to src, so the protection has to come off first.
          src.setReadOnly(false);
          EXPECT_TRUE(sameSamples(expected(src, t), dst.bytes(), width));
          EXPECT_TRUE(dst.gapsIntact());

          // In place: the destination is the source with its step.
          const std::vector<uint8_t> want = expected(src, t);
          ASSERT_EQ(oxaiWeightPrediction_AVS_8u_C1R(src.origin(), src.step(), src.origin(), src.step(), t.weight,
                                                    t.offset, {width, height}),
                    StatusOk);
          EXPECT_TRUE(sameSamples(want, src.bytes(), width));
        }
}

// Refusals, and height 0, write nothing: the destination is read-only.
TEST(AvsWeightPrediction, RefusesAndWritesNothing) {
  GuardedBlock src(16, 16, 16), dst(16, 16, 16);
  dst.setReadOnly(true);
  // Widths other than 8 and 16 are refused, and so is a height that is negative or, like 6, no
  // multiple of 4. Height 0 is accepted as an empty block, but width 0 is not.
  const struct {
    const uint8_t* src;
    uint8_t* dst;
    AreaSize size;
    PrimStatus status;
  } cases[] = {{nullptr, dst.origin(), {8, 8}, StatusNullPointer},
               {src.origin(), nullptr, {8, 8}, StatusNullPointer},
               {src.origin(), dst.origin(), {0, 8}, StatusSizeNotAllowed},
               {src.origin(), dst.origin(), {4, 8}, StatusSizeNotAllowed},
               {src.origin(), dst.origin(), {9, 8}, StatusSizeNotAllowed},
               {src.origin(), dst.origin(), {12, 8}, StatusSizeNotAllowed},
               {src.origin(), dst.origin(), {24, 8}, StatusSizeNotAllowed},
               {src.origin(), dst.origin(), {32, 8}, StatusSizeNotAllowed},
               {src.origin(), dst.origin(), {16, 6}, StatusSizeNotAllowed},
               {src.origin(), dst.origin(), {8, -4}, StatusSizeNotAllowed},
               {src.origin(), dst.origin(), {16, -16}, StatusSizeNotAllowed},
               {src.origin(), dst.origin(), {8, 0}, StatusOk},
               {src.origin(), dst.origin(), {16, 0}, StatusOk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height);
    // Step 16, weight 32 and offset 0 stay fixed, so the status depends on the pointers and the
    // size alone.
    EXPECT_EQ(oxaiWeightPrediction_AVS_8u_C1R(c.src, 16, c.dst, 16, 32, 0, c.size), c.status);
  }
}

}  // namespace
}  // namespace oxavc::test
