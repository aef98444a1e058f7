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

// Scales n values (a multiple of 4) into `out`. Where every level fits 16 bits, as conforming levels
// do, one pmaddwd of (c, sign) with (LS, 0) forms each exact product in place of two pmuludq.
inline void scaleLevels32(const i32* c, const i16* levelScale, const ScaleTerms32& t, Vec* out, int n) {
  // The short products first, each level tested as it goes; a wide level redoes the block.
  Vec wide = _mm_setzero_si128();
  for (int k = 0; k < n; k += 4) {
    const Vec v = load<16>(c + k), ls = _mm_unpacklo_epi16(load<8>(levelScale + k), _mm_setzero_si128());
    wide = _mm_or_si128(wide, _mm_xor_si128(v, _mm_srai_epi32(_mm_slli_epi32(v, 16), 16)));
    const Vec p = _mm_madd_epi16(v, ls);
    out[k / 4] = _mm_sll_epi32(_mm_sra_epi32(_mm_add_epi32(p, t.rounding), t.shiftRight), t.shiftLeft);
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(wide, _mm_setzero_si128())) != 0xffff)
    for (int k = 0; k < n; k += 4) out[k / 4] = scale32(load<16>(c + k), widen16(levelScale + k), t);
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

// A plane of 16-bit samples whose step counts samples.
struct SampleRows {
  u16* base;
  std::ptrdiff_t step;
  u16* operator[](std::ptrdiff_t y) const { return base + y * step; }
};

// Adds residual rows (four 32-bit lanes each, `Width` / 4 registers a row) to a block of samples: r is
// first limited to -limit..limit, then p + r is clipped to 0..high. With limit at least 2^17 the sum is
// the true sum clipped, for any sample.
template <int Width>
inline void addResidualHigh(SampleRows block, const Vec* r, int rows, i32 high, i32 limit) {
  if (limit <= 32767 && high <= 32767 && high >= 0) {
    // 16-bit lanes: samples biased into the signed range (p - 32768), so that a signed saturating add
    // of the limited residual gives clip(p + r, 0, 65535) - 32768; capped at high - 32768, unbiased.
    const Vec bias = _mm_set1_epi16(i16(-32768)), top16 = _mm_set1_epi16(i16(high - 32768));
    const Vec bound16 = _mm_set1_epi16(i16(limit)), low16 = _mm_set1_epi16(i16(-limit));
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < Width; x += 8) {
        const Vec* row = r + y * (Width / 4) + x / 4;
        Vec residual = _mm_packs_epi32(row[0], Width == 4 ? row[0] : row[1]);
        residual = _mm_min_epi16(_mm_max_epi16(residual, low16), bound16);
        const Vec p = Width == 4 ? load<8>(block[y] + x) : load<16>(block[y] + x);
        const Vec v = _mm_xor_si128(_mm_min_epi16(_mm_adds_epi16(_mm_xor_si128(p, bias), residual), top16), bias);
        if constexpr (Width == 4) store<8>(block[y] + x, v);
        else store<16>(block[y] + x, v);
      }
    return;
  }
  const Vec top = _mm_set1_epi32(high), bound = _mm_set1_epi32(limit), low = _mm_sub_epi32(_mm_setzero_si128(), bound);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < Width; x += 8) {
      Vec v[2];
      for (int h = 0; h < 2 && x + 4 * h < Width; ++h) {
        Vec residual = r[y * (Width / 4) + x / 4 + h];
        residual = select(_mm_cmpgt_epi32(residual, bound), bound, residual);
        residual = select(_mm_cmpgt_epi32(low, residual), low, residual);
        v[h] = clamp32(_mm_add_epi32(loadSamples4(block[y] + x + 4 * h), residual), top);
      }
      if constexpr (Width == 4) store<8>(block[y] + x, packU16(v[0], v[0]));
      else store<16>(block[y] + x, packU16(v[0], v[1]));
    }
}

// Residual limits of the adds: the bit depth's range, or one that keeps the true sum.
inline constexpr i32 kTrueSum = 1 << 17;

// The 4x4 residual of 16 coefficients: bypass, or 32-bit LevelScale dequantisation and transform.
// `scaled` receives the dequantised values where given.
inline void residual4x4High(const i32* coeffs, const i16* levelScale, const ScaleTerms32& terms, bool bypassed,
                            Vec (&r)[4], i32* scaled = nullptr) {
  if (bypassed) {
    for (int i = 0; i < 4; ++i) r[i] = load<16>(coeffs + 4 * i);
    return;
  }
  scaleLevels32(coeffs, levelScale, terms, r, 16);
  if (scaled)
    for (int i = 0; i < 4; ++i) store<16>(scaled + 4 * i, r[i]);
  inverseTransform32(r);
}

// The same for an 8x8 block; rows come out as r[2 * row + half].
inline void residual8x8High(const i32* coeffs, const i16* levelScale, const ScaleTerms32& terms, bool bypassed,
                            Vec (&r)[16]) {
  if (bypassed) {
    for (int k = 0; k < 16; ++k) r[k] = load<16>(coeffs + 4 * k);
    return;
  }
  Vec scaled[16], half[2][8];
  scaleLevels32(coeffs, levelScale, terms, scaled, 64);
  for (int i = 0; i < 8; ++i) half[0][i] = scaled[2 * i], half[1][i] = scaled[2 * i + 1];
  inverse8x8_32(half);
  const Vec rounding = _mm_set1_epi32(32);
  for (int i = 0; i < 8; ++i)
    for (int h = 0; h < 2; ++h) r[2 * i + h] = _mm_srai_epi32(_mm_add_epi32(half[h][i], rounding), 6);
}

}  // namespace oxavc::h264
