// Chroma interpolation against the model, in guarded blocks: planar, interleaved and 16-bit samples,
// whole-block, edge-row and block forms.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "h264/inter/planes.h"
#include "oxavc.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

// Gives the expected block row by row without gaps, the order in which samplesOf is compared. g is
// called with coordinates, so a test can pass a lambda that remaps rows. The origin is 64-bit
// because block positions may lie outside the i32 range.
template <class T>
std::vector<T> modelBlock(const model::Samples& g, int64_t x0, int64_t y0, int width, int height, int dx, int dy) {
  std::vector<T> expected;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) expected.push_back(T(model::chroma(g, x0 + x, y0 + y, dx, dy)));
  return expected;
}

// Both components of an interleaved block, Cb and Cr alternating as in the block.
std::vector<uint8_t> modelPairs(const model::Samples& cb, const model::Samples& cr, int64_t x0, int64_t y0, int width,
                                int height, int dx, int dy) {
  std::vector<uint8_t> expected;
  // The component loop is innermost, so a row holds 2 * width values and the comparison has to use
  // that as its row length.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (const auto* g : {&cb, &cr}) expected.push_back(uint8_t(model::chroma(*g, x0 + x, y0 + y, dx, dy)));
  return expected;
}

struct Size {
  int width, height;
};
// These sizes suit the planar 8-bit forms and the form from pairs to planes. The interleaved
// output and the 16-bit block form accept other sets, so their tests replace this list.
constexpr Size kPlanarSizes[] = {{2, 2}, {2, 4}, {2, 8}, {4, 2}, {4, 4}, {4, 6}, {4, 16}, {8, 4}, {8, 8}, {8, 16}};

TEST(ChromaInterpolation, PlanarAndInterleavedMatchModel) {
  Random random(41);
  for (const Size size : kPlanarSizes)
    for (int dx = 0; dx < 8; ++dx)
      for (int dy = 0; dy < 8; ++dy)
        for (const Layout& layout : kLayouts) {
          // The fill changes along with the fractions, so each fill meets many pairs of dx and dy
          // without another loop.
          const Fill fill = kAllFills[(dx + dy) % 3];
          SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << " dx " << dx << " dy " << dy << ", "
                                            << describe(layout) << ", " << nameOf(fill));
          // An extra column or row exists only when its weight is not zero. At dx = 0 a read of
          // column width would leave the source block, although its value could not change the
          // result.
          const int columns = size.width + (dx != 0), rows = size.height + (dy != 0);
          GuardedBlock source = blockFor(layout, columns, rows), pairs = blockFor(layout, 2 * columns, rows);
          GuardedBlock out = blockFor(otherLayout(layout), size.width, size.height);
          GuardedBlock cb = blockFor(otherLayout(layout, 2), size.width, size.height);
          // The function takes one destination step for both planes, so cr is built with the step
          // of cb.
          GuardedBlock cr(size.width, size.height, cb.step());
          random.fill<uint8_t>(source, fill);
          random.fill<uint8_t>(pairs, fill);
          ASSERT_EQ(oxaiInterpolateChroma_H264_8u_C1R(source.origin(), source.step(), out.origin(), out.step(), dx, dy,
                                                      {size.width, size.height}),
                    StatusOk);
          const auto g = picture<uint8_t>(source.origin(), source.step(), 0, 0, false);
          ASSERT_TRUE(sameSamples(modelBlock<uint8_t>(g, 0, 0, size.width, size.height, dx, dy),
                                  samplesOf<uint8_t>(out), size.width));
          ASSERT_TRUE(out.gapsIntact());
          if (size.height > 16) continue;
          ASSERT_EQ(oxaiInterpolateChroma_H264_8u_C2P2R(pairs.origin(), pairs.step(), cb.origin(), cr.origin(),
                                                        cb.step(), dx, dy, {size.width, size.height}),
                    StatusOk);
          for (int c = 0; c < 2; ++c) {
            // The last two arguments pick a component of the pairs: a distance of 2 samples
            // between neighbours and an offset of c, 0 for Cb and 1 for Cr.
            const auto component = picture<uint8_t>(pairs.origin(), pairs.step(), 0, 0, false, 2, c);
            ASSERT_TRUE(sameSamples(modelBlock<uint8_t>(component, 0, 0, size.width, size.height, dx, dy),
                                    samplesOf<uint8_t>(c ? cr : cb), size.width));
          }
          ASSERT_TRUE(cb.gapsIntact() && cr.gapsIntact());
        }
}

TEST(ChromaInterpolation, SixteenBitMatchesModel) {
  Random random(42);
  for (int bits : {10, 16})
    for (int width : {2, 4, 8})
      for (int height : {2, 4, 8, 16})
        for (int fraction = 0; fraction < 64; ++fraction) {
          // One counter covers all 64 pairs, with dx in the low three bits and dy above them: 36
          // is (4, 4) and 63 is (7, 7).
          const int dx = fraction & 7, dy = fraction >> 3;
          const Edge edge = fraction % 2 ? Edge::Start : Edge::End;
          SCOPED_TRACE(::testing::Message()
                       << width << "x" << height << " dx " << dx << " dy " << dy << ", " << bits << " bits");
          // These forms take steps of at least 8 samples.
          const int columns = width + (dx != 0);
          // GuardedBlock counts in bytes and the function in samples, so every term is even and
          // the step is halved below. Width 2 gets 16 bytes, the minimum of 8 samples; width 8
          // with dx set has 9 columns and gets at least 18 bytes.
          GuardedBlock source(2 * columns, height + (dy != 0), 2 * std::max(columns, 8) + 2 * (fraction % 3), edge);
          GuardedBlock out(2 * width, height, 16 + 2 * (fraction % 5), edge == Edge::End ? Edge::Start : Edge::End);
          random.fill<uint16_t>(source, fraction % 3 ? Fill::Uniform : Fill::Extremes, bits);
          const InterpChromaParams_16u params = {
              source.as<uint16_t>(), source.step() / 2, out.as<uint16_t>(), out.step() / 2, dx, dy, {width, height}};
          ASSERT_EQ(oxaiInterpolateChroma_H264_16u_C1R(&params), StatusOk);
          const auto g = picture<uint16_t>(source.origin(), source.step(), 0, 0, false);
          ASSERT_TRUE(
              sameSamples(modelBlock<uint16_t>(g, 0, 0, width, height, dx, dy), samplesOf<uint16_t>(out), width));
          ASSERT_TRUE(out.gapsIntact());
        }
}

// Edge-row forms: the area's rows follow the rule; the 8-bit forms copy only width + 1 columns.
TEST(ChromaInterpolation, EdgeRowsRepeatTheEdgeRow) {
  Random random(43);
  // The margin holds the rows that outPixels can point to outside the block. At height + 2 the top
  // form reads only row height + 2, and the bottom form only row -3.
  constexpr int kMargin = 20, kStep = 24;
  for (bool top : {true, false})
    for (const Size size : kPlanarSizes)
      for (int outPixels : {-3, 0, 1, size.height - 1, size.height + 2})
        for (int fraction : {0, 1, 8, 9, 63, 36}) {
          const int dx = fraction & 7, dy = fraction >> 3, width = size.width, height = size.height;
          SCOPED_TRACE(::testing::Message() << (top ? "Top " : "Bottom ") << width << "x" << height << " dx " << dx
                                            << " dy " << dy << " outPixels " << outPixels);
          // Each source row ends at a guard, so a copy of one more column would fault.
          GuardedBlock plane8(width + (dx != 0), height + 2 * kMargin, kStep);
          // The 16-bit plane has all 24 samples in each row and no guard, because the limit of
          // width + 1 copied columns holds for the 8-bit forms alone.
          std::vector<uint16_t> plane16(kStep * (height + 2 * kMargin));
          random.fill<uint8_t>(plane8, Fill::Uniform);
          random.fill(plane16.data(), plane16.size(), Fill::Uniform, 16);
          const uint8_t* src8 = plane8.row(kMargin);
          const uint16_t* src16 = plane16.data() + kMargin * kStep;
          // The top form raises rows above outPixels to that row, and the bottom form lowers rows
          // past height - 1 - outPixels. For height 8 and outPixels 1 at the bottom, rows 7 and 8
          // both read row 6.
          const auto rule = [&](int64_t y) {
            return top ? std::max<int64_t>(y, outPixels) : std::min<int64_t>(y, height - 1 - outPixels);
          };
          const auto g8 = picture<uint8_t>(src8, kStep, 0, 0, false);
          const auto g16 = picture<uint16_t>(src16, 2 * kStep, 0, 0, false);
          GuardedBlock out8(width, height, width), out16(2 * width, height, 16);
          const auto call8 = top ? oxaiInterpolateChromaTop_H264_8u_C1R : oxaiInterpolateChromaBottom_H264_8u_C1R;
          ASSERT_EQ(call8(src8, kStep, out8.origin(), width, dx, dy, outPixels, {width, height}), StatusOk);
          ASSERT_TRUE(sameSamples(
              modelBlock<uint8_t>([&](int64_t x, int64_t y) { return g8(x, rule(y)); }, 0, 0, width, height, dx, dy),
              samplesOf<uint8_t>(out8), width));
          // Only 4x6 stops here, so the 16-bit edge-row forms run at all the other planar sizes.
          if (height == 6) continue;
          const InterpChromaParams_16u params = {src16, kStep, out16.as<uint16_t>(), 8, dx, dy, {width, height}};
          const auto call16 = top ? oxaiInterpolateChromaTop_H264_16u_C1R : oxaiInterpolateChromaBottom_H264_16u_C1R;
          ASSERT_EQ(call16(&params, outPixels), StatusOk);
          ASSERT_TRUE(sameSamples(
              modelBlock<uint16_t>([&](int64_t x, int64_t y) { return g16(x, rule(y)); }, 0, 0, width, height, dx, dy),
              samplesOf<uint16_t>(out16), width));
        }
}

// The block forms, with positions in the nine regions around the picture and at the ends of the i32
// range; each plane is exactly the picture, and the model clamps positions.
enum class Form { Planar8, Pairs, PairsToPlanes, Planar16 };
const char* nameOf(Form form) {
  switch (form) {
    case Form::Planar8: return "P2R";
    case Form::Pairs: return "C2C2R";
    case Form::PairsToPlanes: return "C2P2R";
    default: return "16u P2R";
  }
}

// The last six trials take four neighbouring entries, wrapping round, as position x, position y,
// vector x and vector y. Reordering the list or changing its length changes these combinations,
// and the index arithmetic below counts on six entries.
constexpr int32_t kFar[] = {INT32_MAX, INT32_MIN, INT32_MAX - 3, INT32_MIN + 9, -1, 7};

TEST(ChromaBlockInterpolation, ReplicatesTheEdges) {
  Random random(44);
  // The 16-bit block form takes even widths up to 14, among them 6, 10 and 14, which the 8-bit
  // forms refuse.
  const Size sizes16[] = {{2, 2}, {6, 4}, {10, 8}, {14, 16}, {8, 6}};
  const Size pairSizes[] = {{2, 2}, {2, 6}, {4, 2}, {4, 8}, {8, 4}, {8, 16}};
  for (Form form : {Form::Planar8, Form::Pairs, Form::PairsToPlanes, Form::Planar16}) {
    const bool wide = form == Form::Planar16, paired = form == Form::Pairs || form == Form::PairsToPlanes;
    std::vector<Size> sizes(std::begin(kPlanarSizes), std::end(kPlanarSizes));
    if (wide) sizes.assign(std::begin(sizes16), std::end(sizes16));
    if (form == Form::Pairs) sizes.assign(std::begin(pairSizes), std::end(pairSizes));
    for (const Size size : sizes)
      for (const AreaSize frame : {AreaSize{11, 9}, AreaSize{9, 5}, AreaSize{1, 1}, AreaSize{2, 20}})
        for (int trial = 0; trial < 40; ++trial) {
          const Layout& layout = kLayouts[trial % 4];
          const int bytes = wide || paired ? 2 : 1;
          // A column takes two bytes both for a Cb, Cr pair and for a 16-bit sample. The 16-bit
          // planes need an even step, since it is halved to count samples.
          GuardedBlock cbPlane = blockFor(wide ? evenLayout(layout) : layout, frame.width * bytes, frame.height);
          GuardedBlock crPlane = blockFor(wide ? evenLayout(layout) : layout, frame.width * bytes, frame.height);
          // 16-bit samples lie below 2^bitDepth: 10 bits take the narrow path, 16 the exact wide one.
          const int bits = trial % 2 ? 10 : 16;
          if (wide) {
            random.fill<uint16_t>(cbPlane, Fill::Uniform, bits);
            random.fill<uint16_t>(crPlane, Fill::Uniform, bits);
          } else {
            random.fill<uint8_t>(cbPlane, Fill::Uniform);
            random.fill<uint8_t>(crPlane, Fill::Uniform);
          }
          // Only the interleaved output doubles the row for its second component, and only 16-bit
          // samples double it for their size. The 4 bytes added to the step leave a gap in which
          // gapsIntact can see a write past the row.
          const int outBytes = (form == Form::Pairs ? 2 : 1) * (wide ? 2 : 1) * size.width;
          GuardedBlock out1(outBytes, size.height, outBytes + 4), out2(outBytes, size.height, outBytes + 4);
          // Target positions around the picture, or far pairs whose sums leave the i32 range.
          const auto along = [&](int length, int extent) { return random.between(-length - 12, extent + 12); };
          Point32 position, mv;
          if (trial < 34) {
            const int64_t x = along(size.width, frame.width), y = along(size.height, frame.height);
            const int fx = random.between(0, 7), fy = random.between(0, 7);
            const int64_t wx = random.between(-500, 500), wy = random.between(-500, 500);
            // The target is split between position and vector so that their sum is x again. For x
            // = 5, wx = -3 and fx = 2 the position is 8 and the vector -22; -22 >> 3 is -3 and -22
            // & 7 is 2.
            position = {int32_t(x - wx), int32_t(y - wy)};
            mv = {int32_t(wx * 8 + fx), int32_t(wy * 8 + fy)};
          } else {
            position = {kFar[trial - 34], kFar[(trial - 33) % 6]};
            mv = {kFar[(trial - 32) % 6], kFar[(trial - 31) % 6]};
          }
          // A zero vector copies straight from the position without clamping, and here the
          // position may lie outside the plane.
          if (mv.x == 0 && mv.y == 0) continue;
          // The sum must be made in 64 bits. In trial 34, x is 2147483647 + 268435455 =
          // 2415919102, which an int32_t cannot hold; the model then clamps it to the last column.
          const int64_t x = int64_t(position.x) + (mv.x >> 3), y = int64_t(position.y) + (mv.y >> 3);
          const int dx = mv.x & 7, dy = mv.y & 7;
          SCOPED_TRACE(::testing::Message() << nameOf(form) << " " << size.width << "x" << size.height << " in "
                                            << frame.width << "x" << frame.height << " at " << x << ", " << y << " dx "
                                            << dx << " dy " << dy << ", " << describe(layout));
          PrimStatus status;
          if (wide) {
            const InterpBlockParams_16u params = {{cbPlane.as<uint16_t>(), crPlane.as<uint16_t>()},
                                                  cbPlane.step() / 2,
                                                  {out1.as<uint16_t>(), out2.as<uint16_t>()},
                                                  out1.step() / 2,
                                                  frame,
                                                  {size.width, size.height},
                                                  position,
                                                  mv,
                                                  bits};
            status = oxaiInterpolateChromaBlock_H264_16u_P2R(&params);
          } else {
            // The pointers a form does not use are null: paired sources have no second plane, and
            // interleaved output has no second destination. The call must still return StatusOk.
            const InterpBlockParams_8u params = {{cbPlane.origin(), paired ? nullptr : crPlane.origin()},
                                                 cbPlane.step(),
                                                 {out1.origin(), form == Form::Pairs ? nullptr : out2.origin()},
                                                 out1.step(),
                                                 frame,
                                                 {size.width, size.height},
                                                 position,
                                                 mv};
            status = form == Form::Planar8 ? oxaiInterpolateChromaBlock_H264_8u_P2R(&params)
                     : form == Form::Pairs ? oxaiInterpolateChromaBlock_H264_8u_C2C2R(&params)
                                           : oxaiInterpolateChromaBlock_H264_8u_C2P2R(&params);
          }
          ASSERT_EQ(status, StatusOk);
          for (int c = 0; c < 2; ++c) {
            const GuardedBlock& plane = paired ? cbPlane : c ? crPlane : cbPlane;
            // For pairs the frame width counts pairs, not bytes. Clamping therefore happens before
            // the component offset is applied, and an edge repeats a whole pair rather than a
            // single byte.
            const model::Samples g =
                wide ? picture<uint16_t>(plane.origin(), plane.step(), frame.width, frame.height, true)
                     : picture<uint8_t>(plane.origin(), plane.step(), frame.width, frame.height, true, paired ? 2 : 1,
                                        paired ? c : 0);
            // Both components are in out1, so the first pass compares them together and the second
            // has nothing left to do.
            if (form == Form::Pairs) {
              if (c == 0) {
                const auto cr = picture<uint8_t>(plane.origin(), plane.step(), frame.width, frame.height, true, 2, 1);
                ASSERT_TRUE(sameSamples(modelPairs(g, cr, x, y, size.width, size.height, dx, dy),
                                        samplesOf<uint8_t>(out1), 2 * size.width));
              }
            } else if (wide) {
              ASSERT_TRUE(sameSamples(modelBlock<uint16_t>(g, x, y, size.width, size.height, dx, dy),
                                      samplesOf<uint16_t>(c ? out2 : out1), size.width));
            } else {
              ASSERT_TRUE(sameSamples(modelBlock<uint8_t>(g, x, y, size.width, size.height, dx, dy),
                                      samplesOf<uint8_t>(c ? out2 : out1), size.width));
            }
          }
          ASSERT_TRUE(out1.gapsIntact() && out2.gapsIntact());
        }
  }
}

// A zero vector copies both components from blockPos, with no frame test: planar, interleaved and
// interleaved to planes.
TEST(ChromaBlockInterpolation, ZeroVectorCopies) {
  uint8_t cb[32 * 16], cr[32 * 16];
  for (int i = 0; i < 32 * 16; ++i) cb[i] = uint8_t(7 * i), cr[i] = uint8_t(255 - 3 * i);
  for (const Size size : {Size{2, 4}, Size{4, 8}, Size{8, 8}}) {
    SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
    uint8_t out1[16 * 8], out2[16 * 8];
    // The frame size of 0x0 shows that no frame test is made: with a nonzero vector an empty frame
    // is refused, as Statuses checks. Row 5 plus the tallest block, 8 rows, stays within the 16
    // rows of the planes.
    const InterpBlockParams_8u params = {{cb, cr}, 32,    {out1, out2}, 16, {0, 0}, {size.width, size.height},
                                         {3, 5},   {0, 0}};
    const auto row = [&](const uint8_t* plane, int y) { return plane + 32 * (5 + y); };
    ASSERT_EQ(oxaiInterpolateChromaBlock_H264_8u_P2R(&params), StatusOk);
    for (int y = 0; y < size.height; ++y) {
      EXPECT_EQ(std::memcmp(out1 + 16 * y, row(cb, y) + 3, size.width), 0);
      EXPECT_EQ(std::memcmp(out2 + 16 * y, row(cr, y) + 3, size.width), 0);
    }
    ASSERT_EQ(oxaiInterpolateChromaBlock_H264_8u_C2C2R(&params), StatusOk);
    // Position 3 counts pairs, so the copy starts at byte 6 and takes two bytes per column. The
    // second plane pointers are still set here, but the result comes from cb alone.
    for (int y = 0; y < size.height; ++y) EXPECT_EQ(std::memcmp(out1 + 16 * y, row(cb, y) + 6, 2 * size.width), 0);
    ASSERT_EQ(oxaiInterpolateChromaBlock_H264_8u_C2P2R(&params), StatusOk);
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        // Pair x starts at byte 6 + 2 * x, with Cb first and Cr in the next byte.
        EXPECT_EQ(out1[16 * y + x], row(cb, y)[6 + 2 * x]);
        EXPECT_EQ(out2[16 * y + x], row(cb, y)[7 + 2 * x]);
      }
  }
}

// Equation 8-266 at (7, 7) weighs A, B, C, D by 1, 7, 7, 49: A = 0 with B = C = D = 255 gives
// (255 x 63 + 32) >> 6 = 251, in 8 and in 16 bits.
TEST(ChromaInterpolation, WorkedValue) {
  // With a step of 16, A and B are the first two samples and C and D are samples 16 and 17. The
  // third row is there because a block of height 2 with dy set reads three rows.
  const uint8_t src[3 * 16] = {0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255};
  uint8_t out[2 * 2];
  ASSERT_EQ(oxaiInterpolateChroma_H264_8u_C1R(src, 16, out, 2, 7, 7, {2, 2}), StatusOk);
  EXPECT_EQ(out[0], 251);
  const uint16_t src16[3 * 8] = {0, 255, 0, 0, 0, 0, 0, 0, 255, 255};
  // The output is two samples wide, but the 16-bit form wants a destination step of at least 8.
  uint16_t out16[2 * 8];
  const InterpChromaParams_16u params = {src16, 8, out16, 8, 7, 7, {2, 2}};
  ASSERT_EQ(oxaiInterpolateChroma_H264_16u_C1R(&params), StatusOk);
  EXPECT_EQ(out16[0], 251);
}

// The 16-bit zero vector goes through the kernels at fraction 0, narrow and wide alike: still a copy.
TEST(ChromaBlockInterpolation, ZeroVectorCopies16u) {
  uint16_t cb[32 * 16], cr[32 * 16];
  for (const int bits : {10, 16}) {
    // The mask keeps samples within the bit depth, 1023 or 65535, as the 16-bit forms expect.
    // Subtracting from top gives Cr values that stay in the same range.
    const int top = (1 << bits) - 1;
    for (int i = 0; i < 32 * 16; ++i) cb[i] = uint16_t((977 * i) & top), cr[i] = uint16_t(top - ((131 * i) & top));
    for (const Size size : {Size{2, 4}, Size{6, 2}, Size{14, 16}}) {
      SCOPED_TRACE(::testing::Message() << bits << " bits, " << size.width << "x" << size.height);
      uint16_t out1[16 * 16], out2[16 * 16];
      // The position is in row 0 because the 14x16 block needs all 16 rows of the planes. Column 1
      // shows that the offset is counted in samples, not bytes.
      const InterpBlockParams_16u params = {{cb, cr}, 32,     {out1, out2}, 16, {0, 0}, {size.width, size.height},
                                            {1, 0},   {0, 0}, bits};
      ASSERT_EQ(oxaiInterpolateChromaBlock_H264_16u_P2R(&params), StatusOk);
      for (int y = 0; y < size.height; ++y) {
        EXPECT_EQ(std::memcmp(out1 + 16 * y, cb + 32 * y + 1, 2 * size.width), 0);
        EXPECT_EQ(std::memcmp(out2 + 16 * y, cr + 32 * y + 1, 2 * size.width), 0);
      }
    }
  }
}

TEST(ChromaInterpolation, Statuses) {
  uint8_t plane[32 * 32] = {}, out[16 * 32], out2[16 * 32];
  uint16_t plane16[32 * 32] = {}, out16[16 * 32];
  std::memset(out, kPoison, sizeof out);
  std::memset(out2, kPoison, sizeof out2);
  std::memset(out16, kPoison, sizeof out16);
  // Each row has one fault, so the expected status does not depend on the order of the checks.
  // Sizes are refused as pairs: 8x6 fails here although width 8 and height 6 each occur in
  // accepted sizes.
  const struct {
    int dx, dy;
    AreaSize size;
    PrimStatus expected;
  } plain[] = {{8, 0, {8, 8}, StatusArgNotAllowed},  {0, -1, {8, 8}, StatusArgNotAllowed},
               {1, 1, {2, 6}, StatusSizeNotAllowed}, {1, 1, {4, 3}, StatusSizeNotAllowed},
               {1, 1, {8, 6}, StatusSizeNotAllowed}, {1, 1, {16, 8}, StatusSizeNotAllowed},
               {1, 1, {4, 0}, StatusSizeNotAllowed}, {1, 1, {6, 4}, StatusSizeNotAllowed}};
  for (const auto& c : plain) {
    EXPECT_EQ(oxaiInterpolateChroma_H264_8u_C1R(plane, 32, out, 16, c.dx, c.dy, c.size), c.expected);
    EXPECT_EQ(oxaiInterpolateChromaTop_H264_8u_C1R(plane, 32, out, 16, c.dx, c.dy, 0, c.size), c.expected);
    EXPECT_EQ(oxaiInterpolateChroma_H264_8u_C2P2R(plane, 32, out, out2, 16, c.dx, c.dy, c.size), c.expected);
  }
  EXPECT_EQ(oxaiInterpolateChromaBottom_H264_8u_C1R(plane, 32, out, 16, 0, 0, 0, {4, 18}), StatusSizeNotAllowed);
  // The fraction 9 is out of range as well, so this fixes the order: a null pointer is reported
  // before a bad argument.
  EXPECT_EQ(oxaiInterpolateChroma_H264_8u_C2P2R(plane, 32, out, nullptr, 16, 9, 0, {8, 8}), StatusNullPointer);
  EXPECT_EQ(oxaiInterpolateChroma_H264_8u_C1R(plane, 32, nullptr, 16, 0, 0, {8, 8}), StatusNullPointer);

  const InterpChromaParams_16u good = {plane16, 32, out16, 16, 1, 2, {8, 8}};
  // Changes a copy, so each case starts again from the same good parameters.
  const auto with = [&](auto change) {
    InterpChromaParams_16u p = good;
    change(p);
    return p;
  };
  // The second case has two faults and shows that the step is checked before the fraction. The
  // third shows that the minimum step of 8 samples holds even for a block 2 wide.
  const struct {
    InterpChromaParams_16u params;
    PrimStatus expected;
  } deep[] = {{with([](auto& p) { p.pDst = nullptr; }), StatusNullPointer},
              {with([](auto& p) { p.srcStep = 7, p.dx = 9; }), StatusStepTooSmall},
              {with([](auto& p) {
                 p.dstStep = 7, p.roi = {2, 2};
               }),
               StatusStepTooSmall},
              {with([](auto& p) { p.dx = 8; }), StatusArgNotAllowed},
              {with([](auto& p) {
                 p.roi = {16, 8};
               }),
               StatusSizeNotAllowed},
              {with([](auto& p) {
                 p.roi = {8, 6};
               }),
               StatusSizeNotAllowed}};
  for (const auto& c : deep) {
    EXPECT_EQ(oxaiInterpolateChroma_H264_16u_C1R(&c.params), c.expected);
    EXPECT_EQ(oxaiInterpolateChromaTop_H264_16u_C1R(&c.params, 0), c.expected);
    EXPECT_EQ(oxaiInterpolateChromaBottom_H264_16u_C1R(&c.params, 0), c.expected);
  }

  // The vector is nonzero on purpose, as a zero one skips the frame test and the empty frame below
  // would not be refused.
  const InterpBlockParams_8u block = {{plane, plane}, 32, {out, out2}, 16, {32, 32}, {8, 8}, {0, 0}, {1, 1}};
  const auto refuse = [&](auto call, auto change, PrimStatus expected) {
    InterpBlockParams_8u p = block;
    change(p);
    EXPECT_EQ(call(&p), expected);
  };
  for (auto* call : {oxaiInterpolateChromaBlock_H264_8u_P2R, oxaiInterpolateChromaBlock_H264_8u_C2C2R,
                     oxaiInterpolateChromaBlock_H264_8u_C2P2R}) {
    refuse(
        call, [](auto& p) { p.pSrcPlane[0] = nullptr; }, StatusNullPointer);
    refuse(
        call,
        [](auto& p) {
          p.blockSize = {8, 20};
        },
        StatusSizeNotAllowed);
    refuse(
        call,
        [](auto& p) {
          p.blockSize = {6, 4};
        },
        StatusSizeNotAllowed);
    refuse(
        call,
        [](auto& p) {
          p.frameSize = {0, 8};
        },
        StatusSizeNotAllowed);
  }
  // Only the form that reads two planes needs the second source, and only forms that write two
  // planes need the second destination. ReplicatesTheEdges passes null for them elsewhere and
  // expects StatusOk.
  refuse(
      oxaiInterpolateChromaBlock_H264_8u_P2R, [](auto& p) { p.pSrcPlane[1] = nullptr; }, StatusNullPointer);
  refuse(
      oxaiInterpolateChromaBlock_H264_8u_C2P2R, [](auto& p) { p.pDstPlane[1] = nullptr; }, StatusNullPointer);
  // The forms differ in the sizes they take: 2x6 is refused here but accepted with interleaved
  // output, while 4x6 is accepted here and refused there.
  refuse(
      oxaiInterpolateChromaBlock_H264_8u_P2R,
      [](auto& p) {
        p.blockSize = {2, 6};
      },
      StatusSizeNotAllowed);
  refuse(
      oxaiInterpolateChromaBlock_H264_8u_C2C2R,
      [](auto& p) {
        p.blockSize = {4, 6};
      },
      StatusSizeNotAllowed);

  InterpBlockParams_16u block16 = {{plane16, plane16}, 32, {out16, out16}, 16, {32, 32}, {14, 16}, {0, 0}, {1, 1}, 10};
  const auto refuse16 = [&](auto change, PrimStatus expected) {
    InterpBlockParams_16u p = block16;
    change(p);
    EXPECT_EQ(oxaiInterpolateChromaBlock_H264_16u_P2R(&p), expected);
  };
  refuse16([](auto& p) { p.pSrcPlane[1] = nullptr; }, StatusNullPointer);
  refuse16([](auto& p) { p.blockSize = {16, 8}; }, StatusSizeNotAllowed);
  refuse16([](auto& p) { p.blockSize = {3, 8}; }, StatusSizeNotAllowed);
  refuse16([](auto& p) { p.blockSize = {8, 18}; }, StatusSizeNotAllowed);
  refuse16([](auto& p) { p.frameSize = {4, 0}; }, StatusSizeNotAllowed);
  // An empty block returns StatusOk before any sample is read. The pointer is not null, so it
  // passes the null check, but reading through it would fault.
  refuse16([](auto& p) { p.blockSize = {0, 8}, p.pSrcPlane[0] = reinterpret_cast<const uint16_t*>(8); }, StatusOk);
  // A negative height counts as empty too, and this is decided before the frame size is checked,
  // since a 0x0 frame would otherwise be refused.
  refuse16([](auto& p) { p.blockSize = {8, -2}, p.frameSize = {0, 0}; }, StatusOk);
  for (uint8_t byte : out) ASSERT_EQ(byte, kPoison);
  for (uint8_t byte : out2) ASSERT_EQ(byte, kPoison);
  // memset put kPoison into both bytes of each sample, and multiplying by 257 = 256 + 1 builds
  // that same 16-bit value.
  for (uint16_t sample : out16) ASSERT_EQ(sample, uint16_t(kPoison * 257));
}

}  // namespace
}  // namespace oxavc::test
