// The median-threshold and motion-adaptive deinterlacers against their per-pixel models.
#include <gtest/gtest.h>

#include <tuple>

#include "oxavc.h"
#include "pictures.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

// Rows whose parity equals bit 0 of rebuild are computed from the rows above and below them, and
// the other rows are expected as plain copies. A rebuild value of 3 must therefore act as 1. The
// thresholds -3 and 256 lie outside the range 0 to 255 that two bytes can differ by.
TEST(DeinterlaceMedianThreshold, MatchesModel) {
  Random random(61);
  for (int w : kWidths)
    for (int h : {2, 3, 4, 5, 8})
      for (int rebuild : {0, 1, 3})
        for (int copyBorder : {0, 1})
          for (int threshold : {-3, 0, 1, 12, 255, 256}) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " rebuild " << rebuild << " copyBorder " << copyBorder
                                              << " threshold " << threshold);
            const int field = rebuild & 1;
            // Without the border copy, a rebuilt first or last row reads the row beyond it.
            const bool above = copyBorder == 0 && field == 0, below = copyBorder == 0 && h % 2 != field;
            // The two flags count as 0 or 1 extra rows. With h = 5 and field 0, rows 0 and 4 are
            // both rebuilt, so the source gets 7 rows; with h = 4 and field 1 only row 3 lies on
            // an edge, so it gets 5.
            Picture source(w, h + above + below, 1, w % 2 == 0, 0, Edge::End);
            Picture destination(w, h, 5, false);
            random.fill<uint8_t>(source.block, Fill::Extremes);
            // When a row was added above, the region starts at row 1 of the block, so the region's
            // row -1 is a filled row of the same block.
            const uint8_t* region = source.block.row(above);
            ASSERT_EQ(
                oxaiDeinterlaceMedianThreshold_8u_C1R(region, source.step(), destination.origin(), destination.step(),
                                                      AreaSize{w, h}, threshold, rebuild, copyBorder),
                StatusOk);
            std::vector<uint8_t> expected;
            for (int y = 0; y < h; ++y)
              for (int x = 0; x < w; ++x) {
                const auto at = [&](int r) { return model::row(region, source.step(), r)[x]; };
                const bool kept = y % 2 != field, border = copyBorder != 0 && (y == 0 || y == h - 1);
                // The neighbours are read only on the second branch, so at(-1) and at(h) are
                // evaluated only when the extra rows exist. With the border copy and h = 2, both
                // rows are borders and the threshold has no effect.
                expected.push_back(kept || border ? at(y)
                                                  : model::medianThreshold(at(y - 1), at(y), at(y + 1), threshold));
              }
            ASSERT_TRUE(sameSamples(expected, destination.block.bytes(), w));
            ASSERT_TRUE(destination.block.gapsIntact());
          }
}

// The parity works the opposite way to rebuild in the median test: rows with y % 2 == field are
// the field's own, and the others are rebuilt. At height 1 the single row is a field row or a
// border row, so no neighbour is needed.
TEST(DeinterlaceMotionAdaptive, MatchesModel) {
  Random random(62);
  for (int w : kWidths)
    for (int h : {1, 3, 4, 5, 8})
      for (int parity : {0, 1, 3})
        for (int select : {0, 1})
          for (int staticBand : {0, 1})
            for (int threshold : {0, 3, 12, 300}) {
              SCOPED_TRACE(::testing::Message() << w << "x" << h << " parity " << parity << " select " << select
                                                << " staticBand " << staticBand << " threshold " << threshold);
              Picture frames[4] = {Picture(w, h, 3, false, 0, Edge::End), Picture(w, h, 3, false, 0, Edge::Start),
                                   Picture(w, h, 3, false, 0, Edge::End), Picture(w, h, 3, false, 0, Edge::Start)};
              random.fill<uint8_t>(frames[0].block, Fill::Smooth);
              // Mostly still frames with a few moving samples.
              for (int k = 1; k < 4; ++k) {
                frames[k].block.setBytes(frames[0].block.bytes());
                // Positions can repeat, so at most a quarter of the samples move, and none in a
                // picture of fewer than four samples. The sum wraps at 256: 250 plus 10 gives 4, a
                // large jump instead of a small one.
                for (int i = 0; i < w * h / 4; ++i)
                  frames[k].block.row(random.between(0, h - 1))[random.between(0, w - 1)] +=
                      uint8_t(random.between(0, 40));
              }
              Picture destination(w, h, 2, true);
              const uint8_t* const planes[4] = {frames[0].origin(), frames[1].origin(), frames[2].origin(),
                                                frames[3].origin()};
              // Tied to the size instead of a loop of its own; as the heights include odd and even
              // ones, both values occur for each width.
              const bool copyField = (w + h) % 2 == 1;
              ASSERT_EQ(oxaiDeinterlaceMotionAdaptive_8u_C1(planes, frames[0].step(), destination.origin(),
                                                            destination.step(), AreaSize{w, h}, threshold, select,
                                                            parity, copyField, staticBand),
                        StatusOk);
              // Only bit 0 of the field counts, also where it is compared with the frame selector.
              const int field = parity & 1, current = select == field ? 1 : 2;
              std::vector<uint8_t> expected = destination.block.bytes(), original = expected;
              for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                  const auto at = [&](int k, int r) { return int(model::row(planes[k], frames[0].step(), r)[x]); };
                  uint8_t& out = expected[std::size_t(y * w + x)];
                  if (y % 2 == field) {
                    out = copyField ? uint8_t(at(current, y)) : original[std::size_t(y * w + x)];
                  } else if (y == 0 || y == h - 1) {
                    // A border row lacks a neighbour on one side, so it is copied from the current
                    // frame whatever the threshold.
                    out = uint8_t(at(current, y));
                  } else {
                    // Only inner rows get here, so y - 1 and y + 1 stay inside the picture. The
                    // model sees these neighbours in all four frames, but row y itself only in the
                    // current frame and the one before it: frames 0 and 1 when current is 1,
                    // frames 1 and 2 when it is 2.
                    const int up[4] = {at(0, y - 1), at(1, y - 1), at(2, y - 1), at(3, y - 1)};
                    const int down[4] = {at(0, y + 1), at(1, y + 1), at(2, y + 1), at(3, y + 1)};
                    out = model::motionAdaptive(at(current - 1, y), at(current, y), up, down, current, threshold,
                                                staticBand != 0);
                  }
                }
              ASSERT_TRUE(sameSamples(expected, destination.block.bytes(), w));
            }
}

TEST(DeinterlaceMotionAdaptive, Examples) {
  // A moving pixel: woven 100 between kept 60 and 70 takes their average; a static one with the wide
  // band keeps 100 (70 is not below 70). Rows: 0 kept, 1 rebuilt, 2 kept.
  for (const auto& [up, down, still, expected] :
       {std::tuple{60, 70, false, 65}, {98, 70, false, 100}, {60, 70, true, 100}, {240, 240, true, 240}}) {
    // Only the last case expects 240, so that value selects its woven sample of 250, which is 10
    // above both kept neighbours.
    const uint8_t woven = expected == 240 ? 250 : 100;
    uint8_t f[4][3];
    for (auto& frame : f) frame[0] = uint8_t(up), frame[1] = woven, frame[2] = uint8_t(down);
    // The call below passes select 0 and parity 0, which makes frame 1 the current one. Its middle
    // sample is now 0, so the 100 expected in the second case has to come from another frame.
    if (!still) f[1][1] = 0;  // the current frame's own sample moved
    const uint8_t* const planes[4] = {f[0], f[1], f[2], f[3]};
    uint8_t out[3] = {};
    ASSERT_EQ(oxaiDeinterlaceMotionAdaptive_8u_C1(planes, 1, out, 1, AreaSize{1, 3}, 10, 0, 0, 1, 1), StatusOk);
    EXPECT_EQ(out[1], expected) << up << " " << down;
  }
}

TEST(DeinterlaceMedianAndMotion, Refusals) {
  uint8_t bytes[16] = {}, out[16];
  std::memset(out, kPoison, sizeof out);
  EXPECT_EQ(oxaiDeinterlaceMedianThreshold_8u_C1R(nullptr, 4, out, 4, AreaSize{4, 4}, 1, 1, 1), StatusNullPointer);
  // One row is too few here, while the motion-adaptive entry accepts a height of 1.
  EXPECT_EQ(oxaiDeinterlaceMedianThreshold_8u_C1R(bytes, 4, out, 4, AreaSize{4, 1}, 1, 1, 1), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiDeinterlaceMedianThreshold_8u_C1R(bytes, 4, out, 4, AreaSize{0, 4}, 1, 1, 1), StatusSizeNotAllowed);
  // A null entry among the four planes must be refused just like a null array.
  const uint8_t* const planes[4] = {bytes, bytes, nullptr, bytes};
  const uint8_t* const all[4] = {bytes, bytes, bytes, bytes};
  EXPECT_EQ(oxaiDeinterlaceMotionAdaptive_8u_C1(planes, 4, out, 4, AreaSize{4, 4}, 1, 0, 0, 1, 1), StatusNullPointer);
  EXPECT_EQ(oxaiDeinterlaceMotionAdaptive_8u_C1(nullptr, 4, out, 4, AreaSize{4, 4}, 1, 0, 0, 1, 1), StatusNullPointer);
  EXPECT_EQ(oxaiDeinterlaceMotionAdaptive_8u_C1(all, 4, out, 4, AreaSize{4, 0}, 1, 0, 0, 1, 1), StatusSizeNotAllowed);
  // One pass at the end covers all six refused calls, since none of them may write to the output.
  for (uint8_t byte : out) EXPECT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
