// Luma interpolation against the model, in guarded blocks: whole-block, edge-row and block forms.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "h264/inter/planes.h"
#include "oxavc.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

// The reference rectangle of a position: margins before and after the block where a fraction is set.
struct Rectangle {
  // left and lead count the columns and rows in front of the block, so they locate its first
  // sample; columns and rows are the whole size, block included.
  int left, lead, columns, rows;
};
// The six-tap filter needs two samples before a position and three after it, so a set fraction
// adds 5 in its own direction and a zero fraction adds nothing. An 8x4 block with dx 1 and dy 0
// gives {2, 0, 13, 4}: 13 columns with the block starting at column 2, and just its own 4 rows.
Rectangle lumaRectangle(int width, int height, int dx, int dy) {
  return {dx ? 2 : 0, dy ? 2 : 0, width + (dx ? 5 : 0), height + (dy ? 5 : 0)};
}

// Builds the expected block row by row from the model, ready to be compared with samplesOf a
// destination. top is the largest sample value, such as 255 or (1 << bits) - 1, and has to fit T
// because results are cast to it. x0 and y0 are 64-bit as the far placements leave the 32-bit
// range.
template <class T>
std::vector<T> modelBlock(const model::Samples& g, int64_t x0, int64_t y0, int width, int height, int dx, int dy,
                          int top) {
  std::vector<T> expected;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) expected.push_back(T(model::luma(g, x0 + x, y0 + y, dx, dy, top)));
  return expected;
}

// Every position, width and layout; the source is exactly the position's rectangle, so any byte read
// outside it faults at one of the guards or shows in no result.
TEST(LumaInterpolation, EightBitMatchesModel) {
  Random random(31);
  for (int width : {4, 8, 16})
    for (int height : {4, 8, 12, 16, 32})
      for (int position = 0; position < 16; ++position)
        for (const Layout& layout : kLayouts)
          for (Fill fill : kAllFills) {
            // position numbers the sixteen quarter-sample offsets with dx in the low two bits and
            // dy above them: position 6 is dx 2, dy 1.
            const int dx = position & 3, dy = position >> 2;
            SCOPED_TRACE(::testing::Message() << width << "x" << height << " dx " << dx << " dy " << dy << ", "
                                              << describe(layout) << ", " << nameOf(fill));
            const Rectangle area = lumaRectangle(width, height, dx, dy);
            GuardedBlock source = blockFor(layout, area.columns, area.rows);
            GuardedBlock destination = blockFor(otherLayout(layout), width, height);
            random.fill<uint8_t>(source, fill);
            // The call takes the block's first sample, not the rectangle's; the filter reaches the
            // margin at negative offsets from src.
            const uint8_t* src = source.row(area.lead) + area.left;
            ASSERT_EQ(oxaiInterpolateLuma_H264_8u_C1R(src, source.step(), destination.origin(), destination.step(), dx,
                                                      dy, {width, height}),
                      StatusOk);
            // The sizes are 0 because an unclamped picture does not use them; the model reads the
            // same samples around src that the call was given.
            const auto g = picture<uint8_t>(src, source.step(), 0, 0, false);
            ASSERT_TRUE(sameSamples(modelBlock<uint8_t>(g, 0, 0, width, height, dx, dy, 255),
                                    samplesOf<uint8_t>(destination), width));
            ASSERT_TRUE(destination.gapsIntact());
          }
}

// The standard's extremes: the centre sample's largest and smallest sums, where the 16-bit arithmetic
// saturates, and half samples clipped before they are averaged.
TEST(LumaInterpolation, ExtremeCentreInputs) {
  const int signs[6] = {1, -1, 1, 1, -1, 1};
  // Positions 6, 9, 10, 11 and 14 have one fraction equal to 2 and the other nonzero, so they
  // depend on the centre sample. Position 5 is the diagonal quarter sample, an average of two
  // clipped half samples.
  for (bool inverted : {false, true})
    for (int position : {6, 9, 10, 11, 14, 5}) {
      uint8_t source[21 * 21];
      // A sample is 255 where its row tap and column tap have the same sign, so at the block's
      // first sample the positive products of taps meet 255 and the negative ones 0. The products
      // sum to 1864 and -840, which gives 1864 x 255 = 475320, the largest centre sum; inverted
      // gives -840 x 255 = -214200, the smallest. The pattern recurs at every sixth row and
      // column.
      for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) source[21 * y + x] = uint8_t((signs[x % 6] == signs[y % 6]) != inverted ? 255 : 0);
      uint8_t out[16 * 16];
      const uint8_t* src = source + 2 * 21 + 2;
      ASSERT_EQ(oxaiInterpolateLuma_H264_8u_C1R(src, 21, out, 16, position & 3, position >> 2, {16, 16}), StatusOk);
      const auto g = picture<uint8_t>(src, 21, 0, 0, false);
      EXPECT_TRUE(sameSamples(modelBlock<uint8_t>(g, 0, 0, 16, 16, position & 3, position >> 2, 255),
                              std::vector<uint8_t>(out, out + 256), 16))
          << "position " << position << (inverted ? " inverted" : "");
    }
  // b = 255 (not 335) and h = 80 give e = 168.
  uint8_t plane[6 * 6] = {};
  // With taps 1, -5, 20, 20, -5, 1 the row gives 42 x 255 = 10710 and (10710 + 16) >> 5 = 335,
  // clipped to 255; the column gives 10 x 255 = 2550 and (2550 + 16) >> 5 = 80. Then (255 + 80 +
  // 1) >> 1 = 168, where averaging before clipping would give 208.
  const uint8_t row[6] = {255, 0, 255, 255, 0, 255}, column[6] = {0, 255, 255, 0, 255, 0};
  // Row and column cross at index 2, where both hold 255, so the second write leaves the row as it
  // was.
  for (int k = 0; k < 6; ++k) plane[2 * 6 + k] = row[k], plane[k * 6 + 2] = column[k];
  const auto g = picture<uint8_t>(plane + 2 * 6 + 2, 6, 0, 0, false);
  // This checks the model itself against the hand-worked value, not the library.
  EXPECT_EQ(model::luma(g, 0, 0, 1, 1, 255), 168);
}

// The same extremes in 16-bit samples, at depths on either side of the 16-bit lanes' bound of 10 bits.
TEST(LumaInterpolation, ExtremeCentreInputsSixteenBit) {
  const int signs[6] = {1, -1, 1, 1, -1, 1};
  for (int bits : {9, 10, 11, 16})
    for (bool inverted : {false, true})
      for (int position : {6, 9, 10, 11, 14, 5}) {
        const int top = (1 << bits) - 1;
        uint16_t source[21 * 21];
        for (int y = 0; y < 21; ++y)
          for (int x = 0; x < 21; ++x)
            source[21 * y + x] = uint16_t((signs[x % 6] == signs[y % 6]) != inverted ? top : 0);
        uint16_t out[16 * 16];
        const uint16_t* src = source + 2 * 21 + 2;
        // The record counts steps in samples, so 21 here is the same distance as the 2 x 21 bytes
        // that picture takes below.
        const InterpLumaParams_16u params = {src, 21, out, 16, position & 3, position >> 2, {16, 16}, bits};
        ASSERT_EQ(oxaiInterpolateLuma_H264_16u_C1R(&params), StatusOk);
        const auto g = picture<uint16_t>(src, 2 * 21, 0, 0, false);
        EXPECT_TRUE(sameSamples(modelBlock<uint16_t>(g, 0, 0, 16, 16, position & 3, position >> 2, top),
                                std::vector<uint16_t>(out, out + 256), 16))
            << bits << " bits, position " << position << (inverted ? " inverted" : "");
      }
}

TEST(LumaInterpolation, SixteenBitMatchesModelAtEveryDepth) {
  Random random(32);
  for (int bits : {8, 10, 11, 14, 16})
    for (int width : {4, 8, 16})
      for (int height : {4, 8, 16}) {
        // This drops 4x16 and 16x4, the only pairs of these sides that sum to 20; the 16-bit forms
        // refuse both, as the Statuses test shows.
        if (width + height == 20) continue;
        for (int position = 0; position < 16; ++position)
          for (const Layout& layout : kLayouts)
            for (Fill fill : {Fill::Uniform, Fill::Extremes}) {
              const int dx = position & 3, dy = position >> 2;
              SCOPED_TRACE(::testing::Message() << width << "x" << height << " dx " << dx << " dy " << dy << ", "
                                                << bits << " bits, " << describe(layout) << ", " << nameOf(fill));
              const Rectangle area = lumaRectangle(width, height, dx, dy);
              // These forms refuse steps below the width, negative ones included.
              const auto downwards = [](const Layout& l) { return Layout{l.padding & ~1, false, l.edge}; };
              // blockFor takes the row length in bytes, hence the doubling; downwards makes the
              // padding even so that the step can be halved into samples without a remainder.
              GuardedBlock source = blockFor(downwards(layout), 2 * area.columns, area.rows);
              GuardedBlock destination = blockFor(downwards(otherLayout(layout)), 2 * width, height);
              random.fill<uint16_t>(source, fill, bits);
              const uint16_t* src = source.as<uint16_t>() + area.lead * (source.step() / 2) + area.left;
              const InterpLumaParams_16u params = {
                  src, source.step() / 2, destination.as<uint16_t>(), destination.step() / 2, dx, dy, {width, height},
                  bits};
              ASSERT_EQ(oxaiInterpolateLuma_H264_16u_C1R(&params), StatusOk);
              const auto g = picture<uint16_t>(src, source.step(), 0, 0, false);
              ASSERT_TRUE(sameSamples(modelBlock<uint16_t>(g, 0, 0, width, height, dx, dy, (1 << bits) - 1),
                                      samplesOf<uint16_t>(destination), width));
              ASSERT_TRUE(destination.gapsIntact());
            }
      }
}

// The edge-row forms repeat the picture's first or last row; rows are read only as the rule names them.
TEST(LumaInterpolation, EdgeRowsRepeatTheEdgeRow) {
  Random random(33);
  // The margins cover what the cases reach: the filter goes 2 rows above the block and 3 below it,
  // and the farthest repeated rows are height + 4 for Top and -5 for Bottom. With the origin at
  // column 8, the widest block reads columns 6 to 26 of the 40.
  constexpr int kMargin = 24, kStep = 40;
  // outPixels runs from no effect to full effect. Top reads rows from -2 on, so -5 and -2 change
  // nothing, 0 replaces the rows above the block, and height + 4 turns all of them into one row.
  // Bottom reads as far as row height + 2, so -5 is neutral there but -2 already replaces that row
  // by row height + 1.
  for (bool top : {true, false})
    for (int width : {4, 8, 16})
      for (int height : {4, 16})
        for (int outPixels : {-5, -2, 0, 1, 2, 3, height - 1, height + 4})
          for (int position = 0; position < 16; ++position) {
            const int dx = position & 3, dy = position >> 2;
            SCOPED_TRACE(::testing::Message() << (top ? "Top " : "Bottom ") << width << "x" << height << " dx " << dx
                                              << " dy " << dy << " outPixels " << outPixels);
            std::vector<uint8_t> plane8(kStep * (height + 2 * kMargin));
            std::vector<uint16_t> plane16(plane8.size());
            random.fill(plane8.data(), plane8.size(), Fill::Uniform);
            random.fill(plane16.data(), plane16.size(), Fill::Uniform, 12);
            const int64_t origin = int64_t(kMargin) * kStep + 8;
            // Top raises a row to at least outPixels: with 2, rows -2 to 2 are read as row 2.
            // Bottom lowers it to at most height - 1 - outPixels: with height 4 and outPixels 1,
            // row 3 and those below it are read as row 2.
            const auto rule = [&](int64_t y) {
              return top ? std::max<int64_t>(y, outPixels) : std::min<int64_t>(y, height - 1 - outPixels);
            };
            const auto g8 = picture<uint8_t>(plane8.data() + origin, kStep, 0, 0, false);
            const auto g16 = picture<uint16_t>(plane16.data() + origin, 2 * kStep, 0, 0, false);
            // The rule changes the y of a fetched sample before any filtering, so a repeated row
            // enters the taps as if it stood in the plane.
            const model::Samples rows8 = [&](int64_t x, int64_t y) { return g8(x, rule(y)); };
            const model::Samples rows16 = [&](int64_t x, int64_t y) { return g16(x, rule(y)); };
            GuardedBlock out8(width, height, width), out16(2 * width, height, 2 * width);
            const auto call8 = top ? oxaiInterpolateLumaTop_H264_8u_C1R : oxaiInterpolateLumaBottom_H264_8u_C1R;
            ASSERT_EQ(call8(plane8.data() + origin, kStep, out8.origin(), width, dx, dy, outPixels, {width, height}),
                      StatusOk);
            ASSERT_TRUE(sameSamples(modelBlock<uint8_t>(rows8, 0, 0, width, height, dx, dy, 255),
                                    samplesOf<uint8_t>(out8), width));
            // Only the 16-bit half is skipped for 4x16 and 16x4; the 8-bit forms accept these
            // sizes and have been checked by now.
            if (width + height == 20) continue;
            const InterpLumaParams_16u params = {plane16.data() + origin, kStep, out16.as<uint16_t>(), width, dx, dy,
                                                 {width, height},         12};
            const auto call16 = top ? oxaiInterpolateLumaTop_H264_16u_C1R : oxaiInterpolateLumaBottom_H264_16u_C1R;
            ASSERT_EQ(call16(&params, outPixels), StatusOk);
            ASSERT_TRUE(sameSamples(modelBlock<uint16_t>(rows16, 0, 0, width, height, dx, dy, 4095),
                                    samplesOf<uint16_t>(out16), width));
          }
}

// Block positions in the nine regions around the picture, far outside, and at the ends of the 32-bit
// range; the plane is exactly the picture, against either guard, and the model clamps positions.
struct Placement {
  int64_t x, y;  // the block's whole-sample position moved by the vector
  int far = -1;  // or an entry of kFarPairs
};
// Gives three random placements for each of the nine regions, then three fixed ones near the edges
// and six far ones. A frame may be smaller than the block, so one placement can overlap several
// edges.
std::vector<Placement> placements(Random& random, int width, int height, int frameWidth, int frameHeight) {
  std::vector<Placement> all;
  // Side 0 starts before the frame, up to 40 samples clear of it. Side 1 lies inside, or at 0 when
  // the block is longer than the frame, which the max provides for. The default ends past the far
  // edge. For length 16 and frame 21 the ranges are -56 to -1, 0 to 5 and 6 to 61.
  const auto along = [&](int side, int length, int frame) -> int64_t {
    switch (side) {
      case 0: return random.between(-length - 40, -1);
      case 1: return random.between(0, std::max(0, frame - length));
      default: return random.between(frame - length + 1, frame + 40);
    }
  };
  for (int sx = 0; sx < 3; ++sx)
    for (int sy = 0; sy < 3; ++sy)
      for (int k = 0; k < 3; ++k) all.push_back({along(sx, width, frameWidth), along(sy, height, frameHeight)});
  all.push_back({-3, -3});
  // The block ends at frame - 4, so the three samples that the filter takes after it end exactly
  // on the last column and row.
  all.push_back({frameWidth - width - 3, frameHeight - height - 3});
  // One column further right, the filter needs the first column that the picture lacks.
  all.push_back({frameWidth - width - 2, 0});
  for (int far = 0; far < 6; ++far) all.push_back({0, 0, far});
  return all;
}

// Splits a target position into a block position and a vector of `unit` steps with fraction `f`,
// sometimes with the block far away and a long vector back.
void splitPosition(Random& random, int64_t target, int fraction, int unit, int32_t& position, int32_t& mv) {
  const int choice = random.between(0, 3);
  int64_t whole = choice == 0 ? 0 : choice == 1 ? random.between(-300, 300) : random.between(-1000, 1000);
  // Dividing by unit keeps whole * unit + fraction between -2^28 and 2^28 - 1, so the vector fits
  // an int32_t. With unit 4 and fraction 3 the upper end is 67108863 x 4 + 3 = 268435455.
  if (choice == 3) whole = random.between(0, 1) ? -(int64_t(1) << 28) / unit : ((int64_t(1) << 28) - 1) / unit;
  // Position and vector cancel the displacement, so for unit 4 position + (mv >> 2) is the target
  // again. Target 10, whole -300 and fraction 3 give position 310 and mv -1197; -1197 >> 2 is -300
  // and -1197 & 3 is 3.
  position = int32_t(target - whole);
  mv = int32_t(whole * unit + fraction);
}

// Positions and vectors at the ends of the i32 range, whose sums leave it.
constexpr int32_t kFarPairs[][2] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, -1},
                                    {INT32_MIN, 3},         {INT32_MAX - 5, 7},     {-7, INT32_MIN + 1}};

// Compares a block form with the model reading the same plane through clamped coordinates, which
// stand for the edge replication, so no padded copy of the picture is needed. Sample selects the
// 8-bit or the 16-bit call with its record, widths and depth.
template <class Sample>
void blockFormMatchesModel(int seed) {
  constexpr bool kWide = sizeof(Sample) == 2;
  Random random{uint32_t(seed)};
  const int heights[] = {4, 8, 12, 16};
  for (int width : kWide ? std::vector<int>{4, 8, 12, 16} : std::vector<int>{4, 8, 16})
    for (int height : heights)
      for (const AreaSize frame : {AreaSize{21, 17}, AreaSize{1, 1}, AreaSize{3, 30}, AreaSize{40, 2}})
        for (const Layout& layout : kLayouts)
          for (const Placement& at : placements(random, width, height, frame.width, frame.height)) {
            int dx = random.between(0, 3), dy = random.between(0, 3);
            SCOPED_TRACE(::testing::Message()
                         << width << "x" << height << " in " << frame.width << "x" << frame.height << " at " << at.x
                         << ", " << at.y << " far " << at.far << ", " << describe(layout));
            // The plane holds the frame and nothing more, so replicated samples have to come from
            // clamped positions and not from memory beside the picture.
            GuardedBlock plane =
                blockFor(kWide ? evenLayout(layout) : layout, frame.width * int(sizeof(Sample)), frame.height);
            random.fill<Sample>(plane, Fill::Uniform, kWide ? 10 : 8);
            GuardedBlock destination(width * int(sizeof(Sample)), height, width * int(sizeof(Sample)) + 2);
            std::conditional_t<kWide, InterpBlockParams_16u, InterpBlockParams_8u> params{};
            params.pSrcPlane[0] = plane.as<Sample>();
            // The cast to int keeps the division signed; dividing by the unsigned sizeof would
            // turn a negative step into a huge value.
            params.srcStep = plane.step() / int(sizeof(Sample));
            params.pDstPlane[0] = destination.as<Sample>();
            params.dstStep = destination.step() / int(sizeof(Sample));
            params.frameSize = frame;
            params.blockSize = {width, height};
            int64_t x = at.x, y = at.y;
            if (at.far >= 0) {
              params.blockPos = {kFarPairs[at.far][0], kFarPairs[at.far][1]};
              params.mv = {kFarPairs[(at.far + 1) % 6][0], kFarPairs[(at.far + 2) % 6][1]};
              // The table fixes the vector here, so the fractions drawn above give way to its own
              // low two bits.
              dx = params.mv.x & 3, dy = params.mv.y & 3;
              // The shift rounds towards minus infinity, which agrees with the & 3 above. The sum
              // is taken in 64 bits because it can leave the 32-bit range: for entry 5, y is
              // -2147483647 - 536870912 = -2684354559.
              x = int64_t(params.blockPos.x) + (params.mv.x >> 2), y = int64_t(params.blockPos.y) + (params.mv.y >> 2);
            } else {
              splitPosition(random, at.x, dx, 4, params.blockPos.x, params.mv.x);
              splitPosition(random, at.y, dy, 4, params.blockPos.y, params.mv.y);
            }
            // Such a block is not clamped, so a placement outside the frame would read beyond the
            // plane.
            if (params.mv.x == 0 && params.mv.y == 0) continue;  // the zero vector reads the block as it lies
            if constexpr (kWide) {
              params.bitDepth = 10;
              ASSERT_EQ(oxaiInterpolateLumaBlock_H264_16u_P1R(&params), StatusOk);
            } else {
              ASSERT_EQ(oxaiInterpolateLumaBlock_H264_8u_P1R(&params), StatusOk);
            }
            const auto g = picture<Sample>(plane.origin(), plane.step(), frame.width, frame.height, true);
            ASSERT_TRUE(sameSamples(modelBlock<Sample>(g, x, y, width, height, dx, dy, kWide ? 1023 : 255),
                                    samplesOf<Sample>(destination), width));
            ASSERT_TRUE(destination.gapsIntact());
          }
}

TEST(LumaBlockInterpolation, EightBitReplicatesTheEdges) { blockFormMatchesModel<uint8_t>(34); }
TEST(LumaBlockInterpolation, SixteenBitReplicatesTheEdges) { blockFormMatchesModel<uint16_t>(35); }

// A zero vector copies the block at blockPos without a frame test, so the frame size may be unset.
TEST(LumaBlockInterpolation, ZeroVectorCopiesWithoutFrame) {
  Random random(36);
  std::vector<uint8_t> plane(64 * 32);
  random.fill(plane.data(), plane.size(), Fill::Uniform);
  uint8_t out[16 * 16];
  // With a nonzero vector this zero frame size would be refused. The 16x8 block at column 40, row
  // 20 ends at column 55, row 27, inside the 64x32 plane.
  const InterpBlockParams_8u params = {
      {plane.data(), nullptr}, 64, {out, nullptr}, 16, {0, 0}, {16, 8}, {40, 20}, {0, 0}};
  ASSERT_EQ(oxaiInterpolateLumaBlock_H264_8u_P1R(&params), StatusOk);
  for (int y = 0; y < 8; ++y) ASSERT_EQ(std::memcmp(out + 16 * y, &plane[64 * (20 + y) + 40], 16), 0);
}

// 16-bit samples of 8 bits give the 8-bit results.
TEST(LumaInterpolation, SixteenBitAtDepthEightEqualsEightBit) {
  Random random(37);
  std::vector<uint8_t> plane8(32 * 32);
  random.fill(plane8.data(), plane8.size(), Fill::Extremes);
  std::vector<uint16_t> plane16(plane8.begin(), plane8.end());
  for (int position = 0; position < 16; ++position) {
    uint8_t out8[16 * 16];
    uint16_t out16[16 * 16];
    const int dx = position & 3, dy = position >> 2;
    ASSERT_EQ(oxaiInterpolateLuma_H264_8u_C1R(&plane8[3 * 32 + 3], 32, out8, 16, dx, dy, {16, 16}), StatusOk);
    const InterpLumaParams_16u params = {&plane16[3 * 32 + 3], 32, out16, 16, dx, dy, {16, 16}, 8};
    ASSERT_EQ(oxaiInterpolateLuma_H264_16u_C1R(&params), StatusOk);
    EXPECT_TRUE(std::equal(out8, out8 + 256, out16)) << "position " << position;
  }
}

// Refused calls return their status and write nothing.
TEST(LumaInterpolation, Statuses) {
  uint8_t plane[48 * 48] = {}, out[32 * 32];
  uint16_t plane16[48 * 48] = {}, out16[32 * 32];
  std::memset(out, kPoison, sizeof out);
  std::memset(out16, kPoison, sizeof out16);
  const uint8_t* src = plane + 2 * 48 + 2;
  // The last row pairs a bad fraction with a bad size and expects the fraction's status, which
  // fixes the order of the two tests.
  const struct {
    int dx, dy;
    AreaSize size;
    PrimStatus expected;
  } plain[] = {{0, 0, {16, 4}, StatusOk},
               {4, 0, {16, 16}, StatusArgNotAllowed},
               {0, -1, {16, 16}, StatusArgNotAllowed},
               {1, 1, {12, 16}, StatusSizeNotAllowed},
               {1, 1, {2, 16}, StatusSizeNotAllowed},
               {1, 1, {8, 2}, StatusSizeNotAllowed},
               {1, 1, {8, 0}, StatusSizeNotAllowed},
               {1, 1, {8, -4}, StatusSizeNotAllowed},
               {9, 9, {3, 3}, StatusArgNotAllowed}};
  for (const auto& c : plain) {
    // Rows that expect StatusOk are passed over, as a served call would write over the poison in
    // out.
    if (c.expected != StatusOk) {
      EXPECT_EQ(oxaiInterpolateLuma_H264_8u_C1R(src, 48, out, 32, c.dx, c.dy, c.size), c.expected);
      EXPECT_EQ(oxaiInterpolateLumaTop_H264_8u_C1R(src, 48, out, 32, c.dx, c.dy, 0, c.size), c.expected);
    }
  }
  EXPECT_EQ(oxaiInterpolateLumaBottom_H264_8u_C1R(src, 48, out, 32, 1, 1, 0, {16, 20}), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiInterpolateLuma_H264_8u_C1R(nullptr, 48, out, 32, 9, 0, {3, 3}), StatusNullPointer);
  EXPECT_EQ(oxaiInterpolateLumaBottom_H264_8u_C1R(src, 48, nullptr, 32, 0, 0, 0, {16, 16}), StatusNullPointer);

  const InterpLumaParams_16u good = {plane16 + 2 * 48 + 2, 48, out16, 32, 1, 2, {8, 8}, 10};
  const auto with = [&](auto change) {
    InterpLumaParams_16u p = good;
    change(p);
    return p;
  };
  // The row with srcStep 7 also sets dx to 9: a step below the width of 8 is reported ahead of the
  // bad fraction.
  const struct {
    InterpLumaParams_16u params;
    PrimStatus expected;
  } deep[] = {{with([](auto& p) { p.pSrc = nullptr; }), StatusNullPointer},
              {with([](auto& p) { p.srcStep = 7, p.dx = 9; }), StatusStepTooSmall},
              {with([](auto& p) { p.dstStep = -8; }), StatusStepTooSmall},
              {with([](auto& p) { p.dy = 4; }), StatusArgNotAllowed},
              {with([](auto& p) {
                 // 4 and 16 are both allowed sides; it is their pairing that gets refused.
                 p.roi = {4, 16};
               }),
               StatusSizeNotAllowed},
              {with([](auto& p) {
                 p.roi = {16, 4};
               }),
               StatusSizeNotAllowed},
              {with([](auto& p) {
                 p.roi = {12, 8};
               }),
               StatusSizeNotAllowed}};
  for (const auto& c : deep) {
    EXPECT_EQ(oxaiInterpolateLuma_H264_16u_C1R(&c.params), c.expected);
    EXPECT_EQ(oxaiInterpolateLumaTop_H264_16u_C1R(&c.params, 1), c.expected);
    EXPECT_EQ(oxaiInterpolateLumaBottom_H264_16u_C1R(&c.params, 1), c.expected);
  }
  EXPECT_EQ(oxaiInterpolateLuma_H264_16u_C1R(nullptr), StatusNullPointer);

  // The vector {1, 1} matters: a zero vector is served without a frame test, and the two frameSize
  // cases below would not be refused.
  InterpBlockParams_8u block = {{plane, nullptr}, 48, {out, nullptr}, 32, {48, 48}, {16, 16}, {0, 0}, {1, 1}};
  const auto refuse8 = [&](auto change, PrimStatus expected) {
    InterpBlockParams_8u p = block;
    change(p);
    EXPECT_EQ(oxaiInterpolateLumaBlock_H264_8u_P1R(&p), expected);
  };
  refuse8([](auto& p) { p.pSrcPlane[0] = nullptr; }, StatusNullPointer);
  refuse8([](auto& p) { p.blockSize = {12, 16}; }, StatusSizeNotAllowed);
  refuse8([](auto& p) { p.blockSize = {16, 20}; }, StatusSizeNotAllowed);
  // A height of 0 is refused here, while the 16-bit form below returns StatusOk for empty blocks.
  refuse8([](auto& p) { p.blockSize = {16, 0}; }, StatusSizeNotAllowed);
  refuse8([](auto& p) { p.frameSize = {0, 48}; }, StatusSizeNotAllowed);
  refuse8([](auto& p) { p.frameSize = {48, -1}; }, StatusSizeNotAllowed);
  EXPECT_EQ(oxaiInterpolateLumaBlock_H264_8u_P1R(nullptr), StatusNullPointer);

  InterpBlockParams_16u block16 = {{plane16, nullptr}, 48,     {out16, nullptr}, 32, {48, 48},
                                   {12, 16},           {0, 0}, {1, 1},           10};
  const auto refuse16 = [&](auto change, PrimStatus expected) {
    InterpBlockParams_16u p = block16;
    change(p);
    EXPECT_EQ(oxaiInterpolateLumaBlock_H264_16u_P1R(&p), expected);
  };
  refuse16([](auto& p) { p.pDstPlane[0] = nullptr; }, StatusNullPointer);
  refuse16([](auto& p) { p.blockSize = {6, 8}; }, StatusSizeNotAllowed);
  refuse16([](auto& p) { p.blockSize = {8, 20}; }, StatusSizeNotAllowed);
  refuse16([](auto& p) { p.frameSize = {0, 0}; }, StatusSizeNotAllowed);
  // Empty blocks are served at once and read nothing, even from a plane that does not exist.
  refuse16([](auto& p) { p.blockSize = {0, 16}, p.pSrcPlane[0] = reinterpret_cast<const uint16_t*>(8); }, StatusOk);
  // The zero frame would be refused by itself, so an empty block has to be recognised before the
  // frame is checked.
  refuse16([](auto& p) { p.blockSize = {8, -4}, p.frameSize = {0, 0}; }, StatusOk);
  for (uint8_t byte : out) ASSERT_EQ(byte, kPoison);
  for (uint16_t sample : out16) ASSERT_EQ(sample, uint16_t(kPoison * 257));
}

}  // namespace
}  // namespace oxavc::test
