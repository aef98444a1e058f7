// AVS dequantisation and 8x8 inverse integer transform (AVS Part 2, 9.6 and 9.7), added in place to
// the prediction that stands in the destination. The coefficient count picks the cheapest kernel that
// covers the block: DC only, the top-left 4x4, or all 64.
//
// Both passes form their sums exactly in 32 bits with pmaddwd on interleaved pairs of coefficients and
// saturate once when packing: h = sat(sum + 4) >> 3, r = sat(sum + 64) >> 7. The dequantisation of the
// 4x4 and full kernels is (c << (15 - shift)) plus its pmulhrsw by scale - 32768, which equals
// (c * scale + 2^(shift - 1)) >> shift whenever c << (15 - shift) fits in 16 bits (every scale lies in
// 32768..65535 and every shift in 7..14); beyond that it wraps, as no conforming stream gets there.
#pragma once

#include "common/simd.h"

namespace oxavc::avs {

// The dequantisation scale and shift by QP 0..63.
struct Dequant {
  i32 scale, shift;
};
inline constexpr Dequant kAvsDequantTable[64] = {
    {32768, 14}, {36061, 14}, {38968, 14}, {42495, 14}, {46341, 14}, {50535, 14}, {55437, 14}, {60424, 14},
    {32932, 13}, {35734, 13}, {38968, 13}, {42495, 13}, {46177, 13}, {50535, 13}, {55109, 13}, {59933, 13},
    {65535, 13}, {35734, 12}, {38968, 12}, {42577, 12}, {46341, 12}, {50617, 12}, {55027, 12}, {60097, 12},
    {32809, 11}, {35734, 11}, {38968, 11}, {42454, 11}, {46382, 11}, {50576, 11}, {55109, 11}, {60056, 11},
    {65535, 11}, {35734, 10}, {38968, 10}, {42495, 10}, {46320, 10}, {50515, 10}, {55109, 10}, {60076, 10},
    {65535, 10}, {35744, 9},  {38968, 9},  {42495, 9},  {46341, 9},  {50535, 9},  {55099, 9},  {60087, 9},
    {65535, 9},  {35734, 8},  {38973, 8},  {42500, 8},  {46341, 8},  {50535, 8},  {55109, 8},  {60097, 8},
    {32771, 7},  {35734, 7},  {38965, 7},  {42497, 7},  {46341, 7},  {50535, 7},  {55109, 7},  {60099, 7}};

// A QP's dequantisation as lane operands: the left shift 15 - shift and the fraction scale - 32768.
struct DequantLanes {
  Vec shift, fraction;
};

inline DequantLanes dequantLanes(const Dequant& d) {
  return {_mm_cvtsi32_si128(15 - d.shift), _mm_set1_epi16(i16(d.scale - 32768))};
}

inline Vec dequantise(Vec levels, const DequantLanes& d) {
  const Vec a = _mm_sll_epi16(levels, d.shift);
  return _mm_adds_epi16(a, _mm_mulhrs_epi16(a, d.fraction));
}

// The transform matrix: row u is the basis function of frequency u, here at positions j = 0..3; the
// other half follows by symmetry (even rows mirror, odd rows mirror negated).
inline constexpr i32 kBasis[8][4] = {{8, 8, 8, 8},   {10, 9, 6, 2},  {10, 4, -4, -10}, {9, -2, -10, -6},
                                     {8, -8, -8, 8}, {6, -10, 2, 9}, {4, -10, 10, -4}, {2, -6, 9, -10}};

// The even parts E_j, E_3-j and the odd parts O_j, O_3-j of one pass, j = 0 or 1, on four lanes of
// interleaved pairs, as exact 32-bit sums: out[j] = E_j + O_j and out[7 - j] = E_j - O_j. Inputs 8
// takes the pairs (x0, x4), (x2, x6), (x1, x3), (x5, x7); Inputs 4, where x4..x7 are zero, (x0, x2) and
// (x1, x3). E_j and E_3-j share the terms of x0 and x4, and differ in the sign of those of x2 and x6.
template <int Inputs>
struct EvenOdd {
  Vec even[2], odd[2];  // at j and at 3 - j

  EvenOdd(const Vec* pairs, int j, Vec round) {
    const auto madd = [&](int pair, i32 a, i32 b) {
      return _mm_madd_epi16(pairs[pair], _mm_set1_epi32(pairOf16(a, b)));
    };
    const int k = 3 - j;
    Vec a, g;
    if constexpr (Inputs == 8) {
      a = madd(0, 8, kBasis[4][j]), g = madd(1, kBasis[2][j], kBasis[6][j]);
      odd[0] = _mm_add_epi32(madd(2, kBasis[1][j], kBasis[3][j]), madd(3, kBasis[5][j], kBasis[7][j]));
      odd[1] = _mm_add_epi32(madd(2, kBasis[1][k], kBasis[3][k]), madd(3, kBasis[5][k], kBasis[7][k]));
    } else {
      static_assert(Inputs == 4);
      a = madd(0, 8, 0), g = madd(0, 0, kBasis[2][j]);
      odd[0] = madd(1, kBasis[1][j], kBasis[3][j]), odd[1] = madd(1, kBasis[1][k], kBasis[3][k]);
    }
    a = _mm_add_epi32(a, round);
    even[0] = _mm_add_epi32(a, g), even[1] = _mm_sub_epi32(a, g);
  }
};

// One pass on four lanes, as 32-bit sums plus Round.
template <int Inputs, int Round>
inline void inversePass(const Vec* pairs, Vec (&out)[8]) {
  for (int j = 0; j < 2; ++j) {
    const EvenOdd<Inputs> t(pairs, j, _mm_set1_epi32(Round));
    for (int side = 0; side < 2; ++side) {
      const int at = side ? 3 - j : j;
      out[at] = _mm_add_epi32(t.even[side], t.odd[side]);
      out[7 - at] = _mm_sub_epi32(t.even[side], t.odd[side]);
    }
  }
}

// One pass on eight lanes, four from each set of pairs: sat(sum + Round) >> Shift as 16-bit lanes.
template <int Inputs, int Round, int Shift>
inline void inversePassPacked(const Vec* low, const Vec* high, Vec (&out)[8]) {
  const auto packed = [](Vec a, Vec b) { return _mm_srai_epi16(_mm_packs_epi32(a, b), Shift); };
  for (int j = 0; j < 2; ++j) {
    const EvenOdd<Inputs> l(low, j, _mm_set1_epi32(Round)), h(high, j, _mm_set1_epi32(Round));
    for (int side = 0; side < 2; ++side) {
      const int at = side ? 3 - j : j;
      out[at] = packed(_mm_add_epi32(l.even[side], l.odd[side]), _mm_add_epi32(h.even[side], h.odd[side]));
      out[7 - at] = packed(_mm_sub_epi32(l.even[side], l.odd[side]), _mm_sub_epi32(h.even[side], h.odd[side]));
    }
  }
}

// The pairs (0, 4), (2, 6), (1, 3), (5, 7) of each of four registers of eight 16-bit lanes, gathered
// into four registers of four pairs: the lanes of the registers become lanes of the pairs.
inline void pairsAcross(Vec a, Vec b, Vec c, Vec d, Vec* pairs) {
  const Vec order = _mm_setr_epi8(0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
  pairs[0] = _mm_shuffle_epi8(a, order), pairs[1] = _mm_shuffle_epi8(b, order);
  pairs[2] = _mm_shuffle_epi8(c, order), pairs[3] = _mm_shuffle_epi8(d, order);
  transpose4x4_32(pairs[0], pairs[1], pairs[2], pairs[3]);
}

// Clip1(prediction + r[y]) for the eight rows of the destination, two rows a register.
inline void addResidual(Rows<u8> dst, const Vec (&r)[8]) {
  const Vec zero = _mm_setzero_si128();
  for (int y = 0; y < 8; y += 2) {
    const Vec prediction = loadRows<8>(dst, y);
    storeRows<8>(dst, y,
                 _mm_packus_epi16(_mm_adds_epi16(_mm_unpacklo_epi8(prediction, zero), r[y]),
                                  _mm_adds_epi16(_mm_unpackhi_epi8(prediction, zero), r[y + 1])));
  }
}

// The vertical pass from its pairs, four columns each, and the sum with the prediction. The 64 of its
// rounding is 8 added to h[0] beforehand, which T[0] multiplies by 8; h[0] lies within -4096..4095.
template <int Inputs>
inline void verticalAndAdd(Vec* lowPairs, Vec* highPairs, Rows<u8> dst) {
  const Vec eight = _mm_set1_epi32(8);  // 8 in the first word of each pair
  lowPairs[0] = _mm_add_epi16(lowPairs[0], eight), highPairs[0] = _mm_add_epi16(highPairs[0], eight);
  Vec r[8];
  inversePassPacked<Inputs, 0, 7>(lowPairs, highPairs, r);
  addResidual(dst, r);
}

// All 64 coefficients. The pairs of each pass are gathered by one shuffle per register and two 4x4
// transposes of 32-bit lanes.
inline void ownTransformInvAddPred8x8_AVS(u8* dst, i32 step, const i16* levels, const DequantLanes& d) {
  Vec x[8], lowPairs[4], highPairs[4], h[8];
  for (int i = 0; i < 8; ++i) x[i] = dequantise(load<16>(levels + 8 * i), d);
  pairsAcross(x[0], x[1], x[2], x[3], lowPairs);  // rows 0..3
  pairsAcross(x[4], x[5], x[6], x[7], highPairs);
  inversePassPacked<8, 4, 3>(lowPairs, highPairs, h);  // h[j]: column j, rows 0..7
  pairsAcross(h[0], h[1], h[2], h[3], lowPairs);       // columns 0..3
  pairsAcross(h[4], h[5], h[6], h[7], highPairs);
  verticalAndAdd<8>(lowPairs, highPairs, Rows<u8>{dst, step});
}

// The 16 coefficients of rows 0..3, columns 0..3: the horizontal pass runs on four rows only, whose
// results are regrouped into the pairs (h0, h2) and (h1, h3) of the vertical pass without a transpose.
inline void ownTransformInvAddPred8x8_4x4_AVS(u8* dst, i32 step, const i16* levels, const DequantLanes& d) {
  Vec r[4];
  for (int i = 0; i < 4; ++i) r[i] = dequantise(load<8>(levels + 8 * i), d);
  const Vec a = _mm_unpacklo_epi16(r[0], r[1]), b = _mm_unpacklo_epi16(r[2], r[3]);
  const Vec x01 = _mm_unpacklo_epi32(a, b), x23 = _mm_unpackhi_epi32(a, b);
  const Vec pairs[2] = {_mm_unpacklo_epi16(x01, x23), _mm_unpackhi_epi16(x01, x23)};
  Vec columns[8];
  inversePass<4, 4>(pairs, columns);  // columns[j]: h[0..3][j]
  // (h[0][j] h[1][j] h[2][j] h[3][j] of j and j + 1) to (h[0][j] h[2][j] .. | h[1][j] h[3][j] ..).
  const Vec evenRowsFirst = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
  Vec two[4];
  for (int k = 0; k < 4; ++k)
    two[k] = _mm_shuffle_epi8(_mm_srai_epi16(_mm_packs_epi32(columns[2 * k], columns[2 * k + 1]), 3), evenRowsFirst);
  Vec lowPairs[2] = {_mm_unpacklo_epi64(two[0], two[1]), _mm_unpackhi_epi64(two[0], two[1])};
  Vec highPairs[2] = {_mm_unpacklo_epi64(two[2], two[3]), _mm_unpackhi_epi64(two[2], two[3])};
  verticalAndAdd<4>(lowPairs, highPairs, Rows<u8>{dst, step});
}

// The DC coefficient alone: d is the low 16 bits of the exact dequantisation and every sample gains
// r = sat(8 d + 64) >> 7, which lies within -256..255: Clip1(p + r) is p plus max(r, 0), then minus
// max(-r, 0), each saturating in bytes, one of them 0.
inline void ownTransformInvAddPred8x8_DC_AVS(u8* dst, i32 step, const i16* levels, const Dequant& d) {
  const i16 dc = wrap16((levels[0] * d.scale + (1 << (d.shift - 1))) >> d.shift);
  const i32 r = clampTo(8 * dc + 64, -32768, 32767) >> 7;
  const Vec up = _mm_set1_epi8(char(clampTo(r, 0, 255))), down = _mm_set1_epi8(char(clampTo(-r, 0, 255)));
  const Rows<u8> rows{dst, step};
  for (int y = 0; y < 8; y += 2) storeRows<8>(rows, y, _mm_subs_epu8(_mm_adds_epu8(loadRows<8>(rows, y), up), down));
}

// Adds the residual of one block of quantised coefficients to the prediction in the destination. A
// count of 1 reads the DC only, 2..10 the top-left 4x4 (a zigzag count of 10 or less leaves every
// nonzero coefficient there), 0 or more than 10 all 64. The caller has checked the pointers and QP.
inline void ownReconstructBlock8x8_AVS(const i16* levels, u8* dst, i32 step, u32 count, u32 qp) {
  const Dequant& d = kAvsDequantTable[qp];
  if (count == 1) ownTransformInvAddPred8x8_DC_AVS(dst, step, levels, d);
  else if (count - 2 < 9) ownTransformInvAddPred8x8_4x4_AVS(dst, step, levels, dequantLanes(d));
  else ownTransformInvAddPred8x8_AVS(dst, step, levels, dequantLanes(d));
}

}  // namespace oxavc::avs
