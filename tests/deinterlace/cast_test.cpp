// The CAST denoisers against their model, over sequences of frames with and without a weight buffer.
#include <gtest/gtest.h>

#include "oxavc.h"
#include "pictures.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

using Cast = PrimStatus(const uint8_t*, const uint8_t*, int32_t, const uint8_t*, int32_t, AreaSize, uint8_t*, int32_t,
                        uint8_t*, const DenoiseCASTParams*);

// The braces fill the model's record by position, so the order here has to follow that record's
// field order and not the order of the filter's own parameters.
model::CastParams modelOf(const DenoiseCASTParams& p) {
  return {p.motionThreshold,  p.motionCount,         p.detailThreshold,
          p.blockWidth,       p.blockHeight,         p.detailCentreWeight,
          p.flatCentreWeight, p.similarityThreshold, p.chromaSimilarityThreshold,
          p.temporalWeight};
}

// Both filters run 60 trials of four frames each. The generator has a fixed seed, so a failing
// trial comes back on the next run, provided the order of the draws stays the same.
TEST(FilterDenoiseCAST, MatchesModelOverSequences) {
  Random random(91);
  for (bool interleaved : {false, true})
    for (int trial = 0; trial < 60; ++trial) {
      DenoiseCASTParams params;
      ASSERT_EQ(oxaiFilterDenoiseCASTInit(&params), StatusOk);
      // Trials 0, 3, 6 and so on keep the values that Init wrote; the others draw their own. Block
      // sides start at 1 because a block width of 0 is refused, as the second test shows.
      if (trial % 3 != 0) {
        params.blockWidth = uint8_t(random.between(1, 7)), params.blockHeight = uint8_t(random.between(1, 6));
        params.motionThreshold = uint8_t(random.between(0, 40)), params.motionCount = uint8_t(random.between(0, 3));
        params.similarityThreshold = uint8_t(random.between(0, 30));
        params.chromaSimilarityThreshold = uint8_t(random.between(0, 30));
        params.detailThreshold = uint8_t(random.between(0, 255));
        params.flatCentreWeight = uint8_t(random.between(0, 255)),
        params.detailCentreWeight = uint8_t(random.between(0, 255));
        params.temporalWeight = uint8_t(random.between(0, 255));
      }
      // The interleaved format takes two bytes a pixel and refuses an odd width, hence the doubled
      // draw and the doubled row length.
      const int width = interleaved ? 2 * random.between(1, 24) : random.between(1, 45), height = random.between(1, 9);
      const int rowBytes = interleaved ? 2 * width : width;
      const bool withWeights = trial % 2 == 0, defaults = trial % 5 == 0;
      // The filter gets a null record in these trials, but the model still needs explicit numbers.
      // Resetting the record drops what was drawn above, so both sides work from the defaults.
      if (defaults) oxaiFilterDenoiseCASTInit(&params);  // the call passes no record
      SCOPED_TRACE(::testing::Message() << (interleaved ? "4:2:2 " : "one plane ") << width << "x" << height
                                        << " block " << int(params.blockWidth) << "x" << int(params.blockHeight)
                                        << " weights " << withWeights);
      const int blockBytes = interleaved ? 4 * params.blockWidth : params.blockWidth;
      // Partial blocks at the right and bottom count as whole ones. A 45x9 plane with 7x6 blocks
      // has (45 + 6) / 7 = 7 across and (9 + 5) / 6 = 2 down, so 14 entries; the interleaved
      // format holds four for each block.
      const std::size_t entries = std::size_t((rowBytes + blockBytes - 1) / blockBytes) *
                                  std::size_t((height + params.blockHeight - 1) / params.blockHeight) *
                                  (interleaved ? 4 : 1);
      // The two buffers start equal and live outside the frame loop, so the weights of one frame
      // feed the next and a difference would carry on.
      std::vector<uint8_t> weights(entries, 77), expectedWeights(entries, 77);
      Picture previous(rowBytes, height, 3, false), detail(rowBytes, height, 1, true);
      random.fill<uint8_t>(detail.block, Fill::Uniform);
      random.fill<uint8_t>(previous.block, Fill::Smooth);
      Cast* filter = interleaved ? oxaiFilterDenoiseCASTYUV422_8u_C2R : oxaiFilterDenoiseCAST_8u_C1R;
      for (int frame = 0; frame < 4; ++frame) {
        Picture current(rowBytes, height, 3, false, 0, Edge::Start), destination(rowBytes, height, 2, false);
        // The new frame is the old one with up to a quarter of its bytes redrawn, which mixes
        // still and moving blocks in one picture. Positions may repeat, and a picture under four
        // bytes stays identical.
        current.block.setBytes(previous.block.bytes());
        for (int i = 0; i < rowBytes * height / 4; ++i)
          current.block.row(random.between(0, height - 1))[random.between(0, rowBytes - 1)] =
              uint8_t(random.between(0, 255));
        // The first frame has no predecessor; a null pointer is a valid argument here and must
        // give StatusOk.
        const uint8_t* before = frame == 0 ? nullptr : previous.origin();
        ASSERT_EQ(filter(current.origin(), before, current.step(), detail.origin(), detail.step(),
                         AreaSize{width, height}, destination.origin(), destination.step(),
                         withWeights ? weights.data() : nullptr, defaults ? nullptr : &params),
                  StatusOk);
        // The model reads the previous frame at the source's step: give it one at that step.
        GuardedBlock previousAtStep(rowBytes, height, current.step());
        previousAtStep.setBytes(previous.block.bytes());
        GuardedBlock expected(rowBytes, height, rowBytes);
        model::cast(current.origin(), frame == 0 ? nullptr : previousAtStep.origin(), current.step(), detail.origin(),
                    detail.step(), width, height, expected.origin(), rowBytes,
                    withWeights ? expectedWeights.data() : nullptr, modelOf(params), interleaved);
        ASSERT_TRUE(sameSamples(expected.bytes(), destination.block.bytes(), rowBytes)) << "frame " << frame;
        ASSERT_TRUE(destination.block.gapsIntact());
        // In trials without weights neither side receives its vector, so both still hold 77.
        ASSERT_EQ(weights, expectedWeights) << "frame " << frame;
        // The unfiltered source becomes the next previous frame, not the filter's output. Only the
        // weights carry results from frame to frame.
        previous.block.setBytes(current.block.bytes());
      }
    }
}

TEST(FilterDenoiseCAST, ExamplesAndRefusals) {
  // A still block blends with the previous frame: c = 100, p = 120, w = 192 gives 115.
  std::vector<uint8_t> current(16, 100), previous(16, 120), detail(16, 0), out(16, 0);
  DenoiseCASTParams params;
  oxaiFilterDenoiseCASTInit(&params);
  EXPECT_EQ(params.temporalWeight, 192);
  // The frames differ by 20, so a threshold of 30 lets the block count as still.
  params.motionThreshold = 30;
  ASSERT_EQ(oxaiFilterDenoiseCAST_8u_C1R(current.data(), previous.data(), 4, detail.data(), 4, AreaSize{4, 4},
                                         out.data(), 4, nullptr, &params),
            StatusOk);
  // (100 * (256 - 192) + 120 * 192) / 256 = 29440 / 256 = 115.
  EXPECT_EQ(out[5], 115);
  // With the defaults a difference of 20 moves the block: the flat picture stays as it is.
  ASSERT_EQ(oxaiFilterDenoiseCAST_8u_C1R(current.data(), previous.data(), 4, detail.data(), 4, AreaSize{4, 4},
                                         out.data(), 4, nullptr, nullptr),
            StatusOk);
  EXPECT_EQ(out[5], 100);
  EXPECT_EQ(oxaiFilterDenoiseCASTInit(nullptr), StatusNullPointer);
  // The output is filled with a known byte, so that the last loop can show that none of the
  // refused calls below wrote to it.
  std::fill(out.begin(), out.end(), kPoison);
  // The missing detail plane is what gets refused; a null previous frame alone is accepted, as the
  // first frame of each sequence shows.
  EXPECT_EQ(oxaiFilterDenoiseCAST_8u_C1R(current.data(), nullptr, 4, nullptr, 4, AreaSize{4, 4}, out.data(), 4, nullptr,
                                         nullptr),
            StatusNullPointer);
  EXPECT_EQ(oxaiFilterDenoiseCAST_8u_C1R(current.data(), nullptr, 4, detail.data(), 4, AreaSize{0, 4}, out.data(), 4,
                                         nullptr, nullptr),
            StatusSizeNotAllowed);
  // Three pixels take 6 bytes and fit the step of 8, so the odd width is the reason for the
  // refusal.
  EXPECT_EQ(oxaiFilterDenoiseCASTYUV422_8u_C2R(current.data(), nullptr, 8, detail.data(), 8, AreaSize{3, 2}, out.data(),
                                               8, nullptr, nullptr),
            StatusSizeNotAllowed);
  params.blockWidth = 0;
  EXPECT_EQ(oxaiFilterDenoiseCAST_8u_C1R(current.data(), nullptr, 4, detail.data(), 4, AreaSize{4, 4}, out.data(), 4,
                                         nullptr, &params),
            StatusSizeNotAllowed);
  for (uint8_t byte : out) EXPECT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
