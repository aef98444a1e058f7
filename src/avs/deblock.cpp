// AVS in-loop deblocking (AVS Part 2, 9.10) of a 16x16 luma macroblock's two edges in each direction
// and of an 8x8 chroma block's macroblock edge. One line core filters eight lines at once in 16-bit
// lanes, one lane a line: p2..q2 are the three samples on each side of the edge, p0 and q0 next to it.
// The horizontal forms take lines as columns of whole rows; the vertical forms load eight bytes from
// column -3 of each row, which is inside the block, and transpose them.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Eight lines, one 16-bit lane each.
struct Lines {
  Vec p2, p1, p0, q0, q1, q2;
};

// Thresholds of one edge as words; the clip value serves only the normal filter.
struct EdgeTerms {
  Vec alpha, beta, clip;
};

EdgeTerms edgeTerms(const DeblockParams8u& d, int edge) {
  return {_mm_set1_epi16(d.pAlpha[edge]), _mm_set1_epi16(d.pBeta[edge]), _mm_set1_epi16(d.pThresholds[edge])};
}

inline Vec clip3(Vec low, Vec high, Vec v) { return _mm_min_epi16(_mm_max_epi16(v, low), high); }
inline Vec clip1(Vec v) { return clip3(_mm_setzero_si128(), _mm_set1_epi16(255), v); }
inline Vec below(Vec a, Vec b, Vec limit) { return _mm_cmplt_epi16(absDiffU16(a, b), limit); }

// Clip3(-c, c, (3 (a - b) + (e - f) + 4) >> 3), the normal filter's correction.
inline Vec correction(Vec a, Vec b, Vec e, Vec f, Vec c) {
  const Vec t = _mm_sub_epi16(a, b);
  const Vec sum = _mm_add_epi16(_mm_add_epi16(t, _mm_add_epi16(t, t)), _mm_sub_epi16(e, f));
  const Vec d = _mm_srai_epi16(_mm_add_epi16(sum, _mm_set1_epi16(4)), 3);
  return clip3(_mm_sub_epi16(_mm_setzero_si128(), c), c, d);
}

// (a + 2 b + c + 2) >> 2
inline Vec smooth(Vec a, Vec b, Vec c) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(a, c), _mm_add_epi16(_mm_add_epi16(b, b), _mm_set1_epi16(2))), 2);
}

// Filters the lines of `enabled` (words all ones) that pass the line decision. Luma also changes p1
// and q1; chroma changes only p0 and q0. False when no line passes, so that nothing needs writing.
template <bool Luma, bool Strong>
[[gnu::always_inline]] inline bool filterLines(Lines& l, const EdgeTerms& t, Vec enabled) {
  const Vec pass = _mm_and_si128(_mm_and_si128(enabled, below(l.p0, l.q0, t.alpha)),
                                 _mm_and_si128(below(l.p1, l.p0, t.beta), below(l.q1, l.q0, t.beta)));
  if (_mm_movemask_epi8(pass) == 0) return false;
  Vec ap = below(l.p2, l.p0, t.beta), aq = below(l.q2, l.q0, t.beta);
  Vec p0, q0, p1 = l.p1, q1 = l.q1;
  if constexpr (Strong) {
    const Vec near = below(l.p0, l.q0, _mm_add_epi16(_mm_srli_epi16(t.alpha, 2), _mm_set1_epi16(2)));
    ap = _mm_and_si128(ap, near), aq = _mm_and_si128(aq, near);
    const Vec farP = smooth(l.p0, l.p1, l.q0), farQ = smooth(l.q0, l.q1, l.p0);
    p0 = select(ap, smooth(l.p1, l.p0, l.q0), farP);
    q0 = select(aq, smooth(l.q1, l.q0, l.p0), farQ);
    p1 = farP, q1 = farQ;
  } else {
    const Vec d = correction(l.q0, l.p0, l.p1, l.q1, t.clip);
    p0 = clip1(_mm_add_epi16(l.p0, d)), q0 = clip1(_mm_sub_epi16(l.q0, d));
    if constexpr (Luma) {
      p1 = clip1(_mm_add_epi16(l.p1, correction(p0, l.p1, l.p2, q0, t.clip)));
      q1 = clip1(_mm_sub_epi16(l.q1, correction(l.q1, q0, p0, l.q2, t.clip)));
    }
  }
  l.p0 = select(pass, p0, l.p0), l.q0 = select(pass, q0, l.q0);
  if constexpr (Luma) {
    l.p1 = select(_mm_and_si128(pass, ap), p1, l.p1);
    l.q1 = select(_mm_and_si128(pass, aq), q1, l.q1);
  }
  return true;
}

template <bool Luma>
bool filterLines(Lines& l, const EdgeTerms& t, Vec enabled, bool strong) {
  return strong ? filterLines<Luma, true>(l, t, enabled) : filterLines<Luma, false>(l, t, enabled);
}

// Words all ones where the line's half is enabled: lines 0..7 split at `split`.
inline Vec halves(bool first, bool second, int split) {
  const Vec lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const Vec inFirst = _mm_cmplt_epi16(lane, _mm_set1_epi16(i16(split)));
  return _mm_or_si128(first ? inFirst : _mm_setzero_si128(),
                      second ? _mm_andnot_si128(inFirst, _mm_set1_epi16(-1)) : _mm_setzero_si128());
}

// Horizontal edges: lines are columns. Rows -3..2 of the edge at `edge`, `Width` (8 or 16) columns,
// the first 8 lines in `low` and the next 8 in `high`.
template <int Width>
struct RowsAround {
  Lines low, high;

  RowsAround(Rows<u8> rows) {
    const Vec zero = _mm_setzero_si128();
    Vec* lowRows[6] = {&low.p2, &low.p1, &low.p0, &low.q0, &low.q1, &low.q2};
    Vec* highRows[6] = {&high.p2, &high.p1, &high.p0, &high.q0, &high.q1, &high.q2};
    for (int k = 0; k < 6; ++k) {
      const Vec row = load<Width>(rows[k - 3]);
      *lowRows[k] = _mm_unpacklo_epi8(row, zero);
      if constexpr (Width == 16) *highRows[k] = _mm_unpackhi_epi8(row, zero);
    }
  }
  // Writes rows -2..1 (luma) or -1 and 0 (chroma).
  template <bool Luma>
  void store(Rows<u8> rows) const {
    const auto put = [&](int y, Vec a, Vec b) { oxavc::store<Width>(rows[y], _mm_packus_epi16(a, b)); };
    const auto pair = [](Vec a, Vec b) { return Width == 16 ? b : a; };
    if constexpr (Luma) put(-2, low.p1, pair(low.p1, high.p1)), put(1, low.q1, pair(low.q1, high.q1));
    put(-1, low.p0, pair(low.p0, high.p0)), put(0, low.q0, pair(low.q0, high.q0));
  }
};

// Vertical edges: lines are rows. Columns -3..2 of eight rows, read as eight bytes from column -3 and
// transposed as bytes: pairs of rows, then quads, then column pairs of all eight rows.
[[gnu::always_inline]] inline Lines columnsAround(Rows<u8> rows) {
  Vec pairs[4], quads[4];
  for (int k = 0; k < 4; ++k) pairs[k] = _mm_unpacklo_epi8(load<8>(rows[2 * k] - 3), load<8>(rows[2 * k + 1] - 3));
  for (int k = 0; k < 2; ++k) {
    quads[2 * k] = _mm_unpacklo_epi16(pairs[2 * k], pairs[2 * k + 1]);      // columns -3..0
    quads[2 * k + 1] = _mm_unpackhi_epi16(pairs[2 * k], pairs[2 * k + 1]);  // columns 1..4
  }
  const Vec zero = _mm_setzero_si128();
  const Vec before = _mm_unpacklo_epi32(quads[0], quads[2]), middle = _mm_unpackhi_epi32(quads[0], quads[2]);
  const Vec after = _mm_unpacklo_epi32(quads[1], quads[3]);
  return {_mm_unpacklo_epi8(before, zero), _mm_unpackhi_epi8(before, zero), _mm_unpacklo_epi8(middle, zero),
          _mm_unpackhi_epi8(middle, zero), _mm_unpacklo_epi8(after, zero),  _mm_unpackhi_epi8(after, zero)};
}

// Writes columns -2..1 (luma) or -1 and 0 (chroma) of the eight rows.
template <bool Luma>
void storeColumns(Rows<u8> rows, const Lines& l) {
  if constexpr (Luma) {
    const Vec p = _mm_unpacklo_epi8(_mm_packus_epi16(l.p1, l.p1), _mm_packus_epi16(l.p0, l.p0));
    const Vec q = _mm_unpacklo_epi8(_mm_packus_epi16(l.q0, l.q0), _mm_packus_epi16(l.q1, l.q1));
    const Vec top = _mm_unpacklo_epi16(p, q), bottom = _mm_unpackhi_epi16(p, q);
    store<4>(rows[0] - 2, top), store<4>(rows[1] - 2, _mm_srli_si128(top, 4));
    store<4>(rows[2] - 2, _mm_srli_si128(top, 8)), store<4>(rows[3] - 2, _mm_srli_si128(top, 12));
    store<4>(rows[4] - 2, bottom), store<4>(rows[5] - 2, _mm_srli_si128(bottom, 4));
    store<4>(rows[6] - 2, _mm_srli_si128(bottom, 8)), store<4>(rows[7] - 2, _mm_srli_si128(bottom, 12));
  } else {
    const Vec pairs = _mm_unpacklo_epi8(_mm_packus_epi16(l.p0, l.p0), _mm_packus_epi16(l.q0, l.q0));
    store<2>(rows[0] - 1, pairs), store<2>(rows[1] - 1, _mm_srli_si128(pairs, 2));
    store<2>(rows[2] - 1, _mm_srli_si128(pairs, 4)), store<2>(rows[3] - 1, _mm_srli_si128(pairs, 6));
    store<2>(rows[4] - 1, _mm_srli_si128(pairs, 8)), store<2>(rows[5] - 1, _mm_srli_si128(pairs, 10));
    store<2>(rows[6] - 1, _mm_srli_si128(pairs, 12)), store<2>(rows[7] - 1, _mm_srli_si128(pairs, 14));
  }
}

// The strong filter takes an edge only for the pair (2, 2).
constexpr bool strongPair(u8 first, u8 second) { return first == 2 && second == 2; }

void ownFilterDeblockingLumaHor_AVS(const DeblockParams8u& d) {
  const Vec all = _mm_set1_epi16(-1), none = _mm_setzero_si128();
  for (int edge = 0; edge < 2; ++edge) {
    const u8 first = d.pBS[2 * edge], second = d.pBS[2 * edge + 1];
    if ((first | second) == 0) continue;
    const Rows<u8> rows{d.pSrcDst + std::ptrdiff_t(8 * edge) * d.srcDstStep, d.srcDstStep};
    RowsAround<16> around(rows);
    const EdgeTerms terms = edgeTerms(d, edge);
    const bool strong = strongPair(first, second);
    const bool low = filterLines<true>(around.low, terms, first ? all : none, strong);
    if (filterLines<true>(around.high, terms, second ? all : none, strong) || low) around.store<true>(rows);
  }
}

void ownFilterDeblockingLumaVer_AVS(const DeblockParams8u& d) {
  const Vec all = _mm_set1_epi16(-1);
  for (int edge = 0; edge < 2; ++edge) {
    const u8 bs[2] = {d.pBS[edge], d.pBS[2 + edge]};
    if ((bs[0] | bs[1]) == 0) continue;
    const EdgeTerms terms = edgeTerms(d, edge);
    const bool strong = strongPair(bs[0], bs[1]);
    for (int half = 0; half < 2; ++half) {
      if (bs[half] == 0) continue;
      const Rows<u8> rows{d.pSrcDst + std::ptrdiff_t(8 * half) * d.srcDstStep + 8 * edge, d.srcDstStep};
      Lines lines = columnsAround(rows);
      if (filterLines<true>(lines, terms, all, strong)) storeColumns<true>(rows, lines);
    }
  }
}

// Chroma filters a half whose strength, as a signed byte, is positive.
constexpr bool chromaFilters(u8 strength) { return i8(strength) > 0; }

void ownFilterDeblockingChromaHor_AVS(const DeblockParams8u& d) {
  const u8 first = d.pBS[0], second = d.pBS[1];
  if (!chromaFilters(first) && !chromaFilters(second)) return;
  const Rows<u8> rows{d.pSrcDst, d.srcDstStep};
  RowsAround<8> around(rows);
  if (filterLines<false>(around.low, edgeTerms(d, 0), halves(chromaFilters(first), chromaFilters(second), 4),
                         strongPair(first, second)))
    around.store<false>(rows);
}

void ownFilterDeblockingChromaVer_AVS(const DeblockParams8u& d) {
  const u8 first = d.pBS[0], second = d.pBS[2];
  if (!chromaFilters(first) && !chromaFilters(second)) return;
  const Rows<u8> rows{d.pSrcDst, d.srcDstStep};
  Lines lines = columnsAround(rows);
  if (filterLines<false>(lines, edgeTerms(d, 0), halves(chromaFilters(first), chromaFilters(second), 4),
                         strongPair(first, second)))
    storeColumns<false>(rows, lines);
}

template <void (*Filter)(const DeblockParams8u&)>
PrimStatus deblock(const DeblockParams8u* pParams) {
  if (pParams == nullptr) return StatusNullPointer;
  const DeblockParams8u& d = *pParams;
  if (anyNull(d.pSrcDst, d.pAlpha, d.pBeta, d.pThresholds, d.pBS)) return StatusNullPointer;
  Filter(d);
  return StatusOk;
}

}  // namespace
}  // namespace oxavc

OXAVC_EXPORT(oxaiFilterDeblockingLuma_HorEdge_AVS_8u_C1IR, oxavc::deblock<oxavc::ownFilterDeblockingLumaHor_AVS>)
OXAVC_EXPORT(oxaiFilterDeblockingLuma_VerEdge_AVS_8u_C1IR, oxavc::deblock<oxavc::ownFilterDeblockingLumaVer_AVS>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_HorEdge_AVS_8u_C1IR, oxavc::deblock<oxavc::ownFilterDeblockingChromaHor_AVS>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_VerEdge_AVS_8u_C1IR, oxavc::deblock<oxavc::ownFilterDeblockingChromaVer_AVS>)
