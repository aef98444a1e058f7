// Residual kernels of 8-bit reconstruction: dequantise one 4x4 block or two side by side, replace
// coefficient 0 by a dequantised DC, inverse-transform (H.264 8.5.12) and add to the prediction; the
// DC-only and transform-bypass shortcuts; the same for 8x8 blocks (8.5.13).
//
// A 4x4 pass works on two blocks at once: register i holds row i of the left block in lanes 0..3 and
// of the right block in lanes 4..7. A single block leaves the upper lanes unused.
#pragma once

#include <cstring>

#include "common/h264_transform.h"

namespace oxavc::h264 {

using Rows4 = Vec[4];

// Two 4-value rows, one from each pointer, as the low and high halves of a register.
inline Vec loadPairRow(const void* left, const void* right) {
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(load<8>(left)), static_cast<const double*>(right)));
}

// The rows of a 4x4 block of 16-bit values (coefficients or factors), the right block's in the
// upper lanes (the left again for a single block).
inline void loadBlockRows(const i16* left, const i16* right, Rows4& r) {
  for (int i = 0; i < 4; ++i) r[i] = loadPairRow(left + 4 * i, right + 4 * i);
}
inline void storeBlockRows(i16* left, i16* right, const Rows4& r, bool pair) {
  for (int i = 0; i < 4; ++i) {
    store<8>(left + 4 * i, r[i]);
    if (pair) _mm_storeh_pd(reinterpret_cast<double*>(right + 4 * i), _mm_castsi128_pd(r[i]));
  }
}

// Stores rows i and i + 1 of 8 bytes from the low and high half of a register.
inline void storeRowPair(Rows<u8> rows, int i, Vec pair) {
  store<8>(rows[i], pair);
  _mm_storeh_pd(reinterpret_cast<double*>(rows[i + 1]), _mm_castsi128_pd(pair));
}

// Flat dequantisation: the low 16 bits of c x normAdjust << QP / 6.
inline void dequantFlat(Rows4& r, int qp) {
  const i16* factors = reinterpret_cast<const i16*>(kFlatDequant4x4[std::size_t(qp)].data());
  for (int i = 0; i < 4; ++i)
    r[i] = _mm_mullo_epi16(r[i], _mm_unpacklo_epi64(load<8>(factors + 4 * i), load<8>(factors + 4 * i)));
}

// How a LevelScale dequantisation narrows t = (c x LS + rounding) >> shiftRight to 16 bits and
// applies shiftLeft: keep the low 16 bits then shift in 16 (Wrap), clamp then shift in 16 (Clamp),
// or shift in 32 then clamp (ShiftClamp).
enum class Narrow { Wrap, Clamp, ShiftClamp };

struct ScaleTerms {
  Vec rounding;  // in every 32-bit lane
  Vec shiftRight, shiftLeft;
  Vec halfShift, highShift;  // shiftRight - 1 and 16 - shiftRight, for the wrapping form
  bool productOnly;          // no rounding and no right shift: t is c x LS
};

// Every caller's rounding is 2^(shiftRight - 1) when it shifts right, and it then shifts no further
// left (8.5.10, 8.5.12.1, 8.5.13.1), except the flat luma DC, which narrows by ShiftClamp.
inline ScaleTerms scaleTerms(int rounding, int shiftRight, int shiftLeft) {
  return {_mm_set1_epi32(rounding),          _mm_cvtsi32_si128(shiftRight),      _mm_cvtsi32_si128(shiftLeft),
          _mm_cvtsi32_si128(shiftRight - 1), _mm_cvtsi32_si128(16 - shiftRight), rounding == 0 && shiftRight == 0};
}

// The 4x4 rule of 8.5.12.1 as terms.
inline ScaleTerms scaleTerms4x4(int qp) {
  return qp < 24 ? scaleTerms(1 << (3 - qp / 6), 4 - qp / 6, 0) : scaleTerms(0, 0, qp / 6 - 4);
}

template <Narrow N>
inline Vec scaleRow(Vec c, Vec ls, const ScaleTerms& t) {
  // A bare product: its low 16 bits are pmullw's, and pmulhw gives the rest to clamp.
  if (N == Narrow::Wrap && t.productOnly) return _mm_sll_epi16(_mm_mullo_epi16(c, ls), t.shiftLeft);
  if (N != Narrow::Wrap && t.productOnly) {
    const Vec low = _mm_mullo_epi16(c, ls), high = _mm_mulhi_epi16(c, ls);
    const Vec p0 = _mm_unpacklo_epi16(low, high), p1 = _mm_unpackhi_epi16(low, high);
    if constexpr (N == Narrow::Clamp) return _mm_sll_epi16(_mm_packs_epi32(p0, p1), t.shiftLeft);
    else return _mm_packs_epi32(_mm_sll_epi32(p0, t.shiftLeft), _mm_sll_epi32(p1, t.shiftLeft));
  }
  if constexpr (N == Narrow::Wrap) {
    // With p = c x LS = high x 2^16 + low (low unsigned) and s = shiftRight, the low 16 bits of
    // (p + 2^(s - 1)) >> s are those of high << (16 - s) plus (low + 2^(s - 1)) >> s, and the latter
    // is the rounding mean of low >> (s - 1) and 0, formed in 17 bits.
    const Vec low = _mm_mullo_epi16(c, ls), high = _mm_mulhi_epi16(c, ls);
    const Vec rounded = _mm_avg_epu16(_mm_srl_epi16(low, t.halfShift), _mm_setzero_si128());
    return _mm_add_epi16(_mm_sll_epi16(high, t.highShift), rounded);
  }
  // The 32-bit products from pmullw and pmulhw, then the rounding and the shift. Both clamping forms
  // are one here: a rounding form has no left shift.
  const Vec low = _mm_mullo_epi16(c, ls), high = _mm_mulhi_epi16(c, ls);
  const Vec lo = _mm_add_epi32(_mm_unpacklo_epi16(low, high), t.rounding);
  const Vec hi = _mm_add_epi32(_mm_unpackhi_epi16(low, high), t.rounding);
  return _mm_packs_epi32(_mm_sra_epi32(lo, t.shiftRight), _mm_sra_epi32(hi, t.shiftRight));
}

template <Narrow N>
inline void dequantScaled(Rows4& r, const i16* levelScale, const ScaleTerms& t) {
  for (int i = 0; i < 4; ++i)
    r[i] = scaleRow<N>(r[i], _mm_unpacklo_epi64(load<8>(levelScale + 4 * i), load<8>(levelScale + 4 * i)), t);
}

// Coefficient 0 of the left and the right block.
inline void setDc(Rows4& r, int left, int right) { r[0] = _mm_insert_epi16(_mm_insert_epi16(r[0], left, 0), right, 4); }
// The same from `words`, which holds them in lanes 0 and 4 and zeros elsewhere, as pshufb picks them
// from a register of DC values.
inline void setDcWords(Rows4& r, Vec words) {
  r[0] = _mm_or_si128(_mm_and_si128(r[0], _mm_setr_epi16(0, -1, -1, -1, 0, -1, -1, -1)), words);
}

// Where a saturating 4x4 transform adds its 32: to the even terms before the last stage (Inside), or
// to each output (After).
enum class Rounding { Inside, After };

// The inverse transform in saturating 16-bit arithmetic, giving the residual rows, from the columns
// of two blocks side by side (rows with the blocks' words alternating where Interleaved).
template <Rounding R = Rounding::Inside, bool Interleaved = false>
inline void inverseTransformColumns(Rows4& r) {
  inverse4x4PairColumns<Saturate16, R == Rounding::Inside, Interleaved>(r[0], r[1], r[2], r[3]);
  for (Vec& row : r) {
    if constexpr (R == Rounding::After) row = _mm_adds_epi16(row, _mm_set1_epi16(32));
    row = _mm_srai_epi16(row, 6);
  }
}
// The same from rows.
template <Rounding R = Rounding::Inside>
inline void inverseTransform(Rows4& r) {
  transposePair4x4_16(r[0], r[1], r[2], r[3]);
  inverseTransformColumns<R>(r);
}

// Adds the residual to the prediction (16-bit saturating add, then 0..255) and writes the block. All
// prediction rows are read first, so prediction and destination may be one block.
template <int Blocks>
inline void addToPrediction(Rows<const u8> pred, Rows<u8> dst, const Rows4& r) {
  const Vec zero = _mm_setzero_si128();
  Vec p[4];
  for (int i = 0; i < 4; ++i) p[i] = _mm_unpacklo_epi8(load<4 * Blocks>(pred[i]), zero);
  if constexpr (Blocks == 2) {
    for (int i = 0; i < 4; i += 2)
      storeRowPair(dst, i, _mm_packus_epi16(_mm_adds_epi16(p[i], r[i]), _mm_adds_epi16(p[i + 1], r[i + 1])));
  } else {
    for (int i = 0; i < 4; ++i) store<4>(dst[i], _mm_packus_epi16(_mm_adds_epi16(p[i], r[i]), p[i]));
  }
}

// The residual (DC + 32) >> 6 of a block without AC coefficients, formed without overflow.
constexpr int dcOnlyResidual(int dc) { return (dc + 32) >> 6; }

// A DC-only residual r (-512..512) is added to bytes as the unsigned saturating add of max(r, 0) and
// subtraction of max(-r, 0), which is clip(sample + r, 0, 255).
template <int Blocks>
inline void addDcOnly(Rows<const u8> pred, Rows<u8> dst, int leftDc, int rightDc) {
  const auto spread = [](int left, int right) {
    const auto bytes = [](int v) { return u64(u32(clampTo(v, 0, 255)) * 0x01010101u); };
    return _mm_cvtsi64_si128(i64(bytes(left) | bytes(right) << 32));
  };
  const int left = dcOnlyResidual(leftDc), right = dcOnlyResidual(rightDc);
  const Vec up = spread(left, right), down = spread(-left, -right);
  Vec p[4];
  for (int i = 0; i < 4; ++i) p[i] = load<4 * Blocks>(pred[i]);
  for (int i = 0; i < 4; ++i) store<4 * Blocks>(dst[i], _mm_subs_epu8(_mm_adds_epu8(p[i], up), down));
}

// The DC-only residuals of the sixteen 4x4 blocks of a macroblock (dc in raster order of the blocks)
// added in place: pmulhrsw by 512 is (dc + 32) >> 6 without overflow, and each 16-sample row takes the
// four residuals of its blocks.
inline void addDcOnly16x16(Rows<u8> mb, const i16* dc) {
  const Vec scale = _mm_set1_epi16(512), zero = _mm_setzero_si128();
  const Vec r0 = _mm_mulhrs_epi16(load<16>(dc), scale), r1 = _mm_mulhrs_epi16(load<16>(dc + 8), scale);
  const Vec up = _mm_packus_epi16(r0, r1), down = _mm_packus_epi16(_mm_sub_epi16(zero, r0), _mm_sub_epi16(zero, r1));
  Vec spread = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  for (int by = 0; by < 16; by += 4, spread = _mm_add_epi8(spread, _mm_set1_epi8(4))) {
    const Vec u = _mm_shuffle_epi8(up, spread), d = _mm_shuffle_epi8(down, spread);
    for (int y = by; y < by + 4; ++y) store<16>(mb[y], _mm_subs_epu8(_mm_adds_epu8(load<16>(mb[y]), u), d));
  }
}

// ----------------------------------------------------------------------------------------------
// One block packed in two registers: rows 0 and 1, rows 2 and 3 (the coefficients' own layout).

struct Packed4x4 {
  Vec r01, r23;
};

inline Packed4x4 loadPacked(const i16* c) { return {load<16>(c), load<16>(c + 8)}; }
inline void storePacked(i16* c, const Packed4x4& b) {
  store<16>(c, b.r01);
  store<16>(c + 8, b.r23);
}
inline void dequantFlat(Packed4x4& b, int qp) {
  const i16* factors = reinterpret_cast<const i16*>(kFlatDequant4x4[std::size_t(qp)].data());
  b.r01 = _mm_mullo_epi16(b.r01, load<16>(factors)), b.r23 = _mm_mullo_epi16(b.r23, load<16>(factors + 8));
}
template <Narrow N>
inline void dequantScaled(Packed4x4& b, const i16* levelScale, const ScaleTerms& t) {
  b.r01 = scaleRow<N>(b.r01, load<16>(levelScale), t), b.r23 = scaleRow<N>(b.r23, load<16>(levelScale + 8), t);
}
inline void setDc(Packed4x4& b, int dc) { b.r01 = _mm_insert_epi16(b.r01, dc, 0); }

// Transposes the packed block: rows in, columns out (columns 0 and 1, columns 2 and 3).
inline void transposePacked(Vec& x, Vec& y) {
  const Vec a = _mm_unpacklo_epi16(x, y), b = _mm_unpackhi_epi16(x, y);
  x = _mm_unpacklo_epi16(a, b), y = _mm_unpackhi_epi16(a, b);
}

// The columns of two packed blocks side by side, as transposePair4x4_16 gives them from their rows:
// register j holds column j of the left block in lanes 0..3 and of the right one in lanes 4..7.
inline void pairColumns(Packed4x4 left, Packed4x4 right, Rows4& c) {
  transposePacked(left.r01, left.r23), transposePacked(right.r01, right.r23);
  c[0] = _mm_unpacklo_epi64(left.r01, right.r01), c[1] = _mm_unpackhi_epi64(left.r01, right.r01);
  c[2] = _mm_unpacklo_epi64(left.r23, right.r23), c[3] = _mm_unpackhi_epi64(left.r23, right.r23);
}

// The 4-point butterfly on packed lines: (v0 | v1), (v2 | v3) in, (o0 | o1), (o3 | o2) out. The
// low halves of x + y and x - y are e = v0 + v2 and f = v0 - v2; the high halves of x + (y >> 1) and
// (x >> 1) - y are h = v1 + (v3 >> 1) and g = (v1 >> 1) - v3 (the other halves are not used).
template <class A, bool Round>
inline void inverse4Packed(Vec& x, Vec& y) {
  const Vec sum = A::add(x, y), difference = A::sub(x, y);
  const Vec h = A::add(x, A::template sar<1>(y)), g = A::sub(A::template sar<1>(x), y);
  Vec ef = _mm_unpacklo_epi64(sum, difference);
  if constexpr (Round) ef = A::add(ef, A::splat(32));
  const Vec hg = _mm_unpackhi_epi64(h, g);
  x = A::add(ef, hg), y = A::sub(ef, hg);
}

// The saturating inverse transform of a packed block, rows first, giving the residual in row order.
template <Rounding R = Rounding::Inside>
inline void inverseTransform(Packed4x4& b) {
  transposePacked(b.r01, b.r23);
  inverse4Packed<Saturate16, false>(b.r01, b.r23);
  b.r23 = _mm_shuffle_epi32(b.r23, 0x4e);  // columns 2 and 3 of the row results
  transposePacked(b.r01, b.r23);
  inverse4Packed<Saturate16, R == Rounding::Inside>(b.r01, b.r23);
  b.r23 = _mm_shuffle_epi32(b.r23, 0x4e);
  if constexpr (R == Rounding::After) {
    b.r01 = _mm_adds_epi16(b.r01, _mm_set1_epi16(32)), b.r23 = _mm_adds_epi16(b.r23, _mm_set1_epi16(32));
  }
  b.r01 = _mm_srai_epi16(b.r01, 6), b.r23 = _mm_srai_epi16(b.r23, 6);
}

inline void addToPrediction(Rows<const u8> pred, Rows<u8> dst, const Packed4x4& b) {
  const Vec zero = _mm_setzero_si128();
  const Vec p01 = _mm_unpacklo_epi8(_mm_unpacklo_epi32(load<4>(pred[0]), load<4>(pred[1])), zero);
  const Vec p23 = _mm_unpacklo_epi8(_mm_unpacklo_epi32(load<4>(pred[2]), load<4>(pred[3])), zero);
  const Vec out = _mm_packus_epi16(_mm_adds_epi16(p01, b.r01), _mm_adds_epi16(p23, b.r23));
  // The rows leave through two general registers, which costs fewer shuffles than shifting the vector.
  const u64 rows01 = u64(_mm_cvtsi128_si64(out)), rows23 = u64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(out, out)));
  const u32 words[4] = {u32(rows01), u32(rows01 >> 32), u32(rows23), u32(rows23 >> 32)};
  for (int i = 0; i < 4; ++i) std::memcpy(dst[i], &words[i], 4);
}

// The packed block as four rows in lanes 0..3.
inline void unpackRows(const Packed4x4& b, Rows4& r) {
  r[0] = b.r01, r[1] = _mm_srli_si128(b.r01, 8), r[2] = b.r23, r[3] = _mm_srli_si128(b.r23, 8);
}

// ----------------------------------------------------------------------------------------------
// 4x4 kernels.

// Flat dequantisation of every coefficient, coefficient 0 replaced by pDc[0] (and pDc[1]) where
// given; one block or two side by side (coefficients left block first, 16 each).
template <int Blocks, bool HasDc>
inline void ownReconstructBlock4x4Flat(Rows<const u8> pred, Rows<u8> dst, const i16* coeffs, const i16* dc, int qp) {
  if constexpr (Blocks == 1) {
    Packed4x4 b = loadPacked(coeffs);
    dequantFlat(b, qp);
    if constexpr (HasDc) setDc(b, dc[0]);
    inverseTransform(b);
    addToPrediction(pred, dst, b);
  } else {
    Rows4 r;
    loadBlockRows(coeffs, coeffs + 16, r);
    dequantFlat(r, qp);
    if constexpr (HasDc) setDc(r, dc[0], dc[1]);
    inverseTransform(r);
    addToPrediction<2>(pred, dst, r);
  }
}

// The stand-alone flat form: with AC, the transform path that also writes the residual over the
// coefficients; without, the DC-only path. The DC is *dc, or coefficient 0 dequantised.
inline void ownDequantTransformAddFlat4x4(Rows<const u8> pred, i16* coeffs, const i16* dc, Rows<u8> dst, int qp,
                                          bool hasAc) {
  if (!hasAc) {
    const int dcValue = dc ? *dc : wrap16(coeffs[0] * kFlatDequant4x4[std::size_t(qp)][0]);
    return addDcOnly<1>(pred, dst, dcValue, dcValue);
  }
  Packed4x4 b = loadPacked(coeffs);
  dequantFlat(b, qp);
  if (dc) setDc(b, *dc);
  inverseTransform(b);
  storePacked(coeffs, b);
  addToPrediction(pred, dst, b);
}

// The transform path of LevelScale dequantisation (8.5.12.1 with the terms of the blocks' QP) for one
// block or two side by side (coefficients 16 apart), coefficient 0 replaced by dc[0] (and dc[1]) where
// given; the residual replaces the coefficients.
template <int Blocks, Narrow N = Narrow::Wrap>
inline void ownReconstructBlocks4x4Scaled(Rows<const u8> pred, i16* coeffs, const i16* levelScale, const i16* dc,
                                          Rows<u8> dst, const ScaleTerms& terms) {
  if constexpr (Blocks == 1) {
    Packed4x4 b = loadPacked(coeffs);
    dequantScaled<N>(b, levelScale, terms);
    if (dc) setDc(b, dc[0]);
    inverseTransform(b);
    storePacked(coeffs, b);
    addToPrediction(pred, dst, b);
  } else {
    Rows4 r;
    loadBlockRows(coeffs, coeffs + 16, r);
    dequantScaled<N>(r, levelScale, terms);
    if (dc) setDc(r, dc[0], dc[1]);
    inverseTransform(r);
    storeBlockRows(coeffs, coeffs + 16, r, true);
    addToPrediction<2>(pred, dst, r);
  }
}

// Transform bypass (8.5.15 without the accumulation of its second part): the coefficients, with
// coefficient 0 replaced by *dc (0 when dc is null), are the residual. Without AC only the top-left
// sample is written.
inline void ownAddResidualBypass4x4(Rows<const u8> pred, const i16* coeffs, const i16* dc, Rows<u8> dst, bool hasAc) {
  const int dcValue = dc ? *dc : 0;
  if (!hasAc) {
    dst[0][0] = u8(clampTo(pred[0][0] + dcValue, 0, 255));
    return;
  }
  Packed4x4 b = loadPacked(coeffs);
  setDc(b, dcValue);
  addToPrediction(pred, dst, b);
}

// Adds 16 residual values as they are.
inline void ownAddResidual4x4(Rows<const u8> pred, Rows<u8> dst, const i16* coeffs) {
  addToPrediction(pred, dst, loadPacked(coeffs));
}

// ----------------------------------------------------------------------------------------------
// 8x8 kernels, in place.

// The 8.5.13.1 rule as terms for QP.
inline ScaleTerms scaleTerms8x8(int qp) {
  return qp < 36 ? scaleTerms(1 << (5 - qp / 6), 6 - qp / 6, 0) : scaleTerms(0, 0, qp / 6 - 6);
}

// (h + 32) >> 6 of a residual that is only added to 8-bit samples and clipped: pmulhrsw by 512 forms it
// exactly, where a saturating h + 32 gives 511 instead of 512 for h above 32735; after the add both
// clip to 255.
inline Vec roundResidual8x8(Vec h) { return _mm_mulhrs_epi16(h, _mm_set1_epi16(512)); }

// Adds 8 rows of 16-bit residual to an 8x8 prediction, each row of which is read before the same row
// of the destination is written: as they are, or as transform outputs h rounded to (h + 32) >> 6,
// which lies within 512 of zero, so that its sum with a sample cannot wrap.
template <bool Round, class Pred>
inline void addRows8x8(Rows<Pred> pred, Rows<u8> dst, const Vec (&r)[8]) {
  const Vec zero = _mm_setzero_si128();
  const auto add = [](Vec p, Vec x) { return Round ? _mm_add_epi16(p, roundResidual8x8(x)) : _mm_adds_epi16(p, x); };
  for (int i = 0; i < 8; i += 2) {
    const Vec p0 = _mm_unpacklo_epi8(load<8>(pred[i]), zero), p1 = _mm_unpacklo_epi8(load<8>(pred[i + 1]), zero);
    storeRowPair(dst, i, _mm_packus_epi16(add(p0, r[i]), add(p1, r[i + 1])));
  }
}

// LevelScale8x8 dequantisation into 16 bits: with Rounding, the low 16 bits of
// (c x LS + rounding) >> shiftRight; without, the low 16 bits of c x LS shifted left in 16 bits. Then
// the saturating transform (Chained grouping), (h + 32) >> 6 and the add. A kernel of its own for each
// rule: inlined into the intra walks, whose predictors hold many values, it would share their
// registers and spill most of its rows.
template <bool Rounding>
[[gnu::noinline]] inline void ownReconstructBlock8x8Scaled(Rows<u8> block, const i16* coeffs, const i16* levelScale,
                                                           const ScaleTerms& terms) {
  Vec r[8];
  if constexpr (Rounding) {
    const Vec halfShift = terms.halfShift, highShift = terms.highShift, zero = _mm_setzero_si128();
    for (int i = 0; i < 8; ++i) {
      const Vec c = load<16>(coeffs + 8 * i), ls = load<16>(levelScale + 8 * i);
      const Vec rounded = _mm_avg_epu16(_mm_srl_epi16(_mm_mullo_epi16(c, ls), halfShift), zero);
      r[i] = _mm_add_epi16(_mm_sll_epi16(_mm_mulhi_epi16(c, ls), highShift), rounded);
    }
  } else {
    const Vec shiftLeft = terms.shiftLeft;
    for (int i = 0; i < 8; ++i)
      r[i] = _mm_sll_epi16(_mm_mullo_epi16(load<16>(coeffs + 8 * i), load<16>(levelScale + 8 * i)), shiftLeft);
  }
  inverse8x8Saturating16<Grouping::Chained>(r);
  addRows8x8<true>(block, block, r);
}

inline void ownAddResidualBypass8x8(Rows<u8> block, const i16* coeffs) {
  Vec r[8];
  for (int i = 0; i < 8; ++i) r[i] = load<16>(coeffs + 8 * i);
  addRows8x8<false>(block, block, r);
}

// Scalar, for the rare forms whose 16-bit wrapping has a widened last stage.
// The 4x4 inverse transform of 8.5.12.2 with 16-bit rows and 16-bit column terms; WrapLast also
// wraps the column outputs to 16 bits before (x + 32) >> 6.
template <bool WrapLast>
inline void inverse4x4Wrapped(const i32 (&d)[16], i32 (&r)[16]) {
  i32 f[16];
  for (int i = 0; i < 4; ++i) {
    const i32* x = d + 4 * i;
    const i32 e0 = x[0] + x[2], e1 = x[0] - x[2], e2 = (x[1] >> 1) - x[3], e3 = x[1] + (x[3] >> 1);
    f[4 * i] = wrap16(e0 + e3), f[4 * i + 1] = wrap16(e1 + e2), f[4 * i + 2] = wrap16(e1 - e2),
          f[4 * i + 3] = wrap16(e0 - e3);
  }
  for (int j = 0; j < 4; ++j) {
    const i32 e0 = wrap16(f[j] + f[8 + j]), e1 = wrap16(f[j] - f[8 + j]);
    const i32 e2 = wrap16((f[4 + j] >> 1) - f[12 + j]), e3 = wrap16(f[4 + j] + (f[12 + j] >> 1));
    const i32 h[4] = {e0 + e3, e1 + e2, e1 - e2, e0 - e3};
    for (int i = 0; i < 4; ++i) r[4 * i + j] = ((WrapLast ? wrap16(h[i]) : h[i]) + 32) >> 6;
  }
}

}  // namespace oxavc::h264
