// MPEG-4 global motion vector and sprite brightness: worked examples, warps of every accuracy
// against the model, clipping, statuses, and the brightness change in guarded planes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/mpeg4_warp.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Keeps the warp parameters beside the record built from them. A test sets the fields, calls
// init() once and then asks for vectors; changing a field after init() has no effect, because
// vector() reads only the record. The alignment lets the record start at the first byte, so 384
// bytes are enough.
struct Warp {
  alignas(16) uint8_t record[384];
  int32_t du[4] = {}, dv[4] = {};
  int points = 0, accuracy = 3, quarterSample = 0, fcode = 4;
  AreaRect vop{0, 0, 176, 144};

  PrimStatus init() {
    // Four points need sprite type 1, since Init refuses them with type 2. The one rectangle
    // serves as both sprite and VOP.
    return oxaiWarpInit_MPEG4(record, du, dv, points, points == 4 ? 1 : 2, accuracy, 0, quarterSample, fcode, &vop,
                              &vop);
  }
  MvPair16 vector(int x, int y) {
    // Starts from a value that no row of the examples expects, so a call that reports success
    // without writing fails there.
    MvPair16 mv{-99, -99};
    EXPECT_EQ(oxaiCalcGlobalMV_MPEG4(x, y, &mv, record), StatusOk);
    return mv;
  }
};

TEST(GlobalMVMPEG4, Examples) {
  // Quarter sample doubles the vector: 3, -2 becomes 6, -4. The result is clipped to the range of
  // fcode, which for fcode 1 is -32 to 31, so 40, -40 gives 31, -32. With one point the value is
  // first cut to 16 bits: 65541 is 65536 + 5 and gives 5. Two points with only du[0] set are a
  // plain translation, so the vector is the same at 0, 0 and 64, 96.
  const struct {
    int points, du0, dv0, du1, quarterSample, fcode, x, y, mvx, mvy;
  } cases[] = {
      {0, 5, 5, 0, 0, 4, 32, 16, 0, 0},
      {1, 3, -2, 0, 0, 4, 0, 0, 3, -2},
      {1, 3, -2, 0, 1, 4, 0, 0, 6, -4},
      {2, 2, 0, 0, 0, 4, 0, 0, 2, 0},
      {2, 2, 0, 0, 0, 4, 64, 96, 2, 0},
      {2, 2, 0, 0, 1, 4, 32, 0, 4, 0},
      {2, 0, 0, 0, 0, 4, 48, 48, 0, 0},
      {2, 40, -40, 0, 0, 1, 0, 0, 31, -32},
      {3, 80, -80, 0, 1, 1, 16, 16, 31, -32},
      // One point is clipped too, after its cut to 16 bits.
      {1, 40, -40, 0, 0, 1, 0, 0, 31, -32},
      {1, 65541, 0, 0, 0, 1, 0, 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, du " << c.du0 << ", dv " << c.dv0 << ", quarter "
                                      << c.quarterSample << ", fcode " << c.fcode << ", at " << c.x << "," << c.y);
    Warp w;
    w.points = c.points, w.du[0] = c.du0, w.dv[0] = c.dv0, w.du[1] = c.du1;
    w.quarterSample = c.quarterSample, w.fcode = c.fcode;
    ASSERT_EQ(w.init(), StatusOk);
    const MvPair16 mv = w.vector(c.x, c.y);
    EXPECT_EQ(mv.x, c.mvx);
    EXPECT_EQ(mv.y, c.mvy);
  }
}

TEST(GlobalMVMPEG4, MatchesModel) {
  Random random(142);
  for (int n = 0; n < 600; ++n) {
    Warp w;
    // Alternates between two and three points; the one-point and zero-point cases are covered by
    // the examples.
    w.points = 2 + n % 2, w.accuracy = random.between(0, 3), w.quarterSample = random.between(0, 1);
    w.fcode = random.between(1, 7);
    w.vop = {random.between(-64, 64), random.between(-64, 64), random.between(1, 1920), random.between(1, 1088)};
    // Every fourth case draws differences up to 3000, far beyond the range of a small fcode, so
    // that clipping is reached; the others stay within 64. As these n are even, the large
    // differences go with two points.
    const int limit = n % 4 == 0 ? 3000 : 64;
    for (int k = 0; k < w.points; ++k) w.du[k] = random.between(-limit, limit), w.dv[k] = random.between(-limit, limit);
    ASSERT_EQ(w.init(), StatusOk);
    // Repeats what Warp::init() passes for fewer than four points: sprite type 2, rounding 0 and
    // the one rectangle twice. A change there has to be made here too, or the two sides describe
    // different warps.
    const model::WarpModel m =
        model::buildWarp(w.du, w.dv, w.points, 2, w.accuracy, 0, w.quarterSample, w.fcode,
                         {w.vop.x, w.vop.y, w.vop.width, w.vop.height}, {w.vop.x, w.vop.y, w.vop.width, w.vop.height});
    // The position is drawn independently of the VOP and may lie outside it; the vector is still
    // defined there.
    const int x = random.between(-32, 1920), y = random.between(-32, 1088);
    SCOPED_TRACE(::testing::Message() << "case " << n << ": " << w.points << " points, accuracy " << w.accuracy
                                      << ", quarter " << w.quarterSample << ", at " << x << "," << y);
    int16_t mvx, mvy;
    model::globalVector(m, x, y, mvx, mvy);
    const MvPair16 mv = w.vector(x, y);
    ASSERT_EQ(mv.x, mvx);
    ASSERT_EQ(mv.y, mvy);
  }
}

TEST(GlobalMVMPEG4, Statuses) {
  Warp w;
  // Init accepts four points, but a perspective warp is refused when a global vector is asked for.
  w.points = 4;
  ASSERT_EQ(w.init(), StatusOk);
  MvPair16 mv{7, 8};
  EXPECT_EQ(oxaiCalcGlobalMV_MPEG4(0, 0, &mv, w.record), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiCalcGlobalMV_MPEG4(0, 0, nullptr, w.record), StatusNullPointer);
  EXPECT_EQ(oxaiCalcGlobalMV_MPEG4(0, 0, &mv, nullptr), StatusNullPointer);
  // A zeroed buffer lacks the tag that Init writes, so it is refused before its fields are used.
  alignas(16) uint8_t other[384] = {};
  EXPECT_EQ(oxaiCalcGlobalMV_MPEG4(0, 0, &mv, other), StatusTagMismatch);
  // None of the refused calls may have touched the vector.
  EXPECT_EQ(mv.x, 7);
  EXPECT_EQ(mv.y, 8);
}

TEST(SpriteBrightnessMPEG4, Examples) {
  // The change is a percentage added to 100, and the result is rounded to nearest and clipped to 0
  // to 255. For -50, 255 gives 127.5 and so 128; for 1648, 14 * 17.48 = 244.72 gives 245, while 15
  // * 17.48 = 262.2 is clipped to 255. Below -100 the factor is negative and the result is 0.
  const struct {
    int change, sample, result;
  } cases[] = {
      {100, 100, 200}, {100, 128, 255}, {-50, 255, 128}, {-50, 1, 1},     {-100, 200, 0}, {-112, 255, 0},
      {1, 100, 101},   {-1, 100, 99},   {1648, 15, 255}, {1648, 14, 245}, {0, 77, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "change " << c.change << ", sample " << c.sample);
    // Rows are 40 bytes apart but only 37 wide, so the last three bytes of a row must keep the old
    // sample; 37 also leaves a tail after steps of 8 or 16.
    uint8_t plane[3 * 40];
    std::memset(plane, c.sample, sizeof plane);
    ASSERT_EQ(oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(plane, 40, 37, 3, c.change), StatusOk);
    for (int i = 0; i < 120; ++i) ASSERT_EQ(plane[i], i % 40 < 37 ? c.result : c.sample) << "sample " << i;
  }
}

// Every width up to 40 (the vector steps and the tail), all changes' ends and a spread between.
TEST(SpriteBrightnessMPEG4, MatchesModel) {
  Random random(143);
  for (int width = 1; width <= 40; ++width)
    for (const Layout& layout : kLayouts) {
      // The first two widths pin the ends of the accepted range, -112 and 1648; the rest draw from
      // between.
      const int change = width == 1 ? -112 : width == 2 ? 1648 : random.between(-112, 1648);
      SCOPED_TRACE(::testing::Message() << describe(layout) << ", width " << width << ", change " << change);
      GuardedBlock plane = blockFor(layout, width, 5);
      plane.poison();
      // The change is made in place, so the samples are filled after the poison. In the other
      // order the poison would overwrite them.
      random.fill<uint8_t>(plane, kAllFills[width % 3]);
      // Taken before the call, which replaces the source samples.
      std::vector<uint8_t> expected = plane.bytes();
      for (uint8_t& p : expected) p = model::brighten(p, change);
      ASSERT_EQ(oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(plane.origin(), plane.step(), width, 5, change), StatusOk);
      ASSERT_TRUE(sameSamples(expected, plane.bytes(), width));
      ASSERT_TRUE(plane.gapsIntact());
    }
}

TEST(SpriteBrightnessMPEG4, Statuses) {
  GuardedBlock plane(16, 4, 16);
  plane.poison();
  plane.setReadOnly(true);
  EXPECT_EQ(oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(nullptr, 16, 16, 4, 10), StatusNullPointer);
  // One step beyond either end of the range is refused.
  EXPECT_EQ(oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(plane.origin(), 16, 16, 4, -113), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(plane.origin(), 16, 16, 4, 1649), StatusParamOutOfBounds);
  // A change of 0 and an empty size both succeed, and the read-only plane shows that they do so
  // without writing.
  EXPECT_EQ(oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(plane.origin(), 16, 16, 4, 0), StatusOk);
  EXPECT_EQ(oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(plane.origin(), 16, 0, 4, 50), StatusOk);
  EXPECT_EQ(oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(plane.origin(), 16, 16, -1, 50), StatusOk);
  plane.setReadOnly(false);
}

}  // namespace
}  // namespace oxavc::test
