// Stand-alone inverse DC transforms with dequantisation: Intra_16x16 luma (4x4 Hadamard), 4:2:0
// chroma (2x2), 4:2:2 chroma (2x4), and the SP/SI chroma DC. Chroma DC blocks are four or eight
// values, too few for vector lanes to pay: those forms are scalar.
#include "frame/export.h"
#include "h264/recon/dc.h"
#include "h264/recon/residual_high.h"

namespace oxavc::h264 {
namespace {

// f = M c M exactly in 32-bit lanes, c in raster order; the result replaces c in raster order.
inline void lumaHadamardExact(Vec (&r)[4]) {
  hadamard4Lanes<Wrap32>(r[0], r[1], r[2], r[3]);
  transpose4x4_32(r[0], r[1], r[2], r[3]);
  hadamard4Lanes<Wrap32>(r[0], r[1], r[2], r[3]);
  transpose4x4_32(r[0], r[1], r[2], r[3]);
}

PrimStatus transformDequantLumaDc(i16* pSrcDst, i32 QP) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  int scale, shift;
  lumaDcFlatTerms(QP, scale, shift);
  if (!shift) {
    // No shift (QP 12 and above): the low 16 bits of f x scale follow from those of f, which the
    // transform gives in wrapping 16-bit arithmetic.
    Rows4 r;
    for (int i = 0; i < 4; ++i) r[i] = load<8>(pSrcDst + 4 * i);
    hadamard4Lanes<Wrap16>(r[0], r[1], r[2], r[3]);
    transposePair4x4_16(r[0], r[1], r[2], r[3]);
    hadamard4Lanes<Wrap16>(r[0], r[1], r[2], r[3]);
    transposePair4x4_16(r[0], r[1], r[2], r[3]);
    const Vec factor = _mm_set1_epi16(i16(scale));
    for (int i = 0; i < 4; ++i) store<8>(pSrcDst + 4 * i, _mm_mullo_epi16(r[i], factor));
    return StatusOk;
  }
  const Vec a = load<16>(pSrcDst), b = load<16>(pSrcDst + 8);
  Vec r[4] = {widenLow16(a), widenHigh16(a), widenLow16(b), widenHigh16(b)};
  lumaHadamardExact(r);
  // |f| < 2^19 and the scale is below 2^10, so the products fit 32 bits.
  const Vec factor = _mm_set1_epi32(scale), rounding = _mm_set1_epi32(shift), count = _mm_cvtsi32_si128(shift);
  for (Vec& row : r) row = _mm_sra_epi32(_mm_add_epi32(mulLow32(row, factor), rounding), count);
  // The low 16 bits of each.
  for (Vec& row : r) row = _mm_srai_epi32(_mm_slli_epi32(row, 16), 16);
  store<16>(pSrcDst, _mm_packs_epi32(r[0], r[1]));
  store<16>(pSrcDst + 8, _mm_packs_epi32(r[2], r[3]));
  return StatusOk;
}

PrimStatus transformDequantChromaDc(i16* pSrcDst, i32 QP) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  i32 f[4];
  hadamard2x2<ScalarWrap32>(pSrcDst, f);
  const i32 scale = kFlatDequant4x4[std::size_t(QP)][0];
  for (int k = 0; k < 4; ++k) pSrcDst[k] = wrap16((wrap16(f[k]) * scale) >> 1);
  return StatusOk;
}

// QuantMF4x4 of the DC position, by QS % 6.
constexpr i32 kRequantDc[6] = {13107, 11916, 10082, 9362, 8192, 7282};

// SP/SI chroma DC: the levels dequantised with q join the transformed prediction DC, are
// requantised and dequantised with QS, then transformed. Like the 4x4 SP/SI block this adds before
// requantising, which departs from 8.6.2 where the rounding falls apart.
PrimStatus transformDequantChromaDcSpSi(i16* pSrcDst, const i16* pDCPredict, i32 QP, i32 QS, i32 switchFlag) {
  if (anyNull(pSrcDst, pDCPredict)) return StatusNullPointer;
  if (u32(QS) > 51 || (!switchFlag && u32(QP) > 51)) return StatusParamOutOfBounds;
  const i32 q = switchFlag ? QS : QP;
  i32 p[4];
  hadamard2x2<ScalarWrap32>(pDCPredict, p);
  const i32 levelScale = 16 * kFlatDequant4x4[std::size_t(q)][0], requantScale = kFlatDequant4x4[std::size_t(QS)][0];
  i16 e[4];
  for (int k = 0; k < 4; ++k) {
    const i32 s = wrapAdd32(wrapMul32(pSrcDst[k], levelScale) >> 5, wrap16(p[k]));
    const u32 magnitude = s < 0 ? 0u - u32(s) : u32(s);
    const i32 level = i32((magnitude * u32(kRequantDc[QS % 6]) + (u32(1) << (15 + QS / 6))) >> (16 + QS / 6));
    e[k] = wrap16(wrapMul32(s < 0 ? -level : level, requantScale));
  }
  i32 f[4];
  hadamard2x2<ScalarWrap32>(e, f);
  for (int k = 0; k < 4; ++k) pSrcDst[k] = wrap16(f[k] >> 1);
  return StatusOk;
}

// The scale of the DC position: the caller's LevelScale4x4(q % 6, 0, 0), or the flat one.
inline i32 dcScale(const i16* pLevelScale, int q) {
  return pLevelScale ? *pLevelScale : kFlatLevelScale4x4[std::size_t(q % 6)][0];
}

template <class Level>
PrimStatus quantInvChromaDc2x2(Level* pSrcDst, i32 QP, const i16* pLevelScale) {
  constexpr bool kWide = sizeof(Level) == 4;
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(QP) > (kWide ? 75u : 39u)) return StatusParamOutOfBounds;
  const i32 scale = dcScale(pLevelScale, QP), q6 = QP / 6;
  i32 f[4];
  hadamard2x2<ScalarWrap32>(pSrcDst, f);
  for (int k = 0; k < 4; ++k) {
    const i32 p = wrapMul32(f[k], scale);
    if constexpr (kWide) pSrcDst[k] = q6 < 5 ? p >> (5 - q6) : i32(u32(p) << (q6 - 5));
    else pSrcDst[k] = q6 < 5 ? wrap16(p >> (5 - q6)) : i16(clampTo(i32(u32(p) << (q6 - 5)), -32768, 32767));
  }
  return StatusOk;
}

template <class Level>
PrimStatus quantInvChromaDc2x4(Level* pSrcDst, i32 QP, const i16* pLevelScale) {
  constexpr bool kWide = sizeof(Level) == 4;
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(QP) > (kWide ? 75u : 39u)) return StatusParamOutOfBounds;
  const i32 q = QP + 3, q6 = q / 6, scale = dcScale(pLevelScale, q);
  i32 f[8];
  for (int column = 0; column < 2; ++column) {
    // X_r: the row sums (column 0) or differences (column 1); 16-bit forms saturate each signed
    // term of the row stage and wrap the column stage.
    i32 plus[4], minus[4];
    for (int r = 0; r < 4; ++r) {
      const i64 x = column ? i64(pSrcDst[2 * r]) - pSrcDst[2 * r + 1] : i64(pSrcDst[2 * r]) + pSrcDst[2 * r + 1];
      plus[r] = kWide ? i32(u32(u64(x))) : i32(clampTo<i64>(x, -32768, 32767));
      minus[r] = kWide ? i32(0u - u32(u64(x))) : i32(clampTo<i64>(-x, -32768, 32767));
    }
    using A = std::conditional_t<kWide, ScalarWrap32, ScalarWrap16>;
    f[column] = A::add(A::add(plus[0], plus[1]), A::add(plus[2], plus[3]));
    f[2 + column] = A::add(A::add(plus[0], plus[1]), A::add(minus[2], minus[3]));
    f[4 + column] = A::add(A::add(plus[0], minus[1]), A::add(minus[2], plus[3]));
    f[6 + column] = A::add(A::add(plus[0], minus[1]), A::add(plus[2], minus[3]));
  }
  for (int k = 0; k < 8; ++k) {
    if constexpr (kWide) {
      const i32 p = wrapMul32(f[k], scale);
      pSrcDst[k] = q6 < 6 ? wrapAdd32(p, 1 << (5 - q6)) >> (6 - q6) : i32(u32(p) << (q6 - 6));
    } else {
      const i64 p = i64(f[k]) * scale;
      pSrcDst[k] = q6 < 6 ? i16(clampTo<i64>((p + (1 << (5 - q6))) >> (6 - q6), -32768, 32767))
                          : wrap16(i32(u32(u16(wrap16(i32(p)))) << (q6 - 6)));
    }
  }
  return StatusOk;
}

PrimStatus quantInvLumaDc4x4_16s(i16* pSrcDst, i32 QP, const i16* pLevelScale) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  Rows4 r;
  loadDc16(pSrcDst, r);
  hadamard4x4Saturate<true>(r);
  const Vec factor = _mm_set1_epi16(i16(dcScale(pLevelScale, QP)));
  if (QP < 36) {
    const ScaleTerms terms = scaleTerms(1 << (5 - QP / 6), 6 - QP / 6, 0);
    for (Vec& row : r) row = scaleRow<Narrow::ShiftClamp>(row, factor, terms);
  } else {
    const Vec shift = _mm_cvtsi32_si128(QP / 6 - 6);
    for (Vec& row : r) row = _mm_sll_epi16(_mm_mullo_epi16(row, factor), shift);
  }
  storeDc16(pSrcDst, r);
  return StatusOk;
}

PrimStatus quantInvLumaDc4x4_32s(i32* pSrcDst, i32 QP, const i16* pLevelScale) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(QP) > 87) return StatusParamOutOfBounds;
  Vec r[4];
  for (int i = 0; i < 4; ++i) r[i] = load<16>(pSrcDst + 4 * i);
  lumaHadamardExact(r);
  const ScaleTerms32 terms = scaleTerms32For8x8(QP);
  const Vec factor = _mm_set1_epi32(dcScale(pLevelScale, QP));
  for (int i = 0; i < 4; ++i) store<16>(pSrcDst + 4 * i, scale32(r[i], factor, terms));
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiTransformDequantLumaDC_H264_16s_C1I, transformDequantLumaDc)
OXAVC_EXPORT(oxaiTransformDequantChromaDC_H264_16s_C1I, transformDequantChromaDc)
OXAVC_EXPORT(oxaiTransformDequantChromaDC_SISP_H264_16s_C1I, transformDequantChromaDcSpSi)
OXAVC_EXPORT(oxaiTransformQuantInvChromaDC2x2_H264_16s_C1I, quantInvChromaDc2x2<i16>)
OXAVC_EXPORT(oxaiTransformQuantInvChromaDC2x2_H264_32s_C1I, quantInvChromaDc2x2<i32>)
OXAVC_EXPORT(oxaiTransformQuantInvChromaDC2x4_H264_16s_C1I, quantInvChromaDc2x4<i16>)
OXAVC_EXPORT(oxaiTransformQuantInvChromaDC2x4_H264_32s_C1I, quantInvChromaDc2x4<i32>)
OXAVC_EXPORT(oxaiTransformQuantInvLumaDC4x4_H264_16s_C1I, quantInvLumaDc4x4_16s)
OXAVC_EXPORT(oxaiTransformQuantInvLumaDC4x4_H264_32s_C1I, quantInvLumaDc4x4_32s)

}  // namespace oxavc::h264
