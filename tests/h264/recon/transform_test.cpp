// Stand-alone dequantisation and inverse transforms of one block, against the model.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/h264_recon.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using I64s16 = std::int64_t[16];

// Levels whose dequantised values stay within `bound`, so that no 16-bit sum of a transform
// saturates: the 4x4 transform grows a value at most 12.25 times, the 8x8 one 64 times.
template <class T, int N>
void drawLevels(Random& random, T (&levels)[N], int bound,
                const std::function<std::int64_t(int, std::int64_t)>& scale) {
  // The callback gives the dequantised value of a level at position k in 64 bits, so the test
  // against the bound cannot overflow. Halving truncates toward zero and therefore always ends. A
  // bound of 2600 allows sums up to 2600 x 12.25 = 31850.
  for (int k = 0; k < N; ++k) {
    levels[k] = 0;
    if (random.between(0, 2) == 0) continue;
    std::int64_t level = random.between(-64, 64);
    while (level && std::llabs(scale(k, level)) > bound) level /= 2;
    levels[k] = T(level);
  }
}

TEST(TransformFlat4x4, MatchesModelWithAndWithoutPrediction) {
  Random random(51);
  for (int qp = 0; qp < 52; ++qp)
    for (int form = 0; form < 4; ++form)  // bit 0: AC present, bit 1: a separate DC
      for (const Layout& layout : kLayouts) {
        SCOPED_TRACE(::testing::Message() << "QP " << qp << ", form " << form << ", " << describe(layout));
        // The two flags are independent: a separate DC can come with or without the other
        // coefficients, and without it the DC is taken from coefficient 0.
        const bool hasAc = form & 1, hasDc = form & 2;
        int16_t levels[16];
        drawLevels(random, levels, 2600,
                   [&](int k, std::int64_t c) { return c * (model::normAdjust4x4(qp % 6, k / 4, k % 4) << qp / 6); });
        const int16_t dc = int16_t(random.between(-2600, 2600));
        // The position of layout in kLayouts is found by pointer difference, so the loop must bind
        // a reference and not a copy. The destination takes the next layout, which keeps the two
        // planes' steps apart.
        GuardedBlock pred = blockFor(layout, 4, 4), dst = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], 4, 4);
        random.fill<uint8_t>(pred, Fill::Uniform);
        std::int64_t d[16], r[16];
        for (int k = 0; k < 16; ++k)
          d[k] = std::int64_t(levels[k]) * (model::normAdjust4x4(qp % 6, k / 4, k % 4) << qp / 6);
        // The separate DC is already dequantised: it replaces d[0] as it stands and is not scaled
        // by the QP.
        if (hasDc) d[0] = dc;
        if (hasAc) model::inverse4x4(d, r);
        else std::fill(r, r + 16, (d[0] + 32) >> 6);
        std::vector<uint8_t> want(16);
        for (int k = 0; k < 16; ++k) want[k] = uint8_t(model::clip(pred.row(k / 4)[k % 4] + r[k], 255));
        int16_t coeffs[16];
        std::memcpy(coeffs, levels, sizeof coeffs);
        ASSERT_EQ(oxaiDequantTransformResidualAndAdd_H264_16s_C1I(pred.origin(), coeffs, hasDc ? &dc : nullptr,
                                                                  dst.origin(), pred.step(), dst.step(), qp, hasAc),
                  StatusOk);
        EXPECT_TRUE(sameSamples(want, dst.bytes(), 4));
        EXPECT_TRUE(dst.gapsIntact());
        // With AC the call leaves the residuals in the coefficient array; in the DC-only case the
        // array must come back as it was.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(coeffs[k], hasAc ? r[k] : levels[k]) << k;

        // In place in rows of coefficients, residuals only.
        std::memcpy(coeffs, levels, sizeof coeffs);
        // Rows of six coefficients hold a 4x4 block and two spare columns, whose pattern would
        // show a write past column 3.
        std::vector<int16_t> rows(4 * 6, int16_t(0x5a5a));
        for (int k = 0; k < 16; ++k) rows[std::size_t(k / 4 * 6 + k % 4)] = levels[k];
        // The step of 13 bytes is odd on purpose of the layout: rows lie 13 / 2 = 6 coefficients
        // apart. The AC flag comes before the QP here, the other way round from the call above.
        ASSERT_EQ(oxaiDequantTransformResidual_H264_16s_C1I(rows.data(), 13, hasDc ? &dc : nullptr, hasAc, qp),
                  StatusOk);
        // This form writes the residuals even when only a DC is present, unlike the coefficient
        // array above.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(rows[std::size_t(k / 4 * 6 + k % 4)], r[k]) << k;
        EXPECT_EQ(rows[4], 0x5a5a);
      }
}

// The worked examples, and the DC-only path without overflow.
TEST(TransformFlat4x4, DcOnlyExamples) {
  struct Case {
    int16_t c0, dc;
    bool hasDc;
    int qp, pred, want;
  };
  // The first case is (100 + 32) >> 6 = 2 over 50. In the second, level 1 at QP 28 dequantises to
  // 256 and gives 4. The DC 32736 is the smallest for which adding 32 reaches 32768: the sum must
  // be formed in more than 16 bits, or the result would turn negative and give 0. Its QP of 51
  // must have no effect.
  const Case cases[] = {{0, 100, true, 0, 50, 52},   {1, 0, false, 28, 0, 4},      {1, 0, false, 0, 77, 77},
                        {0, 32767, true, 0, 0, 255}, {0, -32768, true, 0, 255, 0}, {0, 32736, true, 51, 0, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "DC " << c.dc << ", QP " << c.qp);
    uint8_t pred[16], dst[16];
    std::fill(pred, pred + 16, uint8_t(c.pred));
    int16_t coeffs[16] = {c.c0};
    // Without AC and with a separate DC the coefficients are not needed, so a null pointer is
    // accepted for them.
    EXPECT_EQ(oxaiDequantTransformResidualAndAdd_H264_16s_C1I(pred, c.hasDc ? nullptr : coeffs,
                                                              c.hasDc ? &c.dc : nullptr, dst, 4, 4, c.qp, 0),
              StatusOk);
    for (uint8_t v : dst) EXPECT_EQ(v, c.want);
  }
  int16_t block[16] = {};
  const int16_t dc = 32767;
  ASSERT_EQ(oxaiDequantTransformResidual_H264_16s_C1I(block, 8, &dc, 0, 0), StatusOk);
  // (32767 + 32) >> 6 = 512; an addition that saturated at 16 bits would give 511.
  for (int16_t v : block) EXPECT_EQ(v, 512);
}

// The SP/SI block against a plain statement of 8.6.1 with the library's order of steps.
TEST(TransformSpSi, MatchesModel) {
  // Both tables are indexed by the class of a position: 0 for even row and column, 1 for both odd,
  // 2 for mixed. The rows of kQ are chosen by QS % 6.
  static const int kA[3] = {16, 25, 20};
  static const int kQ[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                               {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};
  Random random(52);
  for (int trial = 0; trial < 400; ++trial) {
    const int qp = random.between(0, 51), qs = random.between(0, 51), switching = random.between(0, 1);
    const int hasAc = random.between(0, 1), hasDc = random.between(0, 1);
    SCOPED_TRACE(::testing::Message() << "QP " << qp << ", QS " << qs << ", switching " << switching << ", AC " << hasAc
                                      << ", DC " << hasDc);
    int16_t levels[16], pred[16];
    for (auto& v : levels) v = int16_t(random.between(-3, 3));
    for (auto& v : pred) v = int16_t(random.between(-400, 400));
    const int16_t dc = int16_t(random.between(-200, 200));
    // When switching, the levels are scaled with QS instead of QP; requantisation below uses QS in
    // either case.
    const int q = switching ? qs : qp;
    std::int64_t w[16], r[16];
    for (int k = 0; k < 16; ++k) {
      const int cls = (k / 4 % 2 == 0 && k % 2 == 0) ? 0 : (k / 4 % 2 == 1 && k % 2 == 1) ? 1 : 2;
      const int i = k / 4, j = k % 4;
      // A separate DC is final: it skips the prediction, the requantisation and the scaling that
      // the other positions go through.
      if (k == 0 && hasDc) {
        w[0] = dc;
        continue;
      }
      // pred holds transform coefficients, not samples, so levels are added to it before the
      // inverse transform. Without AC the levels past position 0 are left out, but their
      // prediction is still requantised. The shift rounds down: at q = 0 and position 0, level 1
      // adds 160 >> 6 = 2 and level -1 adds -3.
      std::int64_t s = pred[k];
      if (k == 0 || hasAc) s += (levels[k] * kA[cls] * (std::int64_t(model::normAdjust4x4(q % 6, i, j)) << q / 6)) >> 6;
      // The magnitude is quantised and the sign put back afterwards, so rounding is symmetric.
      // With QS 0 and class 0, s = 100 gives (100 x 13107 + 16384) >> 15 = 40, which the next
      // statement scales to 40 x 10 = 400.
      const std::int64_t level =
          (std::llabs(s) * kQ[qs % 6][cls] + (std::int64_t(1) << (14 + qs / 6))) >> (15 + qs / 6);
      w[k] = (s < 0 ? -level : level) * (std::int64_t(model::normAdjust4x4(qs % 6, i, j)) << qs / 6);
    }
    // The bound can only be tested once the requantised values are known, so a case that exceeds
    // it is dropped here instead of being redrawn.
    if (std::any_of(w, w + 16, [](std::int64_t v) { return std::llabs(v) > 2600; })) continue;  // 16 bits would wrap
    model::inverse4x4(w, r);
    int16_t block[16];
    std::memcpy(block, levels, sizeof block);
    ASSERT_EQ(
        oxaiDequantTransformResidual_SISP_H264_16s_C1I(block, pred, hasDc ? &dc : nullptr, hasAc, qp, qs, switching),
        StatusOk);
    // The prediction went through the transform with the levels, so the block receives finished
    // samples, clipped to 0..255, and not residuals.
    for (int k = 0; k < 16; ++k) EXPECT_EQ(block[k], model::clip(r[k], 255)) << k;
  }
}

TEST(Dequant8x8, MatchesModelAndWrapsAsStated) {
  Random random(53);
  // 32-bit levels beyond 16 bits, and within the short form's -16383..16383, with factors of either sign
  // or positive; a block may take the short form in one half only.
  struct Case {
    int bound, lowestScale;
    bool wideInSecondHalf;
  };
  for (const Case c :
       {Case{70000, -4000, false}, Case{70000, 0, false}, Case{16383, -4000, false}, Case{16383, 0, true}})
    for (int qpPer = 0; qpPer <= 14; ++qpPer) {
      SCOPED_TRACE(::testing::Message() << "qpPer " << qpPer << ", levels within " << c.bound << ", factors from "
                                        << c.lowestScale << (c.wideInSecondHalf ? ", one wide level" : ""));
      int16_t scale[64], levels16[64];
      int32_t levels32[64];
      for (int k = 0; k < 64; ++k) {
        scale[k] = int16_t(random.between(c.lowestScale, 4000));
        levels32[k] = random.between(-c.bound, c.bound);
        levels16[k] = int16_t(random.between(-3000, 3000));
      }
      // Position 45 lies in the second half of the block, which alone holds a level too wide for
      // the short form. Its product can exceed 32 bits, where the result must wrap.
      if (c.wideInSecondHalf) levels32[45] = -(1 << 20);
      int32_t out32[64];
      std::memcpy(out32, levels32, sizeof out32);
      ASSERT_EQ(oxaiQuantInvLuma8x8_H264_32s_C1I(out32, qpPer, scale), StatusOk);
      for (int k = 0; k < 64; ++k) {
        // Unsigned arithmetic makes the wrap at 32 bits well defined. The conversion back to
        // signed before the right shift restores the sign of the product.
        const std::uint32_t p = std::uint32_t(levels32[k]) * std::uint32_t(int32_t(scale[k]));
        const std::uint32_t want =
            qpPer < 6 ? std::uint32_t(int32_t(p + (1u << (5 - qpPer))) >> (6 - qpPer)) : p << (qpPer - 6);
        EXPECT_EQ(std::uint32_t(out32[k]), want) << k;
      }
      // The 16-bit form accepts qpPer up to 8 only.
      if (qpPer > 8) continue;
      int16_t out16[64];
      std::memcpy(out16, levels16, sizeof out16);
      ASSERT_EQ(oxaiQuantLuma8x8Inv_H264_16s_C1I(out16, qpPer, scale), StatusOk);
      for (int k = 0; k < 64; ++k) {
        const std::int64_t p = std::int64_t(levels16[k]) * scale[k];
        // The 16-bit form saturates below 6 but wraps from 6 on. For 3000 x 4000 = 12000000, qpPer
        // 0 gives 187500, clamped to 32767, while qpPer 6 keeps the low 16 bits, 6912.
        const int want = qpPer < 6
                             ? int(std::clamp<std::int64_t>((p + (1 << (5 - qpPer))) >> (6 - qpPer), -32768, 32767))
                             : int16_t(std::uint16_t(std::uint16_t(p) << (qpPer - 6)));
        EXPECT_EQ(out16[k], want) << k;
      }
    }
}

TEST(TransformAddPred4x4, MatchesModel) {
  Random random(54);
  for (int depth : {8, 9, 10, 14})
    for (int qp = 0; qp <= (depth == 8 ? 51 : 6 * depth + 3); ++qp)
      for (int form = 0; form < 8; ++form) {  // bit 0: acFlag, bit 1: pDC, bit 2: pLevelScale
        SCOPED_TRACE(::testing::Message() << "depth " << depth << ", QP " << qp << ", form " << form);
        const int hasAc = form & 1;
        int16_t scale[16];
        for (int k = 0; k < 16; ++k)
          scale[k] = int16_t(form & 4 ? random.between(0, 400) : model::flatLevelScale4x4(qp % 6, k));
        // The bound grows with the sample range, so deeper samples also get residuals large enough
        // to clip: at 14 bits it is 2600 x 64 = 166400.
        const int bound = 2600 << (depth - 8);
        int16_t levels[16];
        drawLevels(random, levels, bound, [&](int k, std::int64_t c) { return model::dequant4x4(c, scale[k], qp); });
        const int dc = random.between(-bound, bound);
        std::int64_t d[16], r[16];
        for (int k = 0; k < 16; ++k) d[k] = model::dequant4x4(levels[k], scale[k], qp);
        // As in the flat form, a separate DC is taken as already dequantised, whatever the QP and
        // the scale factors.
        if (form & 2) d[0] = dc;
        if (hasAc) model::inverse4x4(d, r);
        else std::fill(r, r + 16, (d[0] + 32) >> 6);
        const int high = (1 << depth) - 1;
        if (depth == 8) {
          // Rows of five samples leave one spare column; dst[4] below shows that it is not
          // written.
          uint8_t pred[4 * 5], dst[4 * 5] = {};
          for (auto& v : pred) v = uint8_t(random.between(0, 255));
          int16_t coeffs[16];
          std::memcpy(coeffs, levels, sizeof coeffs);
          const int16_t dc16 = int16_t(dc);
          // Only bit 0 of the flag asks for AC, so 3 and 2 must act like 1 and 0. Without a scale
          // array the library must behave as with the flat factors the model was given.
          ASSERT_EQ(oxaiTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 5, coeffs, form & 2 ? &dc16 : nullptr, dst, 5,
                                                                  qp, hasAc ? 3 : 2, form & 4 ? scale : nullptr),
                    StatusOk);
          for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(dst[k / 4 * 5 + k % 4], model::clip(pred[k / 4 * 5 + k % 4] + r[k], high)) << k;
            EXPECT_EQ(coeffs[k], hasAc ? r[k] : levels[k]) << k;
          }
          EXPECT_EQ(dst[4], 0);
        } else {
          uint16_t pred[16], dst[16];
          for (auto& v : pred) v = uint16_t(random.between(0, high));
          int32_t coeffs[16];
          for (int k = 0; k < 16; ++k) coeffs[k] = levels[k];
          // Steps are in bytes: 8 is a row of four 16-bit samples.
          ASSERT_EQ(oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(pred, 8, coeffs, form & 2 ? &dc : nullptr, dst, 8, qp,
                                                                  hasAc ? 1 : 0, depth, form & 4 ? scale : nullptr),
                    StatusOk);
          for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(dst[k], model::clip(pred[k] + r[k], high)) << k;
            EXPECT_EQ(coeffs[k], hasAc ? r[k] : levels[k]) << k;
          }
        }
      }
}

// 32-bit levels beyond 16 bits and negative factors take other product forms than conforming ones;
// one wide level and one negative factor a block, the products within 32 bits.
TEST(TransformAddPred4x4, WideLevelsAndNegativeScales) {
  // The dequantised values are 70000 x 3 = 210000 at QP 24, -50000 x 7 x 2 at QP 30, 900000 x -5 /
  // 4 at QP 12 and 40000 x -2 x 4 at QP 40.
  for (auto [qp, level, ls] : {std::tuple{24, 70000, 3}, {30, -50000, 7}, {12, 900000, -5}, {40, 40000, -2}}) {
    SCOPED_TRACE(::testing::Message() << "QP " << qp << ", level " << level << ", LS " << ls);
    int16_t scale[16];
    // When the tested factor is negative, the others are 16, so position 5 alone has a negative
    // one.
    std::fill(scale, scale + 16, int16_t(ls < 0 ? 16 : ls));
    scale[5] = int16_t(ls);
    int32_t coeffs[16] = {1, 0, 0, 0, 0, level, 0, 0, 0, 0, 3};
    std::int64_t d[16], r[16];
    for (int k = 0; k < 16; ++k) d[k] = model::dequant4x4(coeffs[k], scale[k], qp);
    model::inverse4x4(d, r);
    uint16_t pred[16], dst[16];
    // A value near the middle of the 14-bit range lets residuals of either sign show before
    // clipping.
    std::fill(pred, pred + 16, uint16_t(8000));
    ASSERT_EQ(oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(pred, 8, coeffs, nullptr, dst, 8, qp, 1, 14, scale),
              StatusOk);
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(coeffs[k], r[k]) << k;
      EXPECT_EQ(dst[k], model::clip(8000 + r[k], 16383)) << k;
    }
  }
}

// Conforming blocks of qP 36..71 take 16-bit lanes where each sum of |level| x LS over rows 0 and 2
// or 1 and 3, columns 0 and 1 or 2 and 3, is at most 4091. At that bound and one past it, where the
// bound makes the largest 16-bit value (positions 0, 2, 8 and 10 of one sign), at a whole-block sum
// of 8191 and 8192, and with levels beyond 16 bits where their factor is 0 or not, every result is
// the model's, predictions at 0 and beyond the range included.
TEST(TransformAddPred4x4, SixteenBitBound) {
  const auto check = [](int qp, const int32_t(&levels)[16], const int16_t(&scale)[16]) {
    int32_t coeffs[16];
    std::memcpy(coeffs, levels, sizeof coeffs);
    std::int64_t d[16], r[16];
    for (int k = 0; k < 16; ++k) d[k] = model::dequant4x4(coeffs[k], scale[k], qp);
    model::inverse4x4(d, r);
    // 65535 and 40000 lie above the 14-bit maximum of 16383 and must be added in full before the
    // result is clipped.
    const uint16_t pred[16] = {0, 16383, 65535, 8000, 0, 1, 16382, 40000, 5, 0, 16383, 2, 9000, 16000, 3, 0};
    uint16_t dst[16];
    ASSERT_EQ(oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(pred, 8, coeffs, nullptr, dst, 8, qp, 1, 14, scale),
              StatusOk);
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(coeffs[k], r[k]) << k;
      EXPECT_EQ(dst[k], model::clip(pred[k] + r[k], 16383)) << k;
    }
  };
  // Lanes 0 and 1 at `sum` from positions 0 and 8, 2 and 10; the rest of the block small.
  for (auto [qp, sum, sign] : {std::tuple{36, 4091, 1}, {36, 4091, -1}, {36, 4092, 1}, {41, 4092, -1}, {71, 4091, 1}}) {
    SCOPED_TRACE(::testing::Message() << "QP " << qp << ", lane " << sum << ", sign " << sign);
    int32_t levels[16] = {sign, 0, sign, 0, 0, -1, 0, 1, sign, 0, sign, 0, 1, 0, 0, -1};
    int16_t scale[16];
    std::fill(scale, scale + 16, int16_t(16));
    // An odd sum is split unevenly: 4091 becomes 2045 and 2046. At QP 36 the factor is 4, so these
    // four positions alone reach 4 x 8182 + 32 = 32760, which fits 16 bits; lanes of 4092 reach 4
    // x 8184 + 32 = 32768, which does not.
    scale[0] = scale[2] = int16_t(sum / 2), scale[8] = scale[10] = int16_t(sum - sum / 2);
    check(qp, levels, scale);
  }

  struct Case {
    int qp, level, ls, first, wide, widePosition;
  };
  // Fifteen levels `level` of factor `ls`, position 0 with factor `first`; a level `wide` at its position.
  for (const Case& c : {Case{36, 1, 512, 511, 0, 0},
                        {36, 1, 512, 512, 0, 0},
                        {71, -1, 512, 511, 0, 0},
                        {71, 1, 512, 512, 0, 0},
                        {35, 1, 512, 511, 0, 0},
                        {72, 1, 16, 16, 0, 0},
                        {40, 3, 170, 170, 0, 0},
                        {40, 2, 64, 64, 100000, 5},
                        {40, 2, 64, 64, -70000, 0},
                        {54, -4, 100, 90, 40000, 15}}) {
    SCOPED_TRACE(::testing::Message() << "QP " << c.qp << ", level " << c.level << ", LS " << c.ls << ", first "
                                      << c.first << ", wide " << c.wide);
    int16_t scale[16];
    int32_t coeffs[16];
    for (int k = 0; k < 16; ++k) {
      scale[k] = int16_t(k ? c.ls : c.first);
      // Positions 2, 5, 8, 11 and 14 take the opposite sign, so the terms do not all add up in one
      // sample.
      coeffs[k] = k % 3 == 2 ? -c.level : c.level;
    }
    if (c.wide) {
      coeffs[c.widePosition] = c.wide;
      // A wide level at position 5 is paired with factor 0, so it must add nothing. At the other
      // positions the factor stays nonzero and the wide value counts.
      if (c.widePosition == 5) scale[5] = 0;
    }
    check(c.qp, coeffs, scale);
  }
}

TEST(TransformAddPred4x4, WorkedExamples) {
  // Flat scaling, coefficient 0 = 1 over 100: QP 23 gives 102, QP 24 gives 103; acFlag 2 is DC-only.
  for (auto [qp, acFlag, want] : {std::tuple{23, 1, 102}, {24, 1, 103}, {23, 0, 102}, {30, 2, 105}}) {
    SCOPED_TRACE(::testing::Message() << "QP " << qp << ", acFlag " << acFlag);
    uint8_t pred[16], dst[16];
    std::fill(pred, pred + 16, uint8_t(100));
    int16_t coeffs[16] = {1};
    ASSERT_EQ(oxaiTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 4, coeffs, nullptr, dst, 4, qp, acFlag, nullptr),
              StatusOk);
    for (uint8_t v : dst) EXPECT_EQ(v, want);
    // A lone DC makes a constant residual, so with AC the second coefficient ends up equal to the
    // first; in the DC-only case it stays 0.
    EXPECT_EQ(coeffs[1], acFlag & 1 ? coeffs[0] : 0);
  }
  // Saturation: two dequantised values clamp, and the stored residual is 511 in columns 0 and 3.
  uint8_t pred[16] = {}, dst[16];
  // At QP 24 with factor 16 both levels become 320000 and clamp to 32767. Their sum saturates for
  // columns 0 and 3, their difference is 0 for columns 1 and 2, and the saturated rounding gives
  // 32767 >> 6 = 511.
  int16_t coeffs[16] = {20000, 0, 20000}, flat[16];
  std::fill(flat, flat + 16, int16_t(16));
  ASSERT_EQ(oxaiTransformQuantInvAddPred4x4_H264_16s_C1IR(pred, 4, coeffs, nullptr, dst, 4, 24, 1, flat), StatusOk);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(coeffs[k], k % 4 == 0 || k % 4 == 3 ? 511 : 0) << k;
    EXPECT_EQ(dst[k], k % 4 == 0 || k % 4 == 3 ? 255 : 0) << k;
  }
  // 32s, DC-only at full width: 2097151 at 14 bits saturates to the top.
  for (auto [dc, want] : {std::pair{2097151, 16383}, {-2097152, 0}}) {
    uint16_t pred16[16], dst16[16];
    std::fill(pred16, pred16 + 16, uint16_t(0));
    int32_t c32[16] = {};
    ASSERT_EQ(oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(pred16, 8, c32, &dc, dst16, 8, 87, 0, 14, nullptr),
              StatusOk);
    for (uint16_t v : dst16) EXPECT_EQ(v, want);
  }
}

TEST(TransformResidual4x4, MatchesModel) {
  Random random(55);
  for (int trial = 0; trial < 200; ++trial) {
    int16_t in16[16];
    int32_t in32[16];
    std::int64_t d[16], r[16];
    // Both arrays get the same values, which need no dequantisation, so one model result checks
    // the 16-bit and the 32-bit call.
    for (int k = 0; k < 16; ++k) d[k] = in16[k] = int16_t(random.between(-2600, 2600)), in32[k] = int32_t(d[k]);
    model::inverse4x4(d, r);
    int16_t out16[16];
    ASSERT_EQ(oxaiTransformResidual4x4Inv_H264_16s_C1(in16, out16), StatusOk);
    ASSERT_EQ(oxaiTransformResidual4x4Inv_H264_32s_C1(in32, in32), StatusOk);  // in place
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(out16[k], r[k]);
      EXPECT_EQ(in32[k], r[k]);
    }
  }
}

TEST(TransformAddPred8x8, MatchesModel) {
  Random random(56);
  for (int depth : {8, 10, 14, 16})
    for (const Layout& layout : kLayouts)
      for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(::testing::Message() << "depth " << depth << ", " << describe(layout) << ", trial " << trial);
        const int bytes = depth == 8 ? 1 : 2, high = (1 << depth) - 1;
        std::int64_t d[64], x[64];
        int16_t c16[64];
        int32_t c32[64];
        for (int k = 0; k < 64; ++k)
          d[k] = random.between(0, 2) ? 0 : random.between(-500, 500) << (depth - 8), c16[k] = int16_t(d[k]),
          c32[k] = int32_t(d[k]);
        model::inverse8x8(d, x);
        // Moving two layouts on, rather than one, pairs the planes differently from the 4x4 test.
        GuardedBlock pred = blockFor(layout, 8 * bytes, 8),
                     dst = blockFor(kLayouts[(&layout - kLayouts + 2) % 4], 8 * bytes, 8);
        random.fill<uint8_t>(pred, Fill::Uniform);
        // The second fill replaces the random bytes with samples limited to the depth, so the
        // prediction is always in range.
        if (bytes == 2) random.fill<uint16_t>(pred, Fill::Uniform, depth);
        std::vector<uint8_t> want(64 * std::size_t(bytes));
        for (int k = 0; k < 64; ++k) {
          if (bytes == 1) {
            want[std::size_t(k)] = uint8_t(model::clip(pred.row(k / 8)[k % 8] + ((x[k] + 32) >> 6), high));
          } else {
            uint16_t p;
            // Samples are copied bytewise, so the row pointer needs no alignment or cast.
            std::memcpy(&p, pred.row(k / 8) + 2 * (k % 8), 2);
            const uint16_t v = uint16_t(model::clip(p + ((x[k] + 32) >> 6), high));
            std::memcpy(&want[std::size_t(2 * k)], &v, 2);
          }
        }
        if (bytes == 1) {
          ASSERT_EQ(
              oxaiTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred.origin(), pred.step(), c16, dst.origin(), dst.step()),
              StatusOk);
        } else {
          ASSERT_EQ(oxaiTransformInvAddPredLuma8x8_H264_32s16u_C1R(pred.as<uint16_t>(), pred.step(), c32,
                                                                   dst.as<uint16_t>(), dst.step(), depth),
                    StatusOk);
          // The 32-bit form leaves the transform output before its final rounding in the
          // coefficients, unlike the 4x4 calls, which store the finished residual.
          for (int k = 0; k < 64; ++k) EXPECT_EQ(c32[k], x[k]) << k;
        }
        EXPECT_TRUE(sameSamples(want, dst.bytes(), 8 * bytes));
        EXPECT_TRUE(dst.gapsIntact());
      }
}

TEST(TransformAddPred8x8, WorkedExamples) {
  uint8_t pred[64], dst[64];
  std::fill(pred, pred + 64, uint8_t(100));
  // Coefficient 1 alone scales the first odd basis: 64 x 12/8, 10/8, 6/8 and 3/8 give 96, 80, 48
  // and 24, then the same negated. After (v + 32) >> 6 these are 2, 1, 1, 0, 0, -1, -1, -1.
  // Nothing varies by row, so all eight rows are equal.
  int16_t c[64] = {0, 64};
  ASSERT_EQ(oxaiTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred, 8, c, dst, 8), StatusOk);
  const uint8_t row[8] = {102, 101, 101, 100, 100, 99, 99, 99};
  for (int k = 0; k < 64; ++k) EXPECT_EQ(dst[k], row[k % 8]) << k;
  // Row sums that saturate: 32767 in columns 0, 3, 4 and 7, 0 in the others.
  c[1] = 0, c[0] = c[4] = 32767;
  ASSERT_EQ(oxaiTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred, 8, c, dst, 8), StatusOk);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(dst[k], k % 4 == 0 || k % 4 == 3 ? 255 : 100) << k;
  // Without coefficient 4 nothing cancels: all 64 residuals are large and each sample clips to
  // 255.
  c[4] = 0;
  ASSERT_EQ(oxaiTransformLuma8x8InvAddPred_H264_16s8u_C1R(pred, 8, c, pred, 8), StatusOk);  // in place
  for (uint8_t v : pred) EXPECT_EQ(v, 255);
  // 16-bit samples keep the whole range.
  uint16_t p16[64], d16[64];
  // 60000 does not fit a signed 16-bit value, so with zero coefficients it comes back unchanged
  // only if samples are treated as unsigned throughout.
  std::fill(p16, p16 + 64, uint16_t(60000));
  int32_t c32[64] = {};
  ASSERT_EQ(oxaiTransformInvAddPredLuma8x8_H264_32s16u_C1R(p16, 16, c32, d16, 16, 16), StatusOk);
  for (uint16_t v : d16) EXPECT_EQ(v, 60000);
}

TEST(TransformStandAlone, Statuses) {
  uint8_t p[64] = {};
  int16_t c[64] = {}, ls[64] = {};
  int32_t c32[64] = {};
  uint16_t p16[64] = {};
  const int16_t dc = 5;
  const int32_t dc32 = 5;
  struct Case {
    const char* name;
    std::function<PrimStatus()> call;
    PrimStatus want;
  };
  // Most cases spoil one argument and keep the rest valid. The step of 7 is one byte short of a
  // row of four coefficients. A missing coefficient array is refused even with a separate DC when
  // AC is asked for, and in the 16s add-prediction call also without AC.
  const Case cases[] = {
      {"add, no prediction",
       [&] { return oxaiDequantTransformResidualAndAdd_H264_16s_C1I(nullptr, c, nullptr, p, 4, 4, 0, 1); },
       StatusNullPointer},
      {"add, QP 52", [&] { return oxaiDequantTransformResidualAndAdd_H264_16s_C1I(p, c, nullptr, p, 4, 4, 52, 1); },
       StatusParamOutOfBounds},
      {"add, no coefficients",
       [&] { return oxaiDequantTransformResidualAndAdd_H264_16s_C1I(p, nullptr, &dc, p, 4, 4, 0, 1); },
       StatusNullPointer},
      {"residual, QP -1", [&] { return oxaiDequantTransformResidual_H264_16s_C1I(c, 7, nullptr, 1, -1); },
       StatusParamOutOfBounds},
      {"residual, step 7", [&] { return oxaiDequantTransformResidual_H264_16s_C1I(c, 7, nullptr, 1, 0); },
       StatusStepTooSmall},
      {"SP, no prediction",
       [&] { return oxaiDequantTransformResidual_SISP_H264_16s_C1I(c, nullptr, nullptr, 1, 0, 0, 0); },
       StatusNullPointer},
      {"SP, QS 52", [&] { return oxaiDequantTransformResidual_SISP_H264_16s_C1I(c, ls, nullptr, 1, 0, 52, 1); },
       StatusParamOutOfBounds},
      {"SP, QP 52", [&] { return oxaiDequantTransformResidual_SISP_H264_16s_C1I(c, ls, nullptr, 1, 52, 0, 0); },
       StatusParamOutOfBounds},
      {"8x8 32s, qpPer 15", [&] { return oxaiQuantInvLuma8x8_H264_32s_C1I(c32, 15, ls); }, StatusBadQuantiser},
      {"8x8 32s, no scale", [&] { return oxaiQuantInvLuma8x8_H264_32s_C1I(c32, 0, nullptr); }, StatusNullPointer},
      {"8x8 16s, qpPer 9", [&] { return oxaiQuantLuma8x8Inv_H264_16s_C1I(c, 9, ls); }, StatusBadQuantiser},
      {"4x4 16s, QP 52",
       [&] { return oxaiTransformQuantInvAddPred4x4_H264_16s_C1IR(p, 4, c, &dc, p, 4, 52, 1, nullptr); },
       StatusParamOutOfBounds},
      {"4x4 16s, no coefficients",
       [&] { return oxaiTransformQuantInvAddPred4x4_H264_16s_C1IR(p, 4, nullptr, &dc, p, 4, 0, 0, nullptr); },
       StatusNullPointer},
      {"4x4 32s, QP 88",
       [&] { return oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, c32, &dc32, p16, 8, 88, 1, 14, nullptr); },
       StatusParamOutOfBounds},
      {"4x4 32s, depth 8",
       [&] { return oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, c32, &dc32, p16, 8, 0, 1, 8, nullptr); },
       StatusParamOutOfBounds},
      {"4x4 32s, depth 15",
       [&] { return oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, c32, &dc32, p16, 8, 0, 1, 15, nullptr); },
       StatusParamOutOfBounds},
      // Coded blocks without a DC, the form of the fast path, at the most negative QP and bit depth.
      {"4x4 32s, QP -2^31",
       [&] {
         // The depth of 14 is valid, so the QP alone must cause the refusal.
         return oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, c32, nullptr, p16, 8, INT32_MIN, 1, 14, ls);
       },
       StatusParamOutOfBounds},
      {"4x4 32s, depth -2^31",
       [&] {
         // Here QP 40 is valid and the depth alone is wrong.
         return oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(p16, 8, c32, nullptr, p16, 8, 40, 1, INT32_MIN, ls);
       },
       StatusParamOutOfBounds},
      {"residual 16s, no destination", [&] { return oxaiTransformResidual4x4Inv_H264_16s_C1(c, nullptr); },
       StatusNullPointer},
      {"residual 32s, no source", [&] { return oxaiTransformResidual4x4Inv_H264_32s_C1(nullptr, c32); },
       StatusNullPointer},
      {"8x8 add, no coefficients", [&] { return oxaiTransformLuma8x8InvAddPred_H264_16s8u_C1R(p, 8, nullptr, p, 8); },
       StatusNullPointer},
      {"8x8 add 32s, no destination",
       [&] { return oxaiTransformInvAddPredLuma8x8_H264_32s16u_C1R(p16, 16, c32, nullptr, 16, 10); },
       StatusNullPointer},
  };
  for (const Case& c0 : cases) {
    // Nonzero coefficients make an unwanted in-place transform visible; the sample planes stay at
    // zero from their definition, because no case may write to them.
    std::fill(c, c + 64, int16_t(7));
    std::fill(c32, c32 + 64, 7);
    EXPECT_EQ(c0.call(), c0.want) << c0.name;
    for (int k = 0; k < 64; ++k) ASSERT_TRUE(c[k] == 7 && c32[k] == 7 && p[k] == 0 && p16[k] == 0) << c0.name;
  }
}

}  // namespace
}  // namespace oxavc::test
