// AVS luma block interpolation against its formulas with clamped coordinates: every position and
// width, blocks inside, across and far beyond the edges of pictures down to 1 x 1, tall blocks, the
// ends of the 32-bit range; the reference plane is exactly the picture, against either guard.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "models/avs_interpolate.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

std::vector<uint8_t> modelBlock(const GuardedBlock& plane, AreaSize frame, long long x, long long y, int width,
                                int height, int dx, int dy) {
  const model::avsinterp::Picture picture{plane.origin(), plane.step(), frame.width, frame.height};
  std::vector<uint8_t> out;
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) out.push_back(model::avsinterp::predict(picture, x + i, y + j, dx, dy));
  return out;
}

struct Call {
  int32_t position, vector;  // along one axis
};
// Ways of reaching a whole-sample position t with fraction f: a short or long vector, or the ends of
// the 32-bit range, whose sums leave it (the model then clamps the 64-bit sum).
Call reach(Random& random, int64_t t, int f) {
  switch (random.between(0, 5)) {
    case 0: return {int32_t(t), f};
    case 1: {
      const int whole = random.between(-200, 200);
      return {int32_t(t - whole), 4 * whole + f};
    }
    case 2: return {int32_t(t - (1 << 27)), int32_t(4 * (1 << 27) + f)};
    default: return {int32_t(t), f};
  }
}

// Whole-sample positions of a block along an axis: inside, across each edge, beyond each.
std::vector<int64_t> alongAxis(Random& random, int length, int frame) {
  return {random.between(0, std::max(0, frame - length)),
          random.between(-length - 3, 2),
          random.between(frame - length - 2, frame + 2),
          random.between(-60, -length - 4),
          random.between(frame + 3, frame + 60),
          -2,
          frame - length - 3};
}

TEST(AvsLumaInterpolation, MatchesFormulas) {
  Random random(71);
  for (const AreaSize frame : {AreaSize{48, 40}, AreaSize{1, 1}, AreaSize{5, 3}, AreaSize{24, 2}, AreaSize{2, 37}})
    for (int width : {8, 16})
      for (int height : {8, 16, 40})
        for (int position = 0; position < 16; ++position) {
          const int dx = position & 3, dy = position >> 2;
          const Layout& layout = kLayouts[(position + height) % 4];
          GuardedBlock plane = blockFor(layout, frame.width, frame.height);
          random.fill<uint8_t>(plane, position % 2 ? Fill::Extremes : Fill::Uniform);
          plane.setReadOnly(true);
          const std::vector<int64_t> xs = alongAxis(random, width, frame.width);
          const std::vector<int64_t> ys = alongAxis(random, height, frame.height);
          for (std::size_t k = 0; k < xs.size() * ys.size(); k += 4) {
            const int64_t x = xs[k % xs.size()], y = ys[k / xs.size()];
            const Call cx = reach(random, x, dx), cy = reach(random, y, dy);
            if (cx.vector == 0 && cy.vector == 0) continue;  // the zero vector reads the block as it lies
            SCOPED_TRACE(::testing::Message()
                         << width << "x" << height << " (" << dx << ", " << dy << ") in " << frame.width << "x"
                         << frame.height << " at " << x << ", " << y << " " << describe(layout));
            GuardedBlock destination = blockFor(kLayouts[(position + height + 1) % 4], width, height);
            destination.poison();
            const InterpBlockParams_8u params = {{plane.origin(), nullptr},
                                                 plane.step(),
                                                 {destination.origin(), nullptr},
                                                 destination.step(),
                                                 frame,
                                                 {width, height},
                                                 {cx.position, cy.position},
                                                 {cx.vector, cy.vector}};
            ASSERT_EQ(oxaiInterpolateLumaBlock_AVS_8u_P1R(&params), StatusOk);
            ASSERT_TRUE(sameSamples(modelBlock(plane, frame, x, y, width, height, dx, dy), destination.bytes(), width));
            ASSERT_TRUE(destination.gapsIntact());
          }
        }
}

// Sums of position and vector that leave the 32-bit range put the area far beyond a corner.
TEST(AvsLumaInterpolation, FarBeyondThePicture) {
  Random random(72);
  const AreaSize frame{9, 6};
  GuardedBlock plane(frame.width, frame.height, frame.width);
  random.fill<uint8_t>(plane, Fill::Uniform);
  const int32_t far[][2] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, 1},
                            {INT32_MIN, 3},         {-7, INT32_MIN + 2},    {INT32_MAX - 5, -INT32_MAX}};
  for (int width : {8, 16})
    for (const auto& xs : far)
      for (const auto& ys : far) {
        const InterpBlockParams_8u base = {{plane.origin(), nullptr},
                                           frame.width,
                                           {nullptr, nullptr},
                                           width,
                                           frame,
                                           {width, 16},
                                           {xs[0], ys[0]},
                                           {xs[1], ys[1]}};
        const int64_t x = int64_t(xs[0]) + (xs[1] >> 2), y = int64_t(ys[0]) + (ys[1] >> 2);
        SCOPED_TRACE(::testing::Message() << width << " wide at " << x << ", " << y);
        std::vector<uint8_t> out(size_t(width) * 16);
        InterpBlockParams_8u params = base;
        params.pDstPlane[0] = out.data();
        ASSERT_EQ(oxaiInterpolateLumaBlock_AVS_8u_P1R(&params), StatusOk);
        EXPECT_TRUE(sameSamples(modelBlock(plane, frame, x, y, width, 16, xs[1] & 3, ys[1] & 3), out, width));
      }
}

// Position (1, 0) over 0, 0, 255, 255, 0 is 275 before the clamp; the zero vector copies the block
// as it lies, without a picture size.
TEST(AvsLumaInterpolation, WorkedCases) {
  std::vector<uint8_t> plane(32 * 8, 0);
  for (int y = 0; y < 8; ++y) plane[32 * y + 10] = plane[32 * y + 11] = 255;
  uint8_t out[8 * 8];
  InterpBlockParams_8u params = {{plane.data(), nullptr}, 32, {out, nullptr}, 8, {32, 8}, {8, 8}, {10, 0}, {1, 0}};
  ASSERT_EQ(oxaiInterpolateLumaBlock_AVS_8u_P1R(&params), StatusOk);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 187);  // (-2 x 255 + 96 x 255 + 64) >> 7

  Random random(73);
  random.fill(plane.data(), plane.size(), Fill::Uniform);
  params.frameSize = {0, 0}, params.blockPos = {24, 0}, params.mv = {0, 0};
  ASSERT_EQ(oxaiInterpolateLumaBlock_AVS_8u_P1R(&params), StatusOk);
  for (int y = 0; y < 8; ++y) ASSERT_EQ(std::memcmp(out + 8 * y, &plane[32 * y + 24], 8), 0);
}

// Refused calls, and height 0, write nothing.
TEST(AvsLumaInterpolation, Statuses) {
  uint8_t plane[40 * 40] = {};
  GuardedBlock destination(16, 16, 16);
  destination.setReadOnly(true);
  const InterpBlockParams_8u block = {
      {plane, nullptr}, 40, {destination.origin(), nullptr}, 16, {40, 40}, {16, 16}, {0, 0}, {-5, -5}};
  const struct {
    void (*change)(InterpBlockParams_8u&);
    PrimStatus expected;
  } cases[] = {
      {[](auto& p) { p.pSrcPlane[0] = nullptr; }, StatusNullPointer},
      {[](auto& p) { p.pDstPlane[0] = nullptr, p.blockSize.width = 5; }, StatusNullPointer},
      {[](auto& p) { p.blockSize.width = 0; }, StatusSizeNotAllowed},
      {[](auto& p) { p.blockSize.width = 4; }, StatusSizeNotAllowed},
      {[](auto& p) { p.blockSize.width = 12; }, StatusSizeNotAllowed},
      {[](auto& p) { p.blockSize.width = 24; }, StatusSizeNotAllowed},
      {[](auto& p) { p.blockSize.width = 32; }, StatusSizeNotAllowed},
      {[](auto& p) { p.blockSize.height = 4; }, StatusSizeNotAllowed},
      {[](auto& p) { p.blockSize.height = 12; }, StatusSizeNotAllowed},
      {[](auto& p) { p.blockSize.height = -8; }, StatusSizeNotAllowed},
      {[](auto& p) { p.blockSize.height = 0; }, StatusOk},
      // The edge path needs a picture of at least 1 x 1.
      {[](auto& p) {
         p.frameSize = {0, 40};
       },
       StatusSizeNotAllowed},
      {[](auto& p) {
         p.frameSize = {40, -3};
       },
       StatusSizeNotAllowed},
  };
  for (const auto& c : cases) {
    InterpBlockParams_8u p = block;
    c.change(p);
    EXPECT_EQ(oxaiInterpolateLumaBlock_AVS_8u_P1R(&p), c.expected);
  }
  EXPECT_EQ(oxaiInterpolateLumaBlock_AVS_8u_P1R(nullptr), StatusNullPointer);
}

}  // namespace
}  // namespace oxavc::test
