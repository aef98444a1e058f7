// MPEG-4 sprite warping: the record's fields and statuses, every number of points against the model
// in guarded planes (blocks inside, across and outside the sprite, near and far from the identity),
// identities between the numbers of points, and hostile records that must stay inside the sprite.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/mpeg4_warp.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// A record buffer at a chosen distance past a 16-byte boundary, read by the record's byte offsets.
struct RecordBuffer {
  // Sixteen spare bytes cover the round-up. A buffer that starts 1 to 15 bytes in has its record
  // at byte 16, which then ends at byte 400.
  alignas(16) uint8_t bytes[384 + 16];
  int misalignment = 0;
  // The fill is a recognisable pattern, so a test can tell a field that Init wrote from one that
  // it left alone.
  explicit RecordBuffer(int at = 0, uint8_t fill = 0xEE) : misalignment(at) { std::memset(bytes, fill, sizeof bytes); }
  uint8_t* buffer() { return bytes + misalignment; }
  template <class T = int32_t>
  T field(int offset) const {
    T value;
    // Rounds the misalignment up to the next multiple of 16, the same start that Init chooses: 0
    // stays 0, while 1 and 15 both give 16. The copy avoids reading a byte array through another
    // type.
    std::memcpy(&value, bytes + (misalignment + 15) / 16 * 16 + offset, sizeof value);
    return value;
  }
};

// Byte offsets of the record's fields.
enum Field {
  // Offsets count from the aligned start of the record, not from the pointer given to Init. Most
  // fields are 32 bits wide, so ChromaRect + 4 is its second value; those at Perspective are
  // doubles, 8 bytes apart. The values repeat the record's layout by hand and must follow it if it
  // changes.
  FiRamp = 64,
  RoundingFlag = 96,
  QuarterSample = 100,
  NumPoints = 104,
  MvMin = 116,
  MvMax = 120,
  ChromaRect = 140,
  PointZero = 164,
  ChromaOffset = 204,
  Powers = 212,
  BilinearRounding = 228,
  Scale = 232,
  Perspective = 240,
  Tag = 320,
  MeanOffset = 324,
  Half = 328,
  Fi = 340,
  Shift = 348,
};

// The defaults make a call that Init accepts, so a test states only what it varies. Differences
// left at 0 describe the identity.
struct Params {
  int points = 0, spriteType = 2, accuracy = 3, rounding = 0, quarterSample = 0, fcode = 1;
  int32_t du[4] = {}, dv[4] = {};
  AreaRect sprite{0, 0, 176, 144}, vop{0, 0, 176, 144};
};

// Without points both difference pointers are null. Init then fails for one or more points but
// still tags the record, which the test of hostile records uses.
PrimStatus init(RecordBuffer& r, const Params& p, bool withPoints = true) {
  return oxaiWarpInit_MPEG4(r.buffer(), withPoints ? p.du : nullptr, withPoints ? p.dv : nullptr, p.points,
                            p.spriteType, p.accuracy, p.rounding, p.quarterSample, p.fcode, &p.sprite, &p.vop);
}

// Builds the model from the very Params that init() passes to the export, so record and model
// cannot drift apart within a test.
model::WarpModel modelOf(const Params& p) {
  const auto rect = [](AreaRect r) { return model::Rect{r.x, r.y, r.width, r.height}; };
  return model::buildWarp(p.du, p.dv, p.points, p.spriteType, p.accuracy, p.rounding, p.quarterSample, p.fcode,
                          rect(p.sprite), rect(p.vop));
}

TEST(WarpInitMPEG4, RecordFields) {
  int32_t size = 0;
  ASSERT_EQ(oxaiWarpGetSize_MPEG4(&size), StatusOk);
  // The buffers in these tests are sized by this number, so a larger record would need larger
  // buffers.
  EXPECT_EQ(size, 384);
  EXPECT_EQ(oxaiWarpGetSize_MPEG4(nullptr), StatusNullPointer);

  // The record starts at the next 16-byte boundary: 15 bytes on from 16k + 1.
  RecordBuffer r(1);
  Params p;
  // Odd and negative values make the chroma rounding visible: -3 / 2 is -1 where a shift would
  // give -2, and the sides 5 and 7 round up to 3 and 4.
  p.sprite = {-3, 4, 5, 7};
  ASSERT_EQ(init(r, p), StatusOk);
  // The last byte before the record must keep its fill: the skipped bytes are not written.
  EXPECT_EQ(r.bytes[15], 0xEE);
  EXPECT_EQ(r.bytes[16 + Tag], 0x51);
  EXPECT_EQ(std::memcmp(r.bytes + 16 + Tag, "QAMC", 4), 0);
  EXPECT_EQ(r.field(ChromaRect), -1);  // x / 2 truncates toward zero
  EXPECT_EQ(r.field(ChromaRect + 4), 2);
  EXPECT_EQ(r.field(ChromaRect + 8), 3);  // (width + 1) >> 1
  EXPECT_EQ(r.field(ChromaRect + 12), 4);
  // The range is 16 << fcode to either side, less one at the top: -32 to 31 for fcode 1 and -2048
  // to 2047 for fcode 7.
  EXPECT_EQ(r.field(MvMin), -32);
  EXPECT_EQ(r.field(MvMax), 31);
  // The expected value is the 0xEE fill read as a signed 32-bit number, -286331154.
  EXPECT_EQ(r.field(PointZero), 0xEEEEEEEE - (1ll << 32));  // zero points set no warping field

  // A row sets a few parameters and checks one field. The bilinear term is 128 less 1 << (3 -
  // accuracy) under rounding control: 120 for accuracy 0 and 127 for 3. Sprite type 1 ignores the
  // rounding flag and keeps 128. The chroma offsets of type 2 follow (t >> 1) | (t & 1), which
  // takes 3, 5 and -3 to 1, 3 and -1. Powers holds the next power of two and its exponent: 176
  // gives 256 and 8, 1 gives 1 and 0.
  const struct {
    int points, spriteType, accuracy, rounding, fcode, du0, width;
    int field;
    int32_t value;
  } cases[] = {
      {1, 2, 0, 1, 7, 0, 176, MvMin, -2048},
      {1, 2, 0, 1, 7, 0, 176, MvMax, 2047},
      {1, 1, 0, 1, 1, 0, 176, RoundingFlag, 0},
      {1, 1, 0, 1, 1, 0, 176, BilinearRounding, 128},
      {1, 2, 0, 1, 1, 0, 176, RoundingFlag, 1},
      {1, 2, 0, 1, 1, 0, 176, BilinearRounding, 120},
      {1, 2, 3, 1, 1, 0, 176, BilinearRounding, 127},
      {1, 2, 0, 0, 1, 3, 176, ChromaOffset, 1 << 3},  // t = 3 gives c = 1
      {1, 2, 0, 0, 1, 5, 176, ChromaOffset, 3 << 3},
      {1, 2, 0, 0, 1, -3, 176, ChromaOffset, -1 << 3},
      {1, 1, 0, 0, 1, 3, 176, ChromaOffset, 2 << 3},  // a static sprite rounds up
      {1, 2, 0, 0, 1, 3, 176, PointZero, 8 * 3},
      {2, 2, 3, 0, 1, 0, 176, Powers, 256},
      {2, 2, 3, 0, 1, 0, 176, Powers + 8, 8},
      {2, 2, 3, 0, 1, 0, 176, Scale, 256},
      {2, 2, 3, 0, 1, 0, 1, Powers, 1},
      {2, 2, 3, 0, 1, 0, 1, Powers + 8, 0},
      {2, 2, 3, 0, 1, 0, 1, Shift, 0},
      {2, 2, 3, 0, 1, 0, 1, Half, 0},  // no half term for a shift of 0
      {2, 2, 2, 0, 1, 0, 176, Half, 1 << 8},
      {2, 2, 1, 0, 1, 0, 176, MeanOffset, 1920 * 4},
      {2, 2, 3, 0, 1, 0, 176, Fi, 16 * 256},  // the identity: 16 W' over 2^sigma
      {2, 2, 3, 0, 1, 0, 176, FiRamp + 12, 3 * 16 * 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " points, sprite type " << c.spriteType << ", accuracy "
                                      << c.accuracy << ", du[0] " << c.du0 << ", width " << c.width << ", field at "
                                      << int(c.field));
    Params q;
    q.points = c.points, q.spriteType = c.spriteType, q.accuracy = c.accuracy, q.rounding = c.rounding;
    // Only the VOP takes the width of the row; the sprite keeps its default size.
    q.fcode = c.fcode, q.du[0] = c.du0, q.vop.width = c.width;
    // A fresh buffer for each row, so a field that Init fails to write shows the fill and not the
    // result of an earlier row.
    RecordBuffer b;
    ASSERT_EQ(init(b, q), StatusOk);
    EXPECT_EQ(b.field(c.field), c.value);
  }
}

// D, g and h of the perspective warp pass 32 bits for an ordinary picture.
TEST(WarpInitMPEG4, PerspectiveIn64Bits) {
  Params p;
  p.points = 4, p.spriteType = 1, p.vop = {0, 0, 1920, 1088};
  // Moving the last point down by 9 is what makes g nonzero; with all differences at 0 the warp
  // would be the identity.
  p.dv[3] = 9;
  RecordBuffer r;
  ASSERT_EQ(init(r, p), StatusOk);
  const model::WarpModel m = modelOf(p);
  const double expected[] = {m.a, m.b, m.c, m.d, m.e, m.f, m.g, m.h, m.dwh};
  // Eight coefficients lie 8 bytes apart from Perspective on. The ninth is at + 72 and not at +
  // 64, so it is checked on its own below.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(r.field<double>(Perspective + 8 * k), expected[k]) << "coefficient " << k;
  EXPECT_EQ(r.field<double>(Perspective + 72), expected[8]);
  // The product is 2406481920, above the signed 32-bit limit of 2147483647 but far below 2^53, so
  // a double holds it exactly and equality is a fair test.
  EXPECT_EQ(r.field<double>(Perspective + 48), 30720.0 * 72 * 1088);  // g, above 2^31
}

TEST(WarpInitMPEG4, Statuses) {
  const AreaRect empty{0, 0, 0, 16}, huge{0, 0, (1 << 24) + 1, 16};
  // A null sprite or vop in a row stands for the plain rectangle, not for a null argument. Only
  // the row named "null rectangles" passes null.
  const struct {
    const char* what;
    int points, spriteType, accuracy, fcode;
    const AreaRect *sprite, *vop;
    bool nullRecord;
    PrimStatus status;
  } cases[] = {
      {"null record", 1, 2, 3, 1, nullptr, nullptr, true, StatusNullPointer},
      {"5 points", 5, 1, 3, 1, nullptr, nullptr, false, StatusParamOutOfBounds},
      {"-1 points", -1, 2, 3, 1, nullptr, nullptr, false, StatusParamOutOfBounds},
      {"4 points of GMC", 4, 2, 3, 1, nullptr, nullptr, false, StatusParamOutOfBounds},
      {"accuracy 4", 1, 2, 4, 1, nullptr, nullptr, false, StatusParamOutOfBounds},
      {"accuracy -1", 1, 2, -1, 1, nullptr, nullptr, false, StatusParamOutOfBounds},
      {"fcode 0", 1, 2, 3, 0, nullptr, nullptr, false, StatusParamOutOfBounds},
      {"fcode 8", 1, 2, 3, 8, nullptr, nullptr, false, StatusParamOutOfBounds},
      {"null rectangles", 0, 2, 3, 1, nullptr, nullptr, false, StatusNullPointer},
      {"VOP width 0", 0, 2, 3, 1, nullptr, &empty, false, StatusSizeNotAllowed},
      {"sprite width 0", 1, 2, 3, 1, &empty, nullptr, false, StatusSizeNotAllowed},
      {"3 points, VOP above 2^24", 3, 2, 3, 1, nullptr, &huge, false, StatusSizeNotAllowed},
  };
  const AreaRect plain{0, 0, 176, 144};
  const int32_t du[4] = {}, dv[4] = {};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuffer r(0, 0x11);
    // The row is recognised by its text, so renaming it in the table would silently turn it into
    // an ordinary call with plain rectangles.
    const bool nullRects = !std::strcmp(c.what, "null rectangles");
    const AreaRect* sprite = nullRects ? nullptr : c.sprite ? c.sprite : &plain;
    const AreaRect* vop = nullRects ? nullptr : c.vop ? c.vop : &plain;
    // For the null row this call has a null sprite and a good VOP; the call below swaps them, so
    // that each pointer is tested alone.
    EXPECT_EQ(oxaiWarpInit_MPEG4(c.nullRecord ? nullptr : r.buffer(), du, dv, c.points, c.spriteType, c.accuracy, 0, 0,
                                 c.fcode, sprite, nullRects ? &plain : vop),
              c.status);
    if (nullRects) {
      EXPECT_EQ(oxaiWarpInit_MPEG4(r.buffer(), du, dv, 0, 2, 3, 0, 0, 1, &plain, nullptr), StatusNullPointer);
    }
    // These refusals come before anything is stored: the whole buffer still holds its fill.
    for (uint8_t v : r.bytes) ASSERT_EQ(v, 0x11);
  }
  // One point takes any VOP size; zero points need no differences; missing ones tag the record only.
  RecordBuffer r(0, 0x11);
  // The size limit on the VOP belongs to warps of more points; the same rectangle is refused with
  // three.
  EXPECT_EQ(oxaiWarpInit_MPEG4(r.buffer(), du, dv, 1, 2, 3, 0, 0, 1, &plain, &huge), StatusOk);
  EXPECT_EQ(oxaiWarpInit_MPEG4(r.buffer(), nullptr, nullptr, 0, 2, 3, 0, 0, 1, &plain, &plain), StatusOk);
  RecordBuffer failed(0, 0x11);
  // One missing array is enough to fail when there are points. The record is tagged by then, so
  // the warp functions accept it later, although most of its fields were never set.
  EXPECT_EQ(oxaiWarpInit_MPEG4(failed.buffer(), du, nullptr, 2, 2, 3, 0, 0, 1, &plain, &plain), StatusNullPointer);
  // The bytes "QAMC" read as one little-endian number.
  EXPECT_EQ(failed.field<uint32_t>(Tag), 0x434D4151u);
  EXPECT_EQ(failed.field(NumPoints), 2);
  // Still the fill: Init returned before it reached this field.
  EXPECT_EQ(failed.field(RoundingFlag), 0x11111111);
}

// A plane of the sprite in a guarded block exactly its size, and a block to predict.
struct Sprite {
  // The block has no spare samples around the plane, so a read outside the sprite leaves the
  // samples that the block owns.
  GuardedBlock block;
  Sprite(const Layout& layout, int width, int height, Random& random, Fill fill)
      : block(blockFor(layout, width, height)) {
    random.fill<uint8_t>(block, fill);
  }
  // The view points into the block and is valid only while this object lives.
  model::Plane plane() const { return {block.origin(), block.step(), block.rowBytes(), block.rows()}; }
};

// Runs one block through the export and the model and compares; returns the predicted samples.
std::vector<uint8_t> predict(const Params& p, const uint8_t* record, bool chroma, AreaRect rect, int layoutIndex,
                             Random& random, Fill fill = Fill::Uniform) {
  const model::WarpModel m = modelOf(p);
  // The chroma rectangle comes from the model, so the planes get the rounded-up chroma size that
  // Init also stores.
  const model::Rect s = chroma ? m.chroma : m.sprite;
  // The four planes take four consecutive layouts, starting from the index passed in, so sources
  // and destinations differ in step and placement.
  const Layout& in = kLayouts[layoutIndex % 4];
  const Layout& out = kLayouts[(layoutIndex + 1) % 4];
  const Sprite cb(in, s.width, s.height, random, fill);
  // Built and filled for luma as well, where it is not used; the random sequence thus advances by
  // two planes in either case.
  const Sprite cr(kLayouts[(layoutIndex + 2) % 4], s.width, s.height, random, fill);
  // A block needs at least one sample. For an empty rectangle that single sample is there to show
  // that nothing was written.
  const int w = rect.width > 0 ? rect.width : 1, h = rect.height > 0 ? rect.height : 1;
  GuardedBlock d0 = blockFor(out, w, h), d1 = blockFor(kLayouts[(layoutIndex + 3) % 4], w, h);
  d0.poison(), d1.poison();
  const PrimStatus status =
      chroma ? oxaiWarpChroma_MPEG4_8u_P2R(cb.block.origin(), cb.block.step(), cr.block.origin(), cr.block.step(),
                                           d0.origin(), d0.step(), d1.origin(), d1.step(), &rect, record)
             : oxaiWarpLuma_MPEG4_8u_C1R(cb.block.origin(), cb.block.step(), d0.origin(), d0.step(), &rect, record);
  EXPECT_EQ(status, StatusOk);
  EXPECT_TRUE(d0.gapsIntact());
  // An empty rectangle is a success and not an error. It must leave the poison in place, and there
  // is nothing to compare with the model.
  if (rect.width < 1 || rect.height < 1) {
    for (uint8_t v : d0.bytes()) EXPECT_EQ(v, kPoison);
    return {};
  }
  // Tightly packed, with a step equal to the width, to receive the model's prediction.
  GuardedBlock e0(w, h, w), e1(w, h, w);
  const model::Plane planes[2] = {cb.plane(), cr.plane()};
  uint8_t* const targets[2] = {e0.origin(), e1.origin()};
  const int steps[2] = {w, w};
  // Luma passes a plane count of 1, so the second entries of these arrays go unused.
  model::warpBlock(m, chroma, planes, chroma ? 2 : 1, targets, steps, {rect.x, rect.y, rect.width, rect.height});
  EXPECT_TRUE(sameSamples(e0.bytes(), d0.bytes(), w));
  if (chroma) {
    EXPECT_TRUE(d1.gapsIntact());
    EXPECT_TRUE(sameSamples(e1.bytes(), d1.bytes(), w));
  }
  // For chroma this is the Cb block only; Cr has already been compared above.
  return d0.bytes();
}

// Random warps of every kind: warping points near the identity (the vector kernels) and far from it
// (the scalar rule), sprites narrower than a window, blocks of every size inside, across and outside.
TEST(WarpMPEG4, MatchesModel) {
  Random random(141);
  for (int n = 0; n < 400; ++n) {
    Params p;
    p.points = n % 5;
    // Four points are accepted only with sprite type 1. Fewer points take type 1 in about a
    // quarter of the draws and type 2 otherwise.
    p.spriteType = p.points == 4 || random.between(0, 3) == 0 ? 1 : 2;
    p.accuracy = random.between(0, 3), p.rounding = random.between(0, 1), p.fcode = random.between(1, 7);
    // The period 7 shares no factor with the 5 of the point count, so wild warps come up with
    // every number of points.
    const bool wild = n % 7 == 3;
    for (int k = 0; k < p.points; ++k) {
      // The first point shifts the whole picture and may move by 60. The others deform it and are
      // kept to 8, or 3 with four points, so that the warp stays near the identity; a wild case
      // allows 400 throughout.
      const int limit = wild ? 400 : k == 0 ? 60 : p.points == 4 ? 3 : 8;
      p.du[k] = random.between(-limit, limit), p.dv[k] = random.between(-limit, limit);
    }
    // A narrow sprite can be a single sample wide or high, so fetches around a position have to be
    // clamped at both edges at once.
    const bool narrow = n % 6 == 1;
    p.sprite = {random.between(-20, 20), random.between(-20, 20),
                narrow ? random.between(1, 20) : random.between(16, 90),
                narrow ? random.between(1, 12) : random.between(8, 60)};
    p.vop = {random.between(-8, 30), random.between(-8, 30), random.between(1, 80), random.between(1, 60)};
    // Goes through all 16 distances from an aligned address.
    RecordBuffer r(n % 16);
    ASSERT_EQ(init(r, p), StatusOk);
    for (bool chroma : {false, true}) {
      // Chroma blocks are 8x8 and their positions are halved, since the chroma plane has half the
      // resolution.
      const int side = chroma ? 8 : 16, shrink = chroma ? 2 : 1;
      const int kind = random.between(0, 3);
      AreaRect rect{random.between(-30, 100) / shrink, random.between(-30, 80) / shrink, side, side};
      // Kind 1 tries sizes that are not whole blocks, and kind 2 places the block near the top
      // left of the sprite. The other two kinds keep a whole block at a random place, which may be
      // outside.
      if (kind == 1) rect.width = random.between(1, 21), rect.height = random.between(1, 19);
      if (kind == 2) rect.x = (p.sprite.x + random.between(0, 20)) / shrink, rect.y = (p.sprite.y + 2) / shrink;
      SCOPED_TRACE(::testing::Message() << "case " << n << ": " << p.points << " points, sprite type " << p.spriteType
                                        << ", accuracy " << p.accuracy << ", rounding " << p.rounding << ", du "
                                        << p.du[0] << " " << p.du[1] << " " << p.du[2] << " " << p.du[3] << ", dv "
                                        << p.dv[0] << " " << p.dv[1] << " " << p.dv[2] << " " << p.dv[3] << ", sprite "
                                        << p.sprite.x << "," << p.sprite.y << " " << p.sprite.width << "x"
                                        << p.sprite.height << ", VOP " << p.vop.x << "," << p.vop.y << " "
                                        << p.vop.width << "x" << p.vop.height << (chroma ? ", chroma" : ", luma")
                                        << " block " << rect.x << "," << rect.y << " " << rect.width << "x"
                                        << rect.height);
      predict(p, r.buffer(), chroma, rect, n, random, kAllFills[n % 3]);
      // Stops at the first failing case. The checks in predict() are EXPECT and return here, so
      // the loop would otherwise go on and repeat the failure for hundreds of cases.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The identity and a translation by one sample give the same picture with every number of points;
// an empty block writes nothing.
TEST(WarpMPEG4, IdentityAndTranslation) {
  // In these units a difference of 2 is one whole luma sample.
  for (int shiftBy : {0, 2})
    for (bool chroma : {false, true})
      for (const AreaRect rect : {AreaRect{16, 16, 16, 16}, AreaRect{40, 8, 8, 8}, AreaRect{-5, 70, 13, 9}}) {
        // Holds the result for zero points, which runs first and is the reference for the other
        // four.
        std::vector<uint8_t> first;
        for (int points = 0; points <= 4; ++points) {
          SCOPED_TRACE(::testing::Message() << points << " points, du[0] " << shiftBy << (chroma ? ", chroma" : "")
                                            << ", block at " << rect.x << "," << rect.y);
          Params p;
          p.points = points, p.spriteType = points == 4 ? 1 : 2, p.sprite = {0, 0, 96, 80}, p.vop = p.sprite;
          // A chroma sample spans two luma samples, so the difference is doubled: 4 moves the
          // chroma block by one sample. Only the first point is set; the other differences stay 0,
          // which makes it a pure translation.
          p.du[0] = points ? shiftBy * (chroma ? 2 : 1) : 0;
          RecordBuffer r;
          ASSERT_EQ(init(r, p), StatusOk);
          AreaRect at = rect;
          if (!points) at.x += shiftBy / 2;  // zero points: the shifted block itself
          // Seeded anew on each pass, so that all numbers of points predict from the same picture.
          // One generator shared by the passes would make the comparison with first meaningless.
          Random random(7);
          const std::vector<uint8_t> samples = predict(p, r.buffer(), chroma, at, points, random, Fill::Smooth);
          if (points == 0) first = samples;
          else EXPECT_EQ(samples, first);
        }
      }
  Params p;
  p.points = 2;
  RecordBuffer r;
  ASSERT_EQ(init(r, p), StatusOk);
  Random random(8);
  // The first call has a width of 0 and the second a height of -1; predict() checks that both
  // succeed and leave the destination as it was.
  predict(p, r.buffer(), false, AreaRect{0, 0, 0, 16}, 0, random);
  predict(p, r.buffer(), true, AreaRect{0, 0, 8, -1}, 1, random);
}

// One point at half samples on a whole block takes the block copies inside the sprite and the
// bilinear rule at its edge; both round alike under rounding control.
TEST(WarpMPEG4, HalfSampleCopies) {
  Random random(9);
  for (int rounding : {0, 1})
    for (int du : {1, 0, -1})
      for (int dv : {0, 1})
        for (const AreaRect rect : {AreaRect{32, 16, 16, 16}, AreaRect{80, 64, 16, 16}, AreaRect{16, 8, 8, 8},
                                    AreaRect{40, 32, 8, 8}, AreaRect{8, 8, 8, 8}}) {
          // The width of the rectangle decides the plane: the 8x8 blocks of the list are chroma.
          const bool chroma = rect.width == 8;
          SCOPED_TRACE(::testing::Message()
                       << "rounding " << rounding << ", du " << du << ", dv " << dv << (chroma ? ", chroma" : ", luma")
                       << " block at " << rect.x << "," << rect.y);
          Params p;
          // With this sprite, the luma block at 80, 64 and the chroma block at 40, 32 end exactly
          // at the right and bottom edges (chroma is 48x40). A half-sample shift there needs a
          // column or row beyond the plane, which has to be clamped.
          p.points = 1, p.rounding = rounding, p.sprite = {0, 0, 96, 80}, p.vop = p.sprite;
          // Doubled for chroma so that the offset is half a chroma sample: t = 2 gives 1 and t =
          // -2 gives -1.
          p.du[0] = chroma ? 2 * du : du, p.dv[0] = chroma ? 2 * dv : dv;
          RecordBuffer r;
          ASSERT_EQ(init(r, p), StatusOk);
          predict(p, r.buffer(), chroma, rect, du + 1, random);
        }
}

TEST(WarpMPEG4, Statuses) {
  Params p;
  p.points = 3;
  RecordBuffer r;
  ASSERT_EQ(init(r, p), StatusOk);
  // Zero bytes instead of an initialised record, so the tag does not match.
  RecordBuffer other(0, 0);
  GuardedBlock source(176, 144, 176), destination(16, 16, 16);
  destination.poison();
  destination.setReadOnly(true);
  const AreaRect rect{0, 0, 16, 16};
  const uint8_t* s = source.origin();
  uint8_t* d = destination.origin();
  // The calls run while the table is built, before the loop looks at their results. The two rows
  // with a constant under luma concern pointers that the luma function does not have.
  const struct {
    const char* what;
    PrimStatus luma, chroma;
  } cases[] = {
      {"null record", oxaiWarpLuma_MPEG4_8u_C1R(s, 176, d, 16, &rect, nullptr),
       oxaiWarpChroma_MPEG4_8u_P2R(s, 176, s, 176, d, 16, d, 16, &rect, nullptr)},
      {"null source", oxaiWarpLuma_MPEG4_8u_C1R(nullptr, 176, d, 16, &rect, r.buffer()),
       oxaiWarpChroma_MPEG4_8u_P2R(s, 176, nullptr, 176, d, 16, d, 16, &rect, r.buffer())},
      {"null destination", oxaiWarpLuma_MPEG4_8u_C1R(s, 176, nullptr, 16, &rect, r.buffer()),
       oxaiWarpChroma_MPEG4_8u_P2R(s, 176, s, 176, nullptr, 16, d, 16, &rect, r.buffer())},
      {"null Cr destination", StatusNullPointer,
       oxaiWarpChroma_MPEG4_8u_P2R(s, 176, s, 176, d, 16, nullptr, 16, &rect, r.buffer())},
      {"null Cb source", StatusNullPointer,
       oxaiWarpChroma_MPEG4_8u_P2R(nullptr, 176, s, 176, d, 16, d, 16, &rect, r.buffer())},
      {"null rectangle", oxaiWarpLuma_MPEG4_8u_C1R(s, 176, d, 16, nullptr, r.buffer()),
       oxaiWarpChroma_MPEG4_8u_P2R(s, 176, s, 176, d, 16, d, 16, nullptr, r.buffer())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.luma, StatusNullPointer);
    EXPECT_EQ(c.chroma, StatusNullPointer);
  }
  // All pointers are good here, so the tag alone decides the status.
  EXPECT_EQ(oxaiWarpLuma_MPEG4_8u_C1R(s, 176, d, 16, &rect, other.buffer()), StatusTagMismatch);
  EXPECT_EQ(oxaiWarpChroma_MPEG4_8u_P2R(s, 176, s, 176, d, 16, d, 16, &rect, other.buffer()), StatusTagMismatch);
  destination.setReadOnly(false);
}

// Hostile warping points (perspective denominators of 0, quotients beyond 32 bits, wrapping
// numerators) and a record whose Init failed: every block stays inside its sprite and destination.
TEST(WarpMPEG4, HostileRecords) {
  Random random(666);
  for (int n = 0; n < 120; ++n) {
    Params p;
    p.points = 1 + n % 4, p.spriteType = p.points == 4 ? 1 : 2, p.accuracy = random.between(0, 3);
    for (int k = 0; k < p.points; ++k) {
      // Three magnitudes take turns, so that intermediate products overflow in some cases and
      // merely land far outside the sprite in others.
      const int big = n % 3 == 0 ? 1 << 30 : n % 3 == 1 ? 1 << 20 : 1 << 12;
      p.du[k] = random.between(-big, big), p.dv[k] = random.between(-big, big);
    }
    if (n % 8 == 4) {
      // Points 1 and 3 on point 0, point 2 along it: D and the denominator vanish.
      p.du[0] = 0, p.du[1] = -352, p.du[2] = 0, p.du[3] = 352;
      p.dv[0] = 0, p.dv[1] = 0, p.dv[2] = 0, p.dv[3] = 0;
    }
    p.sprite = {random.between(-50, 50), random.between(-50, 50), random.between(1, 70), random.between(1, 50)};
    p.vop = {random.between(-1000, 1000), random.between(-1000, 1000), random.between(1, 4000),
             random.between(1, 4000)};
    // The fill is random because a failed Init leaves most of the record unwritten, and the warp
    // functions then work from these arbitrary bytes.
    RecordBuffer r(0, uint8_t(random.between(0, 255)));
    // Every fifth case withholds the differences. At least one point is in use, so Init reports a
    // null pointer, yet the record is tagged and the calls below must still succeed.
    ASSERT_EQ(init(r, p, n % 5 != 0), n % 5 != 0 ? StatusOk : StatusNullPointer);
    for (bool chroma : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "case " << n << (chroma ? ", chroma" : ", luma"));
      // Rounds up as Init does for its chroma rectangle, so the planes are exactly as large as the
      // record says.
      const int w = chroma ? (p.sprite.width + 1) / 2 : p.sprite.width;
      const int h = chroma ? (p.sprite.height + 1) / 2 : p.sprite.height;
      // Cr is stored with a negative step and against the other edge of its block, so overruns are
      // tried in both directions.
      GuardedBlock cb(w, h, w), cr(w, h, -w, Edge::Start);
      random.fill<uint8_t>(cb, Fill::Uniform), random.fill<uint8_t>(cr, Fill::Uniform);
      // As large as the largest rectangle drawn below; a smaller one leaves a margin that must
      // stay untouched.
      GuardedBlock d0(24, 20, 24), d1(24, 20, 24, Edge::Start);
      d0.poison(), d1.poison();
      const AreaRect rect{random.between(-40, 40), random.between(-40, 40), random.between(1, 24),
                          random.between(1, 20)};
      // The sources are only to be read; they are made writable again after the call.
      cb.setReadOnly(true), cr.setReadOnly(true);
      // The predicted samples are not compared with the model here. What counts is that the call
      // returns StatusOk and stays within its planes.
      EXPECT_EQ(chroma ? oxaiWarpChroma_MPEG4_8u_P2R(cb.origin(), cb.step(), cr.origin(), cr.step(), d0.origin(),
                                                     d0.step(), d1.origin(), d1.step(), &rect, r.buffer())
                       : oxaiWarpLuma_MPEG4_8u_C1R(cb.origin(), cb.step(), d0.origin(), d0.step(), &rect, r.buffer()),
                StatusOk);
      cb.setReadOnly(false), cr.setReadOnly(false);
      EXPECT_TRUE(d0.gapsIntact());
      EXPECT_TRUE(d1.gapsIntact());
      // Columns beyond the block's width keep their poison.
      const std::vector<uint8_t> out = d0.bytes();
      // The copied rows are 24 samples long whatever the width of the rectangle, hence the index y
      // * 24 + x.
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
          if (x >= rect.width || y >= rect.height) {
            ASSERT_EQ(out[y * 24 + x], kPoison) << x << "," << y;
          }
    }
  }
}

}  // namespace
}  // namespace oxavc::test
