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

// The low 32 bits of a x s in each lane, for a factor s of 0..65535 held in both 16-bit halves of its
// lane (s2): with a = aH 2^16 + aL, a s = aL s + (aH s) 2^16 modulo 2^32; pmullw forms both halves'
// low words and pmulhuw the carry of aL s into the upper half. Four instructions, any a.
inline Vec mulLow32ByPair(Vec a, Vec s2) {
  return _mm_add_epi32(_mm_mullo_epi16(a, s2), _mm_slli_epi32(_mm_mulhi_epu16(a, s2), 16));
}

// True when one of the n (a multiple of 8) factors at ls is negative, which mulLow32ByPair would take
// as s + 65536.
inline bool anyNegative16(const i16* ls, int n) {
  Vec sign = _mm_setzero_si128();
  for (int k = 0; k < n; k += 8) sign = _mm_or_si128(sign, load<16>(ls + k));
  return _mm_movemask_epi8(sign) & 0xaaaa;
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

// v + 32768 lies in 0..65535 exactly where a 32-bit v fits 16 bits; allShort is true when every value
// or-ed into `biased` (each v + 32768) did.
inline Vec biasShort() { return _mm_set1_epi32(32768); }
inline bool allShort(Vec biased) { return allZero(_mm_srli_epi32(biased, 16)); }

// A cheaper test where 15 bits serve: the levels a and b packed to words with saturation, whose
// magnitudes or-ed into `magnitudes` stay below 2^14 exactly where every level's does (a saturated
// word has a magnitude of 32767 or 32768). No copy of the levels is kept for it.
inline Vec orPackedMagnitudes(Vec magnitudes, Vec a, Vec b) {
  return _mm_or_si128(magnitudes, _mm_abs_epi16(_mm_packs_epi32(a, b)));
}

// The dequantisation of one call for N positions (16 or 64): LevelScale as (f, 0) word pairs for
// pmaddwd, prepared once for all the blocks of a macroblock (and left unprepared where no block is
// dequantised). Where the shift is to the left and every LS << shift still fits 16 bits, f holds it,
// and the product alone is the scaled value.
template <int N>
struct LevelFactors32 {
  enum class After { Nothing, Round, Full };  // what follows the product
  Vec factor[N / 4];
  ScaleTerms32 terms;
  const i16* levelScale;
  After after;

  // The rules of 8.5.12.1 (N = 16) and 8.5.13.1 (N = 64) for QP'.
  void prepare(const i16* scales, int qp) {
    constexpr int kPoint = N == 16 ? 4 : 6;  // the shift is qp / 6 - kPoint
    if (qp < 6 * kPoint) prepare(scales, 1 << (kPoint - 1 - qp / 6), kPoint - qp / 6, 0);
    else prepare(scales, 0, 0, qp / 6 - kPoint);
  }
  void prepare(const i16* scales, int rounding, int shiftRight, int shiftLeft) {
    terms = scaleTerms32(rounding, shiftRight, shiftLeft);
    levelScale = scales;
    const Vec zero = _mm_setzero_si128(), count = _mm_cvtsi32_si128(shiftLeft);
    Vec lost = zero;
    for (int k = 0; k < N; k += 8) {
      const Vec ls = load<16>(scales + k), shifted = _mm_sll_epi16(ls, count);
      lost = _mm_or_si128(lost, _mm_xor_si128(_mm_sra_epi16(shifted, count), ls));
      factor[k / 4] = _mm_unpacklo_epi16(shifted, zero), factor[k / 4 + 1] = _mm_unpackhi_epi16(shifted, zero);
    }
    after = shiftLeft > 0 ? After::Nothing : After::Round;
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(lost, zero)) != 0xffff) {
      // A factor outgrows 16 bits: plain LevelScale, shifted after the product.
      after = After::Full;
      for (int k = 0; k < N; k += 8) {
        const Vec ls = load<16>(scales + k);
        factor[k / 4] = _mm_unpacklo_epi16(ls, zero), factor[k / 4 + 1] = _mm_unpackhi_epi16(ls, zero);
      }
    }
  }
};

// What follows a LevelFactors32 product p by the rule `after`: nothing, the rounding and right shift,
// or both and the left shift. A rule known at compile time folds to its own steps.
template <class After>
[[gnu::always_inline]] inline Vec afterProduct(Vec p, After after, const ScaleTerms32& t) {
  if (after == After::Nothing) return p;
  const Vec shifted = _mm_sra_epi32(_mm_add_epi32(p, t.rounding), t.shiftRight);
  return after == After::Round ? shifted : _mm_sll_epi32(shifted, t.shiftLeft);
}

// The scaled values of the four levels v at positions 4k..4k+3, each level within 16 bits.
template <int N>
inline Vec dequantizeShort(Vec v, const LevelFactors32<N>& f, int k) {
  return afterProduct(_mm_madd_epi16(v, f.factor[k]), f.after, f.terms);
}

// The scaled values of the N levels at c, wrapping modulo 2^32 as scale32 does.
template <int N>
inline void dequantize32(const i32* c, const LevelFactors32<N>& f, Vec (&out)[N / 4]) {
  Vec wide = _mm_setzero_si128();
  for (int k = 0; k < N / 4; ++k) {
    const Vec v = load<16>(c + 4 * k);
    wide = _mm_or_si128(wide, _mm_add_epi32(v, biasShort()));
    out[k] = dequantizeShort(v, f, k);
  }
  if (!allShort(wide))
    for (int k = 0; k < N / 4; ++k) out[k] = scale32(load<16>(c + 4 * k), widen16(f.levelScale + 4 * k), f.terms);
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
// The terms of a 16-bit add: samples biased into the signed range (p - 32768), so that a signed
// saturating add of the limited residual gives clip(p + r, 0, 65535) - 32768; capped at high - 32768,
// unbiased. Right where limit and high are at most 32767.
struct AddTerms16 {
  Vec bias, top, bound, low;
};
inline AddTerms16 addTerms16(i32 high, i32 limit) {
  return {_mm_set1_epi16(i16(-32768)), _mm_set1_epi16(i16(high - 32768)), _mm_set1_epi16(i16(limit)),
          _mm_set1_epi16(i16(-limit))};
}
inline bool fitsAdd16(i32 high, i32 limit) { return limit <= 32767 && high <= 32767 && high >= 0; }
// p + r clipped to 0..high, for a residual already within -limit..limit.
inline Vec addClipped16(Vec p, Vec limited, const AddTerms16& t) {
  return _mm_xor_si128(_mm_min_epi16(_mm_adds_epi16(_mm_xor_si128(p, t.bias), limited), t.top), t.bias);
}
inline Vec addLimited16(Vec p, Vec residual, const AddTerms16& t) {
  return addClipped16(p, _mm_min_epi16(_mm_max_epi16(residual, t.low), t.bound), t);
}

// Two 4x4 blocks side by side without levels of their own: their residuals (dc + 32) >> 6, wrapping in
// 32 bits as the block path forms them, added as one 8-wide block with 16-bit adds (fitsAdd16).
inline void addDcPairHigh(SampleRows rows, const i32* pairDc, const AddTerms16& terms) {
  const Vec residual = _mm_srai_epi32(_mm_add_epi32(load<8>(pairDc), _mm_set1_epi32(32)), 6);
  const Vec pair = _mm_shuffle_epi8(_mm_packs_epi32(residual, residual),
                                    _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3));
  for (int y = 0; y < 4; ++y) store<16>(rows[y], addLimited16(load<16>(rows[y]), pair, terms));
}

// Adds residual rows (four 32-bit lanes each, `Width` / 4 registers a row) to a block of samples: r is
// first limited to -limit..limit, then p + r is clipped to 0..high. With limit at least 2^17 the sum is
// the true sum clipped, for any sample.
template <int Width>
inline void addResidualHigh(SampleRows block, const Vec* r, int rows, i32 high, i32 limit) {
  if (fitsAdd16(high, limit)) {
    const AddTerms16 terms = addTerms16(high, limit);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < Width; x += 8) {
        const Vec* row = r + y * (Width / 4) + x / 4;
        const Vec residual = _mm_packs_epi32(row[0], Width == 4 ? row[0] : row[1]);
        const Vec p = Width == 4 ? load<8>(block[y] + x) : load<16>(block[y] + x);
        const Vec v = addLimited16(p, residual, terms);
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

// The 4x4 residual of 16 coefficients: the levels themselves without factors (bypass), or 32-bit
// LevelScale dequantisation and transform. `scaled` receives the dequantised values where given.
inline void residual4x4High(const i32* coeffs, const LevelFactors32<16>* factors, Vec (&r)[4], i32* scaled = nullptr) {
  if (!factors) {
    for (int i = 0; i < 4; ++i) r[i] = load<16>(coeffs + 4 * i);
    return;
  }
  dequantize32(coeffs, *factors, r);
  if (scaled)
    for (int i = 0; i < 4; ++i) store<16>(scaled + 4 * i, r[i]);
  inverseTransform32(r);
}

// The 2-D inverse 8x8 transform of 32-bit values, wrapping, rows first, with the final
// (x + 32) >> 6, into `out` in raster order. `scaled(k)` gives positions 4k..4k+3 (row k / 2, columns
// 4 (k & 1) onwards), each read once. The row pass takes four rows at a time, so that its eight
// columns and their butterflies fit the registers; the column pass then takes four columns at a time,
// and the passes meet in memory. Where rows 4..7 (zeroLower) or columns 4..7 (zeroRight) hold only
// zeros, as in most coded blocks of real pictures, those quadrants are neither read nor transposed.
template <class Scaled>
inline void inverse8x8High(Scaled scaled, bool zeroLower, bool zeroRight, i32* out) {
  const Vec zero = _mm_setzero_si128();
  alignas(16) i32 rowPass[64];  // the row transforms, in raster order
  for (int h = 0; h < 2 - zeroLower; ++h) {
    Vec column[8];  // column j of rows 4h..4h+3
    for (int q = 0; q < 2; ++q) {
      Vec* c = column + 4 * q;
      if (q && zeroRight) {
        c[0] = c[1] = c[2] = c[3] = zero;
        continue;
      }
      for (int l = 0; l < 4; ++l) c[l] = scaled(2 * (4 * h + l) + q);
      transpose4x4_32(c[0], c[1], c[2], c[3]);
    }
    inverse8<Wrap32, Grouping::Paired>(column);
    for (int q = 0; q < 2; ++q) {
      Vec* c = column + 4 * q;
      transpose4x4_32(c[0], c[1], c[2], c[3]);
      for (int l = 0; l < 4; ++l) store<16>(rowPass + 8 * (4 * h + l) + 4 * q, c[l]);
    }
  }
  if (zeroLower)
    for (int i = 32; i < 64; i += 4) store<16>(rowPass + i, zero);
  const Vec rounding = _mm_set1_epi32(32);
  for (int q = 0; q < 2; ++q) {
    Vec row[8];  // columns 4q..4q+3 of row i
    for (int i = 0; i < 8; ++i) row[i] = load<16>(rowPass + 8 * i + 4 * q);
    inverse8<Wrap32, Grouping::Paired>(row);
    for (int i = 0; i < 8; ++i) store<16>(out + 8 * i + 4 * q, _mm_srai_epi32(_mm_add_epi32(row[i], rounding), 6));
  }
}

// What the residual stages saw of an 8x8 block's scaled values, for the forms that tell a block
// without AC after scaling: the value at position 0 and the or of all the others.
struct ScaledAc {
  Vec ac;
  i32 dc;
  bool none() const { return allZero(ac); }
};
// The or of the scaled values of positions 4k..4k+3 into ac, leaving out position 0.
inline Vec orAc(Vec ac, Vec v, int k) {
  return _mm_or_si128(ac, k ? v : _mm_and_si128(v, _mm_setr_epi32(0, -1, -1, -1)));
}

// The residual of an 8x8 block of levels into `out`, which may be the levels. The levels are looked
// at once first: a zero level scales to zero, so the zero quadrants show in them, and where all fit
// 16 bits (as conforming levels do) each is scaled by one pmaddwd as the row pass reads it. With
// TakeAc, `scaled` sees every scaled value.
template <bool TakeAc = false>
inline void residual8x8High(const i32* coeffs, const LevelFactors32<64>& factors, i32* out,
                            ScaledAc* scaled = nullptr) {
  Vec wide = _mm_setzero_si128(), lower = _mm_setzero_si128(), right = _mm_setzero_si128();
  for (int i = 0; i < 8; ++i) {
    const Vec a = load<16>(coeffs + 8 * i), b = load<16>(coeffs + 8 * i + 4);
    wide = _mm_or_si128(wide, _mm_or_si128(_mm_add_epi32(a, biasShort()), _mm_add_epi32(b, biasShort())));
    right = _mm_or_si128(right, b);
    if (i >= 4) lower = _mm_or_si128(lower, _mm_or_si128(a, b));
  }
  const bool zeroLower = allZero(lower), zeroRight = allZero(right);
  Vec ac = _mm_setzero_si128();
  i32 dc = 0;
  const auto take = [&](Vec v, int k) {
    if constexpr (TakeAc) {
      ac = orAc(ac, v, k);
      if (k == 0) dc = _mm_cvtsi128_si32(v);
    }
    return v;
  };
  if (allShort(wide))
    inverse8x8High([&](int k) { return take(dequantizeShort(load<16>(coeffs + 4 * k), factors, k), k); }, zeroLower,
                   zeroRight, out);
  else
    inverse8x8High(
        [&](int k) {
          return take(scale32(load<16>(coeffs + 4 * k), widen16(factors.levelScale + 4 * k), factors.terms), k);
        },
        zeroLower, zeroRight, out);
  if constexpr (TakeAc) *scaled = {ac, dc};
}

// The 8x8 residual of levels that all fit 16 bits, with scaled magnitudes small enough for 16-bit
// lanes, added to the block (residual limited to -high..high, sum clipped to 0..high); the coefficient
// buffer receives the residual. False, with nothing written, for any other block.
//
// The scaled values are tested by inverse8x8Within16, which keeps every value of both passes of
// 8.5.13.2, with the final + 32, in 16 bits: then 16-bit lanes give the exact result. They are taken
// saturated to 16 bits: one that saturates has a magnitude beyond the bound on its own, so the test
// does not change. With TakeAc, `scaled` sees every scaled value.
//
// The levels are tested first, in a pass of their own: tested as they are scaled, they stay live
// until the test and crowd the registers; for the same reason the kernel is not inlined into the
// callers, whose other paths load the same levels. The rule after the product is a template
// argument, taken once for the call.
template <typename LevelFactors32<64>::After A, bool TakeAc = false>
[[gnu::noinline]] inline bool add8x8Short(SampleRows block, i32* coeffs, const LevelFactors32<64>& f, i32 high,
                                          ScaledAc* scaled = nullptr) {
  Vec wide = _mm_setzero_si128();
  for (int k = 0; k < 16; ++k) wide = _mm_or_si128(wide, _mm_add_epi32(load<16>(coeffs + 4 * k), biasShort()));
  if (!allShort(wide)) return false;
  coeffs = asComputed(coeffs);  // loaded again as they are scaled, not kept from the test
  const auto scaledAt = [&](int k) {
    return afterProduct(_mm_madd_epi16(load<16>(coeffs + 4 * k), f.factor[k]), A, f.terms);
  };
  Vec ac = _mm_setzero_si128(), rows[8];
  for (int i = 0; i < 8; ++i) {
    const Vec sa = scaledAt(2 * i), sb = scaledAt(2 * i + 1);
    if constexpr (TakeAc) ac = orAc(_mm_or_si128(ac, sb), sa, 2 * i);
    rows[i] = _mm_packs_epi32(sa, sb);
  }
  if (!inverse8x8Within16(rows)) return false;
  if constexpr (TakeAc) *scaled = {ac, i16(_mm_extract_epi16(rows[0], 0))};
  inverse8x8_16<Exact16, Grouping::Paired>(rows);
  const AddTerms16 terms = addTerms16(high, high);
  const Vec rounding = _mm_set1_epi16(32), zero = _mm_setzero_si128();
  for (int i = 0; i < 8; ++i) {
    const Vec r = _mm_srai_epi16(_mm_add_epi16(rows[i], rounding), 6), sign = _mm_cmpgt_epi16(zero, r);
    store<16>(coeffs + 8 * i, _mm_unpacklo_epi16(r, sign)), store<16>(coeffs + 8 * i + 4, _mm_unpackhi_epi16(r, sign));
    store<16>(block[i], addLimited16(load<16>(block[i]), r, terms));
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Pairs of 4x4 blocks in 16-bit lanes.

// The magnitudes of the four rows (or columns) r, two blocks side by side, summed in each lane with
// unsigned saturation.
inline Vec laneMagnitudes16(const Vec (&r)[4]) {
  return _mm_adds_epu16(_mm_adds_epu16(_mm_abs_epi16(r[0]), _mm_abs_epi16(r[1])),
                        _mm_adds_epu16(_mm_abs_epi16(r[2]), _mm_abs_epi16(r[3])));
}
// All ones in the lanes whose sum m is at most 8183: where every lane's is, each block's sum is at
// most 32732. No value of a 1-D pass exceeds the sum of the magnitudes of its inputs, so then no stage
// of the plain 16-bit transform, with its 32 inside, wraps. A test of lanes without a horizontal sum:
// the saturating sums stay above 8183 once past it.
inline Vec lanesFit16(Vec m) { return _mm_cmpeq_epi16(_mm_subs_epu16(m, _mm_set1_epi16(8183)), _mm_setzero_si128()); }
// The bound itself, each block's sum at most 32735, from the lane sums m: the block's sum is at most
// 2 sum(m >> 1) + 4, which pmaddwd forms from positive words, and a lane that saturated has a half
// beyond the bound on its own. A second test, for the blocks that a large DC value puts beyond the
// test of lanes.
inline bool blocksFit16(Vec m) {
  const Vec halves = _mm_madd_epi16(_mm_srli_epi16(m, 1), _mm_set1_epi16(1));
  const Vec sums = _mm_add_epi32(halves, _mm_shuffle_epi32(halves, 0xb1));
  return !_mm_movemask_epi8(_mm_cmpgt_epi32(sums, _mm_set1_epi32(16365)));
}

// The factors of addPairShort for the blocks of one call, from its LevelFactors32: row i's (for both
// blocks, in 16-bit lanes, where nothing follows the product), position 0 scaled to 0 where the DC
// values join apart (dcApart), and their magnitudes. Not usable where the adds do not fit 16 bits, or
// for a factor of -32768, which no scaling list gives: it has no magnitude in 16 bits (pabsw leaves it
// negative, and its negative term could cancel a positive one within a pmaddwd pair).
template <typename LevelFactors32<16>::After A>
struct PairFactors {
  Vec factor[4], magnitude[4];
  bool usable;
  PairFactors(const LevelFactors32<16>& f, bool dcApart, i32 high, i32 limit) {
    constexpr bool kWords = A == LevelFactors32<16>::After::Nothing;
    Vec any = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
      factor[i] = i || !dcApart ? f.factor[i] : _mm_and_si128(f.factor[0], _mm_setr_epi32(0, -1, -1, -1));
      if constexpr (kWords)
        factor[i] = _mm_shuffle_epi8(factor[i], _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 0, 1, 4, 5, 8, 9, 12, 13));
      magnitude[i] = _mm_abs_epi16(factor[i]);
      any = _mm_or_si128(any, magnitude[i]);
    }
    usable = fitsAdd16(high, limit) && (!kWords || !(_mm_movemask_epi8(any) & 0xaaaa));
  }
};

// The levels of a block without them, for addPairShort.
alignas(16) inline constexpr i32 kNoLevels32[16] = {};

// Two 4x4 blocks side by side, of a call's 32-bit levels on 16-bit samples, in one set of 16-bit
// registers. Where every level fits 16 bits and the scaled values pass the tests below, no value of
// the transform leaves 16 bits, so that it equals the 32-bit one; its last step, (x + 32) >> 6, is
// pmulhrsw by 512, which cannot overflow. False, with nothing written, for any other pair. Absent
// levels (null) are zeros, and their residual goes to `scratch`. Where the DC values join apart (the
// factors scale position 0 to 0) they come as `dc`, already in lanes 0 and 4 (saturated to 16 bits:
// one that saturates fails the test); otherwise `dc` and `dcMagnitude` are zero. The coefficient
// buffers receive the residual; it lies in -512..512, so that a limit of 512 or more (Limit false)
// does not change it.
//
// With nothing after the product (the scaled value is c x F, F in 16 bits) the levels are saturated to
// 16 bits and multiplied in 16-bit lanes by the factors of PairFactors. The test is the bound itself:
// the sum over each block of |c| x |F| (pmaddwd of c with |F| given c's sign) and |DC| + 1 (in
// `dcMagnitude`, lanes 0 and 2 of 32 bits) at most 32767. No value of a 1-D pass exceeds the sum of
// the magnitudes of its inputs, so that no product or stage then wraps. A level that saturated has a
// term beyond 32767 unless its factor is 0, whose product is 0 either way: a factor here is LevelScale
// shifted left, even, so at least 2 where it is not 0. No factor is -32768 (PairFactors is then not
// usable). Each pmaddwd sum is below 2^31; where their or stays below 2^15 the block sums are exact,
// and where it does not the pair fails.
// Otherwise pmaddwd scales each level of 16 bits exactly, with the (F, 0) word pairs of LevelFactors32,
// and the saturated values pass lanesFit16 or blocksFit16.
template <typename LevelFactors32<16>::After A, bool Limit>
inline bool addPairShort(SampleRows pair, i32* left, i32* right, Vec dc, Vec dcMagnitude, const PairFactors<A>& f,
                         const ScaleTerms32& scaling, const AddTerms16& terms, i32* scratch) {
  using After = LevelFactors32<16>::After;
  // Loaded and stored alike whatever the source (the compiler would otherwise branch to each access).
  const i32* l = asComputed(left ? left : kNoLevels32);
  const i32* r = asComputed(right ? right : kNoLevels32);
  Vec wide = _mm_setzero_si128(), rows[4];
  Vec terms32 = _mm_setzero_si128(), sums = dcMagnitude;
  for (int i = 0; i < 4; ++i) {
    const Vec a = load<16>(l + 4 * i), b = load<16>(r + 4 * i);
    if constexpr (A == After::Nothing) {
      const Vec c = _mm_packs_epi32(a, b);
      const Vec m = _mm_madd_epi16(c, _mm_sign_epi16(f.magnitude[i], c));
      terms32 = _mm_or_si128(terms32, m), sums = _mm_add_epi32(sums, m);
      rows[i] = _mm_mullo_epi16(c, f.factor[i]);
    } else {
      wide = _mm_or_si128(wide, _mm_or_si128(_mm_add_epi32(a, biasShort()), _mm_add_epi32(b, biasShort())));
      rows[i] = _mm_packs_epi32(afterProduct(_mm_madd_epi16(a, f.factor[i]), A, scaling),
                                afterProduct(_mm_madd_epi16(b, f.factor[i]), A, scaling));
    }
  }
  rows[0] = _mm_or_si128(rows[0], dc);
  if constexpr (A == After::Nothing) {
    sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, 0xb1));  // each block's in both of its lanes
    if (!allZero(_mm_srli_epi32(_mm_or_si128(terms32, sums), 15))) return false;
  } else {
    // The test of lanes first; a large DC value can fail it but not that of the blocks.
    const Vec m = laneMagnitudes16(rows);
    const Vec fits = lanesFit16(m);
    if (!allShort(wide) || !(_mm_movemask_epi8(fits) == 0xffff || blocksFit16(m))) return false;
  }
  inverse4x4Pair<Wrap16, false>(rows[0], rows[1], rows[2], rows[3]);
  i32* const leftOut = asComputed(left ? left : scratch);
  i32* const rightOut = asComputed(right ? right : scratch);
  const Vec zero = _mm_setzero_si128();
  for (int i = 0; i < 4; ++i) {
    const Vec residual = _mm_mulhrs_epi16(rows[i], _mm_set1_epi16(512)), sign = _mm_cmpgt_epi16(zero, residual);
    store<16>(leftOut + 4 * i, _mm_unpacklo_epi16(residual, sign));
    store<16>(rightOut + 4 * i, _mm_unpackhi_epi16(residual, sign));
    const Vec limited = Limit ? _mm_min_epi16(_mm_max_epi16(residual, terms.low), terms.bound) : residual;
    store<16>(pair[i], addClipped16(load<16>(pair[i]), limited, terms));
  }
  return true;
}

}  // namespace oxavc::h264
