// H.263 scaling by two: residual blocks and planes against the model, worked examples and statuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/mpeg4_motion.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Block16 = PrimStatus(const int16_t*, int32_t, int16_t*, int32_t);
using Model16 = void(const int16_t*, int, int16_t*, int);
// Pairs an export with its model function so that one loop body tests both directions. The sides
// from and to count samples, not bytes, so the steps below are twice as large: 32 bytes for a row
// of 16 residuals.
const struct {
  const char* name;
  Block16* scale;
  Model16* model;
  int from, to;
} kBlocks[] = {{"DownsampleFour16x16", oxaiDownsampleFour16x16_H263_16s_C1R, model::downsampleFour16x16, 16, 8},
               {"UpsampleFour8x8", oxaiUpsampleFour8x8_H263_16s_C1R, model::upsampleFour8x8, 8, 16}};

TEST(ScaleH263, BlocksMatchModel) {
  Random random(161);
  int n = 0;
  for (const auto& b : kBlocks)
    for (Fill fill : kAllFills)
      for (int bits : {10, 16})
        for (const Layout& layout : kLayouts) {
          SCOPED_TRACE(::testing::Message()
                       << b.name << ", " << nameOf(fill) << " " << bits << " bits, " << describe(layout));
          // Odd and padded steps: 16-bit rows need no alignment.
          GuardedBlock source = blockFor(layout, 2 * b.from, b.from);
          // The counter moves once per innermost pass, in step with a loop over four layouts, so
          // source layout i meets destination layout (i + 1) % 4 and an export cannot pass by
          // assuming that both steps agree.
          GuardedBlock destination = blockFor(kLayouts[++n % 4], 2 * b.to, b.to);
          random.fill<uint16_t>(source, fill, bits);
          // Sign-extend the samples of fewer bits: residuals of both signs.
          for (int y = 0; y < b.from && bits < 16; ++y)
            for (int x = 0; x < b.from; ++x) {
              int16_t v;
              // Goes through memcpy because a row may begin at an odd address, where a direct
              // int16_t access would be undefined.
              std::memcpy(&v, source.row(y) + 2 * x, 2);
              // Shifts the unsigned range down by half: with 10 bits, 0 becomes -512 and 1023
              // becomes 511. Sixteen bits skip this loop, since the raw patterns already read as
              // both signs.
              v = int16_t(v - (1 << (bits - 1)));
              std::memcpy(source.row(y) + 2 * x, &v, 2);
            }
          // The poison has to be laid before the call, so that the gap check afterwards can tell a
          // stray write from untouched memory.
          destination.poison();
          ASSERT_EQ(b.scale(source.as<int16_t>(), source.step(), destination.as<int16_t>(), destination.step()),
                    StatusOk);
          std::vector<int16_t> expected(std::size_t(b.to) * b.to);
          b.model(source.as<int16_t>(), source.step(), expected.data(), 2 * b.to);
          const std::vector<uint8_t> bytes = destination.bytes();
          std::vector<int16_t> actual(expected.size());
          // The bytes come back as rows without gaps, 2 * to * to of them, which is exactly the
          // size of this vector. The copy also gives the samples the alignment that the guarded
          // rows may lack.
          std::memcpy(actual.data(), bytes.data(), bytes.size());
          ASSERT_TRUE(sameSamples(expected, actual, b.to));
          ASSERT_TRUE(destination.gapsIntact());
        }
}

TEST(ScaleH263, BlockExamples) {
  // 1, 1, 1, 0 gives 1; -1, -1, -1, 0 gives (-3 + 2) >> 2 = -1; four of -1 give -1.
  int16_t large[256] = {}, small[64];
  const int16_t groups[3][4] = {{1, 1, 1, 0}, {-1, -1, -1, 0}, {-1, -1, -1, -1}};
  for (int g = 0; g < 3; ++g) {
    // Lays a group out as a 2x2 square, two values in row 0 and two in row 1, 16 samples further
    // on. Group 1 fills indices 2, 3, 18 and 19 and so becomes small[1].
    large[2 * g] = groups[g][0], large[2 * g + 1] = groups[g][1];
    large[16 + 2 * g] = groups[g][2], large[16 + 2 * g + 1] = groups[g][3];
  }
  // Steps are in bytes: 32 for 16 samples and 16 for 8.
  ASSERT_EQ(oxaiDownsampleFour16x16_H263_16s_C1R(large, 32, small, 16), StatusOk);
  EXPECT_EQ(small[0], 1);
  // The two negative groups tell a flooring shift from a division: (-3 + 2) / 4 and (-4 + 2) / 4
  // would both truncate to 0.
  EXPECT_EQ(small[1], -1);
  EXPECT_EQ(small[2], -1);
  EXPECT_EQ(small[3], 0);
  // A block of -1 upsamples to -1 at the corners and, truncating toward zero, 0 everywhere else.
  for (int16_t& v : small) v = -1;
  // The array still holds the groups from above, so the loop below also notices an output sample
  // that is left unwritten. The zeros it expects separate truncation from a shift: -8 / 16 is 0,
  // while -8 >> 4 is -1.
  ASSERT_EQ(oxaiUpsampleFour8x8_H263_16s_C1R(small, 16, large, 32), StatusOk);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      EXPECT_EQ(large[16 * y + x], (y == 0 || y == 15) && (x == 0 || x == 15) ? -1 : 0) << y << ", " << x;
}

TEST(ScaleH263, PlanesMatchModel) {
  Random random(1610);
  // 1x1 halves to 0x0, which is still a successful call that writes nothing; 353x5 halves to
  // 176x2.
  const AreaSize halving[] = {{1, 1}, {2, 2}, {5, 4}, {3, 7}, {31, 9}, {32, 32}, {34, 6}, {66, 3}, {353, 5}};
  // Shared by the halving and doubling loops to rotate layouts and fills. It is incremented when
  // the source layout is taken, so the later n % 4 names the next layout for the destination.
  int n = 0;
  for (const AreaSize size : halving)
    for (int rounding = 0; rounding < 4; ++rounding) {
      const Layout& layout = kLayouts[n++ % 4];
      SCOPED_TRACE(::testing::Message() << "halving " << size.width << "x" << size.height << " rounding " << rounding
                                        << ", " << describe(layout));
      // Integer division drops a last odd row or column. The export is still told the full size,
      // so for 353 columns it gets a buffer of only 352 and must not touch the last one.
      const int w = size.width / 2, h = size.height / 2;
      // The source is cut to the rows and columns that are read: a last odd one is not.
      GuardedBlock source = blockFor(layout, std::max(2 * w, 1), std::max(2 * h, 1));
      GuardedBlock destination = blockFor(kLayouts[n % 4], std::max(w, 1), std::max(h, 1));
      random.fill<uint8_t>(source, kAllFills[n % 3]);
      destination.poison();
      // Starts as a copy of the poisoned destination, not as zeros. For a 0x0 result the model
      // writes nothing, and the one placeholder sample must then still compare equal to the
      // poison.
      std::vector<uint8_t> expected = destination.bytes();
      ASSERT_EQ(oxaiDownsampleFour_H263_8u_C1R(source.origin(), source.step(), size, destination.origin(),
                                               destination.step(), rounding),
                StatusOk);
      model::downsampleFour(source.origin(), source.step(), size.width, size.height, expected.data(), std::max(w, 1),
                            rounding);
      ASSERT_TRUE(sameSamples(expected, destination.bytes(), std::max(w, 1)));
      ASSERT_TRUE(destination.gapsIntact());
    }
  // Both sides are even and at least 4, the sizes that the export accepts; the Statuses test shows
  // 2, 3 and 5 refused.
  const AreaSize doubling[] = {{4, 4}, {6, 4}, {4, 6}, {8, 8}, {10, 6}, {16, 4}, {18, 8}, {30, 10}, {64, 4}};
  for (const AreaSize size : doubling)
    for (const int fill : {-1, -100, 0, 77, 255, 300})
      for (int rounding = 0; rounding < 4; rounding += 1 + (fill & 1)) {
        const Layout& layout = kLayouts[n++ % 4];
        SCOPED_TRACE(::testing::Message() << "doubling " << size.width << "x" << size.height << " fill " << fill
                                          << " rounding " << rounding << ", " << describe(layout));
        GuardedBlock source = blockFor(layout, size.width, size.height);
        GuardedBlock destination = blockFor(kLayouts[n % 4], 2 * size.width, 2 * size.height);
        random.fill<uint8_t>(source, kAllFills[n % 3]);
        destination.poison();
        ASSERT_EQ(oxaiUpsampleFour_H263_8u_C1R(source.origin(), source.step(), size, destination.origin(),
                                               destination.step(), rounding, fill),
                  StatusOk);
        // Twice the width times twice the height. The cast comes first so that the product is
        // formed in size_t.
        std::vector<uint8_t> expected(std::size_t(4) * size.width * size.height);
        model::upsampleFour(source.origin(), source.step(), size.width, size.height, expected.data(), 2 * size.width,
                            rounding, fill);
        ASSERT_TRUE(sameSamples(expected, destination.bytes(), 2 * size.width));
        ASSERT_TRUE(destination.gapsIntact());
      }
}

TEST(ScaleH263, PlaneExamples) {
  // 1, 1 over 2, 2 halves to 1 rounding down and 2 rounding up; the odd column 4 of a 5-wide region
  // makes no third sample.
  const uint8_t group[10] = {1, 1, 0, 0, 9, 2, 2, 0, 0, 9};
  for (int rounding = 0; rounding < 2; ++rounding) {
    uint8_t out[4] = {};
    ASSERT_EQ(oxaiDownsampleFour_H263_8u_C1R(group, 5, {5, 2}, out, 2, rounding), StatusOk);
    // The sum is 6, so the mean is 1.5. This tie is where the two roundings part: (6 + 1) >> 2 is
    // 1 and (6 + 2) >> 2 is 2.
    EXPECT_EQ(out[0], 1 + rounding);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);  // beyond the 2x1 result
  }
  // A constant region keeps its value when the edges are replicated; with fill 0, 160 gives
  // 9 * 160 / 16 = 90 at the corners and 12 * 160 / 16 = 120 on the other edge samples.
  uint8_t flat[8 * 6], out[16 * 12];
  std::memset(flat, 160, sizeof flat);
  for (int rounding = 0; rounding < 2; ++rounding) {
    ASSERT_EQ(oxaiUpsampleFour_H263_8u_C1R(flat, 8, {8, 6}, out, 16, rounding, -1), StatusOk);
    for (uint8_t v : out) ASSERT_EQ(v, 160);
  }
  ASSERT_EQ(oxaiUpsampleFour_H263_8u_C1R(flat, 8, {8, 6}, out, 16, 0, 0), StatusOk);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      // Counts the borders a sample touches. The weights are 9, 3, 3 and 1 sixteenths: a corner
      // has only its 9 inside the region, a side sample 9 + 3, and the remaining 7 or 4 sixteenths
      // fall on the fill value 0.
      const int edges = (y == 0 || y == 11) + (x == 0 || x == 15);
      EXPECT_EQ(out[16 * y + x], edges == 2 ? 90 : edges == 1 ? 120 : 160) << y << ", " << x;
    }
}

TEST(ScaleH263, Statuses) {
  GuardedBlock destination(64, 16, 64);
  // With the destination read-only, a call that wrote anything before refusing its arguments would
  // not go unnoticed.
  destination.setReadOnly(true);
  uint8_t* to = destination.origin();
  int16_t block[256] = {};
  for (const auto& b : kBlocks) {
    EXPECT_EQ(b.scale(nullptr, 32, destination.as<int16_t>(), 32), StatusNullPointer) << b.name;
    EXPECT_EQ(b.scale(block, 32, nullptr, 32), StatusNullPointer) << b.name;
  }
  const uint8_t plane[64 * 16] = {};
  EXPECT_EQ(oxaiDownsampleFour_H263_8u_C1R(nullptr, 64, {8, 8}, to, 64, 0), StatusNullPointer);
  EXPECT_EQ(oxaiDownsampleFour_H263_8u_C1R(plane, 64, {8, 8}, nullptr, 64, 0), StatusNullPointer);
  // Halving refuses only empty or negative sides here; odd sides and 1x1 are accepted above.
  for (const AreaSize size : {AreaSize{0, 8}, AreaSize{8, 0}, AreaSize{-2, 8}})
    EXPECT_EQ(oxaiDownsampleFour_H263_8u_C1R(plane, 64, size, to, 64, 0), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiUpsampleFour_H263_8u_C1R(nullptr, 64, {8, 8}, to, 64, 0, -1), StatusNullPointer);
  EXPECT_EQ(oxaiUpsampleFour_H263_8u_C1R(plane, 64, {8, 8}, nullptr, 64, 0, -1), StatusNullPointer);
  // Doubling is stricter: a side that is odd or below 4 is refused, in either direction.
  for (const AreaSize size : {AreaSize{2, 8}, AreaSize{3, 8}, AreaSize{5, 8}, AreaSize{8, 2}, AreaSize{8, 5},
                              AreaSize{0, 0}, AreaSize{-4, 8}})
    EXPECT_EQ(oxaiUpsampleFour_H263_8u_C1R(plane, 64, size, to, 64, 0, -1), StatusSizeNotAllowed)
        << size.width << "x" << size.height;
}

}  // namespace
}  // namespace oxavc::test
