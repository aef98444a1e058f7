// Shrinking 4:2:2 to turned RGB, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/resize.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Neither square nor multiples of a register's worth, with odd sizes and single last columns.
constexpr AreaSize kSizes[] = {{2, 2}, {9, 6}, {37, 22}, {130, 70}, {24, 17}, {72, 80}, {200, 34}};

// bytes() returns the rows without gaps, so two bytes in turn make one pixel in the machine's byte
// order. Copying them avoids reading a byte vector through a 16-bit pointer.
std::vector<uint16_t> pixels(const GuardedBlock& block) {
  const std::vector<uint8_t> bytes = block.bytes();
  std::vector<uint16_t> words(bytes.size() / 2);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}

// Every zoom, sampling, format and turn, with padded and negative steps against either guard.
TEST(ResizeCCRotate, MatchesModel) {
  Random random(17);
  int round = 0;
  for (const AreaSize size : kSizes)
    for (int zoom : {2, 4, 8})
      for (int sampling : {1, 2})
        for (int format : {0, 1, 7})
          for (int rotation = 0; rotation < 4; ++rotation) {
            // A side shorter than the zoom gives no output pixel. 2x2 therefore runs at zoom 2
            // only, and 9x6 at 2 and 4. Skipping before the count keeps the layouts and fills
            // cycling evenly over the cases that run.
            if (size.width < zoom || size.height < zoom) continue;
            ++round;
            const Layout& layout = kLayouts[round % 4];
            SCOPED_TRACE(::testing::Message()
                         << size.width << "x" << size.height << " zoom " << zoom << " sampling " << sampling
                         << " format " << format << " rotation " << rotation << ", " << describe(layout));
            // Only whole zoom blocks are read. 37x22 at zoom 4 gives 9x5 pixels from 72 bytes by
            // 20 rows, and the source block has just that size, so touching the leftover columns
            // or rows means leaving it.
            const int outWidth = size.width / zoom, outHeight = size.height / zoom;
            GuardedBlock src = blockFor(layout, 2 * zoom * outWidth, zoom * outHeight);
            random.fill<uint8_t>(src, kAllFills[round % 3]);
            const bool quarter = rotation == 1 || rotation == 2;
            const int rowBytes = 2 * (quarter ? outHeight : outWidth), rows = quarter ? outWidth : outHeight;
            const Layout& target = kLayouts[(round + 1) % 4];
            // Clearing the lowest bit turns a padding of 7 into 6. With an odd step every second
            // row would begin at an odd address, which doesn't suit 16-bit pixels. It also keeps
            // the block's span even, so a block placed against the end guard begins at an even
            // address too.
            const int step = rowBytes + (target.padding & ~1);  // whole pixels apart
            GuardedBlock dst(rowBytes, rows, target.upwards ? -step : step, target.edge);
            dst.poison();
            // An odd side is reported, yet the picture is still produced and compared below.
            const PrimStatus expectedStatus = (size.width | size.height) % 2 ? StatusOddDimension : StatusOk;
            ASSERT_EQ(oxaiResizeCCRotate_8u_C2R(src.origin(), src.step(), size, dst.as<uint16_t>(), dst.step(), zoom,
                                                sampling, format, rotation),
                      expectedStatus);
            // The model writes rows without gaps and downwards, whatever layout the tested call
            // was given.
            GuardedBlock expected(rowBytes, rows, rowBytes);
            model::resize(src.origin(), src.step(), size.width, size.height, expected.as<uint16_t>(), rowBytes, zoom,
                          sampling, format, rotation);
            // The width is passed in pixels, so a reported x is a pixel and not a byte.
            ASSERT_TRUE(sameSamples(pixels(expected), pixels(dst), rowBytes / 2));
            ASSERT_TRUE(dst.gapsIntact());
          }
}

// A uniform picture of (Y, Cb, Cr) as one pixel, both formats.
TEST(ResizeCCRotate, ColourExamples) {
  // The two formats differ in green, which has six bits in one and five in the other. 0xD1A2 holds
  // red 26, green 13, blue 2, and 0x68C2 holds 26, 6, 2: green has lost its lowest bit and the top
  // bit of the word is zero.
  const struct {
    uint8_t luma, cb, cr;
    uint16_t rgb565, rgb555;
  } cases[] = {{16, 128, 128, 0x0000, 0x0000}, {235, 128, 128, 0xFFFF, 0x7FFF}, {128, 128, 128, 0x8410, 0x4210},
               {81, 90, 240, 0xF800, 0x7C00},  {145, 54, 34, 0x07E0, 0x03E0},   {41, 240, 110, 0x001F, 0x001F},
               {100, 90, 200, 0xD1A2, 0x68C2}, {0, 0, 0, 0x0420, 0x0200},       {255, 255, 255, 0xFBFF, 0x7DFF}};
  for (const auto& c : cases)
    for (int sampling : {1, 2}) {
      // 20 x 8 pixels: at zoom 4 two pairs of vector groups would need 32; this makes 2 pairs and a single.
      std::vector<uint8_t> picture(40 * 8);
      // Each step writes one Cb, Y, Cr, Y group. As all groups are equal, averaging more or fewer
      // samples can't change the colour, and both sampling modes must give the same pixel.
      for (std::size_t i = 0; i < picture.size(); i += 4)
        picture[i] = c.cb, picture[i + 1] = picture[i + 3] = c.luma, picture[i + 2] = c.cr;
      uint16_t out[10];
      for (int format : {0, 1}) {
        // The output is 5x2 pixels, and its step of 10 is in bytes.
        ASSERT_EQ(oxaiResizeCCRotate_8u_C2R(picture.data(), 40, {20, 8}, out, 10, 4, sampling, format, 0), StatusOk);
        for (int x = 0; x < 5; ++x)
          EXPECT_EQ(out[x], format ? c.rgb555 : c.rgb565) << +c.luma << " sampling " << sampling;
      }
    }
}

// The grouping is part of the result: a block's 20 among 19s rounds up in a pair, not in a single.
TEST(ResizeCCRotate, PairAndSingleRoundDifferently) {
  std::vector<uint8_t> picture(2 * 12 * 4);
  for (std::size_t i = 0; i < picture.size(); i += 2) picture[i] = 128, picture[i + 1] = 19;
  // Bytes 1 and 17 are the first lumas of pixels 0 and 8, where the first and third 4x4 blocks
  // begin. The first block is handled in a pair with the second, and the third is left single.
  picture[1] = 20, picture[2 * 8 + 1] = 20;  // Y0 of band row 0 of the first and the last block
  uint16_t out[3];
  ASSERT_EQ(oxaiResizeCCRotate_8u_C2R(picture.data(), 24, {12, 4}, out, 6, 4, 2, 0, 0), StatusOk);
  // 0x0020 is the lowest green bit alone. The same samples round to the brighter luma in the first
  // block and to black in the third.
  EXPECT_EQ(out[0], 0x0020);
  EXPECT_EQ(out[2], 0x0000);
}

// Identity: each turn is the unturned picture turned as an array.
TEST(ResizeCCRotate, TurnsTurnTheUnturnedPicture) {
  Random random(19);
  // The output is 65x35, so both of its sides are odd.
  const int width = 130, height = 70, zoom = 2, outWidth = width / zoom, outHeight = height / zoom;
  std::vector<uint8_t> picture(2 * width * height);
  random.fill(picture.data(), picture.size(), Fill::Uniform);
  std::vector<uint16_t> plain(outWidth * outHeight), turned(outWidth * outHeight);
  ASSERT_EQ(
      oxaiResizeCCRotate_8u_C2R(picture.data(), 2 * width, {width, height}, plain.data(), 2 * outWidth, zoom, 2, 0, 0),
      StatusOk);
  for (int rotation = 1; rotation < 4; ++rotation) {
    // This step counts pixels, as the index below needs; the call takes bytes and so gets it
    // doubled.
    const int step = rotation == 3 ? outWidth : outHeight;
    ASSERT_EQ(oxaiResizeCCRotate_8u_C2R(picture.data(), 2 * width, {width, height}, turned.data(), 2 * step, zoom, 2, 0,
                                        rotation),
              StatusOk);
    for (int r = 0; r < outHeight; ++r)
      for (int c = 0; c < outWidth; ++c) {
        // Rotation 1 turns counter-clockwise, 2 clockwise and 3 by half. The unturned pixel (0, 0)
        // thus lands at (0, 64), (34, 0) and (64, 34) respectively.
        const int x = rotation == 1 ? r : rotation == 2 ? outHeight - 1 - r : outWidth - 1 - c;
        const int y = rotation == 1 ? outWidth - 1 - c : rotation == 2 ? c : outHeight - 1 - r;
        ASSERT_EQ(turned[y * step + x], plain[r * outWidth + c]) << "rotation " << rotation << " at " << c << ", " << r;
      }
  }
}

TEST(ResizeCCRotate, RefusalsWriteNothing) {
  std::vector<uint8_t> picture(16 * 16 * 2, 128);
  uint16_t out[64];
  std::memset(out, kPoison, sizeof out);
  // The rows fix the order of the checks. 2x2 with zoom 3 must report the size although that zoom
  // is not accepted either, while 8x8 is large enough for it and so reports the zoom.
  const struct {
    const uint8_t* src;
    AreaSize size;
    uint16_t* dst;
    int zoom, sampling, rotation;
    PrimStatus expected;
  } cases[] = {
      {nullptr, {8, 8}, out, 2, 1, 0, StatusNullPointer},
      {picture.data(), {8, 8}, nullptr, 2, 1, 0, StatusNullPointer},
      {picture.data(), {2, 2}, out, 3, 1, 0, StatusSizeNotAllowed},
      {picture.data(), {8, 1}, out, 2, 1, 0, StatusSizeNotAllowed},
      {picture.data(), {8, 8}, out, 3, 1, 0, StatusBadZoom},
      {picture.data(), {8, 8}, out, 2, 0, 0, StatusBadSamplingMode},
      {picture.data(), {8, 8}, out, 2, 1, -1, StatusArgNotAllowed},
      {picture.data(), {8, 8}, out, 2, 1, 4, StatusArgNotAllowed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(oxaiResizeCCRotate_8u_C2R(c.src, 32, c.size, c.dst, 16, c.zoom, c.sampling, 0, c.rotation), c.expected);
  // The poison was set bytewise, so an untouched pixel reads as the poison byte twice.
  for (uint16_t pixel : out) ASSERT_EQ(pixel, 0xA5A5);
}

}  // namespace
}  // namespace oxavc::test
