// AVS 8x8 forward integer transform and quantisation, the encoder's counterpart of the inverse
// transform: residuals in, levels and the coefficient count that picks the inverse kernel out.
//
// The vertical pass runs in 16-bit lanes, exact for residuals within -511..511 (every difference of
// 8-bit samples), with the encoder's saturating sums and wrapping multiples beyond. The horizontal
// pass forms exact 32-bit sums with pmaddwd on the pairs (Y_j, Y_7-j) of four rows at a time, so its
// results lie in lanes by row, one register a frequency. Quantisation then stays in those 32-bit
// lanes: products of up to 35 bits are split at bit 15 into two pmaddwd.
#pragma once

#include <array>
#include <utility>

#include "avs/inverse.h"
#include "common/tables.h"

namespace oxavc::avs {

// Quantiser multipliers by QP 0..63.
inline constexpr u16 kAvsQuantTable[64] = {
    16384, 14888, 13777, 12634, 11585, 10624, 9684, 8885, 8151, 7512, 6889, 6317, 5813, 5312, 4871, 4479,
    4096,  3756,  3444,  3152,  2896,  2652,  2439, 2233, 2045, 1878, 1722, 1581, 1447, 1327, 1218, 1117,
    1024,  939,   861,   790,   724,   664,   609,  559,  512,  469,  431,  395,  362,  332,  304,  279,
    256,   235,   215,   197,   181,   166,   152,  140,  128,  117,  108,  99,   91,   83,   76,   70};

// Position scales by (u & 3, v & 3).
inline constexpr u16 kAvsForwardScaleTable[4][4] = {{32768, 37958, 36158, 37958},
                                                    {37958, 43969, 41884, 43969},
                                                    {36158, 41884, 39898, 41884},
                                                    {37958, 43969, 41884, 43969}};

// Rounding offsets before the final shift by 19: about 0.161 and 0.081 of a step.
inline constexpr i32 kAvsIntraRounding = 84560, kAvsInterRounding = 42280;

// Zigzag position + 1 of each coefficient, by frequency v and then u: the layout of the horizontal
// pass's results.
alignas(16) inline constexpr auto kZigzagRank = [] {
  std::array<std::array<i16, 8>, 8> rank{};
  for (int k = 0; k < 64; ++k) rank[kZigzagScan8x8[k] % 8][kZigzagScan8x8[k] / 8] = i16(k + 1);
  return rank;
}();

// The vertical pass on the columns of eight rows, in place: x[k] becomes Y[k].
inline void forwardColumns(Vec (&x)[8]) {
  const auto add = [](Vec a, Vec b) { return _mm_adds_epi16(a, b); };
  const auto sub = [](Vec a, Vec b) { return _mm_subs_epi16(a, b); };
  const auto twice = [](Vec a) { return _mm_add_epi16(a, a); };
  const auto times = [](Vec a, i16 k) { return _mm_mullo_epi16(a, _mm_set1_epi16(k)); };
  Vec s[4], d[4];
  for (int k = 0; k < 4; ++k) s[k] = add(x[k], x[7 - k]), d[k] = sub(x[k], x[7 - k]);
  const Vec e0 = add(s[0], s[3]), e1 = add(s[1], s[2]), o0 = sub(s[0], s[3]), o1 = sub(s[1], s[2]);
  const Vec m = _mm_slli_epi16(add(o1, o0), 2);
  x[0] = _mm_slli_epi16(add(e0, e1), 3);
  x[4] = _mm_slli_epi16(sub(e0, e1), 3);
  x[2] = add(times(o0, 6), m);
  x[6] = add(times(o1, -14), m);
  const Vec a = add(twice(sub(d[0], d[3])), d[0]), b = add(twice(add(d[1], d[2])), d[1]);
  const Vec g = sub(twice(sub(d[1], d[2])), d[2]), e = add(twice(add(d[0], d[3])), d[3]);
  x[1] = add(twice(add(add(b, a), e)), b);
  x[3] = add(twice(add(sub(g, b), a)), a);
  x[5] = add(twice(sub(sub(e, g), b)), e);
  x[7] = sub(twice(sub(sub(a, e), g)), g);
}

// The pairs (0, 7), (1, 6), (2, 5), (3, 4) of four rows, gathered as in pairsAcross.
inline void mirrorPairs(Vec a, Vec b, Vec c, Vec d, Vec* pairs) {
  const Vec order = _mm_setr_epi8(0, 1, 14, 15, 2, 3, 12, 13, 4, 5, 10, 11, 6, 7, 8, 9);
  pairs[0] = _mm_shuffle_epi8(a, order), pairs[1] = _mm_shuffle_epi8(b, order);
  pairs[2] = _mm_shuffle_epi8(c, order), pairs[3] = _mm_shuffle_epi8(d, order);
  transpose4x4_32(pairs[0], pairs[1], pairs[2], pairs[3]);
}

// (sum over j of Y_j T[v][j] + 4) >> 3 on four lanes of mirrored pairs.
template <int V>
inline Vec forwardRow(const Vec* pairs) {
  Vec sum = _mm_set1_epi32(4);
  for (int m = 0; m < 4; ++m) {
    const i32 k = kBasis[V][m], mirrored = V % 2 ? -k : k;
    sum = _mm_add_epi32(sum, _mm_madd_epi16(pairs[m], _mm_set1_epi32(pairOf16(k, mirrored))));
  }
  return _mm_srai_epi32(sum, 3);
}

// (x * k + offset) >> Shift for x of up to 19 bits and a multiplier k = 32768 * Wide + k', k' of up to
// 15 bits: x splits at bit 15 into the two words of its lane, which pmaddwd multiplies by k' apart;
// `low` holds k' in the low word of each lane, `high` in the high word.
template <int Shift, bool Wide>
inline Vec multiplyShift(Vec x, Vec low, Vec high, Vec offset) {
  const Vec words = _mm_add_epi32(x, _mm_and_si128(x, _mm_set1_epi32(~0x7fff)));  // x & 0x7fff, x >> 15
  const Vec bottom = _mm_add_epi32(_mm_madd_epi16(words, low), offset);
  Vec top = _mm_madd_epi16(words, high);  // x k' + offset = top 2^15 + bottom
  if constexpr (Wide) top = _mm_add_epi32(top, x);
  return _mm_srli_epi32(_mm_add_epi32(top, _mm_srli_epi32(bottom, 15)), Shift - 15);
}

// Levels of four coefficients of frequency v: t = (|Z| S) >> 16, then (t Q + R) >> 19, with the sign
// of Z. Every S lies in 32768..65535.
template <int V>
inline Vec quantise(Vec z, Vec q, Vec qHigh, Vec rounding) {
  constexpr auto part = [](int u) { return i32(kAvsForwardScaleTable[u][V & 3]) - 32768; };
  const Vec scale = _mm_setr_epi32(part(0), part(1), part(2), part(3));
  const Vec t = multiplyShift<16, true>(_mm_abs_epi32(z), scale, _mm_slli_epi32(scale, 16), _mm_setzero_si128());
  return _mm_sign_epi32(multiplyShift<19, false>(t, q, qHigh, rounding), z);
}

struct ForwardLanes {
  Vec q, qHigh, rounding;
};

// Levels of frequency V for rows 0..7 and the running maximum of zigzag ranks where they are nonzero.
template <int V>
inline Vec forwardColumn(const Vec* low, const Vec* high, const ForwardLanes& f, Vec& rank) {
  const Vec levels = _mm_packs_epi32(quantise<V>(forwardRow<V>(low), f.q, f.qHigh, f.rounding),
                                     quantise<V>(forwardRow<V>(high), f.q, f.qHigh, f.rounding));
  const Vec zero = _mm_cmpeq_epi16(levels, _mm_setzero_si128());
  rank =
      _mm_max_epi16(rank, _mm_andnot_si128(zero, _mm_load_si128(reinterpret_cast<const Vec*>(kZigzagRank[V].data()))));
  return levels;
}

template <int... V>
inline void quantiseColumns(const Vec* low, const Vec* high, const ForwardLanes& f, Vec (&out)[8], Vec& rank,
                            std::integer_sequence<int, V...>) {
  ((out[V] = forwardColumn<V>(low, high, f, rank)), ...);
}

// Transforms and quantises one block; `levels` may be `residuals`: all of it is read first.
inline void ownTransformQuant8x8Fwd_AVS(const i16* residuals, i16* levels, u32* count, u32 qp, u32 intra) {
  Vec x[8], low[4], high[4], out[8];
  for (int k = 0; k < 8; ++k) x[k] = load<16>(residuals + 8 * k);
  forwardColumns(x);
  mirrorPairs(x[0], x[1], x[2], x[3], low);
  mirrorPairs(x[4], x[5], x[6], x[7], high);
  const i32 q = kAvsQuantTable[qp];
  const ForwardLanes f{_mm_set1_epi32(q), _mm_set1_epi32(q << 16),
                       _mm_set1_epi32(intra ? kAvsIntraRounding : kAvsInterRounding)};
  Vec rank = _mm_setzero_si128();
  quantiseColumns(low, high, f, out, rank, std::make_integer_sequence<int, 8>{});
  transpose8x8_16(out);
  for (int u = 0; u < 8; ++u) store<16>(levels + 8 * u, out[u]);
  rank = _mm_max_epi16(rank, _mm_srli_si128(rank, 8));
  rank = _mm_max_epi16(rank, _mm_srli_si128(rank, 4));
  rank = _mm_max_epi16(rank, _mm_srli_si128(rank, 2));
  *count = u32(_mm_cvtsi128_si32(rank) & 0xff);
}

}  // namespace oxavc::avs
