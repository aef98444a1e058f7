// H.264 in-loop deblocking (H.264 8.7.2): the luma and chroma sample filters of one macroblock's
// edges, for 8-bit and 16-bit planes. The byte kernels filter sixteen sample lines at once, one in each
// byte; the word kernels, which some 8-bit forms use too, eight, one in each 16-bit lane. The forms
// differ only in how they gather the lines and in which lanes take the strong filter.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Arithmetic

// The thresholds of eight lines, one per 16-bit lane, and the lanes that each filter may change.
struct EdgeLanes {
  Vec alpha, beta, tc0;
  Vec normal, strong;  // disjoint lane masks
  Vec idle;            // the lanes in neither, which are not filtered
};

// Samples and thresholds of up to 15 bits (the standard's reach up to 14) compare as signed words.
inline Vec absDiff15(Vec a, Vec b) { return _mm_abs_epi16(_mm_sub_epi16(a, b)); }

// All ones where a < limit.
inline Vec below(Vec a, Vec limit) { return _mm_cmpgt_epi16(limit, a); }

inline Vec clipToBound(Vec value, Vec bound) {
  return _mm_min_epi16(_mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), bound)), bound);
}

// tC0 as a bound of signed words: no step of samples of up to 14 bits exceeds 2^14 - 1 (those of p1
// and q1 reach +-16383, the normal filter's +-10239), so a larger tC0 is cut there, clipping nothing,
// and tC0 + 2 stays positive.
inline Vec tc0Bound(Vec tc0) { return _mm_sub_epi16(tc0, _mm_subs_epu16(tc0, _mm_set1_epi16(0x3FFF))); }

inline Vec clipSample(Vec value, Vec top) { return _mm_min_epi16(_mm_max_epi16(value, _mm_setzero_si128()), top); }

// filterSamplesFlag (8.7.2): the lanes of either filter with |p0 - q0| < alpha, |p1 - p0| < beta and
// |q1 - q0| < beta.
inline Vec filtered(Vec p1, Vec p0, Vec q0, Vec q1, const EdgeLanes& k) {
  const Vec larger = _mm_max_epi16(absDiff15(p1, p0), absDiff15(q1, q0));
  const Vec pass = _mm_and_si128(below(absDiff15(p0, q0), k.alpha), below(larger, k.beta));
  return _mm_andnot_si128(k.idle, pass);
}

// The unclipped step of the normal filter, (4 (q0 - p0) + (p1 - q1) + 4) >> 3, formed as
// ((q0 - p0) + ((p1 - q1 + 4) >> 2)) >> 1, which is the same floor: with p1 - q1 + 4 = 4k + r, the
// remainder r / 8 never reaches the next whole number. Up to 14-bit samples every sum lies within
// +-20480, so the step is exact for any tC.
inline Vec normalStep(Vec p1, Vec p0, Vec q0, Vec q1) {
  const Vec quarter = _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(p1, q1), _mm_set1_epi16(4)), 2);
  return _mm_srai_epi16(_mm_add_epi16(_mm_sub_epi16(q0, p0), quarter), 1);
}

// The strong luma filter (8.7.2.4) on the lanes `strong` of the lines `in`, stored into `s`; apSmall and
// aqSmall mark |p2 - p0| and |q2 - q0| below beta.
[[gnu::always_inline]] inline void strongLuma(const Vec (&in)[8], Vec (&s)[8], Vec strong, Vec apSmall, Vec aqSmall,
                                              Vec alpha) {
  const Vec p3 = in[0], p2 = in[1], p1 = in[2], p0 = in[3], q0 = in[4], q1 = in[5], q2 = in[6], q3 = in[7];
  const Vec two = _mm_set1_epi16(2);
  const Vec close = _mm_and_si128(strong, below(absDiff15(p0, q0), _mm_add_epi16(_mm_srli_epi16(alpha, 2), two)));
  const Vec pFull = _mm_and_si128(close, apSmall), qFull = _mm_and_si128(close, aqSmall);
  const Vec centre = _mm_add_epi16(p0, q0);
  // p side: (p2 + 2 p1 + 2 p0 + 2 q0 + q1 + 4) >> 3 = (p1 + p0 + q0 + ((p2 + q1) >> 1) + 2) >> 2;
  // (p2 + p1 + p0 + q0 + 2) >> 2; (2 p3 + 3 p2 + p1 + p0 + q0 + 4) >> 3 = (p3 + p2 + (T >> 1) + 2) >> 2
  // with T = p2 + p1 + p0 + q0.
  const Vec pT = _mm_add_epi16(_mm_add_epi16(p2, p1), centre), qT = _mm_add_epi16(_mm_add_epi16(q2, q1), centre);
  const Vec pFull0 = _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(p1, centre), _mm_srli_epi16(_mm_add_epi16(p2, q1), 1)), two), 2);
  const Vec qFull0 = _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(q1, centre), _mm_srli_epi16(_mm_add_epi16(q2, p1), 1)), two), 2);
  const Vec pFull1 = _mm_srli_epi16(_mm_add_epi16(pT, two), 2), qFull1 = _mm_srli_epi16(_mm_add_epi16(qT, two), 2);
  const Vec pFull2 = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(p3, p2), _mm_srli_epi16(pT, 1)), two), 2);
  const Vec qFull2 = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_add_epi16(q3, q2), _mm_srli_epi16(qT, 1)), two), 2);
  // (2 p1 + p0 + q1 + 2) >> 2 where the full filter does not apply.
  const Vec pShort = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(p1, 1), _mm_add_epi16(p0, q1)), two), 2);
  const Vec qShort = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(q1, 1), _mm_add_epi16(q0, p1)), two), 2);
  s[1] = select(pFull, pFull2, s[1]);
  s[2] = select(pFull, pFull1, s[2]);
  s[3] = select(strong, select(pFull, pFull0, pShort), s[3]);
  s[4] = select(strong, select(qFull, qFull0, qShort), s[4]);
  s[5] = select(qFull, qFull1, s[5]);
  s[6] = select(qFull, qFull2, s[6]);
}

// Luma lines p3 p2 p1 p0 q0 q1 q2 q3 in s[0..7] (8.7.2.3, 8.7.2.4). Sums of up to eight samples are
// formed halved where needed, in unsigned words, so that they are exact for samples of up to 14 bits.
// Returns the byte mask of the lanes that were filtered. kNormal and kStrong say whether lanes of each
// filter may occur.
template <bool kNormal = true, bool kStrong = true>
inline int filterLuma(Vec (&s)[8], const EdgeLanes& k, Vec top) {
  const Vec p3 = s[0], p2 = s[1], p1 = s[2], p0 = s[3], q0 = s[4], q1 = s[5], q2 = s[6], q3 = s[7];
  const Vec on = filtered(p1, p0, q0, q1, k);
  const int any = _mm_movemask_epi8(on);
  const Vec apSmall = below(absDiff15(p2, p0), k.beta), aqSmall = below(absDiff15(q2, q0), k.beta);
  const Vec normal = _mm_and_si128(on, k.normal), strong = _mm_and_si128(on, k.strong);
  if (kNormal && (!kStrong || _mm_movemask_epi8(k.normal) != 0)) {
    // tC = tC0 + (ap < beta) + (aq < beta): each small mask is -1.
    const Vec tc0 = tc0Bound(k.tc0), tc = _mm_sub_epi16(_mm_sub_epi16(tc0, apSmall), aqSmall);
    const Vec delta = _mm_and_si128(clipToBound(normalStep(p1, p0, q0, q1), tc), normal);
    const Vec mean = _mm_avg_epu16(p0, q0);
    const Vec p1Step =
        clipToBound(_mm_srai_epi16(_mm_sub_epi16(_mm_add_epi16(p2, mean), _mm_slli_epi16(p1, 1)), 1), tc0);
    const Vec q1Step =
        clipToBound(_mm_srai_epi16(_mm_sub_epi16(_mm_add_epi16(q2, mean), _mm_slli_epi16(q1, 1)), 1), tc0);
    s[2] = _mm_add_epi16(p1, _mm_and_si128(_mm_and_si128(apSmall, normal), p1Step));
    s[3] = clipSample(_mm_adds_epi16(p0, delta), top);
    s[4] = clipSample(_mm_subs_epi16(q0, delta), top);
    s[5] = _mm_add_epi16(q1, _mm_and_si128(_mm_and_si128(aqSmall, normal), q1Step));
  }
  if (kStrong && (!kNormal || _mm_movemask_epi8(k.strong) != 0))
    strongLuma({p3, p2, p1, p0, q0, q1, q2, q3}, s, strong, apSmall, aqSmall, k.alpha);
  return any;
}

// Chroma lines p1 p0 q0 q1 in s[0..3]: only p0 and q0 change (8.7.2.3, 8.7.2.4 with chromaStyleFilteringFlag).
// kNormal and kStrong say whether lanes of each filter may occur.
template <bool kNormal = true, bool kStrong = true>
[[gnu::always_inline]] inline int filterChroma(Vec (&s)[4], const EdgeLanes& k, Vec top) {
  const Vec p1 = s[0], p0 = s[1], q0 = s[2], q1 = s[3];
  const Vec on = filtered(p1, p0, q0, q1, k);
  const int any = _mm_movemask_epi8(on);
  const Vec normal = _mm_and_si128(on, k.normal), strong = _mm_and_si128(on, k.strong);
  if (kNormal && (!kStrong || _mm_movemask_epi8(k.normal) != 0)) {
    const Vec delta = _mm_and_si128(
        clipToBound(normalStep(p1, p0, q0, q1), _mm_add_epi16(tc0Bound(k.tc0), _mm_set1_epi16(1))), normal);
    s[1] = clipSample(_mm_adds_epi16(p0, delta), top);
    s[2] = clipSample(_mm_subs_epi16(q0, delta), top);
  }
  if (kStrong && (!kNormal || _mm_movemask_epi8(k.strong) != 0)) {
    const Vec two = _mm_set1_epi16(2);
    const Vec pStrong =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(p1, 1), _mm_add_epi16(p0, q1)), two), 2);
    const Vec qStrong =
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(q1, 1), _mm_add_epi16(q0, p1)), two), 2);
    s[1] = select(strong, pStrong, s[1]);
    s[2] = select(strong, qStrong, s[2]);
  }
  return any;
}

// Bytes: sixteen 8-bit lines at once, exact with unsigned byte arithmetic for every tC up to 255.

struct ByteLanes {
  Vec alpha, beta, tc0;
  Vec normal, strong;
  Vec alphaLess, betaLess;  // luma: alpha - 1 and beta - 1, both thresholds non-zero
};

// a < limit where limit - 1 is given: a - (limit - 1) saturates to 0.
inline Vec belowBytes(Vec a, Vec limitLess) { return _mm_cmpeq_epi8(_mm_subs_epu8(a, limitLess), _mm_setzero_si128()); }

// filterSamplesFlag of bytes: zero where |p0 - q0| < alpha and the larger of |p1 - p0|, |q1 - q0|
// is below beta, given alpha - 1 and beta - 1.
inline Vec overBytes(Vec p1, Vec p0, Vec q0, Vec q1, Vec alphaLess, Vec betaLess) {
  return _mm_or_si128(_mm_subs_epu8(absDiffU8(p0, q0), alphaLess),
                      _mm_subs_epu8(_mm_max_epu8(absDiffU8(p1, p0), absDiffU8(q1, q0)), betaLess));
}

// The thresholds of sixteen chroma byte lines.
struct ChromaBytes {
  Vec alphaLess, betaLess;  // alpha - 1 and beta - 1
  Vec tc;                   // tC0 + 1
  Vec idle;                 // lanes that no filter changes: bS, alpha or beta 0
  Vec strong;               // lanes of the strong filter where they pass the tests
};

inline ChromaBytes chromaBytes(Vec alpha, Vec beta, Vec tc0, Vec bs, Vec strong) {
  const Vec ones = allOnes();
  return {_mm_add_epi8(alpha, ones), _mm_add_epi8(beta, ones), _mm_adds_epu8(tc0, _mm_set1_epi8(1)),
          _mm_cmpeq_epi8(_mm_min_epu8(_mm_min_epu8(alpha, beta), bs), _mm_setzero_si128()), strong};
}

// floor((a + b) / 2) of bytes: pavgb rounds up, so take back the odd bit.
inline Vec halfSum(Vec a, Vec b) {
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// The normal filter's unclipped step d = (4 (q0 - p0) + (p1 - q1) + 4) >> 3 as its positive and
// negative parts. With D = q0 - p0 and E = p1 - q1, d = floor(D / 2) + floor((floor(E / 2) + 2 + 2 (D & 1)) / 4);
// pavgb forms 128 + floor(D / 2) and 128 + floor(E / 2) from a byte and a complement, and the second
// term as 32 + h in 0..64 by two more averages. d is (128 + floor(D / 2)) - (160 - (32 + h)), both
// terms bytes: their saturating differences are max(d, 0) and max(-d, 0), each up to 159, exact for
// any tC (a sum 160 + d would saturate at d = 95).
[[gnu::always_inline]] inline void normalStepBytes(Vec p1, Vec p0, Vec q0, Vec q1, Vec& up, Vec& down) {
  const Vec ones = allOnes(), high = _mm_set1_epi8(i8(0x80)), base = _mm_set1_epi8(i8(160));
  const Vec halfE = _mm_avg_epu8(p1, _mm_xor_si128(q1, ones));
  const Vec halfD = _mm_avg_epu8(q0, _mm_xor_si128(p0, ones));
  // 64 + floor(floor(E / 2) / 2), averaged with D & 1.
  const Vec quarterE = _mm_xor_si128(_mm_avg_epu8(halfE, ones), high);
  const Vec rest = _mm_avg_epu8(quarterE, _mm_and_si128(_mm_xor_si128(p0, q0), _mm_set1_epi8(1)));
  const Vec bound = _mm_sub_epi8(base, rest);  // 96..160
  up = _mm_subs_epu8(halfD, bound);
  down = _mm_subs_epu8(bound, halfD);
}

// p0 + d and q0 - d, clipped to 0..255 by the saturation, in the lanes of `lanes` with d clipped to +-tc.
[[gnu::always_inline]] inline void applyStep(Vec& p0, Vec& q0, Vec up, Vec down, Vec tc, Vec lanes) {
  tc = _mm_and_si128(tc, lanes);
  up = _mm_min_epu8(up, tc), down = _mm_min_epu8(down, tc);
  p0 = _mm_adds_epu8(_mm_subs_epu8(p0, down), up);
  q0 = _mm_adds_epu8(_mm_subs_epu8(q0, up), down);
}

// Returns the byte mask of the lanes that were filtered; `anyNormal` false says that every active lane
// is strong, kStrong false that none is.
template <bool kStrong = true>
[[gnu::always_inline]] inline int filterChromaBytes(Vec (&s)[4], const ChromaBytes& k, bool anyNormal = true) {
  const Vec p1 = s[0], p0 = s[1], q0 = s[2], q1 = s[3];
  const Vec on =
      _mm_cmpeq_epi8(_mm_or_si128(overBytes(p1, p0, q0, q1, k.alphaLess, k.betaLess), k.idle), _mm_setzero_si128());
  if (anyNormal) {
    Vec up, down;
    normalStepBytes(p1, p0, q0, q1, up, down);
    applyStep(s[1], s[2], up, down, k.tc, kStrong ? _mm_andnot_si128(k.strong, on) : on);
  }
  if (kStrong && _mm_movemask_epi8(k.strong) != 0) {
    // (2 p1 + p0 + q1 + 2) >> 2 = (p1 + floor((p0 + q1) / 2) + 1) >> 1.
    const Vec strong = _mm_and_si128(on, k.strong);
    s[1] = select(strong, _mm_avg_epu8(p1, halfSum(p0, q1)), s[1]);
    s[2] = select(strong, _mm_avg_epu8(q1, halfSum(q0, p1)), s[2]);
  }
  return _mm_movemask_epi8(on);
}

// (a + b + c + d + 2) >> 2 of bytes. The rounded mean of the rounded pair means is one too high
// exactly when the two means differ in parity and either pair's sum is odd.
inline Vec quarterSum(Vec a, Vec b, Vec c, Vec d) {
  const Vec ab = _mm_avg_epu8(a, b), cd = _mm_avg_epu8(c, d);
  const Vec oddPair = _mm_or_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d));
  const Vec over = _mm_and_si128(_mm_and_si128(_mm_xor_si128(ab, cd), oddPair), _mm_set1_epi8(1));
  return _mm_sub_epi8(_mm_avg_epu8(ab, cd), over);
}

// One side of the full strong luma filter (8.7.2.4) in bytes: x3..x0 on the side, y0 y1 across the edge.
struct StrongSide {
  Vec x0, x1, x2;
};

inline StrongSide strongSideBytes(Vec x3, Vec x2, Vec x1, Vec x0, Vec y0, Vec y1) {
  const Vec one = _mm_set1_epi8(1);
  StrongSide out;
  // x1' = (x2 + x1 + x0 + y0 + 2) >> 2.
  out.x1 = quarterSum(x2, x1, x0, y0);
  // x0' = (x2 + 2 x1 + 2 x0 + 2 y0 + y1 + 4) >> 3 = (x1 + floor((x2 + y1) / 2) + x0 + y0 + 2) >> 2.
  out.x0 = quarterSum(x1, halfSum(x2, y1), x0, y0);
  // x2' = (2 x3 + 3 x2 + x1 + x0 + y0 + 4) >> 3 = (x1' + floor((x3 + x2) / 2) + e) >> 1, where e is 1 when
  // x3 + x2 is odd or bit 1 of x2 + x1 + x0 + y0 + 2 is set; wrapping byte sums hold that bit exactly.
  const Vec odd = _mm_xor_si128(x3, x2);
  const Vec half = _mm_sub_epi8(_mm_avg_epu8(x3, x2), _mm_and_si128(odd, one));
  const Vec sum = _mm_add_epi8(_mm_add_epi8(_mm_add_epi8(x2, x1), _mm_add_epi8(x0, y0)), _mm_set1_epi8(2));
  const Vec bitClear = _mm_cmpeq_epi8(_mm_and_si128(sum, _mm_set1_epi8(2)), _mm_setzero_si128());
  const Vec floorBit = _mm_and_si128(_mm_andnot_si128(odd, _mm_xor_si128(out.x1, half)), _mm_and_si128(bitClear, one));
  out.x2 = _mm_sub_epi8(_mm_avg_epu8(out.x1, half), floorBit);
  return out;
}

// Luma: both filters in bytes; kNormal and kStrong say whether lanes of each filter may occur.
template <bool kNormal = true, bool kStrong = true>
[[gnu::always_inline]] inline int filterLumaBytes(Vec (&s)[8], const ByteLanes& k) {
  const Vec p2 = s[1], p1 = s[2], p0 = s[3], q0 = s[4], q1 = s[5], q2 = s[6];
  const Vec over = overBytes(p1, p0, q0, q1, k.alphaLess, k.betaLess);
  const Vec on = _mm_and_si128(_mm_cmpeq_epi8(over, _mm_setzero_si128()), _mm_or_si128(k.normal, k.strong));
  const int any = _mm_movemask_epi8(on);
  const Vec normal = _mm_and_si128(on, k.normal), strong = _mm_and_si128(on, k.strong);
  Vec out[8] = {s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]};
  const Vec apSmall = belowBytes(absDiffU8(p2, p0), k.betaLess), aqSmall = belowBytes(absDiffU8(q2, q0), k.betaLess);
  if (kNormal && (!kStrong || _mm_movemask_epi8(k.normal) != 0)) {
    // tC = tC0 + (ap < beta) + (aq < beta): each small mask is -1.
    const Vec tc = _mm_sub_epi8(_mm_sub_epi8(k.tc0, apSmall), aqSmall);
    Vec up, down;
    normalStepBytes(p1, p0, q0, q1, up, down);
    applyStep(out[3], out[4], up, down, tc, normal);
    // p1 + Clip3(-tC0, tC0, floor((p2 + ((p0 + q0 + 1) >> 1)) / 2) - p1), as a clip to p1 -+ tC0; a
    // bound of 0 leaves p1 as it is.
    const Vec mean = _mm_avg_epu8(p0, q0), tc0 = _mm_and_si128(k.tc0, normal);
    const Vec pBound = _mm_and_si128(tc0, apSmall), qBound = _mm_and_si128(tc0, aqSmall);
    out[2] = _mm_max_epu8(_mm_min_epu8(halfSum(p2, mean), _mm_adds_epu8(p1, pBound)), _mm_subs_epu8(p1, pBound));
    out[5] = _mm_max_epu8(_mm_min_epu8(halfSum(q2, mean), _mm_adds_epu8(q1, qBound)), _mm_subs_epu8(q1, qBound));
  }
  if (kStrong && (!kNormal || _mm_movemask_epi8(k.strong) != 0)) {
    // The full filter where ap (aq) < beta and |p0 - q0| < (alpha >> 2) + 2, else p0 (q0) alone.
    const Vec closeLess =
        _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(k.alpha, 2), _mm_set1_epi8(0x3F)), _mm_set1_epi8(1));
    const Vec close = _mm_and_si128(strong, belowBytes(absDiffU8(p0, q0), closeLess));
    const Vec pFull = _mm_and_si128(close, apSmall), qFull = _mm_and_si128(close, aqSmall);
    const StrongSide p = strongSideBytes(s[0], p2, p1, p0, q0, q1), q = strongSideBytes(s[7], q2, q1, q0, p0, p1);
    out[1] = select(pFull, p.x2, out[1]);
    out[2] = select(pFull, p.x1, out[2]);
    out[3] = select(strong, select(pFull, p.x0, _mm_avg_epu8(p1, halfSum(p0, q1))), out[3]);
    out[4] = select(strong, select(qFull, q.x0, _mm_avg_epu8(q1, halfSum(q0, p1))), out[4]);
    out[5] = select(qFull, q.x1, out[5]);
    out[6] = select(qFull, q.x2, out[6]);
  }
  for (int i = 1; i < 7; ++i) s[i] = out[i];
  return any;
}

// Gathering thresholds into lanes

// Lane i takes entry i >> Shift of entries of Width bytes held at the low end of a register.
template <int Shift, int Width>
inline Vec spread(Vec entries) {
  static constexpr auto kPattern = [] {
    struct alignas(16) Pattern {
      i8 bytes[16];
    } p{};
    for (int lane = 0; lane < 8; ++lane) {
      const int entry = lane >> Shift;
      p.bytes[2 * lane] = i8(Width * entry);
      p.bytes[2 * lane + 1] = Width == 2 ? i8(2 * entry + 1) : i8(-128);
    }
    return p;
  }();
  return _mm_shuffle_epi8(entries, _mm_load_si128(reinterpret_cast<const Vec*>(kPattern.bytes)));
}

// The entries that eight lanes read: 1, 2 or 4 entries for lanes in groups of 8, 4 or 2.
template <int Shift, class Entry>
inline Vec entryLanes(const Entry* entries) {
  constexpr int kBytes = int(sizeof(Entry)) << (3 - Shift);
  if constexpr (kBytes == 1) return _mm_set1_epi16(i16(entries[0]));
  else return spread<Shift, int(sizeof(Entry))>(load<kBytes>(entries));
}

inline Vec broadcast(u32 value) { return _mm_set1_epi16(i16(value > 0x7FFF ? 0x7FFF : value)); }

// The lanes of each filter from bS lanes: strong where bS is 4 and `strongAllowed` holds, normal where
// bS is otherwise non-zero.
inline void chooseFilters(EdgeLanes& k, Vec bs, Vec strongAllowed) {
  k.idle = _mm_cmpeq_epi16(bs, _mm_setzero_si128());
  k.strong = _mm_and_si128(_mm_cmpeq_epi16(bs, _mm_set1_epi16(4)), strongAllowed);
  k.normal = _mm_andnot_si128(_mm_or_si128(k.idle, k.strong), allOnes());
}

// Sample lines

template <class Sample>
struct Plane {
  Sample* base;
  std::ptrdiff_t step;  // in samples
  Sample* at(std::ptrdiff_t row, std::ptrdiff_t column) const { return base + row * step + column; }
};

// Eight samples, or four, as 16-bit lanes.
template <class Sample>
inline Vec load8(const Sample* at) {
  if constexpr (sizeof(Sample) == 1) return _mm_unpacklo_epi8(load<8>(at), _mm_setzero_si128());
  else return load<16>(at);
}
template <class Sample>
inline Vec load4(const Sample* at) {
  if constexpr (sizeof(Sample) == 1) return _mm_unpacklo_epi8(load<4>(at), _mm_setzero_si128());
  else return load<8>(at);
}
template <class Sample>
inline void store8(Sample* at, Vec lanes) {
  if constexpr (sizeof(Sample) == 1) store<8>(at, _mm_packus_epi16(lanes, lanes));
  else store<16>(at, lanes);
}

// Eight lines across a horizontal edge: columns of the rows around row `row`. Without strong lanes
// only p2..q2 are read and p1..q1 written.
template <class Sample, bool kNormal = true, bool kStrong = true>
[[gnu::always_inline]] inline void lumaAcrossRows(Plane<Sample> plane, int row, int column, const EdgeLanes& k,
                                                  Vec top) {
  Vec s[8];
  for (int i = 1; i < 7; ++i) s[i] = load8(plane.at(row - 4 + i, column));
  s[0] = kStrong ? load8(plane.at(row - 4, column)) : s[1];
  s[7] = kStrong ? load8(plane.at(row + 3, column)) : s[6];
  filterLuma<kNormal, kStrong>(s, k, top);
  for (int i = kStrong ? 1 : 2; i < (kStrong ? 7 : 6); ++i) store8(plane.at(row - 4 + i, column), s[i]);
}

// Eight lines across a vertical edge: rows, transposed into columns and back.
template <class Sample>
void lumaAcrossColumns(Plane<Sample> plane, int row, int column, const EdgeLanes& k, Vec top) {
  Vec s[8];
  for (int i = 0; i < 8; ++i) s[i] = load8(plane.at(row + i, column - 4));
  transpose8x8_16(s);
  if (filterLuma(s, k, top)) {
    transpose8x8_16(s);
    for (int i = 0; i < 8; ++i) store8(plane.at(row + i, column - 4), s[i]);
  }
}

template <class Sample, bool kNormal = true, bool kStrong = true>
[[gnu::always_inline]] inline void chromaAcrossRows(Plane<Sample> plane, int row, int column, const EdgeLanes& k,
                                                    Vec top) {
  Vec s[4];
  for (int i = 0; i < 4; ++i) s[i] = load8(plane.at(row - 2 + i, column));
  filterChroma<kNormal, kStrong>(s, k, top);
  store8(plane.at(row - 1, column), s[1]);
  store8(plane.at(row, column), s[2]);
}

// Eight rows (or the first four) across a vertical edge of one component: p1 p0 q0 q1 transposed
// into lanes; only p0 and q0 are stored back.
template <class Sample, int kRows = 8>
[[gnu::always_inline]] inline void chromaAcrossColumns(Plane<Sample> plane, int row, int column, const EdgeLanes& k,
                                                       Vec top) {
  Vec r[8] = {};
  for (int i = 0; i < kRows; ++i) r[i] = load4(plane.at(row + i, column - 2));
  transpose8x8_16(r);
  Vec s[4] = {r[0], r[1], r[2], r[3]};
  if (!filterChroma(s, k, top)) return;
  const Vec low = _mm_unpacklo_epi16(s[1], s[2]), high = _mm_unpackhi_epi16(s[1], s[2]);
  if constexpr (sizeof(Sample) == 1) {
    alignas(16) u16 rows[8];
    _mm_store_si128(reinterpret_cast<Vec*>(rows), _mm_packus_epi16(low, high));
    for (int i = 0; i < kRows; ++i) std::memcpy(plane.at(row + i, column - 1), rows + i, 2);
  } else {
    alignas(16) u32 rows[8];
    _mm_store_si128(reinterpret_cast<Vec*>(rows), low);
    _mm_store_si128(reinterpret_cast<Vec*>(rows + 4), high);
    for (int i = 0; i < kRows; ++i) std::memcpy(plane.at(row + i, column - 1), rows + i, 4);
  }
}

// Eight rows across a vertical edge of interleaved chroma at byte `column`: the bytes p1 p0 q0 q1 of
// Cb and Cr alternate, so one transpose gives both components' lines.
inline void pairedAcrossColumns(Plane<u8> plane, int column, const EdgeLanes& cb, const EdgeLanes& cr) {
  Vec r[8];
  for (int i = 0; i < 8; ++i) r[i] = load8(plane.at(i, column - 4));
  transpose8x8_16(r);
  Vec b[4] = {r[0], r[2], r[4], r[6]}, c[4] = {r[1], r[3], r[5], r[7]};
  const Vec top = _mm_set1_epi16(255);
  if ((filterChroma(b, cb, top) | filterChroma(c, cr, top)) == 0) return;
  r[2] = b[1], r[4] = b[2], r[3] = c[1], r[5] = c[2];
  transpose8x8_16(r);
  for (int i = 0; i < 8; ++i) store<4>(plane.at(i, column - 2), _mm_srli_si128(_mm_packus_epi16(r[i], r[i]), 2));
}

inline u32 entries4(const u8* bs) {
  u32 word;
  std::memcpy(&word, bs, 4);
  return word;
}
inline u32 entries2(const u8* bs) { return u32(bs[0]) | u32(bs[1]) << 8; }
constexpr u32 kAllStrong = 0x04040404;

inline Vec maskIf(bool condition) { return condition ? allOnes() : _mm_setzero_si128(); }

// Edges

// The four edges of a 16-bit luma macroblock, in halves of eight lines; every segment whose bS is 4
// takes the strong filter.
template <class Sample, bool kVertical>
void lumaEdges(Plane<Sample> plane, const Sample* alpha, const Sample* beta, const Sample* tc0, const u8* bs, Vec top) {
  // Read before any sample is stored, which might alias them.
  const Sample alphas[2] = {alpha[0], alpha[1]}, betas[2] = {beta[0], beta[1]};
  for (int e = 0; e < 4; ++e) {
    const u32 four = entries4(bs + 4 * e);
    if (four == 0) continue;
    EdgeLanes k;
    k.alpha = _mm_set1_epi16(i16(alphas[e > 0]));
    k.beta = _mm_set1_epi16(i16(betas[e > 0]));
    for (int h = 0; h < 2; ++h) {
      const u32 pair = entries2(bs + 4 * e + 2 * h);
      if (pair == 0) continue;
      k.tc0 = entryLanes<2>(tc0 + 4 * e + 2 * h);
      chooseFilters(k, entryLanes<2>(bs + 4 * e + 2 * h), allOnes());
      if constexpr (kVertical) {
        lumaAcrossColumns(plane, 8 * h, 4 * e, k, top);
      } else {
        // The kernel of the filters that the pair's two entries call for: 4 strong, others normal.
        const bool strong = (pair & 0xFF) == 4 || pair >> 8 == 4;
        const bool normal = ((pair & 0xFF) != 0 && (pair & 0xFF) != 4) || (pair >> 8 != 0 && pair >> 8 != 4);
        if (!strong) lumaAcrossRows<Sample, true, false>(plane, 4 * e, 8 * h, k, top);
        else if (!normal) lumaAcrossRows<Sample, false, true>(plane, 4 * e, 8 * h, k, top);
        else lumaAcrossRows<Sample, true, true>(plane, 4 * e, 8 * h, k, top);
      }
    }
  }
}

// One vertical edge of eight rows, row r with entry r >> 1; bS 4 is strong on every row.
template <class Sample>
void lumaMbaffEdge(Plane<Sample> plane, u32 alpha, u32 beta, const Sample* tc0, const u8* bs, Vec top) {
  EdgeLanes k;
  k.alpha = broadcast(alpha);
  k.beta = broadcast(beta);
  k.tc0 = entryLanes<1>(tc0);
  chooseFilters(k, entryLanes<1>(bs), allOnes());
  lumaAcrossColumns(plane, 0, 0, k, top);
}

// Entries 0..3 in lanes 0..3 of a four-entry array, lanes 4..7 zero.
template <class Entry>
inline Vec fourEntries(const Entry* entries) {
  return spread<0, int(sizeof(Entry))>(load<4 * sizeof(Entry)>(entries));
}

// One vertical chroma edge of four rows, row r with entry r.
template <class Sample>
void chromaMbaffEdge(Plane<Sample> plane, u32 alpha, u32 beta, const Sample* tc0, const u8* bs, Vec top) {
  EdgeLanes k;
  k.alpha = broadcast(alpha);
  k.beta = broadcast(beta);
  k.tc0 = fourEntries(tc0);
  chooseFilters(k, fourEntries(bs), allOnes());
  chromaAcrossColumns<Sample, 4>(plane, 0, 0, k, top);
}

// How the 16-bit and 4:2:2 chroma forms pick the strong filter on an edge whose entries are `four`.
enum class ChromaStrong {
  WholeEdge,      // edge 0, when its four entries are all 4
  FirstEntry,     // every line of edge 0 when its first entry is 4, even lines whose own entry is 0
  AnyFirstEntry,  // the same on every edge
  EachLine        // each line group whose entry is 4, on every edge
};

inline void chooseChroma(EdgeLanes& k, Vec bs, ChromaStrong rule, int e, u32 four) {
  switch (rule) {
    case ChromaStrong::WholeEdge: return chooseFilters(k, bs, maskIf(e == 0 && four == kAllStrong));
    case ChromaStrong::FirstEntry:
    case ChromaStrong::AnyFirstEntry:
      if ((four & 0xFF) == 4 && (e == 0 || rule == ChromaStrong::AnyFirstEntry)) {
        k.strong = allOnes(), k.normal = k.idle = _mm_setzero_si128();
        return;
      }
      return chooseFilters(k, bs, _mm_setzero_si128());
    case ChromaStrong::EachLine: return chooseFilters(k, bs, allOnes());
  }
}

// The horizontal chroma edges of one plane: `count` edges of eight columns, edge e at row 4e with bS
// entries from bsStride * e and tC0 entries from 4e, lines in pairs.
template <class Sample, int kCount, int kBsStride, ChromaStrong kRule>
void chromaRowEdges(Plane<Sample> plane, const Sample* alpha, const Sample* beta, const Sample* tc0, const u8* bs,
                    Vec top) {
  const Sample alphas[2] = {alpha[0], alpha[1]}, betas[2] = {beta[0], beta[1]};  // before any store
  for (int e = 0; e < kCount; ++e) {
    const u32 four = entries4(bs + kBsStride * e);
    if (four == 0) continue;
    EdgeLanes k;
    k.alpha = _mm_set1_epi16(i16(alphas[e > 0]));
    k.beta = _mm_set1_epi16(i16(betas[e > 0]));
    k.tc0 = entryLanes<1>(tc0 + 4 * e);
    // Either every line takes the strong filter, or none does.
    static_assert(kRule == ChromaStrong::FirstEntry || kRule == ChromaStrong::AnyFirstEntry);
    const bool strong = (four & 0xFF) == 4 && (e == 0 || kRule == ChromaStrong::AnyFirstEntry);
    chooseChroma(k, entryLanes<1>(bs + kBsStride * e), kRule, e, four);
    if (strong) chromaAcrossRows<Sample, false, true>(plane, 4 * e, 0, k, top);
    else chromaAcrossRows<Sample, true, false>(plane, 4 * e, 0, k, top);
  }
}

// The two vertical chroma edges of one plane at columns 0 and 4, each `kRows` tall (8 or 16), bS
// entries from 8e, tC0 from 4e, line groups of kRows / 4 rows; alpha and beta [e].
template <class Sample, int kRows, ChromaStrong kRule>
void chromaColumnEdges(Plane<Sample> plane, const Sample* alpha, const Sample* beta, const Sample* tc0, const u8* bs,
                       Vec top) {
  constexpr int kShift = kRows == 8 ? 1 : 2;
  const Sample alphas[2] = {alpha[0], alpha[1]}, betas[2] = {beta[0], beta[1]};  // before any store
  for (int e = 0; e < 2; ++e) {
    const u32 four = entries4(bs + 8 * e);
    if (four == 0) continue;
    EdgeLanes k;
    k.alpha = _mm_set1_epi16(i16(alphas[e]));
    k.beta = _mm_set1_epi16(i16(betas[e]));
    for (int h = 0; h < kRows / 8; ++h) {
      const int entry = 2 * h;  // 16 rows: rows 8..15 take entries 2 and 3
      k.tc0 = entryLanes<kShift>(tc0 + 4 * e + entry);
      chooseChroma(k, entryLanes<kShift>(bs + 8 * e + entry), kRule, e, four);
      chromaAcrossColumns(plane, 8 * h, 4 * e, k, top);
    }
  }
}

// Interleaved chroma: Cb in even bytes, Cr in odd. The thresholds of each component may differ
// (pointers into the record's second halves) or be shared.
struct PairedThresholds {
  const u8 *cbAlpha, *cbBeta, *cbTc0, *crAlpha, *crBeta, *crTc0;
};

inline void pairedColumnEdges(Plane<u8> plane, const PairedThresholds& t, const u8* bs) {
  for (int e = 0; e < 2; ++e) {
    const u32 four = entries4(bs + 8 * e);
    if (four == 0) continue;
    const Vec lanes = entryLanes<1>(bs + 8 * e);
    EdgeLanes cb, cr;
    cb.alpha = _mm_set1_epi16(t.cbAlpha[e]), cb.beta = _mm_set1_epi16(t.cbBeta[e]);
    cr.alpha = _mm_set1_epi16(t.crAlpha[e]), cr.beta = _mm_set1_epi16(t.crBeta[e]);
    cb.tc0 = entryLanes<1>(t.cbTc0 + 4 * e), cr.tc0 = entryLanes<1>(t.crTc0 + 4 * e);
    chooseChroma(cb, lanes, ChromaStrong::WholeEdge, e, four);
    chooseChroma(cr, lanes, ChromaStrong::WholeEdge, e, four);
    pairedAcrossColumns(plane, 8 * e, cb, cr);
  }
}

// Byte edges of the 8-bit forms

// Lane j of sixteen takes entry j >> 2 of four (luma segments, interleaved chroma pairs), or j >> 1 of
// eight (two chroma edges of four pairs each), or j >> 3 of two (the two chroma edges).
alignas(16) constexpr i8 kQuarters[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
alignas(16) constexpr i8 kEighths[16] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7};
alignas(16) constexpr i8 kHalves[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
// Entry 0 in lanes 0..7, zero above; and for interleaved pairs, entry j >> 2 of the partner in the
// same half of the edge.
alignas(16) constexpr i8 kFirstHalf[16] = {0, 0, 0, 0, 0, 0, 0, 0, -128, -128, -128, -128, -128, -128, -128, -128};
alignas(16) constexpr i8 kPartners[16] = {1, 1, 1, 1, 0, 0, 0, 0, 3, 3, 3, 3, 2, 2, 2, 2};

inline Vec spreadBytes(Vec entries, const i8 (&pattern)[16]) {
  return _mm_shuffle_epi8(entries, _mm_load_si128(reinterpret_cast<const Vec*>(pattern)));
}

inline void chooseBytes(ByteLanes& k, Vec bs, Vec strongAllowed) {
  const Vec active = _mm_andnot_si128(_mm_cmpeq_epi8(bs, _mm_setzero_si128()), allOnes());
  k.strong = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(bs, _mm_set1_epi8(4)), strongAllowed), active);
  k.normal = _mm_andnot_si128(k.strong, active);
}

// Eight rows of eight bytes into four vectors of two columns each: pairs[m] = columns 2m, 2m + 1.
inline void transposeBytes8x8(const Vec (&rows)[8], Vec (&pairs)[4]) {
  Vec a[4];
  for (int k = 0; k < 4; ++k) a[k] = _mm_unpacklo_epi8(rows[2 * k], rows[2 * k + 1]);
  const Vec b0 = _mm_unpacklo_epi16(a[0], a[1]), b1 = _mm_unpackhi_epi16(a[0], a[1]);
  const Vec b2 = _mm_unpacklo_epi16(a[2], a[3]), b3 = _mm_unpackhi_epi16(a[2], a[3]);
  pairs[0] = _mm_unpacklo_epi32(b0, b2), pairs[1] = _mm_unpackhi_epi32(b0, b2);
  pairs[2] = _mm_unpacklo_epi32(b1, b3), pairs[3] = _mm_unpackhi_epi32(b1, b3);
}

// Sixteen rows of eight bytes into eight columns of sixteen; applied to columns (as rows 0..7 in the
// low halves and 8..15 in the high halves) it gives the rows back, row r with row r + 8.
inline void transposeBytes16x8(const Vec (&rows)[16], Vec (&columns)[8]) {
  Vec top[4], bottom[4];
  transposeBytes8x8(reinterpret_cast<const Vec(&)[8]>(rows[0]), top);
  transposeBytes8x8(reinterpret_cast<const Vec(&)[8]>(rows[8]), bottom);
  for (int m = 0; m < 4; ++m) {
    columns[2 * m] = _mm_unpacklo_epi64(top[m], bottom[m]);
    columns[2 * m + 1] = _mm_unpackhi_epi64(top[m], bottom[m]);
  }
}

// A horizontal luma edge at row `row`, sixteen columns: kStrong where every lane takes the strong
// filter (edge 0 with four entries of 4), which reads p3..q3 and writes p2..q2; else the normal filter
// alone, which reads p2..q2 and writes p1..q1. The last edge's q3 lies outside the macroblock.
template <bool kStrong>
[[gnu::always_inline]] inline void lumaRowEdge8u(Plane<u8> plane, int row, const ByteLanes& k) {
  Vec s[8];
  for (int i = 1; i < 7; ++i) s[i] = load<16>(plane.at(row - 4 + i, 0));
  s[0] = kStrong ? load<16>(plane.at(row - 4, 0)) : s[1];
  s[7] = kStrong ? load<16>(plane.at(row + 3, 0)) : s[6];
  filterLumaBytes<!kStrong, kStrong>(s, k);
  for (int i = kStrong ? 1 : 2; i < (kStrong ? 7 : 6); ++i) store<16>(plane.at(row - 4 + i, 0), s[i]);
}

// The four luma edges of a macroblock, sixteen lines each.
template <bool kVertical>
void lumaEdges8u(Plane<u8> plane, const u8* alpha, const u8* beta, const u8* tc0, const u8* bs) {
  // Unrolled: edge 0 alone may be strong, and the thresholds of edges 1..3 are formed once.
  // Read before any sample is stored, which might alias them.
  const u8 alphas[2] = {alpha[0], alpha[1]}, betas[2] = {beta[0], beta[1]};
#pragma GCC unroll 4
  for (int e = 0; e < 4; ++e) {
    const u32 four = entries4(bs + 4 * e);
    if (four == 0) continue;
    // An alpha or beta of 0 filters no line: |p0 - q0| < 0 never holds.
    const u8 a = alphas[e > 0], b = betas[e > 0];
    if (a == 0 || b == 0) continue;
    ByteLanes k;
    k.alpha = _mm_set1_epi8(i8(a)), k.alphaLess = _mm_set1_epi8(i8(a - 1));
    k.beta = _mm_set1_epi8(i8(b)), k.betaLess = _mm_set1_epi8(i8(b - 1));
    k.tc0 = spreadBytes(load<4>(tc0 + 4 * e), kQuarters);
    // Edge 0 only: the horizontal form is strong when all four entries are 4, the vertical form for
    // each half whose two are.
    Vec allowed = _mm_setzero_si128();
    if (e == 0)
      allowed = kVertical ? _mm_unpacklo_epi64(maskIf((four & 0xFFFF) == 0x0404), maskIf(four >> 16 == 0x0404))
                          : maskIf(four == kAllStrong);
    chooseBytes(k, spreadBytes(load<4>(bs + 4 * e), kQuarters), allowed);
    if constexpr (kVertical) {
      Vec rows[16], s[8];
      for (int r = 0; r < 16; ++r) rows[r] = load<8>(plane.at(r, 4 * e - 4));
      transposeBytes16x8(rows, s);
      if (!filterLumaBytes(s, k)) continue;
      for (int c = 0; c < 8; ++c) rows[c] = s[c], rows[8 + c] = _mm_unpackhi_epi64(s[c], s[c]);
      Vec back[8];
      transposeBytes16x8(rows, back);
      for (int r = 0; r < 8; ++r) {
        store<8>(plane.at(r, 4 * e - 4), back[r]);
        store<8>(plane.at(r + 8, 4 * e - 4), _mm_unpackhi_epi64(back[r], back[r]));
      }
    } else {
      if (e == 0 && four == kAllStrong) lumaRowEdge8u<true>(plane, 0, k);
      else lumaRowEdge8u<false>(plane, 4 * e, k);
    }
  }
}

// The two chroma edges of an 8x8 block together: lanes 0..7 edge 0, 8..15 edge 1 (entries 8..11).
// A p side whose edge has only zero strengths is neither read nor written.
template <bool kVertical>
void chromaEdges8u(Plane<u8> plane, const u8* alpha, const u8* beta, const u8* tc0, const u8* bs) {
  const u32 first = entries4(bs), second = entries4(bs + 8);
  if ((first | second) == 0) return;
  if (first == 0) {
    // Edge 1 alone, in the 16-bit kernels.
    EdgeLanes k;
    k.alpha = _mm_set1_epi16(alpha[1]), k.beta = _mm_set1_epi16(beta[1]);
    k.tc0 = entryLanes<1>(tc0 + 4);
    chooseFilters(k, entryLanes<1>(bs + 8), _mm_setzero_si128());
    if constexpr (kVertical) chromaAcrossColumns(plane, 0, 4, k, _mm_set1_epi16(255));
    else chromaAcrossRows(plane, 4, 0, k, _mm_set1_epi16(255));
    return;
  }
  // Strong on every line of edge 0 when its four entries are 4.
  const bool anyNormal = first != kAllStrong || second != 0;
  const Vec strong = spreadBytes(_mm_cvtsi32_si128(-i32(first == kAllStrong)), kFirstHalf);
  const ChromaBytes k = chromaBytes(spreadBytes(load<2>(alpha), kHalves), spreadBytes(load<2>(beta), kHalves),
                                    spreadBytes(load<8>(tc0), kEighths),
                                    spreadBytes(_mm_unpacklo_epi32(load<4>(bs), load<4>(bs + 8)), kEighths), strong);
  Vec s[4];
  if constexpr (kVertical) {
    // Columns -2..5 of each row hold both edges' lines.
    Vec rows[8], pairs[4];
    for (int r = 0; r < 8; ++r) rows[r] = load<8>(plane.at(r, -2));
    transposeBytes8x8(rows, pairs);
    s[0] = _mm_unpacklo_epi64(pairs[0], pairs[2]), s[1] = _mm_unpackhi_epi64(pairs[0], pairs[2]);
    s[2] = _mm_unpacklo_epi64(pairs[1], pairs[3]), s[3] = _mm_unpackhi_epi64(pairs[1], pairs[3]);
    if (!filterChromaBytes(s, k, anyNormal)) return;
    // Back into rows: the four lines of each edge interleave into groups of four bytes, edge 0's
    // group of a row first.
    const Vec a = _mm_unpacklo_epi8(s[0], s[1]), b = _mm_unpacklo_epi8(s[2], s[3]);
    const Vec c = _mm_unpackhi_epi8(s[0], s[1]), d = _mm_unpackhi_epi8(s[2], s[3]);
    const Vec top0 = _mm_unpacklo_epi16(a, b), bottom0 = _mm_unpackhi_epi16(a, b);
    const Vec top1 = _mm_unpacklo_epi16(c, d), bottom1 = _mm_unpackhi_epi16(c, d);
    const Vec twoRows[4] = {_mm_unpacklo_epi32(top0, top1), _mm_unpackhi_epi32(top0, top1),
                            _mm_unpacklo_epi32(bottom0, bottom1), _mm_unpackhi_epi32(bottom0, bottom1)};
    for (int m = 0; m < 4; ++m) {
      store<8>(plane.at(2 * m, -2), twoRows[m]);
      store<8>(plane.at(2 * m + 1, -2), _mm_unpackhi_epi64(twoRows[m], twoRows[m]));
    }
  } else {
    for (int i = 0; i < 4; ++i) s[i] = _mm_unpacklo_epi64(load<8>(plane.at(i - 2, 0)), load<8>(plane.at(i + 2, 0)));
    filterChromaBytes(s, k, anyNormal);
    store<8>(plane.at(-1, 0), s[1]);
    store<8>(plane.at(0, 0), s[2]);
    store<8>(plane.at(3, 0), _mm_unpackhi_epi64(s[1], s[1]));
    store<8>(plane.at(4, 0), _mm_unpackhi_epi64(s[2], s[2]));
  }
}

// Interleaved chroma in bytes: lanes alternate Cb and Cr, both components with the line's bS. kShared:
// one set of thresholds serves both.
// The record's layout holds Cr's entries after Cb's: alpha and beta [2 + e], tC0 [8 + 4e..].
template <bool kShared>
inline ChromaBytes pairedLanes(const PairedThresholds& t, int e, Vec bs, Vec strong) {
  // Lane j (Cr where odd) of edge e: the alpha and beta entry, and the tC0 entry of its pair j >> 1.
  static constexpr auto kPatterns = [] {
    struct alignas(16) Patterns {
      i8 thresholds[2][16], tc0[2][16];
    } p{};
    for (int edge = 0; edge < 2; ++edge)
      for (int j = 0; j < 16; ++j) {
        const int cr = kShared ? 0 : j & 1;
        p.thresholds[edge][j] = i8(edge + 2 * cr);
        p.tc0[edge][j] = i8(4 * edge + (j >> 2) + 8 * cr);
      }
    return p;
  }();
  const auto pattern = [](const i8(&bytes)[16]) { return _mm_load_si128(reinterpret_cast<const Vec*>(bytes)); };
  constexpr int kThresholds = kShared ? 2 : 4, kTc0 = kShared ? 8 : 16;
  const Vec alpha = _mm_shuffle_epi8(load<kThresholds>(t.cbAlpha), pattern(kPatterns.thresholds[e]));
  const Vec beta = _mm_shuffle_epi8(load<kThresholds>(t.cbBeta), pattern(kPatterns.thresholds[e]));
  const Vec tc0 = _mm_shuffle_epi8(load<kTc0>(t.cbTc0), pattern(kPatterns.tc0[e]));
  return chromaBytes(alpha, beta, tc0, bs, strong);
}

// True when one of the four bytes of `word` is 4.
inline bool anyFour(u32 word) {
  const u32 x = word ^ kAllStrong;
  return ((x - 0x01010101) & ~x & 0x80808080) != 0;
}

// Edge e of sixteen bytes across rows 4e - 2 .. 4e + 1. Edge 0 is strong in each half whose two
// entries are 4; kStrong false when no entry of the edge is 4.
template <bool kShared, bool kStrong>
[[gnu::always_inline]] inline void pairedRowEdge8u(Plane<u8> plane, const PairedThresholds& t, const u8* bs, int e) {
  const Vec entries = load<4>(bs + 8 * e), fours = _mm_cmpeq_epi8(entries, _mm_set1_epi8(4));
  const Vec strong = kStrong && e == 0 ? _mm_and_si128(spreadBytes(fours, kQuarters), spreadBytes(fours, kPartners))
                                       : _mm_setzero_si128();
  const ChromaBytes k = pairedLanes<kShared>(t, e, spreadBytes(entries, kQuarters), strong);
  Vec s[4];
  for (int i = 0; i < 4; ++i) s[i] = load<16>(plane.at(4 * e - 2 + i, 0));
  filterChromaBytes<kStrong>(s, k, !kStrong || e != 0 || entries4(bs) != kAllStrong);
  store<16>(plane.at(4 * e - 1, 0), s[1]);
  store<16>(plane.at(4 * e, 0), s[2]);
}

template <bool kShared>
inline void pairedRowEdges8u(Plane<u8> plane, const PairedThresholds& t, const u8* bs) {
  if (const u32 first = entries4(bs); first != 0) {
    if (anyFour(first)) pairedRowEdge8u<kShared, true>(plane, t, bs, 0);
    else pairedRowEdge8u<kShared, false>(plane, t, bs, 0);
  }
  if (entries4(bs + 8) != 0) pairedRowEdge8u<kShared, false>(plane, t, bs, 1);
}

template <bool kShared>
inline void pairedColumnEdges8u(Plane<u8> plane, const PairedThresholds& t, const u8* bs) {
  const u32 first = entries4(bs), second = entries4(bs + 8);
  if (first == 0) {
    if (second != 0) pairedColumnEdges(plane, t, bs);  // edge 1 alone, in the 16-bit kernels
    return;
  }
  // Bytes -4..11 of a row hold both edges; as 16-bit units (a Cb, Cr pair) they transpose into
  // columns -2..5 of the eight rows.
  Vec u[8];
  for (int r = 0; r < 8; ++r) u[r] = load<16>(plane.at(r, -4));
  transpose8x8_16(u);
  for (int e = 0; e < 2; ++e) {
    if (entries4(bs + 8 * e) == 0) continue;
    // Edge 0 is strong on every line when its four entries are 4.
    const Vec strong = _mm_set1_epi32(-i32(e == 0 && first == kAllStrong));
    const ChromaBytes k = pairedLanes<kShared>(t, e, spreadBytes(load<4>(bs + 8 * e), kQuarters), strong);
    Vec s[4] = {u[4 * e], u[4 * e + 1], u[4 * e + 2], u[4 * e + 3]};
    if (!filterChromaBytes(s, k, e != 0 || first != kAllStrong)) continue;
    // Each row's p0 and q0 pairs, bytes 8e - 2 .. 8e + 1, straight from the lines: no transpose back.
    Vec top = _mm_unpacklo_epi16(s[1], s[2]), bottom = _mm_unpackhi_epi16(s[1], s[2]);
    for (int r = 0; r < 4; ++r) {
      store<4>(plane.at(r, 8 * e - 2), top);
      store<4>(plane.at(r + 4, 8 * e - 2), bottom);
      top = _mm_srli_si128(top, 4), bottom = _mm_srli_si128(bottom, 4);
    }
  }
}

// Argument checks and exports

// 2^bitDepth - 1 in every lane, the depth masked to a shift count.
inline Vec topOf(i32 bitDepth) {
  const Vec ones = allOnes();
  return _mm_xor_si128(_mm_sll_epi16(ones, _mm_cvtsi32_si128(bitDepth & 15)), ones);
}

template <bool kVertical>
PrimStatus luma8u(u8* pSrcDst, i32 srcDstStep, const u8* pAlpha, const u8* pBeta, const u8* pThresholds,
                  const u8* pBS) {
  if (anyNull(pSrcDst, pAlpha, pBeta, pThresholds, pBS)) return StatusNullPointer;
  lumaEdges8u<kVertical>({pSrcDst, srcDstStep}, pAlpha, pBeta, pThresholds, pBS);
  return StatusOk;
}

PrimStatus lumaMbaff8u(u8* pSrcDst, i32 srcDstStep, u32 nAlpha, u32 nBeta, const u8* pThresholds, const u8* pBS) {
  if (anyNull(pSrcDst, pThresholds, pBS)) return StatusNullPointer;
  if (nAlpha == 0 || entries4(pBS) == 0) return StatusOk;
  lumaMbaffEdge<u8>({pSrcDst, srcDstStep}, nAlpha, nBeta, pThresholds, pBS, _mm_set1_epi16(255));
  return StatusOk;
}

inline bool anyNullIn(const DeblockParams16u* p) {
  return p == nullptr || anyNull(p->pSrcDst, p->pAlpha, p->pBeta, p->pThresholds, p->pBS);
}
inline bool anyNullIn(const DeblockParams8u* p) {
  return p == nullptr || anyNull(p->pSrcDst, p->pAlpha, p->pBeta, p->pThresholds, p->pBS);
}
inline Plane<u16> planeOf(const DeblockParams16u* p) { return {p->pSrcDst, p->srcDstStep}; }
inline Plane<u8> planeOf(const DeblockParams8u* p) { return {p->pSrcDst, p->srcDstStep}; }

template <bool kVertical>
PrimStatus luma16u(const DeblockParams16u* pParams) {
  if (anyNullIn(pParams)) return StatusNullPointer;
  const DeblockParams16u& p = *pParams;
  lumaEdges<u16, kVertical>(planeOf(pParams), p.pAlpha, p.pBeta, p.pThresholds, p.pBS, topOf(p.bitDepth));
  return StatusOk;
}

PrimStatus lumaMbaff16u(const DeblockParams16u* pParams) {
  if (anyNullIn(pParams)) return StatusNullPointer;
  const DeblockParams16u& p = *pParams;
  if (p.pAlpha[0] == 0 || entries4(p.pBS) == 0) return StatusOk;
  lumaMbaffEdge<u16>(planeOf(pParams), p.pAlpha[0], p.pBeta[0], p.pThresholds, p.pBS, topOf(p.bitDepth));
  return StatusOk;
}

template <bool kVertical>
PrimStatus chroma8u(u8* pSrcDst, i32 srcDstStep, const u8* pAlpha, const u8* pBeta, const u8* pThresholds,
                    const u8* pBS) {
  if (anyNull(pSrcDst, pAlpha, pBeta, pThresholds, pBS)) return StatusNullPointer;
  chromaEdges8u<kVertical>({pSrcDst, srcDstStep}, pAlpha, pBeta, pThresholds, pBS);
  return StatusOk;
}

template <bool kVertical>
PrimStatus paired8u(u8* pSrcDst, i32 srcDstStep, const u8* pAlpha, const u8* pBeta, const u8* pThresholds,
                    const u8* pBS) {
  if (anyNull(pSrcDst, pAlpha, pBeta, pThresholds, pBS)) return StatusNullPointer;
  const PairedThresholds t{pAlpha, pBeta, pThresholds, pAlpha, pBeta, pThresholds};
  if constexpr (kVertical) pairedColumnEdges8u<true>({pSrcDst, srcDstStep}, t, pBS);
  else pairedRowEdges8u<true>({pSrcDst, srcDstStep}, t, pBS);
  return StatusOk;
}

template <bool kVertical>
PrimStatus pairedRecord8u(const DeblockParams8u* pParams) {
  if (anyNullIn(pParams)) return StatusNullPointer;
  const DeblockParams8u& p = *pParams;
  const PairedThresholds t{p.pAlpha, p.pBeta, p.pThresholds, p.pAlpha + 2, p.pBeta + 2, p.pThresholds + 8};
  if constexpr (kVertical) pairedColumnEdges8u<false>(planeOf(pParams), t, p.pBS);
  else pairedRowEdges8u<false>(planeOf(pParams), t, p.pBS);
  return StatusOk;
}

PrimStatus chromaMbaff8u(u8* pSrcDst, i32 srcDstStep, u32 nAlpha, u32 nBeta, const u8* pThresholds, const u8* pBS) {
  if (anyNull(pSrcDst, pThresholds, pBS)) return StatusNullPointer;
  if (nAlpha == 0 || entries4(pBS) == 0) return StatusOk;
  chromaMbaffEdge<u8>({pSrcDst, srcDstStep}, nAlpha, nBeta, pThresholds, pBS, _mm_set1_epi16(255));
  return StatusOk;
}

PrimStatus chromaMbaff16u(const DeblockParams16u* pParams) {
  if (pParams == nullptr) return StatusNullPointer;
  const DeblockParams16u& p = *pParams;
  if (anyNull(p.pSrcDst, p.pThresholds, p.pBS, p.pAlpha, p.pBeta)) return StatusNullPointer;
  if (p.pAlpha[0] == 0 || entries4(p.pBS) == 0) return StatusOk;
  chromaMbaffEdge<u16>(planeOf(pParams), p.pAlpha[0], p.pBeta[0], p.pThresholds, p.pBS, topOf(p.bitDepth));
  return StatusOk;
}

PrimStatus chromaHor16u(const DeblockParams16u* pParams) {
  if (anyNullIn(pParams)) return StatusNullPointer;
  const DeblockParams16u& p = *pParams;
  chromaRowEdges<u16, 2, 8, ChromaStrong::FirstEntry>(planeOf(pParams), p.pAlpha, p.pBeta, p.pThresholds, p.pBS,
                                                      topOf(p.bitDepth));
  return StatusOk;
}

PrimStatus chromaVer16u(const DeblockParams16u* pParams) {
  if (anyNullIn(pParams)) return StatusNullPointer;
  const DeblockParams16u& p = *pParams;
  chromaColumnEdges<u16, 8, ChromaStrong::EachLine>(planeOf(pParams), p.pAlpha, p.pBeta, p.pThresholds, p.pBS,
                                                    topOf(p.bitDepth));
  return StatusOk;
}

// The 4:2:2 chroma edges: four horizontal edges of eight columns, strong where an edge's first entry
// is 4, or two vertical edges of sixteen rows, strong for each line group whose entry is 4.
template <class Record, class Sample, bool kVertical>
PrimStatus chroma422(const Record* pParams) {
  if (anyNullIn(pParams)) return StatusNullPointer;
  const Record& p = *pParams;
  Vec top = _mm_set1_epi16(255);
  if constexpr (sizeof(Sample) == 2) top = topOf(p.bitDepth);
  if constexpr (kVertical)
    chromaColumnEdges<Sample, 16, ChromaStrong::EachLine>(planeOf(pParams), p.pAlpha, p.pBeta, p.pThresholds, p.pBS,
                                                          top);
  else
    chromaRowEdges<Sample, 4, 4, ChromaStrong::AnyFirstEntry>(planeOf(pParams), p.pAlpha, p.pBeta, p.pThresholds, p.pBS,
                                                              top);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilterDeblockingLuma_VerEdge_H264_8u_C1IR, luma8u<true>)
OXAVC_EXPORT(oxaiFilterDeblockingLuma_HorEdge_H264_8u_C1IR, luma8u<false>)
OXAVC_EXPORT(oxaiFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR, lumaMbaff8u)
OXAVC_EXPORT(oxaiFilterDeblockingLumaVerEdge_H264_16u_C1IR, luma16u<true>)
OXAVC_EXPORT(oxaiFilterDeblockingLumaHorEdge_H264_16u_C1IR, luma16u<false>)
OXAVC_EXPORT(oxaiFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR, lumaMbaff16u)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_VerEdge_H264_8u_C1IR, chroma8u<true>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_HorEdge_H264_8u_C1IR, chroma8u<false>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2IR, paired8u<true>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2IR, paired8u<false>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2I, pairedRecord8u<true>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2I, pairedRecord8u<false>)
OXAVC_EXPORT(oxaiFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR, chromaMbaff8u)
OXAVC_EXPORT(oxaiFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR, chromaMbaff16u)
OXAVC_EXPORT(oxaiFilterDeblockingChromaHorEdge_H264_16u_C1IR, chromaHor16u)
OXAVC_EXPORT(oxaiFilterDeblockingChromaVerEdge_H264_16u_C1IR, chromaVer16u)
OXAVC_EXPORT(oxaiFilterDeblockingChroma422HorEdge_H264_8u_C1IR, (chroma422<DeblockParams8u, u8, false>))
OXAVC_EXPORT(oxaiFilterDeblockingChroma422HorEdge_H264_16u_C1IR, (chroma422<DeblockParams16u, u16, false>))
OXAVC_EXPORT(oxaiFilterDeblockingChroma422VerEdge_H264_8u_C1IR, (chroma422<DeblockParams8u, u8, true>))
OXAVC_EXPORT(oxaiFilterDeblockingChroma422VerEdge_H264_16u_C1IR, (chroma422<DeblockParams16u, u16, true>))

}  // namespace oxavc
