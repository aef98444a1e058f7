// Quarter-sample interpolation against the model: every position, rounding and size, with the source
// block exactly as large as the filter's reach, so that a byte more would fault.
#include <gtest/gtest.h>

#include <vector>

#include "models/vc1.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Interpolate = PrimStatus(const InterpParams_VC1*);

// Compares three plain interpolation functions with a per-sample model over their sizes,
// fractions, rounding values, layouts and fills. The reach of a fraction decides how many source
// bytes exist: the source block ends where the filter has to stop reading, so the guard page on
// the layout's side turns one read too many into a fault. The model is given the reduced fraction,
// while the function may get an equivalent unreduced one. Fixed cases pin the rounding of exact
// halves, and a poisoned destination shows that refused calls write nothing.
struct Filter {
  const char* name;
  Interpolate* function;
  bool bicubic;
  int pitch;  // bytes per sample position: 2 for interleaved pairs
  std::vector<AreaSize> sizes;
};
const Filter kFilters[] = {
    {"Bicubic", oxaiInterpolateQPBicubic_VC1_8u_C1R, true, 1, {{8, 8}, {16, 8}, {16, 16}}},
    {"Bilinear", oxaiInterpolateQPBilinear_VC1_8u_C1R, false, 1, {{4, 4}, {8, 4}, {8, 8}, {16, 16}}},
    {"Bilinear pairs", oxaiInterpolateQPBilinear_VC1_8u_C2R, false, 2, {{4, 4}, {8, 4}, {8, 8}}},
};

// The part of the reference a position reads: (before, after) columns and rows around the block.
struct Reach {
  int left, right, above, below;
};
Reach reachOf(const Filter& filter, int fx, int fy) {
  // The bicubic filter spans four samples, one before and two after the current one, but just in a
  // direction that has a fraction: fx 2 with fy 0 gives one byte left, two right and no extra
  // rows.
  if (filter.bicubic) return {fx ? 1 : 0, fx ? 2 : 0, fy ? 1 : 0, fy ? 2 : 0};
  return {0, fx ? filter.pitch : 0, 0, fy ? 1 : 0};
}

// x runs over bytes, so interleaved pairs go through the same loop, and pitch tells the model how
// far away the next sample of a channel is. The result is packed row after row, the form in which
// GuardedBlock::bytes returns the actual one.
std::vector<uint8_t> predict(const Filter& filter, const uint8_t* src, int step, AreaSize size, int fx, int fy,
                             int rounding) {
  std::vector<uint8_t> out;
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width * filter.pitch; ++x)
      out.push_back(uint8_t(filter.bicubic
                                ? model::vc1::bicubic(src, step, x, y, fx, fy, rounding)
                                : model::vc1::bilinear(src, step, x, y, fx, fy, rounding & 1, filter.pitch)));
  return out;
}

// Fractions are masked (-1 acts as 3, 6 as 2); bilinear rounding 2 acts as 0 and 3 as 1.
TEST(QuarterSampleInterpolation, MatchesModel) {
  Random random(101);
  const int fractions[] = {0, 1, 2, 3};
  for (const Filter& filter : kFilters)
    for (const AreaSize size : filter.sizes)
      for (int dx : fractions)
        for (int dy : fractions)
          for (int rounding = 0; rounding < (filter.bicubic ? 2 : 4); ++rounding)
            for (const Layout& layout : kLayouts)
              for (Fill fill : kAllFills) {
                // Both fractions shift by 4, which keeps their two low bits: dx 1 is passed as -3
                // and dy 3 as 7.
                const int alias = (dx + dy + rounding) % 2;  // some calls pass an unmasked alias
                const int passedDx = alias ? dx - 4 : dx, passedDy = alias ? dy + 4 : dy;
                SCOPED_TRACE(::testing::Message()
                             << filter.name << " " << size.width << "x" << size.height << " dx " << passedDx << " dy "
                             << passedDy << " rounding " << rounding << " " << describe(layout) << " " << nameOf(fill));
                // Taken from the reduced fractions: a passed 4 is not zero, yet it must read no
                // further than 0 does.
                const Reach reach = reachOf(filter, dx, dy);
                const int rowBytes = size.width * filter.pitch;
                GuardedBlock source =
                    blockFor(layout, rowBytes + reach.left + reach.right, size.height + reach.above + reach.below);
                random.fill<uint8_t>(source, fill);
                const uint8_t* origin = source.row(reach.above) + reach.left;
                // The next layout in the table, wrapping from the last to the first, so source and
                // destination differ in padding and guard side. The index holds because layout is
                // a reference into kLayouts itself and not a copy.
                GuardedBlock destination = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], rowBytes, size.height);
                const InterpParams_VC1 params{
                    origin, source.step(), destination.origin(), destination.step(), passedDx, passedDy,
                    size,   rounding};
                ASSERT_EQ(filter.function(&params), StatusOk);
                ASSERT_TRUE(sameSamples(predict(filter, origin, source.step(), size, dx, dy, rounding),
                                        destination.bytes(), rowBytes));
                ASSERT_TRUE(destination.gapsIntact());
              }
}

// The standard's rounding: the two one-direction bicubic cases round halves oppositely.
TEST(QuarterSampleInterpolation, BicubicHalfSampleRounding) {
  // The half-sample filter weighs its samples -1, 9, 9, -1 over 16, so 0, 0, 255, 255 gives 2040 /
  // 16 = 127.5, and direction and rounding control decide which way that goes.
  const struct { int dx, dy, rc, expected; } cases[] = {{2, 0, 0, 128}, {2, 0, 1, 127}, {0, 2, 0, 127}, {0, 2, 1, 128}};
  for (const auto& c : cases) {
    // Samples 0, 0, 255, 255 at -1..2 of every row (horizontal) or every column (vertical).
    uint8_t source[19 * 19], destination[64];
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 19; ++x) source[19 * y + x] = (c.dx ? x : y) % 4 >= 2 ? 255 : 0;
    const InterpParams_VC1 params{source + 20, 19, destination, 8, c.dx, c.dy, {8, 8}, c.rc};
    ASSERT_EQ(oxaiInterpolateQPBicubic_VC1_8u_C1R(&params), StatusOk);
    EXPECT_EQ(destination[0], c.expected) << c.dx << "," << c.dy << " rc " << c.rc;
  }
}

TEST(QuarterSampleInterpolation, RefusalsWriteNothing) {
  uint8_t source[40 * 40] = {}, destination[16 * 16];
  std::memset(destination, kPoison, sizeof destination);
  // Sizes that a sibling serves are included: 4x4 works for bilinear but not for bicubic, 16x16
  // for bilinear but not for its pair form.
  const struct {
    Interpolate* function;
    AreaSize size;
  } unserved[] = {{oxaiInterpolateQPBicubic_VC1_8u_C1R, {8, 16}}, {oxaiInterpolateQPBicubic_VC1_8u_C1R, {4, 4}},
                  {oxaiInterpolateQPBicubic_VC1_8u_C1R, {0, 0}},  {oxaiInterpolateQPBilinear_VC1_8u_C1R, {16, 8}},
                  {oxaiInterpolateQPBilinear_VC1_8u_C1R, {4, 8}}, {oxaiInterpolateQPBilinear_VC1_8u_C2R, {16, 16}},
                  {oxaiInterpolateQPBilinear_VC1_8u_C2R, {-8, 8}}};
  for (const auto& u : unserved) {
    const InterpParams_VC1 params{source + 82, 40, destination, 16, 1, 3, u.size, 0};
    EXPECT_EQ(u.function(&params), StatusSizeNotAllowed) << u.size.width << "x" << u.size.height;
  }
  for (const Filter& filter : kFilters) {
    // 8x8 is in every filter's size list, so the null pointer is what gets refused.
    const InterpParams_VC1 noSource{nullptr, 40, destination, 16, 1, 1, {8, 8}, 0};
    const InterpParams_VC1 noDestination{source + 82, 40, nullptr, 16, 1, 1, {8, 8}, 0};
    EXPECT_EQ(filter.function(nullptr), StatusNullPointer);
    EXPECT_EQ(filter.function(&noSource), StatusNullPointer);
    EXPECT_EQ(filter.function(&noDestination), StatusNullPointer);
  }
  for (uint8_t byte : destination) ASSERT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
