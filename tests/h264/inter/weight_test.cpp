// Weighted prediction and block averages against the model, in guarded blocks, with the extreme terms
// that streams can carry (logWD 7 with positive offsets, implicit weights -64 and 128, negative weights
// at high depth) and beyond.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "h264/inter/planes.h"
#include "oxavc.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

// Two predictions and a destination of width x height samples of T (pairs count two samples).
template <class T>
struct Blocks {
  // first and second are the sources. dst starts with random samples as well, because the in-place
  // forms take it as an input.
  GuardedBlock first, second, dst;
  // Unsigned steps are positive: `upwards` allows the layouts' negative steps.
  Blocks(int rowSamples, int height, int seed, int bits, const Layout& layout, bool upwards = false)
      : first(blockFor(shape(layout, upwards), rowSamples * int(sizeof(T)), height)),
        second(blockFor(shape(otherLayout(layout), upwards), rowSamples * int(sizeof(T)), height)),
        dst(blockFor(shape(otherLayout(layout, 2), upwards), rowSamples * int(sizeof(T)), height)) {
    Random random{uint32_t(seed)};
    // Seeds divisible by 3 get extreme samples and the others uniform ones. Callers count the seed
    // up from block to block, so a nest of cases meets both.
    random.fill<T>(first, seed % 3 ? Fill::Uniform : Fill::Extremes, bits);
    random.fill<T>(second, seed % 3 ? Fill::Uniform : Fill::Extremes, bits);
    random.fill<T>(dst, Fill::Uniform, bits);
  }
  // Rounds the padding down to an even number of bytes, so that the 16-bit tests can halve the
  // steps, and lets a negative step through only if the caller asks for it and the layout has one.
  static Layout shape(const Layout& layout, bool upwards) {
    return {layout.padding & ~1, upwards && layout.upwards, layout.edge};
  }
  // The expected block from a per-sample formula of (s1, s2, x, the destination's own sample, c).
  std::vector<T> expect(int rowSamples, int height, const std::function<int(int, int, int, int)>& formula) const {
    // The formula gets the two source samples, then dst's present sample, then the column. The
    // blocks are read at the moment expect runs, so an expectation that depends on a block the
    // tested call overwrites has to be built before that call.
    std::vector<T> expected;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < rowSamples; ++x)
        expected.push_back(T(formula(sampleAt<T>(first.origin(), first.step(), x, y),
                                     sampleAt<T>(second.origin(), second.step(), x, y),
                                     sampleAt<T>(dst.origin(), dst.step(), x, y), x)));
    return expected;
  }
};

struct Terms {
  // The explicit forms use the five values as named and the implicit ones just the weights. The
  // test of the average gives offset2 another role, the shift, and applies offset1 to the whole
  // sum.
  int logWD, weight1, offset1, weight2, offset2;
};
// Terms that H.264 gives, its extremes, and the whole i16 weight range of the planar 8-bit forms.
constexpr Terms kTerms[] = {{5, 32, 0, 32, 0},           {0, 1, 0, 1, 0},
                            {7, 127, 127, -128, 127},    {7, 128, 100, -64, 27},
                            {6, -64, -128, 128, 5},      {7, -128, -128, -128, -128},
                            {3, 127, -3, 0, 0},          {1, 2, 77, 1, -77},
                            {14, 32767, 5, -32768, 9},   {30, -32768, 0, -32768, 0},
                            {2, 300, 1000, -7, -100000}, {0, 0, 255, 0, 255}};
constexpr int kSides[] = {2, 4, 8, 16};

// Runs four forms over the same pair of sources. Each form writes over the destination of the one
// before, which does not matter here as neither model looks at the destination's samples.
TEST(WeightedPrediction, EightBitBiPredictionMatchesModel) {
  int seed = 50;
  for (const Terms& t : kTerms)
    for (int width : kSides)
      for (int height : kSides)
        for (const Layout& layout : std::span(kLayouts, 2)) {
          SCOPED_TRACE(::testing::Message()
                       << width << "x" << height << " logWD " << t.logWD << " weights " << t.weight1 << ", "
                       << t.weight2 << " offsets " << t.offset1 << ", " << t.offset2);
          Blocks<uint8_t> b(width, height, ++seed, 8, layout);
          const auto explicitModel = [&](int s1, int s2, int, int) {
            return model::explicitBi(s1, s2, t.logWD, t.weight1, t.offset1, t.weight2, t.offset2, 255);
          };
          // The implicit rule takes no logWD and no offsets, so the other members of t do not
          // enter. The weights need not sum to 64: the second entry of kTerms gives 1 and 1.
          const auto implicitModel = [&](int s1, int s2, int, int) {
            return model::implicitBi(s1, s2, t.weight1, t.weight2, 255);
          };
          const AreaSize roi = {width, height};
          // The number encodes two choices: 0 and 1 are explicit, 2 and 3 implicit; even forms are
          // P2P1R with one source step, odd ones P3P1R with a separate step for the second source.
          for (int form = 0; form < 4; ++form) {
            const bool implicit = form >= 2;
            // The lambdas have different types, so both are wrapped in std::function to give the
            // two arms of the conditional a common one.
            const std::vector<uint8_t> expected =
                b.expect(width, height, implicit ? std::function(implicitModel) : std::function(explicitModel));
            // P2P1R forms share one step: the second prediction then uses the first's step.
            GuardedBlock second(width, height, b.first.step(), b.first.step() < 0 ? Edge::Start : Edge::End);
            // The same samples in a block with the first source's step: the expectation computed
            // from b.second then holds for both ways of passing the second prediction.
            second.setBytes(b.second.bytes());
            const uint8_t *s1 = b.first.origin(), *s2 = form % 2 ? b.second.origin() : second.origin();
            const uint32_t step1 = uint32_t(b.first.step()), step2 = uint32_t(b.second.step());
            const uint32_t dstStep = uint32_t(b.dst.step());
            if (b.first.step() < 0 || b.second.step() < 0 || b.dst.step() < 0) continue;
            PrimStatus status;
            switch (form) {
              case 0:
                status = oxaiBiDirWeightBlock_H264_8u_P2P1R(s1, s2, b.dst.origin(), step1, dstStep, t.logWD, t.weight1,
                                                            t.offset1, t.weight2, t.offset2, roi);
                break;
              case 1:
                status = oxaiBiDirWeightBlock_H264_8u_P3P1R(s1, s2, b.dst.origin(), step1, step2, dstStep, t.logWD,
                                                            t.weight1, t.offset1, t.weight2, t.offset2, roi);
                break;
              case 2:
                status = oxaiBiDirWeightBlockImplicit_H264_8u_P2P1R(s1, s2, b.dst.origin(), step1, dstStep, t.weight1,
                                                                    t.weight2, roi);
                break;
              default:
                status = oxaiBiDirWeightBlockImplicit_H264_8u_P3P1R(s1, s2, b.dst.origin(), step1, step2, dstStep,
                                                                    t.weight1, t.weight2, roi);
            }
            ASSERT_EQ(status, StatusOk) << "form " << form;
            ASSERT_TRUE(sameSamples(expected, samplesOf<uint8_t>(b.dst), width)) << "form " << form;
            ASSERT_TRUE(b.dst.gapsIntact());
          }
        }
}

// The implicit P3P1R form takes any size and writes exactly it; the destination may be a source.
TEST(WeightedPrediction, ImplicitAnySizeAndInPlace) {
  int seed = 70;
  // None of these sizes is a pair from kSides: odd widths, a single sample and widths above 16
  // make the form handle leftover columns and rows.
  for (const AreaSize size : {AreaSize{5, 3}, AreaSize{1, 1}, AreaSize{17, 9}, AreaSize{31, 2}, AreaSize{7, 16}})
    for (const auto& weights : {std::pair{32, 32}, std::pair{128, -64}, std::pair{-64, 128}, std::pair{21, 43}}) {
      const int w1 = weights.first, w2 = weights.second;
      Blocks<uint8_t> b(size.width, size.height, ++seed, 8, kLayouts[1]);
      // This has to come before the call, which writes its result over b.first; afterwards the
      // formula would read weighted samples as s1.
      const std::vector<uint8_t> expected = b.expect(
          size.width, size.height, [&](int s1, int s2, int, int) { return model::implicitBi(s1, s2, w1, w2, 255); });
      ASSERT_EQ(
          oxaiBiDirWeightBlockImplicit_H264_8u_P3P1R(b.first.origin(), b.second.origin(), b.first.origin(),
                                                     b.first.step(), b.second.step(), b.first.step(), w1, w2, size),
          StatusOk);
      EXPECT_TRUE(sameSamples(expected, samplesOf<uint8_t>(b.first), size.width)) << size.width << "x" << size.height;
      EXPECT_TRUE(b.first.gapsIntact());
    }
}

TEST(WeightedPrediction, EightBitUnidirectionalAndAverageMatchModel) {
  int seed = 80;
  // The unidirectional form reads a row as logWD, weight and offset; the average takes the two
  // weights, offset1 as its offset and offset2 as its shift. The third row gives (64x + 16) >> 5 =
  // 2x for the first, so 100 becomes 200 and samples from 128 on are clipped to 255.
  const Terms terms[] = {{0, 1, 0, 1, 1},       {1, 1, 0, 1, 0},       {5, 64, 0, -3, 2},
                         {7, -128, 127, 2, 7},  {7, 128, -128, 64, 0}, {0, 129, -20, 300, 4},
                         {15, 32767, 3, 7, 15}, {3, -1000, 9, 5, 31},  {2, 50, 40000, -50, 6}};
  for (const Terms& t : terms)
    for (int width : kSides)
      for (int height : kSides) {
        SCOPED_TRACE(::testing::Message()
                     << width << "x" << height << " logWD " << t.logWD << " weight " << t.weight1 << " offset "
                     << t.offset1 << "; average weights " << t.weight1 << ", " << t.weight2 << " shift " << t.offset2);
        // The C1R and C1IR names take the same arguments and both work in place, so one model
        // serves the two; new blocks give each call an input of its own.
        for (bool named : {false, true}) {
          Blocks<uint8_t> b(width, height, ++seed, 8, kLayouts[0]);
          // x is the destination's own sample, which the call replaces, so the expectation is
          // built first.
          const auto expected = b.expect(
              width, height, [&](int, int, int x, int) { return model::uni(x, t.logWD, t.weight1, t.offset1, 255); });
          const auto call = named ? oxaiUniDirWeightBlock_H264_8u_C1IR : oxaiUniDirWeightBlock_H264_8u_C1R;
          ASSERT_EQ(call(b.dst.origin(), uint32_t(b.dst.step()), t.logWD, t.weight1, t.offset1, {width, height}),
                    StatusOk);
          ASSERT_TRUE(sameSamples(expected, samplesOf<uint8_t>(b.dst), width));
        }
        // The weighted average: weight2 and the shift in the last two terms, the first block's step shared.
        Blocks<uint8_t> b(width, height, ++seed, 8, kLayouts[0]);
        // The average has a single step parameter, so the first source is copied into a block with
        // dst's step.
        GuardedBlock first(width, height, b.dst.step());
        first.setBytes(b.first.bytes());
        const int shift = t.offset2;
        // The rounding term is half of 2^shift, and 0 for shift 0, where shift - 1 would be a
        // negative shift count. The first row of terms, with weights 1 and 1 and shift 1, makes 3
        // and 4 into (3 + 4 + 1) >> 1 = 4.
        const auto expected = b.expect(width, height, [&](int s1, int, int x, int) {
          return model::weigh(s1, t.weight1, x, t.weight2, shift >= 1 ? int64_t(1) << (shift - 1) : 0, shift, t.offset1,
                              255);
        });
        ASSERT_EQ(oxaiWeightedAverage_H264_8u_C1IR(first.origin(), b.dst.origin(), b.dst.step(), t.weight1, t.weight2,
                                                   shift, t.offset1, {width, height}),
                  StatusOk);
        ASSERT_TRUE(sameSamples(expected, samplesOf<uint8_t>(b.dst), width));
        ASSERT_TRUE(b.dst.gapsIntact());
      }
}

TEST(WeightedPrediction, InterleavedChromaMatchesModel) {
  int seed = 90;
  // An entry holds the terms of both predictions, in each the logWD, then a weight and an offset
  // for either component of a pair.
  const WeightParams_C2 weights[][2] = {{{0, {1, 1}, {0, 0}}, {0, {1, 1}, {0, 0}}},
                                        {{1, {2, 1}, {0, 0}}, {9, {3, 5}, {0, 0}}},
                                        {{7, {127, -128}, {127, -128}}, {7, {-128, 127}, {127, -128}}},
                                        {{17, {-5, 90}, {-30, 60}}, {3, {64, 38}, {-3, 0}}},
                                        {{15, {127, 127}, {127, 127}}, {0, {127, 127}, {127, 127}}},
                                        {{5, {-128, -128}, {-128, 127}}, {5, {-1, 0}, {0, 1}}}};
  for (const auto& pair : weights)
    for (int width : kSides)
      for (int height : kSides) {
        const WeightParams_C2 &a = pair[0], &c = pair[1];
        // Only the low four bits of the first logWD count: 17 acts as 1. The second record's logWD
        // does not enter the expectations, and several entries make it differ from the first to
        // show that.
        const int log = int(a.logWD & 15);
        SCOPED_TRACE(::testing::Message()
                     << width << "x" << height << " logWD " << a.logWD << " weights " << +a.weight[0] << "/"
                     << +a.weight[1] << " and " << +c.weight[0] << "/" << +c.weight[1]);
        // Blocks counts single samples and params below counts pairs, so width 4 means 8 bytes a
        // row.
        Blocks<uint8_t> b(2 * width, height, ++seed, 8, kLayouts[0]);
        const BidirParams_8u params = {b.first.origin(),
                                       b.first.step(),
                                       b.second.origin(),
                                       b.second.step(),
                                       b.dst.origin(),
                                       b.dst.step(),
                                       width,
                                       height};
        // x & 1 selects the component: even bytes take index 0 and odd bytes index 1 of the
        // weights and offsets.
        const auto biExpected = b.expect(2 * width, height, [&](int s1, int s2, int, int x) {
          return model::explicitBi(s1, s2, log, a.weight[x & 1], a.offset[x & 1], c.weight[x & 1], c.offset[x & 1],
                                   255);
        });
        ASSERT_EQ(oxaiBiDirWeightBlock_H264_8u_C2R(&params, &a, &c), StatusOk);
        ASSERT_TRUE(sameSamples(biExpected, samplesOf<uint8_t>(b.dst), 2 * width));
        // By now dst holds the bi-predicted result, and that is the input of the unidirectional
        // call. The expectation therefore has to be built between the two calls.
        const auto uniExpected = b.expect(2 * width, height, [&](int, int, int x, int k) {
          return model::uni(x, log, a.weight[k & 1], a.offset[k & 1], 255);
        });
        ASSERT_EQ(oxaiUniDirWeightBlock_H264_8u_C2R(&params, &a), StatusOk);
        ASSERT_TRUE(sameSamples(uniExpected, samplesOf<uint8_t>(b.dst), 2 * width));
        ASSERT_TRUE(b.dst.gapsIntact());
      }
}

TEST(WeightedPrediction, SixteenBitMatchesModel) {
  int seed = 100;
  // Weights beyond 16 bits as well, which the 16-bit forms take whole.
  std::vector<Terms> terms(std::begin(kTerms), std::end(kTerms));
  // The magnitudes of the second entry sum to 135537. At 10 bits 135537 x 1023 = 138654351 passes
  // the range test below; at 14 bits the product exceeds 2^31, so this entry runs at 8 and 10
  // bits.
  terms.push_back({3, 40000, 3, -40000, -2}), terms.push_back({6, -70000, 0, 65537, 1});
  for (int bits : {8, 10, 14, 15, 16})
    for (const Terms& t : terms)
      for (int width : kSides)
        for (int height : {2, 16}) {
          const int top = (1 << bits) - 1;
          // The sums are 32-bit: terms whose exact sums leave that range are outside the contract.
          const auto fits = [&](int64_t weights, int log) {
            // Bounds the sum from the weights' magnitudes and the largest sample, with 2^log on
            // top for rounding, in 64 bits so that the test itself does not overflow. For 32767
            // and -32768 at logWD 14, 15 bits give 65535 x 32767 + 16384 = 2147401729, just below
            // 2^31 = 2147483648; at 16 bits the product is beyond it.
            return weights * top + (int64_t(1) << log) < (int64_t(1) << 31);
          };
          if (!fits(std::abs(int64_t(t.weight1)) + std::abs(int64_t(t.weight2)), t.logWD)) continue;
          SCOPED_TRACE(::testing::Message()
                       << width << "x" << height << ", " << bits << " bits, logWD " << t.logWD << " weights "
                       << t.weight1 << ", " << t.weight2 << " offsets " << t.offset1 << ", " << t.offset2);
          Blocks<uint16_t> b(width, height, ++seed, bits, kLayouts[0]);
          // The record counts steps in samples, hence the halving; the even padding from shape
          // makes it exact.
          BidirParams_16u params = {b.first.as<uint16_t>(),
                                    b.first.step() / 2,
                                    b.second.as<uint16_t>(),
                                    b.second.step() / 2,
                                    b.dst.as<uint16_t>(),
                                    b.dst.step() / 2,
                                    width,
                                    height,
                                    bits};
          ASSERT_EQ(oxaiBidirWeight_H264_16u_P2P1R(&params, t.logWD, t.weight1, t.offset1, t.weight2, t.offset2),
                    StatusOk);
          ASSERT_TRUE(sameSamples(b.expect(width, height,
                                           [&](int s1, int s2, int, int) {
                                             return model::explicitBi(s1, s2, t.logWD, t.weight1, t.offset1, t.weight2,
                                                                      t.offset2, top);
                                           }),
                                  samplesOf<uint16_t>(b.dst), width));
          // This writes over the explicit result. The sources are unchanged and the model reads
          // nothing else, so its expectation can be built after the call.
          ASSERT_EQ(oxaiBidirWeightImplicit_H264_16u_P2P1R(&params, t.weight1, t.weight2), StatusOk);
          ASSERT_TRUE(sameSamples(
              b.expect(width, height,
                       [&](int s1, int s2, int, int) { return model::implicitBi(s1, s2, t.weight1, t.weight2, top); }),
              samplesOf<uint16_t>(b.dst), width));
          // Unidirectional: the weight 2 x weight1 exercises weights beyond a word's halves.
          const int weight = t.weight1 == 32767 && bits <= 15 ? 65534 : t.weight1;
          // x is dst's sample, at this point the implicit result, so this too has to precede its
          // call. The cap turns a logWD of 30 into 20, and the call gets the same capped value as
          // the model.
          const auto uniExpected = b.expect(width, height, [&](int, int, int x, int) {
            return model::uni(x, std::min(t.logWD, 20), weight, t.offset1, top);
          });
          ASSERT_EQ(oxaiUnidirWeight_H264_16u_IP2P1R(b.dst.as<uint16_t>(), uint32_t(b.dst.step() / 2),
                                                     uint32_t(std::min(t.logWD, 20)), weight, t.offset1,
                                                     {width, height}, uint32_t(bits)),
                    StatusOk);
          ASSERT_TRUE(sameSamples(uniExpected, samplesOf<uint16_t>(b.dst), width));
          ASSERT_TRUE(b.dst.gapsIntact());
        }
}

// Rounded averages of every size, negative and padded steps; implicit weights (32, 32) equal them.
TEST(BlockAverage, EverySizeMatchesModel) {
  int seed = 120;
  for (int width = 2; width <= 16; ++width)
    for (int height = 2; height <= 16; ++height) {
      // Picking the layout by the sum makes the four take turns along the rows and columns of the
      // size grid without multiplying the cases.
      const Layout& layout = kLayouts[(width + height) % 4];
      SCOPED_TRACE(::testing::Message() << width << "x" << height << ", " << describe(layout));
      // The last argument lets negative steps through, since the averaging calls take signed
      // steps.
      Blocks<uint8_t> b(width, height, ++seed, 8, layout, true);
      const auto expected = b.expect(width, height, [](int s1, int s2, int, int) { return (s1 + s2 + 1) >> 1; });
      ASSERT_EQ(oxaiInterpolateBlock_H264_8u_P3P1R(b.first.origin(), b.second.origin(), b.dst.origin(), width, height,
                                                   b.first.step(), b.second.step(), b.dst.step()),
                StatusOk);
      ASSERT_TRUE(sameSamples(expected, samplesOf<uint8_t>(b.dst), width));
      ASSERT_TRUE(b.dst.gapsIntact());
      // One step for all three, the destination being the first source.
      GuardedBlock second(width, height, b.first.step(), layout.edge);
      second.setBytes(b.second.bytes());
      // The destination of the next call is b.first, so the formula has to read it now.
      const auto inPlace = b.expect(width, height, [](int s1, int s2, int, int) { return (s1 + s2 + 1) >> 1; });
      ASSERT_EQ(oxaiInterpolateBlock_H264_8u_P2P1R(b.first.origin(), second.origin(), b.first.origin(), width, height,
                                                   b.first.step()),
                StatusOk);
      ASSERT_TRUE(sameSamples(inPlace, samplesOf<uint8_t>(b.first), width));
      Blocks<uint16_t> w(width, height, ++seed, 16, layout, true);
      // The last field, the depth, is 0 although the samples span 16 bits: this form still returns
      // StatusOk and gives the plain average.
      const BidirParams_16u params = {w.first.as<uint16_t>(),
                                      w.first.step() / 2,
                                      w.second.as<uint16_t>(),
                                      w.second.step() / 2,
                                      w.dst.as<uint16_t>(),
                                      w.dst.step() / 2,
                                      width,
                                      height,
                                      0};
      ASSERT_EQ(oxaiBidir_H264_16u_P2P1R(&params), StatusOk);
      ASSERT_TRUE(sameSamples(w.expect(width, height, [](int s1, int s2, int, int) { return (s1 + s2 + 1) >> 1; }),
                              samplesOf<uint16_t>(w.dst), width));
      ASSERT_TRUE(w.dst.gapsIntact());
    }
}

// Implicit weights (32, 32) are the rounded average, at 8 and at 16 bits; interleaved weighting with
// equal Cb and Cr terms is the planar weighting of the same bytes.
TEST(WeightedPrediction, Identities) {
  Random random(130);
  uint8_t a[16 * 16], b[16 * 16], average[16 * 16], implicit[16 * 16], pairs[16 * 16], planar[16 * 16];
  random.fill(a, 256, Fill::Uniform), random.fill(b, 256, Fill::Extremes);
  ASSERT_EQ(oxaiInterpolateBlock_H264_8u_P2P1R(a, b, average, 16, 16, 16), StatusOk);
  // With 32 and 32 the implicit rule is (32a + 32b + 32) >> 6, which equals (a + b + 1) >> 1 for
  // any two samples.
  ASSERT_EQ(oxaiBiDirWeightBlockImplicit_H264_8u_P2P1R(a, b, implicit, 16, 16, 32, 32, {16, 16}), StatusOk);
  EXPECT_EQ(std::memcmp(average, implicit, sizeof average), 0);
  uint16_t a16[16 * 16], b16[16 * 16], average16[16 * 16], implicit16[16 * 16];
  random.fill(a16, 256, Fill::Uniform, 16), random.fill(b16, 256, Fill::Uniform, 16);
  const BidirParams_16u average16Params = {a16, 16, b16, 16, average16, 16, 16, 16, 16};
  // Copying the record and changing just pDst keeps the sources, steps and depth of the two calls
  // identical.
  BidirParams_16u implicit16Params = average16Params;
  implicit16Params.pDst = implicit16;
  ASSERT_EQ(oxaiBidir_H264_16u_P2P1R(&average16Params), StatusOk);
  ASSERT_EQ(oxaiBidirWeightImplicit_H264_16u_P2P1R(&implicit16Params, 32, 32), StatusOk);
  EXPECT_EQ(std::memcmp(average16, implicit16, sizeof average16), 0);
  // Both components have the same weight and offset within a record, so it no longer matters which
  // byte of a pair is which.
  const WeightParams_C2 first = {6, {-40, -40}, {9, 9}}, second = {6, {100, 100}, {-3, -3}};
  // The width of 8 counts pairs, 16 bytes a row; the planar call below covers the same bytes with
  // a 16-wide roi.
  const BidirParams_8u params = {a, 16, b, 16, pairs, 16, 8, 16};
  ASSERT_EQ(oxaiBiDirWeightBlock_H264_8u_C2R(&params, &first, &second), StatusOk);
  ASSERT_EQ(oxaiBiDirWeightBlock_H264_8u_P2P1R(a, b, planar, 16, 16, 6, -40, 9, 100, -3, {16, 16}), StatusOk);
  EXPECT_EQ(std::memcmp(pairs, planar, sizeof pairs), 0);
}

// Worked values: each call weighs two 2x2 blocks of constant samples s1 and s2 (the destination
// holding s2 for the in-place forms) and gives v in every sample.
TEST(WeightedPrediction, WorkedValues) {
  struct Case {
    const char* name;
    int s1, s2, v;
    // The arguments are a, b and d of the loop below. In-place forms leave out b, or both sources,
    // and take the missing operand from d.
    std::function<PrimStatus(const uint8_t*, const uint8_t*, uint8_t*)> call;
  };
  const AreaSize roi = {2, 2};
  // Explicit: (10 + 13 + 1) >> 1 = 12; with offsets, (10 + 10 + 1) >> 1 = 10 plus (-3 + 0 + 1) >>
  // 1 = -1 gives 9. Unidirectional: (13 + 1) >> 1 = 7 and (100 x 64 + 16) >> 5 = 200. Average: 3 x
  // 2 + 4 x 1 + 2 = 12, without rounding at shift 0. Block averages: (255 + 0 + 1) >> 1 = 128 and
  // (1 + 2 + 1) >> 1 = 2.
  const Case cases[] = {
      {"explicit, logWD 0", 10, 13, 12,
       [&](auto a, auto b, auto d) { return oxaiBiDirWeightBlock_H264_8u_P2P1R(a, b, d, 2, 2, 0, 1, 0, 1, 0, roi); }},
      {"explicit, offsets -3 and 0", 10, 10, 9,
       [&](auto a, auto b, auto d) { return oxaiBiDirWeightBlock_H264_8u_P2P1R(a, b, d, 2, 2, 0, 1, -3, 1, 0, roi); }},
      {"implicit 96, -32", 200, 10, 255,
       [&](auto a, auto b, auto d) {
         // (200 x 96 - 10 x 32 + 32) >> 6 = 295, which is clipped to 255.
         return oxaiBiDirWeightBlockImplicit_H264_8u_P3P1R(a, b, d, 2, 2, 2, 96, -32, roi);
       }},
      {"unidirectional, logWD 1", 0, 13, 7,
       [&](auto, auto, auto d) { return oxaiUniDirWeightBlock_H264_8u_C1R(d, 2, 1, 1, 0, roi); }},
      {"unidirectional, weight 64", 0, 100, 200,
       [&](auto, auto, auto d) { return oxaiUniDirWeightBlock_H264_8u_C1IR(d, 2, 5, 64, 0, roi); }},
      {"average, shift 0", 3, 4, 12,
       [&](auto a, auto, auto d) { return oxaiWeightedAverage_H264_8u_C1IR(a, d, 2, 2, 1, 0, 2, roi); }},
      {"block average", 255, 0, 128,
       [&](auto a, auto b, auto d) { return oxaiInterpolateBlock_H264_8u_P2P1R(a, b, d, 2, 2, 2); }},
      {"block average, 1 and 2", 1, 2, 2,
       [&](auto a, auto b, auto d) { return oxaiInterpolateBlock_H264_8u_P3P1R(a, b, d, 2, 2, 2, 2, 2); }},
  };
  for (const Case& c : cases) {
    uint8_t a[4], b[4], d[4];
    // d starts as s2 because the in-place forms read it as an operand; for the others this value
    // is simply overwritten.
    std::memset(a, c.s1, 4), std::memset(b, c.s2, 4), std::memset(d, c.s2, 4);
    ASSERT_EQ(c.call(a, b, d), StatusOk) << c.name;
    for (uint8_t v : d) EXPECT_EQ(v, c.v) << c.name;
  }
  // 16 bits at depth 10: the average of 1023 and 0; implicit 96, -32 gives 1535, clipped; offsets 4
  // and 4 add 4, unscaled.
  uint16_t a[4] = {1023, 1023, 1023, 1023}, b[4] = {}, d[4];
  const BidirParams_16u p = {a, 2, b, 2, d, 2, 2, 2, 10};
  ASSERT_EQ(oxaiBidir_H264_16u_P2P1R(&p), StatusOk);
  // (1023 + 0 + 1) >> 1 = 512.
  for (uint16_t v : d) EXPECT_EQ(v, 512);
  ASSERT_EQ(oxaiBidirWeightImplicit_H264_16u_P2P1R(&p, 96, -32), StatusOk);
  // (1023 x 96 + 32) >> 6 = 1535, clipped to the 10-bit top; the weight -32 meets samples of 0 and
  // adds nothing.
  for (uint16_t v : d) EXPECT_EQ(v, 1023);
  ASSERT_EQ(oxaiBidirWeight_H264_16u_P2P1R(&p, 0, 1, 4, 1, 4), StatusOk);
  // The average 512 plus (4 + 4 + 1) >> 1 = 4. Offsets scaled to 10 bits would count as 16 each
  // and give 528.
  for (uint16_t v : d) EXPECT_EQ(v, 516);
}

// Refusals return their status in the stated order and write nothing.
TEST(WeightedPrediction, Statuses) {
  uint8_t a[16 * 16] = {}, out[16 * 16];
  uint16_t a16[16 * 16] = {}, out16[16 * 16];
  std::memset(out, kPoison, sizeof out);
  std::memset(out16, kPoison, sizeof out16);
  // The roi {6, 4} is bad as well, so the null pointer has to be reported ahead of the size.
  EXPECT_EQ(oxaiBiDirWeightBlock_H264_8u_P2P1R(a, a, nullptr, 16, 16, 5, 1, 0, 1, 0, {6, 4}), StatusNullPointer);
  // The step is one short of the width 16 and the height 3 is not allowed either: the step is
  // tested before the size.
  EXPECT_EQ(oxaiBiDirWeightBlock_H264_8u_P2P1R(a, a, out, 15, 16, 5, 1, 0, 1, 0, {16, 3}), StatusStepTooSmall);
  EXPECT_EQ(oxaiBiDirWeightBlock_H264_8u_P2P1R(a, a, out, 16, 16, 5, 1, 0, 1, 0, {6, 4}), StatusSizeNotAllowed);
  // Just the second source's step, 8, is short, which shows that P3P1R tests it by itself.
  EXPECT_EQ(oxaiBiDirWeightBlock_H264_8u_P3P1R(a, a, out, 16, 8, 16, 5, 1, 0, 1, 0, {16, 16}), StatusStepTooSmall);
  EXPECT_EQ(oxaiBiDirWeightBlock_H264_8u_P3P1R(a, a, out, 16, 16, 16, 5, 1, 0, 1, 0, {16, 12}), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiBiDirWeightBlockImplicit_H264_8u_P2P1R(a, nullptr, out, 16, 16, 32, 32, {16, 16}), StatusNullPointer);
  EXPECT_EQ(oxaiBiDirWeightBlockImplicit_H264_8u_P2P1R(a, a, out, 16, 8, 32, 32, {16, 16}), StatusStepTooSmall);
  EXPECT_EQ(oxaiBiDirWeightBlockImplicit_H264_8u_P2P1R(a, a, out, 16, 16, 32, 32, {12, 4}), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiBiDirWeightBlockImplicit_H264_8u_P3P1R(nullptr, a, out, 16, 16, 16, 32, 32, {4, 4}), StatusNullPointer);
  EXPECT_EQ(oxaiBiDirWeightBlockImplicit_H264_8u_P3P1R(a, a, out, 1, 1, 1, 32, 32, {0, 4}), StatusOk);
  // The steps of 1 are below the width 4, yet the negative height gives StatusOk: emptiness is
  // decided before the steps are looked at.
  EXPECT_EQ(oxaiBiDirWeightBlockImplicit_H264_8u_P3P1R(a, a, out, 1, 1, 1, 32, 32, {4, -1}), StatusOk);
  EXPECT_EQ(oxaiUniDirWeightBlock_H264_8u_C1R(out, 8, 5, 1, 0, {16, 16}), StatusStepTooSmall);
  EXPECT_EQ(oxaiUniDirWeightBlock_H264_8u_C1IR(out, 16, 5, 1, 0, {16, 1}), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiUniDirWeightBlock_H264_8u_C1IR(nullptr, 16, 5, 1, 0, {16, 16}), StatusNullPointer);
  EXPECT_EQ(oxaiWeightedAverage_H264_8u_C1IR(nullptr, out, 16, 1, 1, 1, 0, {3, 3}), StatusNullPointer);
  // The step of this form is signed, and a negative one counts as too small.
  EXPECT_EQ(oxaiWeightedAverage_H264_8u_C1IR(a, out, -16, 1, 1, 1, 0, {16, 16}), StatusStepTooSmall);
  EXPECT_EQ(oxaiWeightedAverage_H264_8u_C1IR(a, out, 16, 1, 1, 1, 0, {16, 12}), StatusSizeNotAllowed);

  const WeightParams_C2 w = {5, {1, 1}, {0, 0}};
  // A width of 8 pairs needs 16 bytes a row, so the dstStep of 15 falls one short.
  BidirParams_8u p = {a, 16, a, 16, out, 15, 8, 8};
  EXPECT_EQ(oxaiUniDirWeightBlock_H264_8u_C2R(nullptr, &w), StatusNullPointer);
  EXPECT_EQ(oxaiUniDirWeightBlock_H264_8u_C2R(&p, &w), StatusStepTooSmall);
  // dstStep is still 15 here, so the null second weights are reported ahead of the step.
  EXPECT_EQ(oxaiBiDirWeightBlock_H264_8u_C2R(&p, &w, nullptr), StatusNullPointer);
  // From here the record is mended and broken again field by field, so the order of these lines
  // matters: a case relies on the fault before it being undone.
  p.dstStep = 16, p.src2Step = 15;
  EXPECT_EQ(oxaiBiDirWeightBlock_H264_8u_C2R(&p, &w, &w), StatusStepTooSmall);
  p.src2Step = 16, p.pSrc2 = nullptr;
  EXPECT_EQ(oxaiBiDirWeightBlock_H264_8u_C2R(&p, &w, &w), StatusNullPointer);
  p.pSrc2 = a, p.height = 6;
  EXPECT_EQ(oxaiBiDirWeightBlock_H264_8u_C2R(&p, &w, &w), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiUniDirWeightBlock_H264_8u_C2R(&p, &w), StatusSizeNotAllowed);

  // The width 17 exceeds the steps of 16 too, yet the plain average answers with the size status.
  BidirParams_16u q = {a16, 16, a16, 16, out16, 16, 17, 4, 10};
  EXPECT_EQ(oxaiBidir_H264_16u_P2P1R(nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiBidir_H264_16u_P2P1R(&q), StatusSizeNotAllowed);
  q.width = 16, q.src2Step = 15;
  EXPECT_EQ(oxaiBidirWeightImplicit_H264_16u_P2P1R(&q, 32, 32), StatusStepTooSmall);
  q.src2Step = 16, q.width = 6;
  EXPECT_EQ(oxaiBidirWeight_H264_16u_P2P1R(&q, 5, 1, 0, 1, 0), StatusSizeNotAllowed);
  // The width of 6 stays in the record, so this also puts the null pointer ahead of the size.
  q.pSrc1 = nullptr;
  EXPECT_EQ(oxaiBidirWeight_H264_16u_P2P1R(&q, 5, 1, 0, 1, 0), StatusNullPointer);
  EXPECT_EQ(oxaiUnidirWeight_H264_16u_IP2P1R(out16, 8, 5, 1, 0, {16, 16}, 10), StatusStepTooSmall);
  EXPECT_EQ(oxaiUnidirWeight_H264_16u_IP2P1R(out16, 16, 5, 1, 0, {16, 6}, 10), StatusSizeNotAllowed);
  // 17x0 is not an allowed size either; the null source is reported first.
  EXPECT_EQ(oxaiInterpolateBlock_H264_8u_P2P1R(a, nullptr, out, 17, 0, 16), StatusNullPointer);
  EXPECT_EQ(oxaiInterpolateBlock_H264_8u_P2P1R(a, a, out, 1, 4, 16), StatusSizeNotAllowed);
  // A height of 0 is refused here, whereas the implicit P3P1R form above accepts an empty block.
  EXPECT_EQ(oxaiInterpolateBlock_H264_8u_P3P1R(a, a, out, 4, 0, 16, 16, 16), StatusSizeNotAllowed);
  // This also covers the calls on empty blocks that returned StatusOk: they must leave out
  // untouched as well.
  for (uint8_t byte : out) ASSERT_EQ(byte, kPoison);
  // memset put kPoison into both bytes of a sample, which then reads as kPoison x 256 + kPoison.
  for (uint16_t sample : out16) ASSERT_EQ(sample, uint16_t(kPoison * 257));
}

}  // namespace
}  // namespace oxavc::test
