// Block interpolation with intensity compensation equals the plain quarter-sample interpolation of a
// window that the test pads and maps itself, for blocks in all nine regions around and inside the plane,
// every flag setting, two different tables, and planes smaller than the window.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "models/vc1.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Interpolate = PrimStatus(const InterpParams_VC1*);
using InterpolateBlock = PrimStatus(const InterpBlockICParams_VC1*);

// Checks block interpolation, which takes a position in or outside a plane, against the plain
// interpolation of a window built sample by sample. madeUp answers which stored byte and which
// table stand for a window position; the test fills a window with these answers, runs the plain
// function on it and expects the block function to give the same bytes straight from the plane.
// Further tests cover blocks whose window needs no padding, and the refusals with their order.
// Horizontal positions count bytes while plane and block widths count samples, so pitch converts
// between them.
struct Form {
  const char* name;
  InterpolateBlock* block;
  Interpolate* plain;
  int pitch;
  AreaSize sizes[3];
};
const Form kForms[] = {
    {"bicubic",
     oxaiInterpolateICBicubicBlock_VC1_8u_C1R,
     oxaiInterpolateQPBicubic_VC1_8u_C1R,
     1,
     {{16, 16}, {8, 8}, {16, 8}}},
    {"bilinear",
     oxaiInterpolateICBilinearBlock_VC1_8u_C1R,
     oxaiInterpolateQPBilinear_VC1_8u_C1R,
     1,
     {{8, 8}, {4, 4}, {16, 16}}},
    {"bilinear pairs",
     oxaiInterpolateICBilinearBlock_VC1_8u_C2R,
     oxaiInterpolateQPBilinear_VC1_8u_C2R,
     2,
     {{8, 8}, {4, 4}, {8, 4}}},
};

// The sample that stands for plane byte b of plane row v, as the made-up rows are meant: rows inside
// are themselves, through their field's table; outside rows repeat the plane's or the frame's edge
// rows; outside bytes repeat the edge sample of their channel.
int madeUp(const InterpBlockICParams_VC1& p, int pitch, long long v, long long b) {
  const bool fp = p.fieldPlane != 0, fe = p.fieldEdges != 0;
  const int of = p.oddField != 0;
  const long long frameRows = p.planeSize.height, rows = fp ? frameRows / 2 : frameRows;
  const long long rowBytes = (long long)p.planeSize.width * pitch;
  const uint8_t* field = of ? p.pOddRowMap : p.pEvenRowMap;
  const auto tableOf = [&](long long row) { return fp ? field : (row % 2 != 0 ? p.pOddRowMap : p.pEvenRowMap); };
  const uint8_t* row;
  const uint8_t* table;
  const long long planeStep = (long long)p.srcStep * (fp ? 2 : 1);
  if (v >= 0 && v < rows) {
    row = p.pSrc + v * planeStep, table = tableOf(v);
  } else if (!fe) {
    // Rows below the plane share one table, picked by the parity of the row after the window's
    // first inside row and not by the row that is repeated: blockY 6 gives firstInside 5 and, in a
    // frame plane, the even table.
    const long long firstInside = std::max<long long>(p.blockY - 1LL, 0);
    row = p.pSrc + (v < 0 ? 0 : rows - 1) * planeStep, table = tableOf(v < 0 ? 0 : firstInside + 1);
  } else if (fp) {
    // pSrc is the field's own first row, so for the odd field frame row 0 lies one srcStep before
    // it. Subtracting of turns a frame row into an offset from pSrc.
    row = p.pSrc + ((v < 0 ? 0 : frameRows - 1) - of) * (long long)p.srcStep;
    table = v < 0 ? p.pEvenRowMap : p.pOddRowMap;
  } else {
    // Outside rows alternate between the two outermost lines: v -1 takes frame row 1 and -2 takes
    // row 0; with 30 rows, v 30 takes row 28 and 31 takes row 29. The parity is compared with != 0
    // because -1 % 2 is -1 in C++.
    const long long frameRow = v < 0 ? (v % 2 != 0) : frameRows - 2 + ((v - frameRows) % 2 != 0);
    row = p.pSrc + (frameRow - of) * (long long)p.srcStep, table = tableOf(frameRow);
  }
  // Parity picks the channel left of the plane as well: byte -1 belongs to channel 1 and repeats
  // byte 1.
  const long long channel = pitch == 2 ? (b % 2 != 0) : 0;
  // In a pair row of 74 bytes, byte 75 lands on 74 - 2 + 1 = 73, the last sample of its channel.
  const long long at = b < 0 ? channel : b >= rowBytes ? rowBytes - pitch + channel : b;
  return table ? table[row[at]] : row[at];
}

TEST(BlockInterpolation, EqualsPlainInterpolationOfAMadeUpWindow) {
  Random random(131);
  uint8_t mapA[256], mapB[256];
  // One table compresses and lifts the values, the other inverts them, so a row sent through the
  // wrong table shows up.
  for (int v = 0; v < 256; ++v) mapA[v] = uint8_t(std::clamp(v * 3 / 4 + 40, 0, 255)), mapB[v] = uint8_t(255 - v);
  const AreaSize planes[] = {{37, 30}, {21, 22}, {5, 7}, {3, 4}, {1, 2}};
  int checked = 0;
  for (const Form& form : kForms)
    for (const AreaSize plane : planes)
      for (int flags = 0; flags < 12; ++flags) {
        const int fieldEdges = flags & 1, fieldPlane = (flags >> 1) & 1, oddField = flags >> 2;  // 2 counts as 1
        const int of = oddField != 0;
        // The stored picture: frame rows from -oddField (fieldEdges reads there) on.
        const int pictureRows = fieldPlane ? plane.height : plane.height + of;
        GuardedBlock picture = blockFor(kLayouts[flags % 4], plane.width * form.pitch, pictureRows);
        random.fill<uint8_t>(picture, Fill::Uniform);
        const uint8_t* origin = picture.row(of);
        for (int maps = 0; maps < 3; ++maps)
          for (int trial = 0; trial < 40; ++trial) {
            const AreaSize size = form.sizes[trial % 3];
            const int rows = fieldPlane ? plane.height / 2 : plane.height;
            if (rows < 1) continue;
            // Nine regions: left of, across the left edge, inside, across the right edge, right of the
            // plane, and so on vertically; some positions far out, to the ends of the 32-bit range.
            const auto position = [&](int extent, int side) {
              switch (random.between(0, 6)) {
                case 0: return -side - random.between(4, 40);
                case 1: return random.between(-side - 2, 0);
                // The floor of 1 keeps the bounds ordered when the plane is smaller than the
                // block, since the distribution requires low <= high.
                case 2: return random.between(1, std::max(1, extent - side - 2));
                case 3: return random.between(extent - side - 2, extent + 2);
                case 4: return extent + random.between(3, 40);
                // The margins keep the window's own coordinates within 32 bits: it starts at most
                // 2 bytes before the position and ends at most 19 bytes after it.
                case 5: return random.between(0, 1) ? INT_MIN + 7 : INT_MAX - 40;
                default: return random.between(-2, extent + 2);
              }
            };
            InterpBlockICParams_VC1 p{};
            p.pSrc = origin, p.srcStep = picture.step();
            p.pEvenRowMap = maps == 0 ? nullptr : mapA, p.pOddRowMap = maps == 1 ? mapB : maps == 2 ? nullptr : mapB;
            // Setting 0 thus has no table, 1 has mapA and mapB, and 2 has mapA for even rows and
            // nothing for odd ones.
            if (maps == 0) p.pOddRowMap = nullptr;
            p.planeSize = plane, p.blockSize = size;
            p.blockX = position(plane.width * form.pitch, size.width * form.pitch);
            // Pairs normally start on the first channel; every fifth trial may start on the
            // second, which swaps the channels in the output. Clearing the bit also rounds down
            // below zero: -5 becomes -6.
            if (form.pitch == 2 && trial % 5) p.blockX &= ~1;
            p.blockY = position(rows, size.height);
            p.dx = random.between(0, 3), p.dy = random.between(0, 3);
            p.fieldEdges = fieldEdges, p.fieldPlane = fieldPlane, p.oddField = oddField;
            p.roundControl = random.between(0, 1);
            if (fieldEdges && plane.height < 2) continue;
            SCOPED_TRACE(::testing::Message()
                         << form.name << " plane " << plane.width << "x" << plane.height << " block " << size.width
                         << "x" << size.height << " at " << p.blockX << "," << p.blockY << " fraction " << p.dx << ","
                         << p.dy << " flags " << flags << " maps " << maps);
            // The made-up window: rows y-1..y+h+1, bytes x-pitch..x+w*pitch+2*pitch-1.
            const int windowRows = size.height + 3, windowBytes = size.width * form.pitch + 3 * form.pitch;
            std::vector<uint8_t> window(std::size_t(windowRows * windowBytes));
            for (int i = 0; i < windowRows; ++i)
              for (int j = 0; j < windowBytes; ++j)
                window[std::size_t(i * windowBytes + j)] =
                    uint8_t(madeUp(p, form.pitch, (long long)p.blockY - 1 + i, (long long)p.blockX - form.pitch + j));
            const int blockBytes = size.width * form.pitch;
            std::vector<uint8_t> expected(std::size_t(blockBytes * size.height));
            // One row and one sample into the window is the block's own origin. For 8x8 pairs the
            // window has 11 rows of 22 bytes and the origin is at byte 24.
            const InterpParams_VC1 plain{window.data() + windowBytes + form.pitch,
                                         windowBytes,
                                         expected.data(),
                                         blockBytes,
                                         p.dx,
                                         p.dy,
                                         size,
                                         p.roundControl};
            ASSERT_EQ(form.plain(&plain), StatusOk);
            GuardedBlock destination(blockBytes, size.height, blockBytes + 5);
            p.pDst = destination.origin(), p.dstStep = destination.step();
            ASSERT_EQ(form.block(&p), StatusOk);
            ASSERT_TRUE(sameSamples(expected, destination.bytes(), blockBytes));
            ASSERT_TRUE(destination.gapsIntact());
            ++checked;
          }
      }
  // The loops offer 3 * 5 * 12 * 3 * 40 = 21600 cases; the floor catches skips that would leave
  // the test nearly empty.
  EXPECT_GT(checked, 3000);
}

// Direct path: a block whose window lies inside and no table equals the plain entry on the plane.
TEST(BlockInterpolation, InsideWithoutTablesFiltersThePlane) {
  Random random(132);
  GuardedBlock plane(40, 30, 40);
  random.fill<uint8_t>(plane, Fill::Uniform);
  for (const Form& form : kForms)
    for (const AreaSize size : form.sizes) {
      // The two outermost positions whose window is still inside: a 16-wide bicubic block at 22
      // ends, with its two samples of reach, at 22 + 16 + 2 = 40, the row length.
      const int xs[] = {form.pitch, 40 - size.width * form.pitch - 2 * form.pitch};
      for (int x : xs)
        for (int y : {1, 30 - size.height - 2}) {
          uint8_t expected[256], actual[256];
          const InterpParams_VC1 plain{plane.row(y) + x, 40, expected, 16, 3, 1, size, 1};
          ASSERT_EQ(form.plain(&plain), StatusOk);
          InterpBlockICParams_VC1 p{};
          p.pSrc = plane.origin(), p.srcStep = 40, p.pDst = actual, p.dstStep = 16;
          p.planeSize = {40 / form.pitch, 30}, p.blockSize = size, p.blockX = x, p.blockY = y;
          p.dx = 3, p.dy = 1, p.roundControl = 1;
          ASSERT_EQ(form.block(&p), StatusOk);
          for (int r = 0; r < size.height; ++r)
            ASSERT_EQ(0, std::memcmp(expected + 16 * r, actual + 16 * r, std::size_t(size.width * form.pitch)))
                << form.name << " at " << x << "," << y;
        }
    }
}

TEST(BlockInterpolation, RefusalsWriteNothing) {
  uint8_t plane[64 * 64] = {}, destination[16 * 16];
  std::memset(destination, kPoison, sizeof destination);
  for (const Form& form : kForms) {
    InterpBlockICParams_VC1 p{};
    p.pSrc = plane, p.srcStep = 64, p.pDst = destination, p.dstStep = 16, p.planeSize = {32, 32};
    p.blockSize = {16, 4};
    EXPECT_EQ(form.block(&p), StatusSizeNotAllowed) << form.name;
    // A served size, so the refusals that follow come from the plane.
    p.blockSize = form.sizes[1];
    for (AreaSize badPlane : {AreaSize{0, 32}, AreaSize{32, 0}, AreaSize{-3, 8}}) {
      p.planeSize = badPlane;
      EXPECT_EQ(form.block(&p), StatusSizeNotAllowed) << form.name;
    }
    p.planeSize = {32, 1}, p.fieldPlane = 1;
    EXPECT_EQ(form.block(&p), StatusSizeNotAllowed) << form.name;
    // Field edges use the last two frame rows, so a height of 1 is too small for a frame plane
    // too.
    p.fieldPlane = 0, p.fieldEdges = 1;
    EXPECT_EQ(form.block(&p), StatusSizeNotAllowed) << form.name;
    EXPECT_EQ(form.block(nullptr), StatusNullPointer);
    // The plane is still one that is refused for its size, so the null status shows that pointers
    // are judged first.
    p.pSrc = nullptr;
    EXPECT_EQ(form.block(&p), StatusNullPointer);
    p.pSrc = plane, p.pDst = nullptr;
    EXPECT_EQ(form.block(&p), StatusNullPointer);
  }
  for (uint8_t byte : destination) ASSERT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
