// The smoothing denoiser against its model: regions at every picture edge, widths around the vector
// size, every kind of threshold, and a work buffer full of noise.
#include <gtest/gtest.h>

#include "oxavc.h"
#include "pictures.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

TEST(FilterDenoiseSmooth, MatchesModel) {
  Random random(71);
  const struct { int W, H; } pictures[] = {{2, 5}, {3, 3}, {5, 4}, {20, 9}, {37, 12}};
  for (const auto& picture : pictures)
    for (int trial = 0; trial < 24; ++trial)
      for (int threshold : {-1, 0, 1, 8, 30, 255, 256}) {
        const int W = picture.W, H = picture.H;
        // Regions: the whole picture, then random ones, many touching an edge.
        int x = 0, y = 0, w = W, h = H;
        if (trial > 0) {
          x = random.between(0, W - 1), w = random.between(1, W - x);
          y = random.between(0, H - 3), h = random.between(3, H - y);
        }
        SCOPED_TRACE(::testing::Message() << W << "x" << H << " region " << x << "," << y << " " << w << "x" << h
                                          << " threshold " << threshold);
        Picture source(W, H, 2, false, 0, Edge::Start), destination(W, H, 3, trial % 2 == 1);
        random.fill<uint8_t>(source.block, trial % 3 == 0 ? Fill::Uniform : Fill::Smooth);
        std::vector<uint8_t> buffer(std::size_t(2 * (w + 3) * (h + 3)));
        random.fill(buffer.data(), buffer.size(), Fill::Uniform);
        const AreaRect region{x, y, w, h};
        ASSERT_EQ(oxaiFilterDenoiseSmooth_8u_C1R(source.origin(), source.step(), destination.origin(),
                                                 destination.step(), AreaSize{W, H}, &region, threshold, buffer.data()),
                  StatusOk);
        GuardedBlock expected(W, H, W);
        model::smooth(source.origin(), source.step(), expected.origin(), W, W, H, x, y, w, h, threshold);
        // Outside the region the destination keeps its poison.
        std::vector<uint8_t> want = expected.bytes();
        for (int r = 0; r < H; ++r)
          for (int c = 0; c < W; ++c)
            if (r < y || r >= y + h || c < x || c >= x + w) want[std::size_t(r * W + c)] = kPoison;
        ASSERT_TRUE(sameSamples(want, destination.block.bytes(), W));
        ASSERT_TRUE(destination.block.gapsIntact());
      }
}

TEST(FilterDenoiseSmooth, Examples) {
  // Flat 100 with no edges but the picture's last row and column.
  constexpr int W = 6, H = 6;
  std::vector<uint8_t> flat(W * H, 100), out(W * H, 0), buffer(2 * 9 * 9);
  const AreaRect all{0, 0, W, H};
  ASSERT_EQ(oxaiFilterDenoiseSmooth_8u_C1R(flat.data(), W, out.data(), W, AreaSize{W, H}, &all, 256, buffer.data()),
            StatusOk);
  EXPECT_EQ(out[W + 1], 100);      // nine of 100: 900 / 9 exactly
  EXPECT_EQ(out[4 * W + 4], 100);  // next to the last row and column four count
  EXPECT_EQ(out[0], 100);
  // A threshold of 0: every pixel is an edge and the region is a copy.
  ASSERT_EQ(oxaiFilterDenoiseSmooth_8u_C1R(flat.data(), W, out.data(), W, AreaSize{W, H}, &all, 0, buffer.data()),
            StatusOk);
  EXPECT_EQ(out, flat);
}

TEST(FilterDenoiseSmooth, Refusals) {
  std::vector<uint8_t> picture(64, 7), out(64, kPoison), buffer(2 * 11 * 11, 0);
  const AreaRect fine{0, 0, 8, 8}, flat{0, 0, 8, 2}, outside{1, 0, 8, 8}, negative{-1, 0, 4, 4}, empty{0, 0, 0, 4},
      wrapping{0x7FFFFFF0, 0, 0x7FFFFFF0, 4};
  const auto call = [&](const AreaRect* region, AreaSize size = {8, 8}, int32_t step = 8) {
    return oxaiFilterDenoiseSmooth_8u_C1R(picture.data(), step, out.data(), 8, size, region, 10, buffer.data());
  };
  EXPECT_EQ(call(nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiFilterDenoiseSmooth_8u_C1R(picture.data(), 8, out.data(), 8, {8, 8}, &fine, 10, nullptr),
            StatusNullPointer);
  EXPECT_EQ(call(&fine, {0, 8}), StatusSizeNotAllowed);
  EXPECT_EQ(call(&flat), StatusRegionTooSmall);
  EXPECT_EQ(call(&outside), StatusSizeNotAllowed);
  EXPECT_EQ(call(&negative), StatusSizeNotAllowed);
  EXPECT_EQ(call(&empty), StatusSizeNotAllowed);
  EXPECT_EQ(call(&wrapping, {0x7FFFFFFF, 8}), StatusSizeNotAllowed);
  EXPECT_EQ(call(&fine, {8, 8}, 0), StatusStepTooSmall);
  for (uint8_t byte : out) EXPECT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
