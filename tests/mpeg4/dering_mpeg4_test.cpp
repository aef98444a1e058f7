// MPEG-4 deringing against the model: thresholds of random and shaped macroblocks, smoothing in
// guarded blocks that hold exactly the 10x10 window, worked examples and statuses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "models/dering_mpeg4.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// A macroblock whose luma blocks have the given ranges: level base, one sample raised by the range.
struct Macroblock {
  GuardedBlock luma, cb, cr;
  explicit Macroblock(const Layout& layout)
      : luma(blockFor(layout, 16, 16)), cb(blockFor(layout, 8, 8)), cr(blockFor(layout, 8, 8)) {}
  // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
  // that returns one. The array starts uninitialised, so the primitive has to write all six
  // entries.
  std::array<int32_t, 6> run() const {
    std::array<int32_t, 6> t;
    EXPECT_EQ(oxaiFilterDeringingThreshold_MPEG4_8u_P3R(luma.origin(), luma.step(), cb.origin(), cb.step(), cr.origin(),
                                                        cr.step(), t.data()),
              StatusOk);
    return t;
  }
  std::array<int32_t, 6> model() const {
    std::array<int32_t, 6> t;
    // The method is also called model, but a name before :: is looked up only among namespaces,
    // types and templates, so this still reaches the namespace.
    model::deringThresholds(luma.origin(), luma.step(), cb.origin(), cb.step(), cr.origin(), cr.step(), t.data());
    return t;
  }
  // Fills the four luma blocks, numbered left to right and then down: k / 2 picks the row of
  // blocks and k % 2 the column. The chroma blocks are left alone, so the caller must fill them
  // first.
  void shape(Random& random, const std::array<int, 4>& ranges) {
    for (int k = 0; k < 4; ++k) {
      // Keeping base at or below 255 - range prevents the raised sample from wrapping in uint8_t.
      const int base = random.between(0, 255 - ranges[k]), y = random.between(0, 7), x = random.between(0, 7);
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
          luma.row(k / 2 * 8 + i)[k % 2 * 8 + j] = uint8_t(base + random.between(0, ranges[k] / 2));
      // Written after the noise, which reaches only half the range, so this sample is the block's
      // maximum. The real range can fall short of the requested one when no sample happens to
      // equal base.
      luma.row(k / 2 * 8 + y)[k % 2 * 8 + x] = uint8_t(base + ranges[k]);
    }
  }
};

TEST(DeringMpeg4, ThresholdsMatchModel) {
  // Many of the ranges sit on or next to 16, 32 and 64, such as 15 and 16, 31 and 32 or 63 and 64,
  // where the choice of a luma threshold changes.
  const std::array<int, 4> shapes[] = {{40, 10, 70, 20},  {70, 70, 10, 10}, {5, 15, 0, 9},   {16, 63, 32, 31},
                                       {64, 31, 32, 100}, {255, 0, 255, 0}, {20, 20, 20, 64}};
  Random random(167);
  for (const Layout& layout : kLayouts) {
    for (Fill fill : kAllFills)
      for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(::testing::Message() << describe(layout) << ", " << nameOf(fill) << " #" << n);
        Macroblock mb(layout);
        for (const GuardedBlock* b : {&mb.luma, &mb.cb, &mb.cr}) random.fill<uint8_t>(*b, fill);
        EXPECT_EQ(mb.run(), mb.model());
      }
    for (const auto& ranges : shapes) {
      SCOPED_TRACE(::testing::Message() << describe(layout) << ", ranges " << ranges[0] << " " << ranges[1] << " "
                                        << ranges[2] << " " << ranges[3]);
      Macroblock mb(layout);
      random.fill<uint8_t>(mb.cb, Fill::Uniform);
      random.fill<uint8_t>(mb.cr, Fill::Smooth);
      mb.shape(random, ranges);
      EXPECT_EQ(mb.run(), mb.model());
    }
  }
}

TEST(DeringMpeg4, ThresholdExamples) {
  // The three examples share this macroblock and build on each other, so their order matters. A
  // threshold is the rounded middle of a block's extremes: 100 and 140 give (100 + 140 + 1) >> 1 =
  // 120.
  Macroblock mb(kLayouts[0]);
  for (const GuardedBlock* b : {&mb.luma, &mb.cb, &mb.cr})
    for (int y = 0; y < b->rows(); ++y) std::memset(b->row(y), 100, size_t(b->rowBytes()));
  // The same sample of block k is set each time, so a new call replaces the earlier value and the
  // rest of the block keeps its 100.
  const auto raise = [&](int k, int value) { mb.luma.row(k / 2 * 8 + 3)[k % 2 * 8 + 5] = uint8_t(value); };
  // Set once for all three examples. Cb spans 100..140 and Cr 90..100, hence the 120 and 95 that
  // end each expected array.
  mb.cb.row(2)[2] = 140, mb.cr.row(7)[7] = 90;
  // Ranges 40, 10, 70, 20: blocks 1 and 3 take the threshold of block 2.
  raise(0, 140), raise(1, 110), raise(2, 170), raise(3, 120);
  EXPECT_EQ(mb.run(), (std::array<int32_t, 6>{120, 135, 135, 135, 120, 95}));
  // Ranges 70, 70, 10, 10 with thresholds 135 and 125: the first widest block lends its threshold.
  raise(0, 170), raise(1, 160), raise(2, 110), raise(3, 110);
  // Moves the minimum of block 1 so that its threshold becomes (90 + 160 + 1) >> 1 = 125 while its
  // range ties with block 0. Without different thresholds the tie would not show which block was
  // chosen.
  mb.luma.row(0)[8] = 90;  // block 1: 90..160
  EXPECT_EQ(mb.run(), (std::array<int32_t, 6>{135, 125, 135, 135, 120, 95}));
  // Every luma range below 16: luma thresholds 0, chroma kept.
  mb.luma.row(0)[8] = 100;
  raise(0, 115), raise(1, 100), raise(2, 101), raise(3, 110);
  EXPECT_EQ(mb.run(), (std::array<int32_t, 6>{0, 0, 0, 0, 120, 95}));
}

// The 10x10 window in a guarded block; the block is its inner 8x8.
struct Window {
  GuardedBlock block;
  explicit Window(const Layout& layout) : block(blockFor(layout, 10, 10)) {}
  // Skips one row and one column, which leaves a border of one sample on each side for the 3x3
  // neighbourhoods of the outer samples.
  const uint8_t* inner() const { return block.row(1) + 1; }
};

// Runs the filter into a fresh poisoned 8x8 block and returns its samples. With another expected
// status it serves the refusal tests, which ignore the result.
std::vector<uint8_t> smoothed(const uint8_t* src, int srcStep, const Layout& layout, int qp, int threshold,
                              PrimStatus expected = StatusOk) {
  GuardedBlock out = blockFor(layout, 8, 8);
  out.poison();
  EXPECT_EQ(oxaiFilterDeringingSmooth8x8_MPEG4_8u_C1R(src, srcStep, out.origin(), out.step(), qp, threshold), expected);
  EXPECT_TRUE(out.gapsIntact());
  return out.bytes();
}

TEST(DeringMpeg4, SmoothMatchesModel) {
  Random random(1670);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills)
      for (int qp : {2, 3, 8, 17, 31})
        for (int n = 0; n < 3; ++n) {
          Window w(layout);
          random.fill<uint8_t>(w.block, fill);
          // Thresholds about the middle of the samples, and beyond both ends.
          const int threshold = n == 0 ? random.between(-300, 600) : w.inner()[random.between(0, 7)];
          SCOPED_TRACE(::testing::Message()
                       << describe(layout) << ", " << nameOf(fill) << " QP " << qp << " threshold " << threshold);
          GuardedBlock expected(8, 8, 8);
          model::deringSmooth(w.inner(), w.block.step(), expected.origin(), 8, qp, threshold);
          // The index comes from pointer arithmetic, so layout must be a reference into kLayouts
          // and not a copy. The next layout, wrapping after the fourth, is used for the
          // destination.
          const Layout& other = kLayouts[(&layout - kLayouts + 1) % 4];
          ASSERT_TRUE(sameSamples(expected.bytes(), smoothed(w.inner(), w.block.step(), other, qp, threshold), 8));
        }
}

TEST(DeringMpeg4, SmoothExamples) {
  Window w(kLayouts[0]);
  // On this checkerboard a sample's four direct neighbours have the other value and its four
  // diagonal ones the same value.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) w.block.row(y)[x] = (x + y) % 2 ? 104 : 100;
  // The argument value is a function from a source sample to the expected output. An ASSERT
  // failing in the lambda leaves only the lambda, so the remaining expectations still run.
  const auto expect = [&](int qp, int threshold, auto value) {
    SCOPED_TRACE(::testing::Message() << "QP " << qp << " threshold " << threshold);
    const std::vector<uint8_t> out = smoothed(w.inner(), w.block.step(), kLayouts[0], qp, threshold);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], value(w.inner()[i / 8 * w.block.step() + i % 8])) << "sample " << i;
  };
  const auto same = [](int p) { return p; };
  const auto toward = [](int p) { return p == 100 ? 101 : 103; };
  const auto all102 = [](int) { return 102; };
  // With weights 4 for the centre, 2 for direct and 1 for diagonal neighbours, both values smooth
  // to (8 * 100 + 8 * 104 + 8) >> 4 = 102. The change is limited to QP / 2: QP 2 and 3 allow 1,
  // giving 101 and 103, QP 4 allows the full 2, and QP 1 allows none.
  expect(2, 50, toward);
  expect(3, 50, toward);
  expect(4, 50, all102);
  // Thresholds 0 and 256 leave the samples entirely on one side, at or above the first and below
  // the second, so smoothing applies everywhere.
  expect(31, 0, all102);
  expect(31, 256, all102);
  expect(1, 50, same);
  expect(31, 102, same);  // every neighbourhood straddles the threshold
  // QP 1 reads only the block itself.
  GuardedBlock block = blockFor(kLayouts[1], 8, 8);
  Random random(11);
  random.fill<uint8_t>(block, Fill::Uniform);
  EXPECT_TRUE(sameSamples(block.bytes(), smoothed(block.origin(), block.step(), kLayouts[2], 1, 50), 8));
}

TEST(DeringMpeg4, Statuses) {
  Window w(kLayouts[0]);
  smoothed(nullptr, 10, kLayouts[0], 8, 50, StatusNullPointer);
  // The values 0 and 32 are the nearest ones outside the accepted QP range 1..31.
  for (int qp : {0, 32}) smoothed(w.inner(), w.block.step(), kLayouts[0], qp, 50, StatusBadQuantiser);
  uint8_t out[64];
  EXPECT_EQ(oxaiFilterDeringingSmooth8x8_MPEG4_8u_C1R(w.inner(), w.block.step(), nullptr, 8, 8, 50), StatusNullPointer);
  GuardedBlock luma(16, 16, 16), chroma(8, 8, 8);
  // A threshold lies between sample values and cannot be negative, so a -7 that survives proves
  // the entry was not written.
  int32_t t[6] = {-7, -7, -7, -7, -7, -7};
  const uint8_t *y = luma.origin(), *c = chroma.origin();
  EXPECT_EQ(oxaiFilterDeringingThreshold_MPEG4_8u_P3R(nullptr, 16, c, 8, c, 8, t), StatusNullPointer);
  EXPECT_EQ(oxaiFilterDeringingThreshold_MPEG4_8u_P3R(y, 16, nullptr, 8, c, 8, t), StatusNullPointer);
  EXPECT_EQ(oxaiFilterDeringingThreshold_MPEG4_8u_P3R(y, 16, c, 8, nullptr, 8, t), StatusNullPointer);
  EXPECT_EQ(oxaiFilterDeringingThreshold_MPEG4_8u_P3R(y, 16, c, 8, c, 8, nullptr), StatusNullPointer);
  for (int32_t v : t) EXPECT_EQ(v, -7);
  (void)out;
}

}  // namespace
}  // namespace oxavc::test
