// Residual arithmetic of high bit depths: 32-bit coefficients in four 32-bit lanes, samples of up to
// 16 bits. SSSE3 has no 32-bit multiply that keeps the low halves (pmulld), so products are formed
// by two pmuludq, which give the same low 32 bits for signed factors.
#pragma once

#include "common/h264_transform.h"

namespace oxavc::h264 {

// The low 32 bits of a x b in each lane.
inline Vec mulLow32(Vec a, Vec b) {
  const Vec even = _mm_mul_epu32(a, b), odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
}

// Four i16 as sign-extended i32.
inline Vec widen16(const i16* from) {
  const Vec v = load<8>(from);
  return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
}
inline Vec widenLow16(Vec v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); }
inline Vec widenHigh16(Vec v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); }

// ((c x LS + rounding) >> shiftRight) << shiftLeft, wrapping modulo 2^32.
struct ScaleTerms32 {
  Vec rounding, shiftRight, shiftLeft;
};
inline ScaleTerms32 scaleTerms32(int rounding, int shiftRight, int shiftLeft) {
  return {_mm_set1_epi32(rounding), _mm_cvtsi32_si128(shiftRight), _mm_cvtsi32_si128(shiftLeft)};
}
inline ScaleTerms32 scaleTerms32For4x4(int qp) {
  return qp < 24 ? scaleTerms32(1 << (3 - qp / 6), 4 - qp / 6, 0) : scaleTerms32(0, 0, qp / 6 - 4);
}
inline ScaleTerms32 scaleTerms32For8x8(int qp) {
  return qp < 36 ? scaleTerms32(1 << (5 - qp / 6), 6 - qp / 6, 0) : scaleTerms32(0, 0, qp / 6 - 6);
}
inline Vec scale32(Vec c, Vec ls, const ScaleTerms32& t) {
  return _mm_sll_epi32(_mm_sra_epi32(_mm_add_epi32(mulLow32(c, ls), t.rounding), t.shiftRight), t.shiftLeft);
}

// The 4x4 inverse transform of rows r[0..3], wrapping, with the final (x + 32) >> 6.
inline void inverseTransform32(Vec (&r)[4]) {
  transpose4x4_32(r[0], r[1], r[2], r[3]);
  inverse4<Wrap32>(r[0], r[1], r[2], r[3]);
  transpose4x4_32(r[0], r[1], r[2], r[3]);
  inverse4<Wrap32, true>(r[0], r[1], r[2], r[3]);
  for (Vec& row : r) row = _mm_srai_epi32(row, 6);
}

// max(0, min(v, high)) of signed 32-bit lanes, without pminsd.
inline Vec clamp32(Vec v, Vec high) {
  v = select(_mm_cmpgt_epi32(v, high), high, v);
  return _mm_andnot_si128(_mm_cmpgt_epi32(_mm_setzero_si128(), v), v);
}

// Eight 32-bit values in 0..65535 as u16, without packusdw: biased into the signed range and back.
inline Vec packU16(Vec lo, Vec hi) {
  const Vec bias = _mm_set1_epi32(32768);
  return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias)), _mm_set1_epi16(i16(-32768)));
}

// The largest sample of a bit depth, (1 << depth) - 1 formed in 32 bits with the count taken modulo 32.
constexpr i32 sampleMax(i32 bitDepth) { return i32((u32(1) << (u32(bitDepth) & 31)) - 1); }

// 4 samples of a row as 32-bit lanes.
inline Vec loadSamples4(const u16* row) { return _mm_unpacklo_epi16(load<8>(row), _mm_setzero_si128()); }

}  // namespace oxavc::h264
