// Border expansion against the model, and the identity it exists for: a block form equals the plain
// form on a plane padded by it.
#include <gtest/gtest.h>

#include <cstring>

#include "h264/inter/planes.h"
#include "oxavc.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

// The picture row that frame row y repeats: the frame's nearest row, or in a field mode the nearest
// row of y's own parity.
int64_t sourceRow(int64_t y, int height, bool fields) {
  if (!fields) return std::clamp<int64_t>(y, 0, height - 1);
  // In two's complement y & 1 is the parity of a negative row too: row -1 gives 1 and row -2 gives
  // 0, the first picture row of the same parity.
  if (y < 0) return y & 1;
  // This needs an even height, so that height - 2 is an even row. With height 10, row 10 repeats
  // row 8 and row 11 repeats row 9.
  if (y >= height) return height - 2 + (y & 1);
  return y;
}

TEST(ExpandPlane, MatchesModel) {
  Random random(61);
  // The heights are all even because the function refuses an odd one, even in mode 0 (see
  // Statuses). At height 2 each parity has a single row to repeat.
  for (const AreaSize size : {AreaSize{1, 2}, AreaSize{7, 4}, AreaSize{33, 10}, AreaSize{16, 2}})
    for (int border : {1, 2, 3, 16, 17})
      for (int mode : {0, 1, 2, 3}) {  // 3: both fields, one after the other
        SCOPED_TRACE(::testing::Message()
                     << size.width << "x" << size.height << " border " << border << " mode " << mode);
        const int rowBytes = size.width + 2 * border, rows = size.height + 2 * border;
        GuardedBlock plane(rowBytes, rows, rowBytes + 5, mode % 2 ? Edge::Start : Edge::End);
        // The picture starts border rows down and border columns in, so rows and columns from
        // -border on stay inside the block. Only the picture is filled; the border keeps the
        // poison that marks a sample as unwritten.
        uint8_t* picture = plane.row(border) + border;
        for (int y = 0; y < size.height; ++y)
          for (int x = 0; x < size.width; ++x) picture[y * plane.step() + x] = uint8_t(random.between(0, 255));
        // Mode 3 belongs to this test alone, as the function refuses it. It stands for a call with
        // mode 1 and then one with mode 2, which together must fill the whole border.
        for (int m : mode == 3 ? std::vector<int>{1, 2} : std::vector<int>{mode})
          ASSERT_EQ(oxaiExpandPlane_H264_8u_C1R(picture, size.width, size.height, plane.step(), border, m), StatusOk);
        for (int64_t y = -border; y < size.height + border; ++y)
          for (int64_t x = -border; x < size.width + border; ++x) {
            if (x >= 0 && x < size.width && y >= 0 && y < size.height) continue;
            // Mode 1 writes the even rows and mode 2 the odd ones, counted from the picture's row
            // 0, so row -1 is odd. The rule also covers the left and right margins of rows inside
            // the picture.
            const bool written = mode == 0 || mode == 3 || (y & 1) == mode - 1;
            // Row and column are clamped separately, so a corner of the border takes the picture's
            // corner sample of the row chosen by sourceRow.
            const int expected = written ? picture[sourceRow(y, size.height, mode != 0) * plane.step() +
                                                   std::clamp<int64_t>(x, 0, size.width - 1)]
                                         : kPoison;
            ASSERT_EQ(picture[y * plane.step() + x], expected) << "at " << x << ", " << y;
          }
        ASSERT_TRUE(plane.gapsIntact());
      }
}

TEST(ExpandPlane, Statuses) {
  uint8_t plane[64 * 64];
  std::memset(plane, kPoison, sizeof plane);
  uint8_t* picture = plane + 8 * 64 + 8;
  // A border of 0 returns StatusOk before the mode is looked at, hence the accepted mode 7. With a
  // real border, modes 3 and -1 are refused.
  const struct {
    int width, height, border, mode;
    PrimStatus expected;
  } cases[] = {{16, 3, 4, 0, StatusSizeNotAllowed},
               {16, 0, 4, 0, StatusSizeNotAllowed},
               {0, 16, 4, 0, StatusSizeNotAllowed},
               {16, 16, -1, 0, StatusSizeNotAllowed},
               {16, 16, 0, 7, StatusOk},
               {16, 16, 4, 3, StatusArgNotAllowed},
               {16, 16, 4, -1, StatusArgNotAllowed}};
  for (const auto& c : cases)
    EXPECT_EQ(oxaiExpandPlane_H264_8u_C1R(picture, c.width, c.height, 64, c.border, c.mode), c.expected)
        << c.width << "x" << c.height << " border " << c.border << " mode " << c.mode;
  EXPECT_EQ(oxaiExpandPlane_H264_8u_C1R(nullptr, 16, 16, 64, 4, 0), StatusNullPointer);
  // Neither the refused calls nor the one with an empty border may write a sample.
  for (uint8_t byte : plane) ASSERT_EQ(byte, kPoison);
}

// On a plane expanded by 24 samples, the block forms give the plain forms' results at any position
// whose reference area lies within the border.
TEST(ExpandPlane, BlockFormsEqualPlainFormsOnThePaddedPlane) {
  Random random(62);
  constexpr int kWidth = 40, kHeight = 30, kBorder = 24, kStep = kWidth + 2 * kBorder;
  std::vector<uint8_t> plane(kStep * (kHeight + 2 * kBorder)), chroma(plane.size());
  uint8_t* picture = plane.data() + kBorder * kStep + kBorder;
  uint8_t* cb = chroma.data() + kBorder * kStep + kBorder;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      picture[y * kStep + x] = uint8_t(random.between(0, 255)), cb[y * kStep + x] = uint8_t(random.between(0, 255));
  ASSERT_EQ(oxaiExpandPlane_H264_8u_C1R(picture, kWidth, kHeight, kStep, kBorder, 0), StatusOk);
  ASSERT_EQ(oxaiExpandPlane_H264_8u_C1R(cb, kWidth, kHeight, kStep, kBorder, 0), StatusOk);
  for (int trial = 0; trial < 400; ++trial) {
    const int width = 4 << random.between(0, 2), height = 4 << random.between(0, 2);
    // The ranges keep the whole reference area in the border. The leftmost luma column is -16 - 5
    // - 2 = -23, and the rightmost is 36 + 5 + 15 + 3 = 59, below 40 + 24.
    const Point32 position = {random.between(-16, kWidth - 4), random.between(-16, kHeight - 4)};
    const Point32 mv = {random.between(-20, 20), random.between(-20, 20)};
    SCOPED_TRACE(::testing::Message() << width << "x" << height << " at " << position.x << ", " << position.y << " mv "
                                      << mv.x << ", " << mv.y);
    uint8_t block[16 * 16], plain[16 * 16];
    const InterpBlockParams_8u luma = {{picture, nullptr}, kStep,           {block, nullptr}, 16,
                                       {kWidth, kHeight},  {width, height}, position,         mv};
    ASSERT_EQ(oxaiInterpolateLumaBlock_H264_8u_P1R(&luma), StatusOk);
    // The shift rounds down and the mask gives a non-negative remainder, so both agree for
    // negative vectors: mv.x = -5 is column -2 with fraction 3, or -1.25 samples.
    const uint8_t* at = picture + int64_t(position.y + (mv.y >> 2)) * kStep + position.x + (mv.x >> 2);
    ASSERT_EQ(oxaiInterpolateLuma_H264_8u_C1R(at, kStep, plain, 16, mv.x & 3, mv.y & 3, {width, height}), StatusOk);
    for (int y = 0; y < height; ++y) ASSERT_EQ(std::memcmp(block + 16 * y, plain + 16 * y, width), 0) << "row " << y;
    // Width 2 goes with heights 2, 4 and 8, the other widths with 4, 8 and 16, so each pair is a
    // size the chroma functions accept.
    const int cw = 2 << random.between(0, 2), ch = (cw == 2 ? 2 : 4) << random.between(0, 2);
    uint8_t cr[16 * 16];
    const InterpBlockParams_8u planar = {{cb, cb}, kStep, {block, cr}, 16, {kWidth, kHeight}, {cw, ch}, position, mv};
    ASSERT_EQ(oxaiInterpolateChromaBlock_H264_8u_P2R(&planar), StatusOk);
    const uint8_t* c = cb + int64_t(position.y + (mv.y >> 3)) * kStep + position.x + (mv.x >> 3);
    ASSERT_EQ(oxaiInterpolateChroma_H264_8u_C1R(c, kStep, plain, 16, mv.x & 7, mv.y & 7, {cw, ch}), StatusOk);
    for (int y = 0; y < ch; ++y) ASSERT_EQ(std::memcmp(block + 16 * y, plain + 16 * y, cw), 0) << "chroma row " << y;
  }
}

}  // namespace
}  // namespace oxavc::test
