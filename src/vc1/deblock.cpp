// The in-loop deblocking filter of one block edge (SMPTE 421M 8.6): eight lines at a time in 16-bit
// lanes, the third line of each four deciding for its segment. Only P4 and P5 of a line can change.
#include <type_traits>
#include <utility>

#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// The deciding line's verdict in every lane of its segment. Planar lines: lanes 2 and 6 decide for
// lanes 0-3 and 4-7. Interleaved pairs, whose lanes alternate U and V: lanes 4 and 5 (line 2 of each
// channel) decide for the even and the odd lanes.
struct PlanarLines {
  static Vec spread(Vec verdict) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(verdict, 0xAA), 0xAA); }
  static Vec enabled(bool first, bool second) { return _mm_set_epi64x(second ? -1 : 0, first ? -1 : 0); }
};
struct PairedLines {
  static Vec spread(Vec verdict) { return _mm_shuffle_epi32(verdict, 0xAA); }
  static Vec enabled(bool u, bool v) { return _mm_set1_epi32(i32((u ? 0xFFFFu : 0u) | (v ? 0xFFFF0000u : 0u))); }
};

// (2 (a - d) - 5 (b - c) + 4) >> 3, within -224..224 for bytes.
inline Vec edgeTaps(Vec a, Vec b, Vec c, Vec d) {
  const Vec outer = _mm_sub_epi16(a, d), inner = _mm_sub_epi16(b, c);
  const Vec sum = _mm_sub_epi16(_mm_add_epi16(outer, outer), _mm_add_epi16(_mm_slli_epi16(inner, 2), inner));
  return _mm_srai_epi16(_mm_add_epi16(sum, _mm_set1_epi16(4)), 3);
}

// (v + 2^n - 1 for negative v) >> n: division by 2^n truncating toward zero.
template <int N>
inline Vec truncatingShift(Vec v) {
  return _mm_srai_epi16(_mm_add_epi16(v, _mm_and_si128(_mm_srai_epi16(v, 15), _mm_set1_epi16((1 << N) - 1))), N);
}

// Filters eight lines P1..P8 (p[0..7], words). Returns false, changing nothing, when no line is to be
// filtered; else corrects p[3] and p[4] of the filtered lines.
template <class Lines>
[[gnu::always_inline]] inline bool filterLines(Vec (&p)[8], Vec enabled, Vec quantiser) {
  const Vec zero = _mm_setzero_si128();
  const Vec a0 = edgeTaps(p[2], p[3], p[4], p[5]);
  const Vec a3 =
      _mm_min_epi16(_mm_abs_epi16(edgeTaps(p[0], p[1], p[2], p[3])), _mm_abs_epi16(edgeTaps(p[4], p[5], p[6], p[7])));
  const Vec size = _mm_abs_epi16(a0);
  const Vec clip = truncatingShift<1>(_mm_sub_epi16(p[3], p[4]));
  const Vec qualifies = _mm_andnot_si128(_mm_cmpeq_epi16(clip, zero),
                                         _mm_and_si128(_mm_cmpgt_epi16(quantiser, size), _mm_cmpgt_epi16(size, a3)));
  const Vec filtered = _mm_and_si128(_mm_and_si128(qualifies, Lines::spread(qualifies)), enabled);
  if (_mm_movemask_epi8(filtered) == 0) return false;
  // d = 5 (sign(a0) a3 - a0) / 8 toward zero, then brought between 0 and clip.
  const Vec n = _mm_sub_epi16(_mm_sign_epi16(a3, a0), a0);
  const Vec d = truncatingShift<3>(_mm_add_epi16(_mm_slli_epi16(n, 2), n));
  const Vec limited = _mm_sign_epi16(_mm_min_epi16(_mm_abs_epi16(d), _mm_abs_epi16(clip)), clip);
  const Vec opposite = _mm_cmpgt_epi16(zero, _mm_xor_si128(d, clip));
  const Vec correction = _mm_and_si128(_mm_andnot_si128(opposite, limited), filtered);
  p[3] = _mm_sub_epi16(p[3], correction);
  p[4] = _mm_add_epi16(p[4], correction);
  return true;
}

inline Vec widen(Vec bytes) { return _mm_unpacklo_epi8(bytes, _mm_setzero_si128()); }

// A horizontal edge: lines are the eight byte columns from `at`, samples the rows -4..3.
template <class Lines>
void horizontalGroup(u8* at, i32 step, Vec enabled, Vec quantiser) {
  const Rows<u8> rows{at, step};
  Vec p[8];
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) p[k] = widen(load<8>(rows[k - 4]));
  if (!filterLines<Lines>(p, enabled, quantiser)) return;
  store<8>(rows[-1], _mm_packus_epi16(p[3], p[3]));
  store<8>(rows[0], _mm_packus_epi16(p[4], p[4]));
}

// A vertical edge. Word k of each of the four vectors holds sample k of two lines, so a transpose of
// words and doublewords gives the sample positions P1..P8 as vectors of lines: in one plane the byte
// pairs of rows 2j and 2j + 1, in interleaved rows the (U, V) pair of row j. P4 and P5 go back as
// Bytes bytes a row, `back` bytes before the edge, for each of the Count rows.
template <class Lines, int Bytes, int Count>
[[gnu::always_inline]] inline void verticalLines(const Rows<u8>& rows, const Vec (&words)[4], int back, Vec enabled,
                                                 Vec quantiser) {
  const Vec a0 = _mm_unpacklo_epi16(words[0], words[1]), a1 = _mm_unpackhi_epi16(words[0], words[1]);
  const Vec a2 = _mm_unpacklo_epi16(words[2], words[3]), a3 = _mm_unpackhi_epi16(words[2], words[3]);
  const Vec samples[4] = {_mm_unpacklo_epi32(a0, a2), _mm_unpackhi_epi32(a0, a2), _mm_unpacklo_epi32(a1, a3),
                          _mm_unpackhi_epi32(a1, a3)};
  Vec p[8];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    p[2 * k] = _mm_unpacklo_epi8(samples[k], _mm_setzero_si128());
    p[2 * k + 1] = _mm_unpackhi_epi8(samples[k], _mm_setzero_si128());
  }
  if (!filterLines<Lines>(p, enabled, quantiser)) return;
  const Vec before = _mm_packus_epi16(p[3], p[3]), after = _mm_packus_epi16(p[4], p[4]);
  const Vec middle = Bytes == 2 ? _mm_unpacklo_epi8(before, after) : _mm_unpacklo_epi16(before, after);
  // Lane r of the middle goes to row r, straight from the register.
  [&]<int... R>(std::integer_sequence<int, R...>) {
    if constexpr (Bytes == 2) {
      (store<2>(rows[R] - back, _mm_cvtsi32_si128(_mm_extract_epi16(middle, R))), ...);
    } else {
      (store<4>(rows[R] - back, _mm_shuffle_epi32(middle, R)), ...);
    }
  }
  (std::make_integer_sequence<int, Count>{});
}

// One plane: eight rows, columns -4..3.
void verticalGroup(u8* at, i32 step, Vec enabled, Vec quantiser) {
  const Rows<u8> rows{at, step};
  Vec words[4];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) words[k] = _mm_unpacklo_epi8(load<8>(rows[2 * k] - 4), load<8>(rows[2 * k + 1] - 4));
  verticalLines<PlanarLines, 2, 8>(rows, words, 1, enabled, quantiser);
}

// Interleaved pairs: four rows of U and V lines, pairs -4..3 (bytes -8..7).
void verticalPairGroup(u8* at, i32 step, Vec enabled, Vec quantiser) {
  const Rows<u8> rows{at, step};
  const Vec words[4] = {load<16>(rows[0] - 8), load<16>(rows[1] - 8), load<16>(rows[2] - 8), load<16>(rows[3] - 8)};
  verticalLines<PairedLines, 4, 4>(rows, words, 2, enabled, quantiser);
}

// pquant is compared as its low 16 bits.
inline Vec quantiserOf(i32 pquant) { return _mm_set1_epi16(wrap16(pquant)); }
constexpr bool enabledBit(i32 disable, int bit) { return (disable & (1 << bit)) == 0; }

// One group of eight lines (interleaved: four pairs of lines) of an edge; `first` and `second` enable
// its two segments (interleaved: its U and its V lines). A group with neither is not touched.
template <class Lines, bool Vertical>
void deblockGroup(u8* edge, i32 step, int group, bool first, bool second, Vec quantiser) {
  if (!first && !second) return;
  const Vec enabled = Lines::enabled(first, second);
  constexpr bool kPairs = std::is_same_v<Lines, PairedLines>;
  if constexpr (!Vertical) horizontalGroup<Lines>(edge + 8 * group, step, enabled, quantiser);
  else if constexpr (kPairs) verticalPairGroup(edge + std::ptrdiff_t(4 * group) * step, step, enabled, quantiser);
  else verticalGroup(edge + std::ptrdiff_t(8 * group) * step, step, enabled, quantiser);
}

// Luma: four segments, bits 0..3; the groups are lines 0-7 and 8-15.
template <bool Vertical>
PrimStatus deblockLuma(u8* edge, i32 pquant, i32 step, i32 disable) {
  if (anyNull(edge)) return StatusNullPointer;
  const Vec quantiser = quantiserOf(pquant);
  for (int group = 0; group < 2; ++group)
    deblockGroup<PlanarLines, Vertical>(edge, step, group, enabledBit(disable, 2 * group),
                                        enabledBit(disable, 2 * group + 1), quantiser);
  return StatusOk;
}

// One chroma plane: two segments, bits 1 and 2.
template <bool Vertical>
PrimStatus deblockChroma(u8* edge, i32 pquant, i32 step, i32 disable) {
  if (anyNull(edge)) return StatusNullPointer;
  deblockGroup<PlanarLines, Vertical>(edge, step, 0, enabledBit(disable, 1), enabledBit(disable, 2),
                                      quantiserOf(pquant));
  return StatusOk;
}

// Interleaved chroma: U and V lines 0-3, then 4-7, each channel with its bits 1 and 2.
template <bool Vertical>
PrimStatus deblockPairs(u8* edge, i32 pquant, i32 step, i32 disableU, i32 disableV) {
  if (anyNull(edge)) return StatusNullPointer;
  const Vec quantiser = quantiserOf(pquant);
  for (int group = 0; group < 2; ++group)
    deblockGroup<PairedLines, Vertical>(edge, step, group, enabledBit(disableU, 1 + group),
                                        enabledBit(disableV, 1 + group), quantiser);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilterDeblockingLuma_HorEdge_VC1_8u_C1IR, deblockLuma<false>)
OXAVC_EXPORT(oxaiFilterDeblockingLuma_VerEdge_VC1_8u_C1IR, deblockLuma<true>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_HorEdge_VC1_8u_C1IR, deblockChroma<false>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_VerEdge_VC1_8u_C1IR, deblockChroma<true>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_HorEdge_VC1_8u_C2IR, deblockPairs<false>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_VerEdge_VC1_8u_C2IR, deblockPairs<true>)

}  // namespace oxavc
