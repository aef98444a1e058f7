// The adaptive denoiser against its model.
#include <gtest/gtest.h>

#include "oxavc.h"
#include "pictures.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

// Compares the adaptive denoiser with a scalar model and then pins down its flat-area results and
// refusals. A state is allocated for one region size and one mask size, passed to filter calls
// that must name the same sizes, and freed at the end. The filter takes three frames with a common
// step, and the tests derive the outer two from the middle one so that still and changed samples
// occur together. Random regions, four modes and thresholds from below zero to above the sample
// range vary the path taken.
TEST(FilterDenoiseAdaptive, MatchesModel) {
  Random random(81);
  const struct { int mw, mh; } masks[] = {{1, 1}, {2, 1}, {1, 2}, {8, 8}};
  for (const auto& mask : masks)
    for (int trial = 0; trial < 10; ++trial)
      for (int mode = 0; mode < 4; ++mode)
        for (int threshold : {-1, 0, 6, 40, 300}) {
          // The widths are 9, 16, 23 and 30. The height is 7 to 9 but at least two rows more than
          // the mask, so the 8x8 mask gets 10.
          const int W = 9 + 7 * (trial % 4), H = std::max(7 + trial % 3, mask.mh + 2);
          int x = 0, y = 0, w = W, h = H;
          // Trial 0 filters the whole picture. Later trials draw the origin first and then a size
          // between the mask and what is left, so the region stays inside the picture and is never
          // smaller than the mask.
          if (trial > 0) {
            x = random.between(0, W - mask.mw), w = random.between(mask.mw, W - x);
            y = random.between(0, H - mask.mh), h = random.between(mask.mh, H - y);
          }
          SCOPED_TRACE(::testing::Message()
                       << "mask " << mask.mw << "x" << mask.mh << " picture " << W << "x" << H << " region " << x << ","
                       << y << " " << w << "x" << h << " mode " << mode << " threshold " << threshold);
          Picture frames[3] = {Picture(W, H, 1, false), Picture(W, H, 1, false), Picture(W, H, 1, false)};
          random.fill<uint8_t>(frames[1].block, Fill::Smooth);
          for (int n : {0, 2}) {
            frames[n].block.setBytes(frames[1].block.bytes());
            // Replaces up to a third of the samples, fewer when a position is drawn twice: a 9x7
            // picture gets 21 draws in each outer frame.
            for (int i = 0; i < W * H / 3; ++i)
              frames[n].block.row(random.between(0, H - 1))[random.between(0, W - 1)] = uint8_t(random.between(0, 255));
          }
          const uint8_t* const planes[3] = {frames[0].origin(), frames[1].origin(), frames[2].origin()};
          Picture destination(W, H, 2, true);
          DenoiseAdaptiveState* state = nullptr;
          // The state is sized for the region w x h, not for the picture W x H.
          ASSERT_EQ(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&state, AreaSize{w, h}, AreaSize{mask.mw, mask.mh}),
                    StatusOk);
          const AreaRect region{x, y, w, h};
          ASSERT_EQ(oxaiFilterDenoiseAdaptive_8u_C1R(planes, frames[0].step(), destination.origin(), destination.step(),
                                                     AreaSize{W, H}, &region, AreaSize{mask.mw, mask.mh}, threshold,
                                                     mode, state),
                    StatusOk);
          // Freed before the comparison, because a failing ASSERT leaves the test at once and
          // would leak the state.
          EXPECT_EQ(oxaiFilterDenoiseAdaptiveFree_8u_C1(state), StatusOk);
          GuardedBlock expected(W, H, W);
          // The model starts from the bytes the call left, so samples the model does not write
          // compare equal.
          expected.setBytes(destination.block.bytes());
          model::denoiseAdaptive(planes, frames[0].step(), expected.origin(), W, W, H, x, y, w, h, mask.mw, mask.mh,
                                 threshold, mode);
          ASSERT_TRUE(sameSamples(expected.bytes(), destination.block.bytes(), W));
        }
}

// One state serves all four modes and then the refused calls, so a refusal must leave it fit to be
// freed at the end of the loop.
TEST(FilterDenoiseAdaptive, FlatAreasAndRefusals) {
  constexpr int W = 8, H = 8;
  for (uint8_t value : {uint8_t(100), uint8_t(255)}) {
    std::vector<uint8_t> flat(W * H, value), out(W * H, 0);
    const uint8_t* const planes[3] = {flat.data(), flat.data(), flat.data()};
    DenoiseAdaptiveState* state = nullptr;
    ASSERT_EQ(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&state, AreaSize{W, H}, AreaSize{1, 1}), StatusOk);
    const AreaRect all{0, 0, W, H};
    for (int mode = 0; mode < 4; ++mode) {
      ASSERT_EQ(oxaiFilterDenoiseAdaptive_8u_C1R(planes, W, out.data(), W, AreaSize{W, H}, &all, AreaSize{1, 1}, 10,
                                                 mode, state),
                StatusOk);
      // On identical flat frames mode 0 keeps the value, while modes 1 to 3 lose one at this inner
      // sample: 100 becomes 99 and 255 becomes 254. The corner keeps its value in all modes.
      EXPECT_EQ(out[3 * W + 3], mode == 0 ? value : value - 1) << int(value) << " mode " << mode;
      EXPECT_EQ(out[0], value);
    }
    // The accepted calls above have filled the output, so it is poisoned again; the check at the
    // end of the loop then covers each refused call from here on.
    std::fill(out.begin(), out.end(), kPoison);
    for (int mode : {4, -1})
      EXPECT_EQ(oxaiFilterDenoiseAdaptive_8u_C1R(planes, W, out.data(), W, AreaSize{W, H}, &all, AreaSize{1, 1}, 10,
                                                 mode, state),
                StatusModeSkipped);
    // The first region lies inside the picture but is one row shorter than the state was made for;
    // the second has the right size but starts at x 1 and so ends at 9 in a picture 8 wide.
    const AreaRect smaller{0, 0, W, H - 1}, outside{1, 0, W, H};
    EXPECT_EQ(oxaiFilterDenoiseAdaptive_8u_C1R(planes, W, out.data(), W, AreaSize{W, H}, &smaller, AreaSize{1, 1}, 10,
                                               0, state),
              StatusSizeNotAllowed);
    EXPECT_EQ(oxaiFilterDenoiseAdaptive_8u_C1R(planes, W, out.data(), W, AreaSize{W, H}, &outside, AreaSize{1, 1}, 10,
                                               0, state),
              StatusSizeNotAllowed);
    // A 1x2 mask would fit the picture, but the state was made for 1x1.
    EXPECT_EQ(
        oxaiFilterDenoiseAdaptive_8u_C1R(planes, W, out.data(), W, AreaSize{W, H}, &all, AreaSize{1, 2}, 10, 0, state),
        StatusSizeNotAllowed);
    EXPECT_EQ(
        oxaiFilterDenoiseAdaptive_8u_C1R(planes, W, out.data(), W, AreaSize{W, H}, &all, AreaSize{0, 1}, 10, 0, state),
        StatusSizeNotAllowed);
    EXPECT_EQ(
        oxaiFilterDenoiseAdaptive_8u_C1R(planes, W, out.data(), W, AreaSize{0, H}, &all, AreaSize{1, 1}, 10, 0, state),
        StatusSizeNotAllowed);
    EXPECT_EQ(oxaiFilterDenoiseAdaptive_8u_C1R(planes, W, out.data(), W, AreaSize{W, H}, nullptr, AreaSize{1, 1}, 10, 0,
                                               state),
              StatusNullPointer);
    for (uint8_t byte : out) EXPECT_EQ(byte, kPoison);
    EXPECT_EQ(oxaiFilterDenoiseAdaptiveFree_8u_C1(state), StatusOk);
  }
  // Starts as null and is handed to each refused allocation below, so one check after them shows
  // that none of them stored a pointer.
  DenoiseAdaptiveState* state = nullptr;
  EXPECT_EQ(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(nullptr, AreaSize{8, 8}, AreaSize{1, 1}), StatusNullPointer);
  // The mask may not be wider than the region: 9 against 8.
  EXPECT_EQ(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&state, AreaSize{8, 8}, AreaSize{9, 1}), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&state, AreaSize{8, 0}, AreaSize{1, 1}), StatusSizeNotAllowed);
  // A table too large for a 32-bit byte count is refused before anything is allocated.
  EXPECT_EQ(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&state, AreaSize{20000, 20000}, AreaSize{9459, 1}),
            StatusSizeNotAllowed);
  // Half-sizes whose entry count does not even fit 64 bits.
  for (int32_t half : {INT32_MAX, 1 << 30, 1000000000})
    EXPECT_EQ(oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(&state, AreaSize{INT32_MAX, 1}, AreaSize{half, 1}),
              StatusSizeNotAllowed)
        << half;
  EXPECT_EQ(state, nullptr);
  EXPECT_EQ(oxaiFilterDenoiseAdaptiveFree_8u_C1(nullptr), StatusNullPointer);
}

}  // namespace
}  // namespace oxavc::test
