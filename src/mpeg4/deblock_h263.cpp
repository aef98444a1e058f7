// H.263 edge filters in place: the block-boundary filter of Annex Q and the deblocking filter of Annex J
// (with its strength, or without a limit), eight lines at a time in 16-bit lanes. A vertical edge's
// four columns are transposed into lanes and back.
#include <array>
#include <cstring>
#include <utility>

#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// H.263 Table J.2: STRENGTH by QP.
constexpr std::array<u8, 32> kDeblockStrength = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                                                 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};
constexpr i16 kNoStrengthLimit = 255;  // above every |d| of 8-bit samples

// x / 2^n truncated toward zero.
template <int N>
inline Vec divideTruncating(Vec x) {
  return _mm_srai_epi16(_mm_add_epi16(x, _mm_and_si128(_mm_srai_epi16(x, 15), _mm_set1_epi16((1 << N) - 1))), N);
}

// One line per lane: A, B before the edge, C, D after it.
struct Line {
  Vec a, b, c, d;
};

inline Line deblock(Line s, Vec strength) {
  const Vec four = _mm_slli_epi16(_mm_sub_epi16(s.c, s.b), 2);
  const Vec d = divideTruncating<3>(_mm_add_epi16(_mm_sub_epi16(s.a, s.d), four));
  // UpDownRamp: |d| less twice its excess over the strength, not below 0.
  const Vec magnitude = _mm_abs_epi16(d), excess = _mm_subs_epu16(magnitude, strength);
  const Vec m = _mm_subs_epu16(magnitude, _mm_add_epi16(excess, excess));
  const Vec d1 = _mm_sign_epi16(m, d), limit = _mm_srli_epi16(m, 1);
  const Vec d2 =
      _mm_max_epi16(_mm_min_epi16(divideTruncating<2>(_mm_sub_epi16(s.a, s.d)), limit), _mm_sub_epi16(Vec{}, limit));
  return {_mm_sub_epi16(s.a, d2), _mm_add_epi16(s.b, d1), _mm_sub_epi16(s.c, d1), _mm_add_epi16(s.d, d2)};
}

// Horizontal edge: rows -2..1, Lines lines of columns.
template <int Lines>
void deblockHorizontal(u8* p, i32 step, Vec strength) {
  const Rows rows{p, step};
  for (int x = 0; x < Lines; x += 8) {
    auto widen = [&](int y) { return _mm_unpacklo_epi8(load<8>(rows[y] + x), Vec{}); };
    const Line out = deblock({widen(-2), widen(-1), widen(0), widen(1)}, strength);
    const Vec ab = _mm_packus_epi16(out.a, out.b), cd = _mm_packus_epi16(out.c, out.d);
    store<8>(rows[-2] + x, ab);
    store<8>(rows[-1] + x, _mm_srli_si128(ab, 8));
    store<8>(rows[0] + x, cd);
    store<8>(rows[1] + x, _mm_srli_si128(cd, 8));
  }
}

// The four 32-bit lanes of v into rows y..y+3.
inline void storeFourRows(Rows<u8> rows, int y, Vec v) {
  store<4>(rows[y], v);
  store<4>(rows[y + 1], _mm_srli_si128(v, 4));
  store<4>(rows[y + 2], _mm_srli_si128(v, 8));
  store<4>(rows[y + 3], _mm_srli_si128(v, 12));
}

// Vertical edge: columns -2..1 of Lines rows, four bytes a row gathered into lanes and scattered back.
template <int Lines>
void deblockVertical(u8* p, i32 step, Vec strength) {
  const Rows rows{p - 2, step};
  const Vec gather = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  for (int y = 0; y < Lines; y += 8) {
    auto four = [&](int first) {
      const Vec r01 = _mm_unpacklo_epi32(load<4>(rows[first]), load<4>(rows[first + 1]));
      const Vec r23 = _mm_unpacklo_epi32(load<4>(rows[first + 2]), load<4>(rows[first + 3]));
      return _mm_shuffle_epi8(_mm_unpacklo_epi64(r01, r23), gather);  // A0-3 B0-3 C0-3 D0-3
    };
    const Vec t0 = four(y), t1 = four(y + 4);
    const Vec ab = _mm_unpacklo_epi32(t0, t1), cd = _mm_unpackhi_epi32(t0, t1);
    const Line out = deblock({_mm_unpacklo_epi8(ab, Vec{}), _mm_unpackhi_epi8(ab, Vec{}), _mm_unpacklo_epi8(cd, Vec{}),
                              _mm_unpackhi_epi8(cd, Vec{})},
                             strength);
    const Vec newAB = _mm_packus_epi16(out.a, out.b), newCD = _mm_packus_epi16(out.c, out.d);
    const Vec abPairs = _mm_unpacklo_epi8(newAB, _mm_srli_si128(newAB, 8));
    const Vec cdPairs = _mm_unpacklo_epi8(newCD, _mm_srli_si128(newCD, 8));
    storeFourRows(rows, y, _mm_unpacklo_epi16(abPairs, cdPairs));
    storeFourRows(rows, y + 4, _mm_unpackhi_epi16(abPairs, cdPairs));
  }
}

// Annex Q: B' = (3B + C + 2) >> 2, C' = (B + 3C + 2) >> 2. Each 16-bit lane holds B in its low byte
// and C in its high byte: pmaddubsw forms both weighted sums, and pmulhrsw by 2^13 gives (s + 2) >> 2.
inline Vec blockBoundaryPairs(Vec pairs) {
  const Vec quarter = _mm_set1_epi16(1 << 13);
  const Vec b = _mm_mulhrs_epi16(_mm_maddubs_epi16(pairs, _mm_set1_epi16(0x0103)), quarter);
  const Vec c = _mm_mulhrs_epi16(_mm_maddubs_epi16(pairs, _mm_set1_epi16(0x0301)), quarter);
  return _mm_or_si128(b, _mm_slli_epi16(c, 8));
}

PrimStatus boundaryHorizontal(u8* pSrcDst, i32 srcDstStep) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  const Rows rows{pSrcDst, srcDstStep};
  const Vec b = load<16>(rows[-1]), c = load<16>(rows[0]);
  const Vec low = blockBoundaryPairs(_mm_unpacklo_epi8(b, c)), high = blockBoundaryPairs(_mm_unpackhi_epi8(b, c));
  const Vec bytes = _mm_set1_epi16(0xFF);
  store<16>(rows[-1], _mm_packus_epi16(_mm_and_si128(low, bytes), _mm_and_si128(high, bytes)));
  store<16>(rows[0], _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8)));
  return StatusOk;
}

// A vertical edge's B and C, two bytes a row, go straight from memory into the lanes and back, so that
// only those two columns are read and written. Each half of the edge addresses its rows from one pointer.
PrimStatus boundaryVertical(u8* pSrcDst, i32 srcDstStep) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  const std::ptrdiff_t step = srcDstStep, step3 = 3 * step;
  const auto row = [&](u8* half, int r) {
    return half + (r >= 4 ? 4 * step : 0) + ((r & 3) == 3 ? step3 : (r & 3) * step);
  };
  const auto loadPair = [](const u8* from) {
    u16 pair;
    std::memcpy(&pair, from, 2);
    return pair;
  };
  const auto storePair = [](u8* to, int pair) {
    const u16 low = u16(pair);
    std::memcpy(to, &low, 2);
  };
  Vec lanes[2];
  for (int h = 0; h < 2; ++h) {
    u8* const half = pSrcDst - 1 + 8 * h * step;
    Vec v = _mm_setzero_si128();
    [&]<int... R>(std::integer_sequence<int, R...>) { ((v = _mm_insert_epi16(v, loadPair(row(half, R)), R)), ...); }
    (std::make_integer_sequence<int, 8>{});
    lanes[h] = blockBoundaryPairs(v);
  }
  for (int h = 0; h < 2; ++h) {
    u8* const half = pSrcDst - 1 + 8 * h * step;
    [&]<int... R>(std::integer_sequence<int, R...>) { (storePair(row(half, R), _mm_extract_epi16(lanes[h], R)), ...); }
    (std::make_integer_sequence<int, 8>{});
  }
  return StatusOk;
}

template <bool Vertical>
PrimStatus deblock16(u8* pSrcDst, i32 srcDstStep) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  const Vec strength = _mm_set1_epi16(kNoStrengthLimit);
  Vertical ? deblockVertical<16>(pSrcDst, srcDstStep, strength) : deblockHorizontal<16>(pSrcDst, srcDstStep, strength);
  return StatusOk;
}

template <bool Vertical>
PrimStatus deblock8(u8* pSrcDst, i32 srcDstStep, i32 QP) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  const Vec strength = _mm_set1_epi16(kDeblockStrength[std::size_t(QP)]);
  Vertical ? deblockVertical<8>(pSrcDst, srcDstStep, strength) : deblockHorizontal<8>(pSrcDst, srcDstStep, strength);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilterBlockBoundaryHorEdge_H263_8u_C1IR, boundaryHorizontal)
OXAVC_EXPORT(oxaiFilterBlockBoundaryVerEdge_H263_8u_C1IR, boundaryVertical)
OXAVC_EXPORT(oxaiFilterDeblocking16x16HorEdge_H263_8u_C1IR, deblock16<false>)
OXAVC_EXPORT(oxaiFilterDeblocking16x16VerEdge_H263_8u_C1IR, deblock16<true>)
OXAVC_EXPORT(oxaiFilterDeblocking8x8HorEdge_H263_8u_C1IR, deblock8<false>)
OXAVC_EXPORT(oxaiFilterDeblocking8x8VerEdge_H263_8u_C1IR, deblock8<true>)

}  // namespace oxavc
