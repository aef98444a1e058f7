// H.264 inverse transforms and dequantisation factors (clauses 8.5.9 to 8.5.13), shared by
// reconstruction and by the encoder's own reconstruction loop.
//
// The butterflies run on whole registers: each lane is one row or column of a block, so one call
// transforms eight 16-bit or four 32-bit lines at once. The arithmetic is a policy (saturating or
// wrapping 16-bit, wrapping 32-bit), as each caller's overflow rule demands; for coefficients that a
// conforming stream can produce every policy gives the standard's result.
#pragma once

#include <array>

#include "common/h264_quant.h"
#include "common/simd.h"

namespace oxavc {

// normAdjust of H.264 8.5.9 by QP % 6 and raster position (common/h264_quant.h holds the tables).
constexpr int normAdjust4x4(int m, int k) { return kNormAdjust4x4[std::size_t(m)][std::size_t(k)]; }
constexpr int normAdjust8x8(int m, int k) { return kNormAdjust8x8[std::size_t(m)][std::size_t(k)]; }

// The flat dequantisation factor of each 4x4 position for QP 0..51: normAdjust4x4 << QP / 6, which is
// LevelScale4x4 of a flat list (weights 16) with the shift of 8.5.12.1 folded in.
inline constexpr auto kFlatDequant4x4 = [] {
  std::array<std::array<u16, 16>, 52> table{};
  for (int qp = 0; qp < 52; ++qp)
    for (int k = 0; k < 16; ++k) table[std::size_t(qp)][std::size_t(k)] = u16(normAdjust4x4(qp % 6, k) << qp / 6);
  return table;
}();

// LevelScale4x4 and LevelScale8x8 of flat scaling lists (every weight 16), by QP % 6.
inline constexpr auto kFlatLevelScale4x4 = [] {
  std::array<std::array<i16, 16>, 6> table{};
  for (int m = 0; m < 6; ++m)
    for (int k = 0; k < 16; ++k) table[std::size_t(m)][std::size_t(k)] = i16(16 * normAdjust4x4(m, k));
  return table;
}();
inline constexpr auto kFlatLevelScale8x8 = [] {
  std::array<std::array<i16, 64>, 6> table{};
  for (int m = 0; m < 6; ++m)
    for (int k = 0; k < 64; ++k) table[std::size_t(m)][std::size_t(k)] = i16(16 * normAdjust8x8(m, k));
  return table;
}();

// Lane arithmetic of the butterflies.
template <bool Saturating>
struct Lanes16 {
  static Vec add(Vec a, Vec b) { return Saturating ? _mm_adds_epi16(a, b) : _mm_add_epi16(a, b); }
  static Vec sub(Vec a, Vec b) { return Saturating ? _mm_subs_epi16(a, b) : _mm_sub_epi16(a, b); }
  template <int N>
  static Vec sar(Vec a) {
    return _mm_srai_epi16(a, N);
  }
  static Vec splat(i16 v) { return _mm_set1_epi16(v); }
};
using Saturate16 = Lanes16<true>;
using Wrap16 = Lanes16<false>;
// For sums known to stay within 16 bits, where every policy agrees: wrapping adds, which issue on
// more ports than saturating ones, and saturating subtracts, which the compiler cannot fold: it
// rewrites a - (b - c) as a + (c - b), a subtract more where b - c has other uses.
struct Exact16 : Wrap16 {
  static Vec sub(Vec a, Vec b) { return _mm_subs_epi16(a, b); }
};
struct Wrap32 {
  static Vec add(Vec a, Vec b) { return _mm_add_epi32(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm_sub_epi32(a, b); }
  template <int N>
  static Vec sar(Vec a) {
    return _mm_srai_epi32(a, N);
  }
  static Vec splat(i32 v) { return _mm_set1_epi32(v); }
};

// The 4-point inverse butterfly of 8.5.12.2 across four registers. With Round, 32 is added to the
// even terms before the last stage, which puts the (x + 32) of the final rounding where a
// saturating form must have it.
template <class A, bool Round = false>
inline void inverse4(Vec& d0, Vec& d1, Vec& d2, Vec& d3) {
  Vec e = A::add(d0, d2), f = A::sub(d0, d2);
  const Vec g = A::sub(A::template sar<1>(d1), d3), h = A::add(d1, A::template sar<1>(d3));
  if constexpr (Round) {
    const Vec bias = A::splat(32);
    e = A::add(e, bias), f = A::add(f, bias);
  }
  d0 = A::add(e, h), d1 = A::add(f, g), d2 = A::sub(f, g), d3 = A::sub(e, h);
}

// Transposes two 4x4 blocks of 16-bit values side by side: register i holds row i of the left block
// in lanes 0..3 and of the right block in lanes 4..7, and afterwards column i of each. Interleaved,
// the words of the two blocks alternate in the result instead (left in the even lanes): a butterfly
// across the registers that follows takes the lanes in any order.
template <bool Interleaved = false>
inline void transposePair4x4_16(Vec& r0, Vec& r1, Vec& r2, Vec& r3) {
  const Vec a0 = _mm_unpacklo_epi16(r0, r1), a1 = _mm_unpackhi_epi16(r0, r1);
  const Vec b0 = _mm_unpacklo_epi16(r2, r3), b1 = _mm_unpackhi_epi16(r2, r3);
  const Vec c0 = _mm_unpacklo_epi32(a0, b0), c1 = _mm_unpackhi_epi32(a0, b0);
  const Vec c2 = _mm_unpacklo_epi32(a1, b1), c3 = _mm_unpackhi_epi32(a1, b1);
  if constexpr (Interleaved) {
    r0 = _mm_unpacklo_epi16(c0, c2), r1 = _mm_unpackhi_epi16(c0, c2);
    r2 = _mm_unpacklo_epi16(c1, c3), r3 = _mm_unpackhi_epi16(c1, c3);
  } else {
    r0 = _mm_unpacklo_epi64(c0, c2), r1 = _mm_unpackhi_epi64(c0, c2);
    r2 = _mm_unpacklo_epi64(c1, c3), r3 = _mm_unpackhi_epi64(c1, c3);
  }
}

// The 2-D inverse 4x4 transform of two blocks side by side (registers as in transposePair4x4_16),
// rows first as 8.5.12.2 orders, from their columns (register j column j of each block) to rows, the
// blocks' words alternating where Interleaved; the outputs still lack the final >> 6.
template <class A, bool Round, bool Interleaved = false>
inline void inverse4x4PairColumns(Vec& c0, Vec& c1, Vec& c2, Vec& c3) {
  inverse4<A>(c0, c1, c2, c3);
  transposePair4x4_16<Interleaved>(c0, c1, c2, c3);
  inverse4<A, Round>(c0, c1, c2, c3);
}

// The same from rows.
template <class A, bool Round>
inline void inverse4x4Pair(Vec& r0, Vec& r1, Vec& r2, Vec& r3) {
  transposePair4x4_16(r0, r1, r2, r3);
  inverse4x4PairColumns<A, Round>(r0, r1, r2, r3);
}

// How an 8-point transform groups its odd terms, which matters only where a 16-bit sum saturates:
// Chained subtracts d >> 1 after d ((d5 - d3) - d7) - (d7 >> 1); Paired forms d + (d >> 1) first.
enum class Grouping { Chained, Paired };

// The 8-point inverse butterfly of 8.5.13.2 across eight registers.
template <class A, Grouping G>
inline void inverse8(Vec (&d)[8]) {
  const Vec a0 = A::add(d[0], d[4]), a4 = A::sub(d[0], d[4]);
  const Vec a2 = A::sub(A::template sar<1>(d[2]), d[6]), a6 = A::add(d[2], A::template sar<1>(d[6]));
  Vec a1, a3, a5, a7;
  if constexpr (G == Grouping::Chained) {
    a1 = A::sub(A::sub(A::sub(d[5], d[3]), d[7]), A::template sar<1>(d[7]));
    a3 = A::sub(A::sub(A::add(d[1], d[7]), d[3]), A::template sar<1>(d[3]));
    a5 = A::add(A::add(A::sub(d[7], d[1]), d[5]), A::template sar<1>(d[5]));
    a7 = A::add(A::add(A::add(d[5], d[3]), d[1]), A::template sar<1>(d[1]));
  } else {
    a1 = A::sub(A::sub(d[5], d[3]), A::add(d[7], A::template sar<1>(d[7])));
    a3 = A::sub(A::add(d[1], d[7]), A::add(d[3], A::template sar<1>(d[3])));
    a5 = A::add(A::sub(d[7], d[1]), A::add(d[5], A::template sar<1>(d[5])));
    a7 = A::add(A::add(d[3], d[5]), A::add(d[1], A::template sar<1>(d[1])));
  }
  const Vec b0 = A::add(a0, a6), b2 = A::add(a4, a2), b4 = A::sub(a4, a2), b6 = A::sub(a0, a6);
  const Vec b1 = A::add(a1, A::template sar<2>(a7)), b3 = A::add(a3, A::template sar<2>(a5));
  const Vec b5 = A::sub(A::template sar<2>(a3), a5), b7 = A::sub(a7, A::template sar<2>(a1));
  d[0] = A::add(b0, b7), d[1] = A::add(b2, b5), d[2] = A::add(b4, b3), d[3] = A::add(b6, b1);
  d[4] = A::sub(b6, b1), d[5] = A::sub(b4, b3), d[6] = A::sub(b2, b5), d[7] = A::sub(b0, b7);
}

// The 2-D inverse 8x8 transform of 16-bit values, rows in and rows out, rows first; without the
// final rounding.
template <class A, Grouping G>
inline void inverse8x8_16(Vec (&rows)[8]) {
  transpose8x8_16(rows);
  inverse8<A, G>(rows);
  transpose8x8_16(rows);
  inverse8<A, G>(rows);
}

// Whether every value of inverse8x8_16 on these rows, and each output plus a rounding term of 32,
// fits 16 bits, so that wrapping lanes give the saturating result. A pass takes each of its values
// to at most 1.5 times the sum of its inputs' magnitudes, plus 15/8 from the floors of its halvings
// and quarterings; after both, with the + 32, every value lies within 2.25 L + 57 of zero for L the
// sum of all 64 magnitudes. A lane's sum saturates only above the bound.
inline bool inverse8x8Within16(const Vec (&rows)[8]) {
  Vec magnitude = _mm_abs_epi16(rows[0]);
  for (int i = 1; i < 8; ++i) magnitude = _mm_adds_epu16(magnitude, _mm_abs_epi16(rows[i]));
  return sumU16(magnitude) <= 14537;
}

// inverse8x8_16 with saturating sums, in Exact16 lanes wherever those give the same result: a
// wrapping add issues on more ports than a saturating one.
template <Grouping G>
inline void inverse8x8Saturating16(Vec (&rows)[8]) {
  if (inverse8x8Within16(rows)) [[likely]]
    return inverse8x8_16<Exact16, G>(rows);
  inverse8x8_16<Saturate16, G>(rows);
}

// The same on 32-bit values: half[h][i] holds columns 4h..4h+3 of row i.
inline void transpose8x8_32(Vec (&half)[2][8]) {
  for (int i = 0; i < 8; i += 4) {
    transpose4x4_32(half[0][i], half[0][i + 1], half[0][i + 2], half[0][i + 3]);
    transpose4x4_32(half[1][i], half[1][i + 1], half[1][i + 2], half[1][i + 3]);
  }
  for (int k = 0; k < 4; ++k) std::swap(half[1][k], half[0][k + 4]);
}
inline void inverse8x8_32(Vec (&half)[2][8]) {
  transpose8x8_32(half);
  inverse8<Wrap32, Grouping::Paired>(half[0]);
  inverse8<Wrap32, Grouping::Paired>(half[1]);
  transpose8x8_32(half);
  inverse8<Wrap32, Grouping::Paired>(half[0]);
  inverse8<Wrap32, Grouping::Paired>(half[1]);
}

// Scalar arithmetic of the DC transforms, which touch four to sixteen values.
struct ScalarWrap16 {
  static i32 add(i32 a, i32 b) { return wrap16(a + b); }
  static i32 sub(i32 a, i32 b) { return wrap16(a - b); }
};
struct ScalarWrap32 {
  static i32 add(i32 a, i32 b) { return wrapAdd32(a, b); }
  static i32 sub(i32 a, i32 b) { return i32(u32(a) - u32(b)); }
};

// The 2x2 transform of 8.5.11.1 for 4:2:0 chroma DC, c00 c01 c10 c11 in and f00 f01 f10 f11 out.
template <class A, class T>
inline void hadamard2x2(const T* c, i32 (&f)[4]) {
  const i32 a = A::add(c[0], c[2]), b = A::add(c[1], c[3]), d = A::sub(c[0], c[2]), e = A::sub(c[1], c[3]);
  f[0] = A::add(a, b), f[1] = A::sub(a, b), f[2] = A::add(d, e), f[3] = A::sub(d, e);
}

}  // namespace oxavc
