// H.263 spatial interpolation against the model over sizes that reach the narrow, single-strip and
// overlapping-strip paths, in guarded planes; worked examples and statuses.
#include <gtest/gtest.h>

#include <vector>

#include "models/spatial_h263.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// The factors size the output buffer, while the type is what the export is told. They are separate
// so that a test can pass an unlisted type and still give it a buffer of a known shape.
struct Mode {
  int type, across, down;  // output size factors
};
// Type 1 doubles the width, type 2 the height and type 3 both.
constexpr Mode kModes[] = {{1, 2, 1}, {2, 1, 2}, {3, 2, 2}};

// Runs the export into a fresh poisoned block and returns the rows without their gaps, so results
// from different layouts can be compared directly. The size w by h is the source's. The checks
// inside are EXPECT, because ASSERT cannot be used in a function that returns a value.
std::vector<uint8_t> enlarged(const GuardedBlock& source, int w, int h, const Mode& mode, int type,
                              const Layout& layout) {
  GuardedBlock out = blockFor(layout, w * mode.across, h * mode.down);
  out.poison();
  EXPECT_EQ(
      oxaiSpatialInterpolation_H263_8u_C1R(source.origin(), source.step(), {w, h}, out.origin(), out.step(), type),
      StatusOk);
  EXPECT_TRUE(out.gapsIntact());
  return out.bytes();
}

TEST(SpatialH263, MatchesModel) {
  // All sides are even and at least 4; anything else is refused, as the Statuses test shows.
  const struct { int w, h; } sizes[] = {{4, 4}, {6, 8}, {8, 4}, {10, 6}, {16, 4}, {22, 10}, {40, 6}, {4, 20}};
  Random random(162);
  for (const Mode& mode : kModes)
    for (const auto& size : sizes)
      for (const Layout& layout : kLayouts)
        for (Fill fill : kAllFills) {
          SCOPED_TRACE(::testing::Message() << "type " << mode.type << ", " << size.w << "x" << size.h << ", "
                                            << describe(layout) << ", " << nameOf(fill));
          GuardedBlock source = blockFor(layout, size.w, size.h);
          random.fill<uint8_t>(source, fill);
          const int outW = size.w * mode.across, outH = size.h * mode.down;
          std::vector<uint8_t> expected(std::size_t(outW * outH));
          model::spatialInterpolation(source.origin(), source.step(), size.w, size.h, expected.data(), outW, mode.type);
          // Recovers the index of the current layout by pointer difference, which works only
          // because the loop variable is a reference into kLayouts. A copy would make the
          // subtraction meaningless.
          const Layout& other = kLayouts[(&layout - kLayouts + 1) % 4];
          ASSERT_TRUE(sameSamples(expected, enlarged(source, size.w, size.h, mode, mode.type, other), outW));
        }
}

TEST(SpatialH263, Examples) {
  GuardedBlock source(4, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.row(y)[x] = uint8_t(10 * (x + 1));
  const std::vector<uint8_t> across = enlarged(source, 4, 4, kModes[0], 1, kLayouts[0]);
  // The ends are copied and the samples between weigh their neighbours 3 to 1: (3 * 10 + 20 + 2)
  // >> 2 = 13, (10 + 3 * 20 + 2) >> 2 = 18, up to (30 + 3 * 40 + 2) >> 2 = 38.
  EXPECT_EQ(std::vector<uint8_t>(across.begin(), across.begin() + 8),
            (std::vector<uint8_t>{10, 13, 18, 23, 28, 33, 38, 40}));
  // Other types enlarge across; height only is the transpose of across.
  for (int type : {0, 4, -1}) EXPECT_EQ(enlarged(source, 4, 4, kModes[0], type, kLayouts[1]), across);
  GuardedBlock transposed(4, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) transposed.row(y)[x] = source.row(x)[y];
  const std::vector<uint8_t> down = enlarged(transposed, 4, 4, kModes[1], 2, kLayouts[2]);
  // The output enlarged down is 4 wide and 8 high, the one enlarged across 8 wide and 4 high, so
  // row y, column x of the first matches row x, column y of the second.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(down[std::size_t(y * 4 + x)], across[std::size_t(x * 8 + y)]);
  // A constant plane stays constant.
  GuardedBlock flat(6, 4, 6);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) flat.row(y)[x] = 77;
  // The weights add up to the divisor, so rounding cannot move a constant: (3 * 77 + 77 + 2) >> 2
  // = 77.
  for (const Mode& mode : kModes)
    for (uint8_t v : enlarged(flat, 6, 4, mode, mode.type, kLayouts[3])) EXPECT_EQ(v, 77) << "type " << mode.type;
}

TEST(SpatialH263, Statuses) {
  GuardedBlock source(8, 8, 8), out(16, 16, 16);
  out.poison();
  // The refused calls below must return before they write to the output.
  out.setReadOnly(true);
  EXPECT_EQ(oxaiSpatialInterpolation_H263_8u_C1R(nullptr, 8, {4, 4}, out.origin(), 16, 3), StatusNullPointer);
  EXPECT_EQ(oxaiSpatialInterpolation_H263_8u_C1R(source.origin(), 8, {4, 4}, nullptr, 16, 3), StatusNullPointer);
  // One side at a time is too small, odd, zero or negative, while the other stays valid, so
  // neither check can hide behind the other.
  for (const AreaSize size : {AreaSize{2, 4}, {5, 4}, {4, 3}, {0, 4}, {4, -2}, {-4, 4}})
    EXPECT_EQ(oxaiSpatialInterpolation_H263_8u_C1R(source.origin(), 8, size, out.origin(), 16, 3), StatusSizeNotAllowed)
        << size.width << "x" << size.height;
  out.setReadOnly(false);
}

}  // namespace
}  // namespace oxavc::test
