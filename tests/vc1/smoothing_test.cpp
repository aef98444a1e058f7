// Overlap smoothing against the model: destination bytes and, across vertical edges, the 16-bit
// results written back into the sources, in blocks that hold exactly the samples named.
#include <gtest/gtest.h>

#include <vector>

#include "models/vc1.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using model::vc1::get;
using model::vc1::put;

// Two 16-bit samples on each side of the edge for `lines` lines; `across` says whether the two
// samples of a line are consecutive in a row (vertical edge) or in two rows (horizontal edge).
struct Side {
  // Rows are measured in bytes: a vertical edge needs `lines` rows of two samples (4 bytes), a
  // horizontal edge two rows of `lines` samples (2 * lines bytes).
  GuardedBlock block;
  Side(int lines, bool vertical, const Layout& layout)
      : block(vertical ? blockFor(layout, 4, lines) : blockFor(layout, 2 * lines, 2)) {}
  // `k` counts the two samples in picture order, left to right or top to bottom. In the block
  // before the edge k = 1 touches the edge, in the block after it k = 0 does.
  int sample(bool vertical, int line, int k) const {
    return vertical ? get(block.origin(), block.step(), k, line) : get(block.origin(), block.step(), line, k);
  }
};

// The span is lopsided on purpose of the clamp: range 255 gives about -63 to 255 and range 2047
// about -511 to 2047, so results can fall on both sides of the 8-bit limits.
void fillSide(Random& random, Side& side, int range) {
  for (int y = 0; y < side.block.rows(); ++y)
    for (int x = 0; x < side.block.rowBytes() / 2; ++x)
      put(side.block.origin(), side.block.step(), x, y, random.between(-range / 4, range));
}

// Starts as a copy of the state before the call; the model then overwrites just what smoothing
// changes, so skipped lines are checked for being left alone.
struct Expected {
  std::vector<uint8_t> destination;
  // Sample k of source line n sits at index 2 * n + k, the order in which `samplesOf` emits them.
  std::vector<int> before, after;  // the sources afterwards, line by line
};

// The model over lines; `smoothed(line)` and `source(line, side)` give which lines are smoothed and
// which source line each destination line reads.
template <class Smoothed, class SourceLine>
Expected modelEdge(const Side& before, const Side& after, bool vertical, int lines, int destinationLines,
                   Smoothed smoothed, SourceLine sourceLine, int pitch, int channel, Expected expected) {
  // The model reads the live source blocks, so it has to run before the library call, which
  // rewrites those blocks across vertical edges.
  for (int line = 0; line < destinationLines; ++line) {
    if (!smoothed(line)) continue;
    // `b` and `a` can differ for one destination line, since either side may be stored in another
    // line order than the picture.
    const int b = sourceLine(line, 0), a = sourceLine(line, 1);
    int x[4] = {before.sample(vertical, b, 0), before.sample(vertical, b, 1), after.sample(vertical, a, 0),
                after.sample(vertical, a, 1)};
    // The two rounding terms swap between even and odd lines. The parity is that of the
    // destination line, not of the source line it reads.
    model::vc1::smoothLine(x, line % 2 ? 3 : 4, line % 2 ? 4 : 3);
    for (int k = 0; k < 4; ++k) {
      const std::size_t at = vertical ? std::size_t(line * 4 * pitch + k * pitch + channel)
                                      : std::size_t(k * lines * pitch + line * pitch + channel);
      // The clamp applies to the picture only; the write-back below stores the unclamped `x`.
      expected.destination[at] = uint8_t(std::clamp(x[k], 0, 255));
    }
    // Across a horizontal edge the sources are expected to keep their old values, so the copies
    // made by the caller stay as they are.
    if (vertical) {
      expected.before[std::size_t(2 * b)] = x[0], expected.before[std::size_t(2 * b + 1)] = x[1];
      expected.after[std::size_t(2 * a)] = x[2], expected.after[std::size_t(2 * a + 1)] = x[3];
    }
  }
  return expected;
}

// Flattens one side in the index order of `Expected`, so that whole vectors can be compared before
// and after a call.
std::vector<int> samplesOf(const Side& side, bool vertical, int lines) {
  std::vector<int> out;
  for (int line = 0; line < lines; ++line)
    for (int k = 0; k < 2; ++k) out.push_back(side.sample(vertical, line, k));
  return out;
}

// One plane: chroma and luma, both edges, every luma enable and field mode.
TEST(OverlapSmoothing, OnePlaneMatchesModel) {
  Random random(141);
  for (bool vertical : {false, true})
    for (int lines : {8, 16})
      for (int fieldMode : {0, 1, 2, 3, 5})
        for (int enable : {0, 1, 2, 4, 8, 12, 15})
          for (const Layout& layout : {kLayouts[0], kLayouts[1]})
            for (int range : {255, 2047}) {
              // The chroma functions take neither a field mode nor an enable mask, and the
              // horizontal luma function takes no field mode. Skipping those repeats leaves one
              // run per layout and range for chroma.
              if ((lines == 8 && (fieldMode || enable != 15)) || (!vertical && fieldMode)) continue;
              SCOPED_TRACE(::testing::Message()
                           << (vertical ? "vertical" : "horizontal") << " lines " << lines << " fieldMode " << fieldMode
                           << " enable " << enable << " range " << range << " " << describe(layout));
              Side before(lines, vertical, layout), after(lines, vertical, kLayouts[3]);
              fillSide(random, before, range);
              fillSide(random, after, range);
              GuardedBlock destination = vertical ? blockFor(layout, 4, lines) : blockFor(layout, lines, 4);
              random.fill<uint8_t>(destination, Fill::Uniform);
              // These snapshots must precede the library call; afterwards the old destination and
              // source values are gone.
              Expected expected{destination.bytes(), samplesOf(before, vertical, lines),
                                samplesOf(after, vertical, lines)};
              // Mode 5 is neither 0 nor a field mode. Across a vertical luma edge it is expected
              // to return StatusOk and change nothing.
              const bool field = vertical && fieldMode >= 1 && fieldMode <= 3;
              const auto smoothed = [&](int line) {
                if (lines == 8) return true;
                if (!vertical || fieldMode == 0) return (enable & (line < 8 ? 3 : 12)) != 0;
                // In the field modes the mask is no longer split by halves: a nonzero value
                // smooths all 16 lines.
                return field && enable != 0;
              };
              const auto sourceLine = [&](int line, int side) {
                // Bit 1 of the mode (value 2) marks the side before the edge as stored by fields,
                // bit 0 (value 1) the side after it. Mode 3 marks both.
                const bool fields = field && (fieldMode & (side ? 1 : 2));
                return fields ? line % 2 * 8 + line / 2 : line;
              };
              expected = modelEdge(before, after, vertical, lines, lines, smoothed, sourceLine, 1, 0, expected);
              // The destination pointer names the first sample after the edge, so two columns or
              // two rows must exist in front of it.
              uint8_t* at = vertical ? destination.origin() + 2 : destination.row(2);
              int16_t *b = before.block.as<int16_t>(), *a = after.block.as<int16_t>();
              const int bs = before.block.step(), as = after.block.step();
              PrimStatus status;
              if (vertical)
                status = lines == 8 ? oxaiSmoothingChroma_VerEdge_VC1_16s8u_C1R(b, bs, a, as, at, destination.step())
                                    : oxaiSmoothingLuma_VerEdge_VC1_16s8u_C1R(b, bs, a, as, at, destination.step(),
                                                                              fieldMode, enable);
              else
                status = lines == 8
                             ? oxaiSmoothingChroma_HorEdge_VC1_16s8u_C1R(b, bs, a, as, at, destination.step())
                             : oxaiSmoothingLuma_HorEdge_VC1_16s8u_C1R(b, bs, a, as, at, destination.step(), enable);
              ASSERT_EQ(status, StatusOk);
              ASSERT_TRUE(sameSamples(expected.destination, destination.bytes(), vertical ? 4 : lines));
              // Across a horizontal edge, and on lines left unsmoothed, this demands unchanged
              // sources.
              ASSERT_EQ(samplesOf(before, vertical, lines), expected.before);
              ASSERT_EQ(samplesOf(after, vertical, lines), expected.after);
              ASSERT_TRUE(destination.gapsIntact() && before.block.gapsIntact() && after.block.gapsIntact());
            }
}

// One call smooths both chroma planes into a destination where U and V bytes alternate. The four
// source blocks use mixed layouts, so a step applied to the wrong block would tend to show.
TEST(OverlapSmoothing, InterleavedMatchesModel) {
  Random random(142);
  for (bool vertical : {false, true})
    for (const Layout& layout : kLayouts) {
      SCOPED_TRACE(::testing::Message() << (vertical ? "vertical " : "horizontal ") << describe(layout));
      Side beforeU(8, vertical, layout), afterU(8, vertical, kLayouts[0]), beforeV(8, vertical, kLayouts[1]),
          afterV(8, vertical, layout);
      for (Side* side : {&beforeU, &afterU, &beforeV, &afterV}) fillSide(random, *side, 2047);
      // Each sample position takes two bytes, one per plane: 4 positions by 8 rows for a vertical
      // edge, 8 positions by 4 rows for a horizontal one.
      GuardedBlock destination = vertical ? blockFor(layout, 8, 8) : blockFor(layout, 16, 4);
      random.fill<uint8_t>(destination, Fill::Uniform);
      const auto all = [](int) { return true; };
      const auto same = [](int line, int) { return line; };
      Expected u{destination.bytes(), samplesOf(beforeU, vertical, 8), samplesOf(afterU, vertical, 8)};
      u = modelEdge(beforeU, afterU, vertical, 8, 8, all, same, 2, 0, u);
      // V starts from the destination U has already updated, so `v.destination` ends up holding
      // both planes and is the one to compare.
      Expected v{u.destination, samplesOf(beforeV, vertical, 8), samplesOf(afterV, vertical, 8)};
      v = modelEdge(beforeV, afterV, vertical, 8, 8, all, same, 2, 1, v);
      // Four bytes are two U, V pairs, so the pointer again names the first position after the
      // edge.
      uint8_t* at = vertical ? destination.origin() + 4 : destination.row(2);
      const auto s = [](Side& side) { return side.block.as<int16_t>(); };
      const auto st = [](Side& side) { return side.block.step(); };
      ASSERT_EQ(
          vertical
              ? oxaiSmoothingChroma_VerEdge_VC1_16s8u_P2C2R(s(beforeU), st(beforeU), s(afterU), st(afterU), s(beforeV),
                                                            st(beforeV), s(afterV), st(afterV), at, destination.step())
              : oxaiSmoothingChroma_HorEdge_VC1_16s8u_P2C2R(s(beforeU), st(beforeU), s(afterU), st(afterU), s(beforeV),
                                                            st(beforeV), s(afterV), st(afterV), at, destination.step()),
          StatusOk);
      ASSERT_TRUE(sameSamples(v.destination, destination.bytes(), vertical ? 8 : 16));
      ASSERT_EQ(samplesOf(beforeU, vertical, 8), u.before);
      ASSERT_EQ(samplesOf(afterU, vertical, 8), u.after);
      ASSERT_EQ(samplesOf(beforeV, vertical, 8), v.before);
      ASSERT_EQ(samplesOf(afterV, vertical, 8), v.after);
      ASSERT_TRUE(destination.gapsIntact());
    }
}

TEST(OverlapSmoothing, WorkedExamplesAndNulls) {
  // x0 = x1 = 0, x2 = x3 = 4: 1, 1, 3, 3 in even columns and 0, 1, 3, 4 in odd ones.
  int16_t upper[16], lower[16];
  // Steps count bytes, so a step of 16 puts the second row at upper + 8 and these 16 values fill
  // both rows.
  std::fill_n(upper, 16, int16_t(0));
  std::fill_n(lower, 16, int16_t(4));
  uint8_t picture[4 * 8];
  ASSERT_EQ(oxaiSmoothingChroma_HorEdge_VC1_16s8u_C1R(upper, 16, lower, 16, picture + 16, 8), StatusOk);
  const int even[4] = {1, 1, 3, 3}, odd[4] = {0, 1, 3, 4};
  for (int row = 0; row < 4; ++row)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(picture[8 * row + x], x % 2 ? odd[row] : even[row]) << row << "," << x;
  // Out-of-range samples clamp in the picture and stay unclamped in the sources.
  int16_t left[32], right[32];
  std::fill_n(left, 32, int16_t(-50));
  std::fill_n(right, 32, int16_t(300));
  uint8_t columns[8 * 4];
  ASSERT_EQ(oxaiSmoothingChroma_VerEdge_VC1_16s8u_C1R(left, 8, right, 8, columns + 2, 4), StatusOk);
  EXPECT_EQ(columns[0], 0);
  EXPECT_EQ(columns[3], 255);
  EXPECT_LT(left[0], 0);
  uint8_t untouched[64];
  std::memset(untouched, kPoison, sizeof untouched);
  EXPECT_EQ(oxaiSmoothingLuma_HorEdge_VC1_16s8u_C1R(nullptr, 16, lower, 16, untouched + 16, 8, 15), StatusNullPointer);
  EXPECT_EQ(oxaiSmoothingLuma_VerEdge_VC1_16s8u_C1R(left, 8, right, 8, nullptr, 4, 0, 15), StatusNullPointer);
  // Only one of the four source pointers is null. The poison check at the end shows the call is
  // refused as a whole, without first writing the plane whose pointers are valid.
  EXPECT_EQ(
      oxaiSmoothingChroma_HorEdge_VC1_16s8u_P2C2R(upper, 16, lower, 16, upper, 16, nullptr, 16, untouched + 16, 16),
      StatusNullPointer);
  EXPECT_EQ(oxaiSmoothingChroma_VerEdge_VC1_16s8u_P2C2R(left, 8, right, 8, nullptr, 8, right, 8, untouched + 4, 8),
            StatusNullPointer);
  for (uint8_t byte : untouched) ASSERT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
