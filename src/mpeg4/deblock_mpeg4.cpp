// The MPEG-4 deblocking post-filter in place (ISO/IEC 14496-2 Annex F.3.1): on each of the 8 lines
// across an edge, the DC-offset mode smooths x1..x8 where the line is flat, the default mode corrects
// x4 and x5 elsewhere. All 8 lines are decided and filtered at once, one line per 16-bit lane, and each
// lane takes its mode's result by a select. A vertical edge's rows are transposed into lanes and back.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// One line per lane: x0..x4 before the edge, x5..x9 after it.
using Lines = Vec[10];

// v //8 of Annex F: to the nearest, halves away from zero.
inline Vec magnitudeOver8(Vec v) { return _mm_srli_epi16(_mm_add_epi16(_mm_abs_epi16(v), _mm_set1_epi16(4)), 3); }

// 2a - 5b + 5c - 2d, the default mode's measure of a step across b | c.
inline Vec step(Vec a, Vec b, Vec c, Vec d) {
  const Vec outer = _mm_sub_epi16(a, d), inner = _mm_sub_epi16(b, c);
  return _mm_sub_epi16(_mm_add_epi16(outer, outer), _mm_add_epi16(inner, _mm_slli_epi16(inner, 2)));
}

// The arguments as lane constants. THR1 is clamped to -1..255 and THR2 to -1..11, which keeps every
// count's comparison: eq_cnt lies in 0..9.
struct Thresholds {
  Vec qp, flat, dcCount;
  Thresholds(i32 QP, i32 THR1, i32 THR2)
      : qp(_mm_set1_epi16(i16(QP))),
        flat(_mm_set1_epi16(i16(clampTo(THR1, -1, 255)))),
        dcCount(_mm_set1_epi16(i16(clampTo(THR2, -1, 11) - 10))) {}
};

inline bool any(Vec mask) { return _mm_movemask_epi8(mask) != 0; }
inline bool all(Vec mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

// x1..x8 of every lane, in place; false when no lane changes.
inline bool filterLines(Lines& x, const Thresholds& t) {
  // Mode decision: the lanes count -1 for each of the 9 pairs that is not flat, so that eq_cnt =
  // 9 + count, and eq_cnt >= THR2 is count > THR2 - 10.
  Vec count{};
  for (int i = 0; i < 9; ++i)
    count = _mm_add_epi16(count, _mm_cmpgt_epi16(_mm_abs_epi16(_mm_sub_epi16(x[i], x[i + 1])), t.flat));
  const Vec dcMode = _mm_cmpgt_epi16(count, t.dcCount);

  Vec corrects{};  // the lanes that the default mode changes
  if (!all(dcMode)) {
    const Vec measure = step(x[3], x[4], x[5], x[6]);
    const Vec a0 = magnitudeOver8(measure);
    corrects = _mm_andnot_si128(dcMode, _mm_cmpgt_epi16(t.qp, a0));
    if (any(corrects)) {
      const Vec a1 = magnitudeOver8(step(x[1], x[2], x[3], x[4])), a2 = magnitudeOver8(step(x[5], x[6], x[7], x[8]));
      // a0' keeps a0's sign with the smallest magnitude of the three; d = 5(a0' - a0) //8 has the
      // sign opposite to a0.
      const Vec shrink = _mm_sub_epi16(a0, _mm_min_epi16(a0, _mm_min_epi16(a1, a2)));
      const Vec five = _mm_add_epi16(shrink, _mm_slli_epi16(shrink, 2));
      Vec d = _mm_sign_epi16(_mm_srli_epi16(_mm_add_epi16(five, _mm_set1_epi16(4)), 3), _mm_sub_epi16(Vec{}, measure));
      // Clamped between 0 and (x4 - x5) / 2 truncated, so that x4 and x5 never cross.
      const Vec difference = _mm_sub_epi16(x[4], x[5]);
      const Vec half = _mm_srai_epi16(_mm_add_epi16(difference, _mm_srli_epi16(difference, 15)), 1);
      d = _mm_and_si128(corrects,
                        _mm_max_epi16(_mm_min_epi16(d, _mm_max_epi16(half, Vec{})), _mm_min_epi16(half, Vec{})));
      x[4] = _mm_sub_epi16(x[4], d);
      x[5] = _mm_add_epi16(x[5], d);
    }
  }

  Vec dc{};  // the lanes that the DC-offset mode filters
  if (any(dcMode)) {
    Vec high = x[1], low = x[1];
    for (int i = 2; i <= 8; ++i) high = _mm_max_epi16(high, x[i]), low = _mm_min_epi16(low, x[i]);
    dc = _mm_and_si128(dcMode, _mm_cmpgt_epi16(_mm_add_epi16(t.qp, t.qp), _mm_sub_epi16(high, low)));
  }
  if (any(dc)) {
    // The line goes on beyond x1 and x8 with x0 and x9 where they lie within QP of them.
    const auto near = [&](Vec outer, Vec inner) {
      return select(_mm_cmpgt_epi16(t.qp, _mm_abs_epi16(_mm_sub_epi16(outer, inner))), outer, inner);
    };
    const Vec left = near(x[0], x[1]), right = near(x[9], x[8]);
    const auto p = [&](int m) { return m < 1 ? left : m > 8 ? right : x[m]; };
    // Taps 1 1 2 2 4 2 2 1 1 are the sum of nine, the sum of the middle five and twice the centre;
    // the nine carry the rounding 8.
    Vec nine = _mm_add_epi16(_mm_slli_epi16(left, 2), _mm_add_epi16(_mm_add_epi16(x[1], x[2]), x[3]));
    nine = _mm_add_epi16(_mm_add_epi16(nine, _mm_set1_epi16(8)), _mm_add_epi16(x[4], x[5]));
    Vec five = _mm_add_epi16(_mm_add_epi16(left, left), _mm_add_epi16(_mm_add_epi16(x[1], x[2]), x[3]));
    Vec smooth[9];
    for (int n = 1; n <= 8; ++n) {
      if (n > 1) {
        nine = _mm_add_epi16(_mm_sub_epi16(nine, p(n - 5)), p(n + 4));
        five = _mm_add_epi16(_mm_sub_epi16(five, p(n - 3)), p(n + 2));
      }
      smooth[n] = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(nine, five), _mm_add_epi16(x[n], x[n])), 4);
    }
    const bool every = all(dc);
    for (int n = 1; n <= 8; ++n) x[n] = every ? smooth[n] : select(dc, smooth[n], x[n]);
  }
  return any(_mm_or_si128(dc, corrects));
}

// Horizontal edge: rows -5..4 of 8 columns are the lines; rows -4..3 are written.
void deblockHorizontal(u8* p, i32 stepBytes, const Thresholds& t) {
  const Rows rows{p, stepBytes};
  Lines x;
  for (int i = 0; i < 10; ++i) x[i] = _mm_unpacklo_epi8(load<8>(rows[i - 5]), Vec{});
  if (!filterLines(x, t)) return;
  for (int i = 1; i <= 8; i += 2) {
    const Vec two = _mm_packus_epi16(x[i], x[i + 1]);
    store<8>(rows[i - 5], two);
    store<8>(rows[i - 4], _mm_srli_si128(two, 8));
  }
}

// Vertical edge: columns -5..4 of 8 rows, the first eight transposed as words, the last two gathered
// as byte pairs; columns -4..3 are transposed back and written as 8 bytes a row.
void deblockVertical(u8* p, i32 stepBytes, const Thresholds& t) {
  const Rows rows{p, stepBytes};
  Vec r[8], tail[8];
  for (int y = 0; y < 8; ++y) {
    r[y] = _mm_unpacklo_epi8(load<8>(rows[y] - 5), Vec{});
    tail[y] = load<2>(rows[y] + 3);
  }
  transpose8x8_16(r);
  Lines x;
  for (int i = 0; i < 8; ++i) x[i] = r[i];
  Vec pairs[4];
  for (int k = 0; k < 4; ++k) pairs[k] = _mm_unpacklo_epi16(tail[2 * k], tail[2 * k + 1]);
  const Vec ends = _mm_unpacklo_epi64(_mm_unpacklo_epi32(pairs[0], pairs[1]), _mm_unpacklo_epi32(pairs[2], pairs[3]));
  x[8] = _mm_and_si128(ends, _mm_set1_epi16(0xFF));
  x[9] = _mm_srli_epi16(ends, 8);
  if (!filterLines(x, t)) return;
  for (int i = 0; i < 8; ++i) r[i] = x[i + 1];
  transpose8x8_16(r);
  for (int y = 0; y < 8; y += 2) {
    const Vec two = _mm_packus_epi16(r[y], r[y + 1]);
    store<8>(rows[y] - 4, two);
    store<8>(rows[y + 1] - 4, _mm_srli_si128(two, 8));
  }
}

template <bool Vertical>
PrimStatus deblock(u8* pSrcDst, i32 srcDstStep, i32 QP, i32 THR1, i32 THR2) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  const Thresholds t(QP, THR1, THR2);
  Vertical ? deblockVertical(pSrcDst, srcDstStep, t) : deblockHorizontal(pSrcDst, srcDstStep, t);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR, deblock<false>)
OXAVC_EXPORT(oxaiFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR, deblock<true>)

}  // namespace oxavc
