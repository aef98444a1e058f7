// DC transforms of reconstruction (H.264 8.5.10, 8.5.11): the Hadamard of the 16 luma DC levels of
// an Intra_16x16 macroblock and the 2x2 transform of a 4:2:0 chroma component's DC levels, with
// their dequantisation.
#pragma once

#include "h264/recon/residual.h"
#include "h264/recon/residual_high.h"

namespace oxavc::h264 {

// The 4-point Hadamard across four registers.
template <class A>
inline void hadamard4Lanes(Vec& x0, Vec& x1, Vec& x2, Vec& x3) {
  const Vec a = A::add(x0, x1), b = A::sub(x0, x1), c = A::add(x2, x3), d = A::sub(x2, x3);
  x0 = A::add(a, c), x1 = A::sub(a, c), x2 = A::sub(b, d), x3 = A::add(b, d);
}

// f = M c M of a 4x4 block of 16-bit values in rows r[0..3] (lanes 0..3), every sum saturating;
// ColumnsFirst combines the rows before transforming within them.
template <bool ColumnsFirst>
inline void hadamard4x4Saturate(Rows4& r) {
  if constexpr (ColumnsFirst) hadamard4Lanes<Saturate16>(r[0], r[1], r[2], r[3]);
  transposePair4x4_16(r[0], r[1], r[2], r[3]);
  hadamard4Lanes<Saturate16>(r[0], r[1], r[2], r[3]);
  transposePair4x4_16(r[0], r[1], r[2], r[3]);
  if constexpr (!ColumnsFirst) hadamard4Lanes<Saturate16>(r[0], r[1], r[2], r[3]);
}

inline void loadDc16(const i16* dc, Rows4& r) {
  for (int i = 0; i < 4; ++i) r[i] = load<8>(dc + 4 * i);
}
inline void storeDc16(i16* dc, const Rows4& r) {
  for (int i = 0; i < 4; ++i) store<8>(dc + 4 * i, r[i]);
}

// The luma DC kernels of the macroblock entries: rows first, then
// sat16(((f x scale + rounding) >> shiftRight) << shiftLeft) in 32 bits. The flat form passes its
// shift (0, 1 or 2) as both rounding and shiftRight.
inline void ownTransformDequantLumaDc(i16* dc, int scale, int rounding, int shiftRight, int shiftLeft) {
  Rows4 r;
  loadDc16(dc, r);
  hadamard4x4Saturate<false>(r);
  const ScaleTerms terms = scaleTerms(rounding, shiftRight, shiftLeft);
  const Vec factor = _mm_set1_epi16(i16(scale));
  for (Vec& row : r) row = scaleRow<Narrow::ShiftClamp>(row, factor, terms);
  storeDc16(dc, r);
}

// The flat luma DC scale and shift for QP: v(QP % 6, 0) << max(0, QP / 6 - 2), and 2, 1, 0.
inline void lumaDcFlatTerms(int qp, int& scale, int& shift) {
  scale = kNormAdjust4x4ByClass[qp % 6][0] << (qp / 6 > 2 ? qp / 6 - 2 : 0);
  shift = qp < 6 ? 2 : qp < 12 ? 1 : 0;
}

// LevelScale form of the luma DC: the rule of 8.5.10 for LevelScale4x4(QP % 6, 0, 0).
inline void lumaDcScaledTerms(int qp, int& rounding, int& shiftRight, int& shiftLeft) {
  if (qp < 36) rounding = 1 << (5 - qp / 6), shiftRight = 6 - qp / 6, shiftLeft = 0;
  else rounding = 0, shiftRight = 0, shiftLeft = qp / 6 - 6;
}

// 4:2:0 chroma DC, flat: first stage saturating, second exact, then sat16((f x scale) >> 1); dst
// may be src. The second stage and the product are one pmaddwd: the pairs (a, b) and (d, e) of the
// first stage times (scale, scale) and (scale, -scale) are f x scale, which fits 32 bits for any scale
// of 16 bits.
inline void ownTransformDequantChromaDcFlat(const i16* src, i16* dst, u32 scale) {
  // a d b e as in the scaled form below, then a b a b d e d e.
  const Vec c = load<8>(src), upper = _mm_shufflelo_epi16(c, 0xEE);
  const Vec first = _mm_unpacklo_epi16(_mm_adds_epi16(c, upper), _mm_subs_epi16(c, upper));
  const Vec pairs = _mm_shuffle_epi8(first, _mm_setr_epi8(0, 1, 4, 5, 0, 1, 4, 5, 2, 3, 6, 7, 2, 3, 6, 7));
  const Vec factor = _mm_sign_epi16(_mm_set1_epi16(i16(scale)), _mm_setr_epi16(1, 1, 1, -1, 1, 1, 1, -1));
  const Vec product = _mm_madd_epi16(pairs, factor);
  store<8>(dst, _mm_packs_epi32(_mm_srai_epi32(product, 1), _mm_setzero_si128()));
}

// 4:2:0 chroma DC with a LevelScale: both stages saturating, t = sat16((f x scale) >> shiftRight),
// then the low 16 bits of t << shiftLeft.
inline void ownTransformDequantChromaDcScaled(i16* dc, i32 scale, i32 shiftLeft, i32 shiftRight) {
  // In the low four lanes: c0 c1 c2 c3, then a d b e (a = c0 + c2, b = c1 + c3, d = c0 - c2,
  // e = c1 - c3), then f = a + b, a - b, d + e, d - e, every sum saturating.
  const Vec c = load<8>(dc), upper = _mm_shufflelo_epi16(c, 0xEE);
  const Vec sums = _mm_unpacklo_epi16(_mm_adds_epi16(c, upper), _mm_subs_epi16(c, upper));
  const Vec second = _mm_shufflelo_epi16(sums, 0xEE);
  const Vec f = _mm_unpacklo_epi16(_mm_adds_epi16(sums, second), _mm_subs_epi16(sums, second));
  const Vec factor = _mm_set1_epi16(i16(scale));
  const Vec product = _mm_unpacklo_epi16(_mm_mullo_epi16(f, factor), _mm_mulhi_epi16(f, factor));
  const Vec t = _mm_packs_epi32(_mm_sra_epi32(product, _mm_cvtsi32_si128(shiftRight)), _mm_setzero_si128());
  store<8>(dc, _mm_sll_epi16(t, _mm_cvtsi32_si128(shiftLeft)));
}

}  // namespace oxavc::h264
