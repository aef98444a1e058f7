// Inverse DC transforms with dequantisation, against the model and the worked examples.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "models/h264_recon.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Each trial runs the model on 64-bit copies, then every in-place form on fresh copies of the same
// levels. Odd trials hand the library one explicit scale; even trials pass null and expect the
// flat scale of the QP, so both ways of choosing a factor are compared.
TEST(DcTransform, MatchesModelOnConformingLevels) {
  Random random(61);
  for (int trial = 0; trial < 300; ++trial) {
    const bool scaled = trial % 2;
    const int16_t ls = int16_t(random.between(16, 40) * 10);
    // Levels small enough that no form saturates or wraps.
    int16_t luma[16], chroma[8];
    std::int64_t c16[16], c8[8], c4[4], want16[16], want8[8], want4[4];
    for (int k = 0; k < 16; ++k) c16[k] = luma[k] = int16_t(random.between(-60, 60));
    for (int k = 0; k < 8; ++k) c8[k] = chroma[k] = int16_t(random.between(-60, 60));
    for (int k = 0; k < 4; ++k) c4[k] = chroma[k];
    // The upper ends are the largest QPs the 16-bit forms accept: the Statuses test expects 52 for
    // luma and 40 for chroma to be refused.
    const int qpLuma = random.between(0, 51), qpChroma = random.between(0, 39);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", QP " << qpLuma << "/" << qpChroma << ", scale " << ls);
    // An explicit scale replaces the table lookup whatever the QP; only the flat scale depends on
    // q % 6.
    const auto scaleOf = [&](int q) { return scaled ? ls : model::flatLevelScale4x4(q % 6, 0); };
    const int16_t* pls = scaled ? &ls : nullptr;
    // The 16-bit forms agree with the standard where its values fit 16 bits.
    const auto fits = [](const auto& values) {
      return std::all_of(std::begin(values), std::end(values),
                         [](std::int64_t v) { return v >= -32768 && v <= 32767; });
    };

    model::lumaDc(c16, scaleOf(qpLuma), qpLuma, want16);
    int16_t l16[16];
    int32_t l32[16];
    std::copy(luma, luma + 16, l16);
    std::copy(luma, luma + 16, l32);
    ASSERT_EQ(oxaiTransformQuantInvLumaDC4x4_H264_16s_C1I(l16, qpLuma, pls), StatusOk);
    ASSERT_EQ(oxaiTransformQuantInvLumaDC4x4_H264_32s_C1I(l32, qpLuma, pls), StatusOk);
    // One value outside 16 bits excuses the 16-bit form for the whole block, while the 32-bit form
    // is always held to the model. Sixteen levels of 60 at scale 400 and QP 51 would reach 960 *
    // 400 * 4 = 1536000, which needs more than 16 bits.
    for (int k = 0; k < 16; ++k) EXPECT_TRUE((l16[k] == want16[k] || !fits(want16)) && l32[k] == want16[k]) << k;
    // This form takes no scale argument, so it can match the model only in trials with the flat
    // scale.
    if (!scaled && fits(want16)) {
      std::copy(luma, luma + 16, l16);
      ASSERT_EQ(oxaiTransformDequantLumaDC_H264_16s_C1I(l16, qpLuma), StatusOk);
      for (int k = 0; k < 16; ++k) EXPECT_EQ(l16[k], want16[k]) << k;
    }

    model::chromaDc420(c4, scaleOf(qpChroma), qpChroma, want4);
    int16_t d16[8];
    int32_t d32[8];
    std::copy(chroma, chroma + 4, d16);
    std::copy(chroma, chroma + 4, d32);
    ASSERT_EQ(oxaiTransformQuantInvChromaDC2x2_H264_16s_C1I(d16, qpChroma, pls), StatusOk);
    ASSERT_EQ(oxaiTransformQuantInvChromaDC2x2_H264_32s_C1I(d32, qpChroma, pls), StatusOk);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE((d16[k] == want4[k] || !fits(want4)) && d32[k] == want4[k]) << k;
    if (!scaled && fits(want4)) {
      std::copy(chroma, chroma + 4, d16);
      ASSERT_EQ(oxaiTransformDequantChromaDC_H264_16s_C1I(d16, qpChroma), StatusOk);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(d16[k], want4[k]) << k;
    }

    // The 2x4 transform picks its scale at QP + 3, yet the model and the library both receive the
    // plain QP. At QP 33 the scale is that of 36 % 6 = 0, which is 160.
    model::chromaDc422(c8, scaleOf(qpChroma + 3), qpChroma, want8);
    // Both buffers hold 2x2 results by now, so the levels must be loaded again.
    std::copy(chroma, chroma + 8, d16);
    std::copy(chroma, chroma + 8, d32);
    ASSERT_EQ(oxaiTransformQuantInvChromaDC2x4_H264_16s_C1I(d16, qpChroma, pls), StatusOk);
    ASSERT_EQ(oxaiTransformQuantInvChromaDC2x4_H264_32s_C1I(d32, qpChroma, pls), StatusOk);
    for (int k = 0; k < 8; ++k) EXPECT_TRUE((d16[k] == want8[k] || !fits(want8)) && d32[k] == want8[k]) << k;
  }
}

// The 32-bit forms at the top of the high-depth range.
TEST(DcTransform, WideRange) {
  for (int qp : {40, 63, 75, 87}) {
    SCOPED_TRACE(::testing::Message() << "QP " << qp);
    int32_t luma[16] = {3, -2, 1}, chroma[8] = {5, -7, 1, 2, 0, 3, -1, 4};
    std::int64_t c16[16] = {3, -2, 1}, c8[8] = {5, -7, 1, 2, 0, 3, -1, 4}, c4[4] = {5, -7, 1, 2}, w16[16], w8[8], w4[4];
    model::lumaDc(c16, model::flatLevelScale4x4(qp % 6, 0), qp, w16);
    ASSERT_EQ(oxaiTransformQuantInvLumaDC4x4_H264_32s_C1I(luma, qp, nullptr), StatusOk);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(luma[k], w16[k]) << k;
    // The 32-bit chroma forms stop at QP 75, as the 2x2 status case for 76 shows; only luma goes
    // on to 87.
    if (qp > 75) continue;
    model::chromaDc422(c8, model::flatLevelScale4x4((qp + 3) % 6, 0), qp, w8);
    ASSERT_EQ(oxaiTransformQuantInvChromaDC2x4_H264_32s_C1I(chroma, qp, nullptr), StatusOk);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(chroma[k], w8[k]) << k;
    model::chromaDc420(c4, model::flatLevelScale4x4(qp % 6, 0), qp, w4);
    // The 2x4 call has overwritten chroma, so the first four levels come back from c4, which the
    // model must leave as it was.
    std::copy(c4, c4 + 4, chroma);
    ASSERT_EQ(oxaiTransformQuantInvChromaDC2x2_H264_32s_C1I(chroma, qp, nullptr), StatusOk);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(chroma[k], w4[k]) << k;
  }
}

// The expected values are literals, so this test still holds the library to fixed numbers if the
// model and the library ever change together.
TEST(DcTransform, WorkedExamples) {
  struct Case {
    const char* name;
    std::vector<int> in, want;
    std::function<PrimStatus(int16_t*)> call;
  };
  // A lambda below captures this by reference and passes its address, so it has to live until the
  // loop at the end has run.
  const int16_t one = 1;
  // With scale 160, one chroma level at QP 0 gives 160 >> 5 = 5. Luma at QP 11 has scale 288 and
  // gives (288 + 16) >> 5 = 9. In the wrapping case at QP 51, 16 * 32767 is -16 modulo 65536, and
  // -16 * 224 * 4 = -14336. In the 2x4 row stage 30000 + 10000 clamps to 32767, which with -32768
  // leaves -1 and rounds to 0; unclamped, 7232 would remain and give 113.
  const Case cases[] = {
      {"chroma QP 0, one level",
       {1, 0, 0, 0},
       {5, 5, 5, 5},
       [](int16_t* b) { return oxaiTransformDequantChromaDC_H264_16s_C1I(b, 0); }},
      {"chroma QP 0, flat levels",
       {1, 1, 1, 1},
       {20, 0, 0, 0},
       [](int16_t* b) { return oxaiTransformDequantChromaDC_H264_16s_C1I(b, 0); }},
      {"luma QP 11",
       {1},
       std::vector<int>(16, 9),
       [](int16_t* b) { return oxaiTransformDequantLumaDC_H264_16s_C1I(b, 11); }},
      {"luma QP 51",
       {1},
       std::vector<int>(16, 896),
       [](int16_t* b) { return oxaiTransformDequantLumaDC_H264_16s_C1I(b, 51); }},
      {"luma QP 51 keeps the low 16 bits",
       std::vector<int>(16, 32767),
       {-14336, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       [](int16_t* b) { return oxaiTransformDequantLumaDC_H264_16s_C1I(b, 51); }},
      {"luma QP 6 keeps the low 16 bits",
       std::vector<int>(16, 32767),
       {-80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       [](int16_t* b) { return oxaiTransformDequantLumaDC_H264_16s_C1I(b, 6); }},
      {"2x2 QP 39 saturates",
       {1000, 0, 0, 0},
       {32767, 32767, 32767, 32767},
       [](int16_t* b) { return oxaiTransformQuantInvChromaDC2x2_H264_16s_C1I(b, 39, nullptr); }},
      {"2x4 QP 33",
       {1},
       std::vector<int>(8, 160),
       [](int16_t* b) { return oxaiTransformQuantInvChromaDC2x4_H264_16s_C1I(b, 33, nullptr); }},
      {"2x4 row stage saturates",
       {-16384, -16384, 0, 0, 30000, 10000, 0, 0},
       {0, 313, 0, -312, 0, -312, 0, 313},
       [&](int16_t* b) { return oxaiTransformQuantInvChromaDC2x4_H264_16s_C1I(b, 0, &one); }},
      {"luma 4x4 QP 36",
       {1},
       std::vector<int>(16, 160),
       [](int16_t* b) { return oxaiTransformQuantInvLumaDC4x4_H264_16s_C1I(b, 36, nullptr); }},
      {"SP, QP = QS = 28",
       {1, 0, 0, 0},
       {128, 128, 128, 128},
       [](int16_t* b) {
         const int16_t z[4] = {};
         return oxaiTransformDequantChromaDC_SISP_H264_16s_C1I(b, z, 28, 28, 0);
       }},
      {"SP, QP 0",
       {1, 0, 0, 0},
       {0, 0, 0, 0},
       [](int16_t* b) {
         // At QP 0 the level scales to only 5, which rounds away when requantised at QS 28, where
         // one step is worth 128.
         const int16_t z[4] = {};
         return oxaiTransformDequantChromaDC_SISP_H264_16s_C1I(b, z, 0, 28, 0);
       }},
      {"SI, QS 28",
       {1, 0, 0, 0},
       {128, 128, 128, 128},
       [](int16_t* b) {
         // With the last argument 1 the level is scaled by QS, so the QP of 0 has no effect here.
         const int16_t z[4] = {};
         return oxaiTransformDequantChromaDC_SISP_H264_16s_C1I(b, z, 0, 28, 1);
       }},
      {"SP, prediction only",
       {0, 0, 0, 0},
       {416, 0, 0, 0},
       [](int16_t* b) {
         // The forward transform spreads 100 to all four positions, each quantises to 2 at QS 20,
         // and the inverse gathers them as 8 at position 0: (8 * 208 << 3) >> 5 = 416.
         const int16_t p[4] = {100, 0, 0, 0};
         return oxaiTransformDequantChromaDC_SISP_H264_16s_C1I(b, p, 20, 20, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Inputs may be shorter than the block; the zero fill supplies the remaining levels, so {1}
    // means a lone DC level.
    int16_t block[16] = {};
    for (std::size_t k = 0; k < c.in.size(); ++k) block[k] = int16_t(c.in[k]);
    ASSERT_EQ(c.call(block), StatusOk);
    for (std::size_t k = 0; k < c.want.size(); ++k) EXPECT_EQ(block[k], c.want[k]) << k;
  }
}

// Besides the status, a refused call must leave its buffer untouched. The QP cases sit one step
// outside the accepted range, with the pointers valid, so that the range alone decides.
TEST(DcTransform, Statuses) {
  int16_t b[16];
  int32_t w[16];
  const int16_t p[4] = {};
  struct Case {
    const char* name;
    std::function<PrimStatus()> call;
    PrimStatus want;
  };
  const Case cases[] = {
      {"luma, null", [] { return oxaiTransformDequantLumaDC_H264_16s_C1I(nullptr, 0); }, StatusNullPointer},
      {"luma, QP 52", [&] { return oxaiTransformDequantLumaDC_H264_16s_C1I(b, 52); }, StatusParamOutOfBounds},
      {"chroma, QP -1", [&] { return oxaiTransformDequantChromaDC_H264_16s_C1I(b, -1); }, StatusParamOutOfBounds},
      {"SP, no prediction", [&] { return oxaiTransformDequantChromaDC_SISP_H264_16s_C1I(b, nullptr, 0, 0, 0); },
       StatusNullPointer},
      {"SP, QS 52", [&] { return oxaiTransformDequantChromaDC_SISP_H264_16s_C1I(b, p, 0, 52, 1); },
       StatusParamOutOfBounds},
      {"SP, QP 52", [&] { return oxaiTransformDequantChromaDC_SISP_H264_16s_C1I(b, p, 52, 0, 0); },
       StatusParamOutOfBounds},
      {"2x2 16s, QP 40", [&] { return oxaiTransformQuantInvChromaDC2x2_H264_16s_C1I(b, 40, nullptr); },
       StatusParamOutOfBounds},
      {"2x2 32s, QP 76", [&] { return oxaiTransformQuantInvChromaDC2x2_H264_32s_C1I(w, 76, nullptr); },
       StatusParamOutOfBounds},
      {"2x4 16s, QP 40", [&] { return oxaiTransformQuantInvChromaDC2x4_H264_16s_C1I(b, 40, nullptr); },
       StatusParamOutOfBounds},
      {"2x4 32s, null", [] { return oxaiTransformQuantInvChromaDC2x4_H264_32s_C1I(nullptr, 0, nullptr); },
       StatusNullPointer},
      {"4x4 16s, QP 52", [&] { return oxaiTransformQuantInvLumaDC4x4_H264_16s_C1I(b, 52, nullptr); },
       StatusParamOutOfBounds},
      {"4x4 32s, QP 88", [&] { return oxaiTransformQuantInvLumaDC4x4_H264_32s_C1I(w, 88, nullptr); },
       StatusParamOutOfBounds},
  };
  for (const Case& c : cases) {
    // The buffers start uninitialised, and refilling them for each case keeps a stray write from
    // being blamed on the next one.
    std::fill(b, b + 16, int16_t(3));
    std::fill(w, w + 16, 3);
    EXPECT_EQ(c.call(), c.want) << c.name;
    for (int k = 0; k < 16; ++k) ASSERT_TRUE(b[k] == 3 && w[k] == 3) << c.name;
  }
}

}  // namespace
}  // namespace oxavc::test
