// Intra prediction of single 8-bit blocks against the model, in guarded planes.
#include <gtest/gtest.h>

#include "h264/recon/picture.h"
#include "models/h264_recon.h"
#include "oxavc.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

using Predict = PrimStatus(uint8_t*, int32_t, int32_t, int32_t);

// Runs one prediction: the block must match the model and nothing else may change.
template <int N>
void expectPrediction(Predict* predict, int mode, int avail, const Layout& layout, Fill fill, Random& random,
                      PrimStatus expected, bool fallbackModel) {
  // Here a set bit means present, the reverse of the edge bits of the macroblock calls: 1 is the
  // row above, 2 the left column, 32 the corner and 64 the samples above to the right. 97 joins
  // the three that lie in the row above; without any of them the row is not mapped.
  const bool top = avail & 1, rowAbove = avail & 97;
  Neighbourhood<uint8_t> picture(N, N, 1, N == 4 ? 4 : 0, rowAbove, layout);
  picture.fill(random, fill);
  const model::Sample p = [&](int x, int y) { return int(picture.get(x, y)); };
  int pred[N][N];
  bool fallback = false;
  // Chroma numbers its modes DC, horizontal, vertical, plane, while predictWhole expects vertical,
  // horizontal, DC, plane, so 0 and 2 change places. When a refusal is expected the model does not
  // run, as it could read a row that does not exist.
  if constexpr (N == 4) fallback = model::predict4x4(p, unsigned(avail), mode, pred);
  else if (expected >= 0)
    model::predictWhole<N>(p, top, avail & 2, N == 8 ? (mode == 0 ? 2 : mode == 2 ? 0 : mode) : mode, pred);
  // Taken before the call, so that neighbours, and the block itself after a refusal, are compared
  // with their old contents.
  std::vector<uint8_t> want = picture.bytes();
  const int rowBytes = 1 + N + (N == 4 ? 4 : 0);
  if (expected >= 0)
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) want[std::size_t((y + rowAbove) * rowBytes + 1 + x)] = uint8_t(pred[y][x]);
  EXPECT_EQ(predict(picture.block(), picture.step(), mode, avail),
            fallbackModel && fallback ? StatusIntraFallback : expected);
  EXPECT_TRUE(sameSamples(want, picture.bytes(), rowBytes));
  EXPECT_TRUE(picture.gapsIntact());
}

TEST(PredictIntra, FourByFourMatchesModelForEveryAvailability) {
  Random random(41);
  for (int mode = 0; mode < 9; ++mode)
    for (int avail = 0; avail < 128; ++avail) {
      // Bits 0, 1, 5 and 6 remain, which gives 16 combinations for each mode.
      if (avail & 0x1c) continue;  // bits 2..4 are ignored; tested below
      for (const Layout& layout : kLayouts)
        for (Fill fill : kAllFills) {
          SCOPED_TRACE(::testing::Message() << "mode " << mode << ", availability " << avail << ", " << describe(layout)
                                            << ", " << nameOf(fill));
          expectPrediction<4>(oxaiPredictIntra_4x4_H264_8u_C1IR, mode, avail, layout, fill, random, StatusOk, true);
        }
    }
}

TEST(PredictIntra, FourByFourIgnoresOtherBits) {
  Random random(42);
  for (int mode = 0; mode < 9; ++mode) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    // The value is 0x1ff: the four meaningful bits together with all other bits up to bit 8.
    expectPrediction<4>(oxaiPredictIntra_4x4_H264_8u_C1IR, mode, 0x63 | 0x1c | 0x180, kLayouts[0], Fill::Uniform,
                        random, StatusOk, true);
  }
}

// 16x16 and chroma: a mode whose neighbours are missing is refused and writes nothing.
TEST(PredictIntra, WholeBlocksMatchModelOrRefuse) {
  Random random(43);
  struct Form {
    const char* name;
    Predict* predict;
    int size;
    // 35 = 32 + 2 + 1, so plane prediction needs corner, left and top.
    int needs[4];  // IntraAvailFlags each mode needs
  };
  const Form forms[] = {{"16x16", oxaiPredictIntra_16x16_H264_8u_C1IR, 16, {1, 2, 0, 35}},
                        {"chroma", oxaiPredictIntraChroma8x8_H264_8u_C1IR, 8, {0, 2, 1, 35}}};
  for (const Form& form : forms)
    for (int mode = 0; mode < 4; ++mode)
      for (int avail : {0, 1, 2, 3, 32, 33, 34, 35, 99})
        for (const Layout& layout : kLayouts)
          for (Fill fill : kAllFills) {
            if (form.size == 8 && layout.upwards) continue;  // the chroma entry takes steps of 8 and more
            SCOPED_TRACE(::testing::Message() << form.name << " mode " << mode << ", availability " << avail << ", "
                                              << describe(layout) << ", " << nameOf(fill));
            // Any needed bit that is absent leads to a refusal: plane with availability 33 leaves
            // 35 & ~33 = 2, the left column.
            const PrimStatus expected = (form.needs[mode] & ~avail) ? StatusIntraNeighbourMissing : StatusOk;
            // The size is a template argument, so the run-time size has to choose between two
            // instances.
            if (form.size == 16) expectPrediction<16>(form.predict, mode, avail, layout, fill, random, expected, false);
            else expectPrediction<8>(form.predict, mode, avail, layout, fill, random, expected, false);
          }
}

TEST(PredictIntra, Statuses) {
  alignas(16) uint8_t plane[32 * 20] = {};
  uint8_t* block = plane + 33;
  EXPECT_EQ(oxaiPredictIntra_4x4_H264_8u_C1IR(nullptr, 32, 0, 99), StatusNullPointer);
  EXPECT_EQ(oxaiPredictIntra_4x4_H264_8u_C1IR(block, 32, 9, 99), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiPredictIntra_4x4_H264_8u_C1IR(block, 32, -1, 99), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiPredictIntra_16x16_H264_8u_C1IR(nullptr, 32, 0, 99), StatusNullPointer);
  EXPECT_EQ(oxaiPredictIntra_16x16_H264_8u_C1IR(block, 32, 4, 99), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiPredictIntra_16x16_H264_8u_C1IR(block, 32, -1, 0), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiPredictIntraChroma8x8_H264_8u_C1IR(nullptr, 32, 0, 99), StatusNullPointer);
  // Step and mode are both wrong here; the step must be reported first.
  EXPECT_EQ(oxaiPredictIntraChroma8x8_H264_8u_C1IR(block, 7, 4, 99), StatusStepTooSmall);
  EXPECT_EQ(oxaiPredictIntraChroma8x8_H264_8u_C1IR(block, 32, 4, 99), StatusParamOutOfBounds);
  // One check at the end covers all the calls above, since none of them may write.
  for (uint8_t v : plane) EXPECT_EQ(v, 0);
}

// The worked examples of the plane mode: the extreme gradient clips at both ends.
TEST(PredictIntra, PlaneExtremes) {
  alignas(16) uint8_t plane[17 * 17] = {};
  uint8_t* block = plane + 18;
  // The outer half of the top row and of the left column is 255, the rest 0. Each gradient sum is
  // 36 x 255 = 9180 and each slope (5 x 9180 + 32) >> 6 = 717. Sample (0, 0) is (8160 - 14 x 717 +
  // 16) >> 5, which is negative and clips to 0; sample (7, 7) is (8160 + 16) >> 5 = 255 without
  // clipping.
  for (int k = 0; k < 8; ++k) block[-17 + 8 + k] = 255, block[(8 + k) * 17 - 1] = 255;
  ASSERT_EQ(oxaiPredictIntra_16x16_H264_8u_C1IR(block, 17, 3, 35), StatusOk);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[7 * 17 + 7], 255);
  EXPECT_EQ(block[15 * 17 + 15], 255);
}

}  // namespace
}  // namespace oxavc::test
