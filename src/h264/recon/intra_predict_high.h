// Intra predictors of 16-bit blocks (H.264 8.3 for bit depths above 8), in place: 4x4 and 8x8 luma
// from one edge array, 16x16 luma, and chroma blocks of 8 columns and 8 or 16 rows. Substitutes take
// the mid value 2^(bitDepth - 1). Exact for bit depths 1..16.
#pragma once

#include <algorithm>
#include <utility>

#include "h264/recon/intra_predict.h"
#include "h264/recon/residual_high.h"

namespace oxavc::h264 {

inline u16 midSample(i32 bitDepth) { return u16((u32(1) << ((u32(bitDepth) - 1) & 31)) & 0xffff); }

// (a + 2b + c + 2) >> 2 of unsigned words without widening (pavgw rounds up; the lost low bit of the
// inner mean is taken back first).
inline Vec threeTap16(Vec a, Vec b, Vec c) {
  const Vec mean = _mm_sub_epi16(_mm_avg_epu16(a, c), _mm_and_si128(_mm_xor_si128(a, c), _mm_set1_epi16(1)));
  return _mm_avg_epu16(b, mean);
}

// The edge of an N x N block: e[1 + i] = P[i] with P = l[N-1] .. l[0] c t[0] .. t[2N-1], padded
// beyond with the last sample; e[0] is l[N-1] again.
template <int N>
struct Edge16 {
  alignas(16) u16 e[4 * N + 16];
  const u16* p() const { return e + 1; }
  u16* p() { return e + 1; }
};

// Gathers the edge with the substitutions of the 4x4 and 8x8 predictors: a missing top-right repeats
// t[N-1]; other missing groups take the mid value. Only groups marked available are read.
template <int N>
inline Edge16<N> gatherEdge16(SampleRows block, u32 avail, u16 mid) {
  Edge16<N> edge;
  u16* P = edge.p();
  for (int x = 0; x < N; ++x) P[N + 1 + x] = avail & kAvailTop ? block[-1][x] : mid;
  for (int x = N; x < 2 * N; ++x) P[N + 1 + x] = avail & kAvailTopRight ? block[-1][x] : P[2 * N];
  for (int y = 0; y < N; ++y) P[N - 1 - y] = avail & kAvailLeft ? block[y][-1] : mid;
  P[N] = avail & kAvailCorner ? block[-1][-1] : mid;
  P[-1] = P[0];
  for (int i = 3 * N + 1; i < 4 * N + 15; ++i) P[i] = P[3 * N];
  return edge;
}

// Predicts an N x N block (N = 4 or 8) from its edge; the modes are Intra4x4PredMode and
// Intra8x8PredMode, whose rows are windows of the edge and of its two- and three-tap means.
template <int N>
inline void predictFromEdge16(SampleRows block, int mode, u32 avail, const Edge16<N>& edge, u16 mid) {
  constexpr int kBytes = 2 * N;
  const u16* P = edge.p();
  alignas(16) u16 two[4 * N + 8], three[4 * N + 8];  // two[i] = mean of P[i], P[i + 1]; three centred on P[i]
  for (int i = 0; i < 3 * N + 8; i += 8) {
    const Vec here = load<16>(P + i), next = load<16>(P + i + 1);
    store<16>(two + i, _mm_avg_epu16(here, next));
    store<16>(three + i, threeTap16(load<16>(P + i - 1), here, next));
  }
  const auto window = [&](const u16* from, int y, int start) { store<kBytes>(block[y], load<kBytes>(from + start)); };
  switch (mode) {
    case kVertical:
      for (int y = 0; y < N; ++y) window(P, y, N + 1);
      return;
    case kHorizontal:
      for (int y = 0; y < N; ++y) store<kBytes>(block[y], _mm_set1_epi16(i16(P[N - 1 - y])));
      return;
    case kDc: {
      const bool top = avail & kAvailTop, left = avail & kAvailLeft;
      u32 sumTop = 0, sumLeft = 0;
      for (int k = 0; k < N; ++k) sumTop += P[N + 1 + k], sumLeft += P[k];
      constexpr int kShift = N == 4 ? 2 : 3;
      const u32 dc = top && left ? (sumTop + sumLeft + N) >> (kShift + 1)
                     : top       ? (sumTop + N / 2) >> kShift
                     : left      ? (sumLeft + N / 2) >> kShift
                                 : mid;
      for (int y = 0; y < N; ++y) store<kBytes>(block[y], _mm_set1_epi16(i16(dc)));
      return;
    }
    case kDiagDownLeft:
      for (int y = 0; y < N; ++y) window(three, y, N + 2 + y);
      return;
    case kDiagDownRight:
      for (int y = 0; y < N; ++y) window(three, y, N - y);
      return;
    case kVertLeft:
      for (int y = 0; y < N; ++y) window(y & 1 ? three : two, y, N + (y & 1 ? 2 : 1) + y / 2);
      return;
    case kVertRight: {
      // Each row is the one two above moved right by a sample, with a left-column mean entering.
      alignas(16) u16 rows[2][N];
      for (int x = 0; x < N; ++x) rows[0][x] = two[N + x], rows[1][x] = three[N + x];
      for (int y = 0; y < N; ++y) {
        u16* row = rows[y & 1];
        if (y >= 2) {
          for (int x = N - 1; x > 0; --x) row[x] = row[x - 1];
          row[0] = three[(y & 1 ? N : N + 1) - (y & ~1)];
        }
        store<kBytes>(block[y], load<kBytes>(row));
      }
      return;
    }
    case kHorDown: {
      alignas(16) u16 h[4 * N + 8];
      for (int j = 0; j < N; ++j) h[2 * j] = two[j], h[2 * j + 1] = three[j + 1];
      for (int j = 0; j < N + 8; ++j) h[2 * N + j] = three[N + 1 + j];
      for (int y = 0; y < N; ++y) window(h, y, 2 * N - 2 - 2 * y);
      return;
    }
    default: {
      // Horizontal-up runs down the left column, l[N-1] repeated beyond it.
      u16 down[2 * N + 2];
      for (int j = 0; j < 2 * N + 2; ++j) down[j] = P[j < N ? N - 1 - j : 0];
      alignas(16) u16 h[4 * N];
      for (int j = 0; j < 2 * N; ++j) {
        h[2 * j] = u16((u32(down[j]) + down[j + 1] + 1) >> 1);
        h[2 * j + 1] = u16((u32(down[j]) + 2 * u32(down[j + 1]) + down[j + 2] + 2) >> 2);
        if (2 * j + 1 >= 4 * N - 1) break;
      }
      for (int y = 0; y < N; ++y) window(h, y, 2 * y);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// 8x8 luma of 16-bit samples in registers: P = l7 .. l0 c t0 .. t15, then t15 repeated, as four
// registers of eight samples.

struct Ref8x8High {
  Vec v[4];
};

// Samples K..K+7 of a run of registers, K a constant.
template <int K>
inline Vec window16(const Vec* v) {
  if constexpr (K % 8 == 0) return v[K / 8];
  else return _mm_alignr_epi8(v[K / 8 + 1], v[K / 8], 2 * (K % 8));
}
template <int Start, int Step, int... Y>
inline void windowRows16(SampleRows block, const Vec* v, std::integer_sequence<int, Y...>) {
  (store<16>(block[Y], window16<Start + Step * Y>(v)), ...);
}
template <int Start, int Step>
inline void windowRows16(SampleRows block, const Vec* v) {
  windowRows16<Start, Step>(block, v, std::make_integer_sequence<int, 8>{});
}

// Lane L of v in lane 0, the others zero.
template <int L>
inline Vec lane16ToFirst(Vec v) {
  return _mm_srli_si128(_mm_slli_si128(v, 14 - 2 * L), 14);
}

inline Vec splatLane16(Vec v, int lane) {
  const Vec index = _mm_set1_epi16(i16(2 * lane | (2 * lane + 1) << 8));
  return _mm_shuffle_epi8(v, index);
}

// Two-tap and three-tap means of a run of four registers (the last repeats its final sample).
struct Means16 {
  Vec two[4], three[4];
};
inline Means16 meansOf16(const Vec (&v)[4]) {
  Means16 m;
  for (int i = 0; i < 4; ++i) {
    const Vec next = i < 3 ? _mm_alignr_epi8(v[i + 1], v[i], 2)
                           : _mm_or_si128(_mm_srli_si128(v[3], 2), _mm_slli_si128(_mm_srli_si128(v[3], 14), 14));
    const Vec prev =
        i ? _mm_alignr_epi8(v[i], v[i - 1], 14)
          : _mm_or_si128(_mm_slli_si128(v[0], 2), _mm_and_si128(v[0], _mm_setr_epi16(-1, 0, 0, 0, 0, 0, 0, 0)));
    m.two[i] = _mm_avg_epu16(v[i], next);
    m.three[i] = threeTap16(prev, v[i], next);
  }
  return m;
}

// The filtered reference as filterRef8x8 builds it, of the groups that the mode reads.
template <int Mode = -1>
[[gnu::always_inline]] inline Ref8x8High filterRef8x8High(SampleRows block, u32 avail, u16 mid) {
  constexpr bool kLeft = readsLeft8x8(Mode), kTop = readsTop8x8(Mode), kCorner = readsCorner8x8(Mode);
  const bool top = kTop && (avail & kAvailTop), left = kLeft && (avail & kAvailLeft), corner = avail & kAvailCorner;
  const Vec mids = _mm_set1_epi16(i16(mid));
  const Vec t0 = top ? load<16>(block[-1]) : mids;
  const Vec t1 = kTop && (avail & kAvailTopRight) ? load<16>(block[-1] + 8) : splatLane16(t0, 7);
  Vec l = mids;
  if (left) {
    l = _mm_cvtsi32_si128(block[7][-1]);
    l = _mm_insert_epi16(l, block[6][-1], 1), l = _mm_insert_epi16(l, block[5][-1], 2),
    l = _mm_insert_epi16(l, block[4][-1], 3);
    l = _mm_insert_epi16(l, block[3][-1], 4), l = _mm_insert_epi16(l, block[2][-1], 5),
    l = _mm_insert_epi16(l, block[1][-1], 6);
    l = _mm_insert_epi16(l, block[0][-1], 7);
  }
  const int c = corner ? block[-1][-1] : mid;
  const Vec q[4] = {l, _mm_alignr_epi8(t0, _mm_slli_si128(_mm_cvtsi32_si128(c), 14), 14), _mm_alignr_epi8(t1, t0, 14),
                    splatLane16(t1, 7)};
  Ref8x8High ref;
  const Means16 m = meansOf16(q);
  for (int i = 0; i < 4; ++i) ref.v[i] = m.three[i];
  if (!top) {
    ref.v[1] = _mm_or_si128(_mm_and_si128(q[1], _mm_setr_epi16(-1, 0, 0, 0, 0, 0, 0, 0)),
                            _mm_andnot_si128(_mm_setr_epi16(-1, 0, 0, 0, 0, 0, 0, 0), mids));
    ref.v[2] = _mm_insert_epi16(q[2], mid, 0);  // t7 stands in as mid; t8..t14 unfiltered
    ref.v[3] = q[3];
  }
  if (!left) ref.v[0] = mids;
  if ((!corner && (top || left)) || (kCorner && !(top && left && corner))) {
    const int l0 = left ? _mm_extract_epi16(l, 7) : mid, l1 = left ? _mm_extract_epi16(l, 6) : mid;
    const int a0 = _mm_extract_epi16(t0, 0), a1 = _mm_extract_epi16(t0, 1);
    if (top && !corner) ref.v[1] = _mm_insert_epi16(ref.v[1], (3 * a0 + a1 + 2) >> 2, 1);
    if (left && !corner) ref.v[0] = _mm_insert_epi16(ref.v[0], (3 * l0 + l1 + 2) >> 2, 7);
    int p8 = mid;
    if (corner) p8 = top && !left ? (3 * c + a0 + 2) >> 2 : left && !top ? (3 * c + l0 + 2) >> 2 : c;
    if (kCorner && !(corner && top && left)) ref.v[1] = _mm_insert_epi16(ref.v[1], p8, 0);
  }
  ref.v[3] = splatLane16(ref.v[3], 0);  // P[25..] = P[24]
  return ref;
}

template <int Mode>
inline void predict8x8HighMode(SampleRows block, u32 avail, const Ref8x8High& ref, u16 mid) {
  constexpr int mode = Mode;  // the switch below folds to one case
  const Vec* v = ref.v;
  const Means16 m = meansOf16(ref.v);
  switch (mode) {
    case kVertical: return windowRows16<9, 0>(block, v);
    case kHorizontal:
      for (int y = 0; y < 8; ++y) store<16>(block[y], splatLane16(v[0], 7 - y));
      return;
    case kDc: {
      const bool top = avail & kAvailTop, left = avail & kAvailLeft;
      const u32 sT = u32(sumU16(window16<9>(v))), sL = u32(sumU16(v[0]));
      const u32 dc = top && left ? (sT + sL + 8) >> 4 : top ? (sT + 4) >> 3 : left ? (sL + 4) >> 3 : mid;
      for (int y = 0; y < 8; ++y) store<16>(block[y], _mm_set1_epi16(i16(dc)));
      return;
    }
    case kDiagDownLeft: return windowRows16<10, 1>(block, m.three);
    case kDiagDownRight: return windowRows16<8, -1>(block, m.three);
    case kVertLeft:
      store<16>(block[0], window16<9>(m.two)), store<16>(block[1], window16<10>(m.three));
      store<16>(block[2], window16<10>(m.two)), store<16>(block[3], window16<11>(m.three));
      store<16>(block[4], window16<11>(m.two)), store<16>(block[5], window16<12>(m.three));
      store<16>(block[6], window16<12>(m.two)), store<16>(block[7], window16<13>(m.three));
      return;
    case kVertRight: {
      // Rows 0 and 1 are means over the top; each later row is the one two above, moved right by a
      // sample, with a three-tap mean of the left column (lanes of m.three[0]) entering at x = 0.
      Vec even = window16<8>(m.two), odd = window16<8>(m.three);
      const Vec left3 = m.three[0];
      const auto next = [&](Vec row, Vec entering) { return _mm_or_si128(_mm_slli_si128(row, 2), entering); };
      store<16>(block[0], even), store<16>(block[1], odd);
      even = next(even, lane16ToFirst<7>(left3)), odd = next(odd, lane16ToFirst<6>(left3));
      store<16>(block[2], even), store<16>(block[3], odd);
      even = next(even, lane16ToFirst<5>(left3)), odd = next(odd, lane16ToFirst<4>(left3));
      store<16>(block[4], even), store<16>(block[5], odd);
      even = next(even, lane16ToFirst<3>(left3)), odd = next(odd, lane16ToFirst<2>(left3));
      store<16>(block[6], even), store<16>(block[7], odd);
      return;
    }
    case kHorDown: {
      const Vec three1 = window16<1>(m.three);
      const Vec h[4] = {_mm_unpacklo_epi16(m.two[0], three1), _mm_unpackhi_epi16(m.two[0], three1),
                        window16<9>(m.three), window16<17>(m.three)};
      return windowRows16<14, -2>(block, h);
    }
    default: {
      const Vec reverse = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
      const Vec d[4] = {_mm_shuffle_epi8(v[0], reverse), splatLane16(v[0], 0), splatLane16(v[0], 0),
                        splatLane16(v[0], 0)};
      const Means16 down = meansOf16(d);  // three[j] centred on down[j]
      const Vec f0 = window16<1>(down.three), f1 = window16<9>(down.three);
      const Vec h[4] = {_mm_unpacklo_epi16(down.two[0], f0), _mm_unpackhi_epi16(down.two[0], f0),
                        _mm_unpacklo_epi16(down.two[1], f1), _mm_unpackhi_epi16(down.two[1], f1)};
      windowRows16<0, 2>(block, h);
    }
  }
}

// The reference filtered and the block predicted in one function for each mode, so that the parts of
// the reference that the mode does not read are neither gathered nor filtered. With the top, the left
// and the corner present, as inside a picture, the filter has nothing to mend.
template <int Mode>
void filterAndPredict8x8High(SampleRows block, u32 avail, u16 mid) {
  withGroupsPresent<kAvailTop | kAvailLeft | kAvailCorner>(
      avail, [&](u32 a) __attribute__((always_inline)) {
        predict8x8HighMode<Mode>(block, a, filterRef8x8High<Mode>(block, a, mid), mid);
      });
}
using Predict8x8High = void(SampleRows, u32, u16);
inline constexpr Predict8x8High* kPredict8x8High[9] = {
    filterAndPredict8x8High<0>, filterAndPredict8x8High<1>, filterAndPredict8x8High<2>,
    filterAndPredict8x8High<3>, filterAndPredict8x8High<4>, filterAndPredict8x8High<5>,
    filterAndPredict8x8High<6>, filterAndPredict8x8High<7>, filterAndPredict8x8High<8>};
inline void predict8x8High(SampleRows block, int mode, u32 avail, u16 mid) { kPredict8x8High[mode](block, avail, mid); }

// 16x16 luma and chroma whole-block predictors of 16-bit samples (modes as Intra16x16PredMode:
// 0 vertical, 1 horizontal, 2 DC, 3 plane), W x H with W = 16 or 8 and H = 16 or 8. Chroma DC works by
// 4x4 quarters (8.3.4.1-3); luma DC over the whole block. `e` says which sides are present.
template <int W, int H, int Mode>
inline void predictWhole16Mode(SampleRows block, ChromaEdges e, i32 bitDepth) {
  constexpr int mode = Mode;  // the switch below folds to one case
  const u16 mid = midSample(bitDepth);
  const i32 high = sampleMax(bitDepth);
  const auto fillRow = [&](int y, Vec value) {
    for (int x = 0; x < W; x += 8) store<16>(block[y] + x, value);
  };
  switch (mode) {
    case kWholeVertical: {
      const Vec a = load<16>(block[-1]), b = W == 16 ? load<16>(block[-1] + 8) : a;
      for (int y = 0; y < H; ++y) {
        store<16>(block[y], a);
        if constexpr (W == 16) store<16>(block[y] + 8, b);
      }
      return;
    }
    case kWholeHorizontal:
      for (int y = 0; y < H; ++y) fillRow(y, _mm_set1_epi16(i16(block[y][-1])));
      return;
    case kWholeDc: {
      // Sums of four samples above (exact for 16-bit samples: pmaddwd of biased words, bias added back).
      const Vec bias = _mm_set1_epi16(i16(-32768)), ones = _mm_set1_epi16(1);
      const auto fours = [&](const u16* row, i32(&out)[4]) {
        const Vec s = _mm_madd_epi16(_mm_xor_si128(load<16>(row), bias), ones);  // pairs, each less 65536
        const Vec pairs = _mm_add_epi32(_mm_shuffle_epi32(s, 0xa0), _mm_shuffle_epi32(s, 0xf5));
        out[0] = _mm_cvtsi128_si32(pairs) + 4 * 32768, out[1] = _mm_cvtsi128_si32(_mm_srli_si128(pairs, 8)) + 4 * 32768;
      };
      // The sum of column -1 in rows 4q .. 4q + 3, from one pointer and the step (16 columns: the
      // chroma blocks keep a loop by rows, which compiles better there).
      const auto leftFour = [&](int q) {
        const u16* column = block[4 * q] - 1;
        const std::ptrdiff_t step = block.step;
        return (i32(column[0]) + column[step]) + (i32(column[2 * step]) + column[3 * step]);
      };
      i32 top[4] = {}, left[4] = {};
      if (W == 8 && e.top()) fours(block[-1], top);
      for (int q = 0; q < H / 4; ++q)
        if (q < H / 8 ? e.leftUpper() : e.leftLower()) {
          if constexpr (W == 16) left[q] = leftFour(q);
          else
            for (int k = 0; k < 4; ++k) left[q] += block[4 * q + k][-1];
        }
      if constexpr (W == 16) {
        u32 sumTop = 0;
        if (e.top()) {
          const Vec biased = _mm_add_epi32(_mm_madd_epi16(_mm_xor_si128(load<16>(block[-1]), bias), ones),
                                           _mm_madd_epi16(_mm_xor_si128(load<16>(block[-1] + 8), bias), ones));
          sumTop = u32(sumI32(biased) + 16 * 32768);
        }
        const u32 sumLeft = u32((left[0] + left[1]) + (left[2] + left[3]));
        const u32 dc = e.top() && e.leftUpper() ? (sumTop + sumLeft + 16) >> 5
                       : e.top()                ? (sumTop + 8) >> 4
                       : e.leftUpper()          ? (sumLeft + 8) >> 4
                                                : mid;
        for (int y = 0; y < H; ++y) fillRow(y, _mm_set1_epi16(i16(dc)));
      } else if (e.top() && e.leftUpper() && e.leftLower()) {
        // Every side present: the upper left quarter and those at x = 4 below it take both sides, the
        // rest the side nearer to them (8.3.4.1-3). Lanes 0..3 take the first value of a pair, 4..7 the
        // second.
        const Vec spread = _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 2, 3);
        for (int q = 0; q < H / 4; ++q) {
          const u32 first = q ? u32(left[q] + 2) >> 2 : u32(top[0] + left[0] + 4) >> 3;
          const u32 second = q ? u32(top[1] + left[q] + 4) >> 3 : u32(top[1] + 2) >> 2;
          const Vec row = _mm_shuffle_epi8(_mm_cvtsi32_si128(i32(first | second << 16)), spread);
          for (int y = 4 * q; y < 4 * q + 4; ++y) store<16>(block[y], row);
        }
      } else {
        // 8.3.4.1-3 by quarters, as for 8 bits but with the mid value of the depth.
        for (int yo = 0; yo < H; yo += 4) {
          const bool hasLeft = yo < H / 2 ? e.leftUpper() : e.leftLower();
          int q[2];
          for (int xo = 0; xo < 2; ++xo) {
            const bool both = (xo == 0) == (yo == 0);
            const int useTop = e.top() && (!hasLeft || both || xo), useLeft = hasLeft && (!e.top() || both || !xo),
                      n = useTop + useLeft;
            q[xo] = n ? (top[xo] * useTop + left[yo / 4] * useLeft + 2 * n) >> (n + 1) : mid;
          }
          const Vec row = _mm_unpacklo_epi64(_mm_set1_epi16(i16(q[0])), _mm_set1_epi16(i16(q[1])));
          for (int y = yo; y < yo + 4; ++y) fillRow(y, row);
        }
      }
      return;
    }
    default: {
      // 8.3.3.4 and 8.3.4.4: xCF = 4 for 16 columns, yCF = 4 for 16 rows.
      const int xCF = W == 16 ? 4 : 0, yCF = H == 16 ? 4 : 0;
      i32 hsum = 0, vsum = 0;
      const auto top = [&](int x) { return i32(x < 0 ? block[-1][-1] : block[-1][x]); };
      const auto left = [&](int y) { return i32(y < 0 ? block[-1][-1] : block[y][-1]); };
      if constexpr (W == 16) {
        // H by pmaddwd of words biased into the signed range: the weights sum to 0, so the bias drops
        // out. The four terms of 8 columns cost less in scalar than the vector's setup.
        const Vec bias = _mm_set1_epi16(i16(-32768));
        const Vec before = _mm_xor_si128(load<16>(block[-1] - 1), bias);  // p[-1, -1] .. p[6, -1]
        const Vec after = _mm_xor_si128(load<16>(block[-1] + 8), bias);   // p[8, -1] .. p[15, -1]
        hsum = sumI32(_mm_add_epi32(_mm_madd_epi16(before, _mm_setr_epi16(-8, -7, -6, -5, -4, -3, -2, -1)),
                                    _mm_madd_epi16(after, _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8))));
      } else {
        for (int k = 0; k <= 3; ++k) hsum += (k + 1) * (top(4 + k) - top(2 - k));
      }
      for (int k = 0; k <= 3 + yCF; ++k) vsum += (k + 1) * (left(4 + yCF + k) - left(2 + yCF - k));
      const i32 a = 16 * (left(H - 1) + top(W - 1));
      const i32 b = W == 16 ? (5 * hsum + 32) >> 6 : (34 * hsum + 32) >> 6;
      const i32 c = H == 16 ? (5 * vsum + 32) >> 6 : (34 * vsum + 32) >> 6;
      // The block's values a + b (x - 3 - xCF) + c (y - 3 - yCF) + 16 lie between those of its corners.
      // Where all of them fit 16 bits, rows of 16-bit lanes (stepped by c, exact) give every value.
      const i32 first = a - b * (3 + xCF) - c * (3 + yCF) + 16, across = b * (W - 1), down16 = c * (H - 1);
      const i32 least = first + std::min(across, 0) + std::min(down16, 0);
      const i32 most = first + std::max(across, 0) + std::max(down16, 0);
      if (high <= 32767 && least >= -32768 && most <= 32767) {
        const Vec ramp = _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(i16(b)));
        const Vec step = _mm_set1_epi16(i16(c)), zero = _mm_setzero_si128(), top16 = _mm_set1_epi16(i16(high));
        Vec w[W / 8];
        for (int x = 0; x < W / 8; ++x) w[x] = _mm_add_epi16(_mm_set1_epi16(i16(first + 8 * x * b)), ramp);
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W / 8; ++x) {
            store<16>(block[y] + 8 * x, _mm_min_epi16(_mm_max_epi16(_mm_srai_epi16(w[x], 5), zero), top16));
            w[x] = _mm_add_epi16(w[x], step);
          }
        return;
      }
      // Lane x of v[k / 4] holds a + b (x - 3 - xCF) + c (y - 3 - yCF) + 16 for row y, stepped by c.
      Vec v[W / 4];
      const Vec ramp = mulLow32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(b)), down = _mm_set1_epi32(c);
      for (int x = 0; x < W / 4; ++x)
        v[x] = _mm_add_epi32(_mm_set1_epi32(a - b * (3 + xCF - 4 * x) - c * (3 + yCF) + 16), ramp);
      if (high <= 32767) {
        // Depths up to 15: pack with signed saturation, then clip in 16 bits.
        const Vec zero = _mm_setzero_si128(), top16 = _mm_set1_epi16(i16(high));
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W / 8; ++x) {
            const Vec row = _mm_packs_epi32(_mm_srai_epi32(v[2 * x], 5), _mm_srai_epi32(v[2 * x + 1], 5));
            store<16>(block[y] + 8 * x, _mm_min_epi16(_mm_max_epi16(row, zero), top16));
            v[2 * x] = _mm_add_epi32(v[2 * x], down), v[2 * x + 1] = _mm_add_epi32(v[2 * x + 1], down);
          }
        return;
      }
      const Vec top32 = _mm_set1_epi32(high);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W / 8; ++x) {
          const Vec lo = clamp32(_mm_srai_epi32(v[2 * x], 5), top32),
                    hi = clamp32(_mm_srai_epi32(v[2 * x + 1], 5), top32);
          store<16>(block[y] + 8 * x, packU16(lo, hi));
          v[2 * x] = _mm_add_epi32(v[2 * x], down), v[2 * x + 1] = _mm_add_epi32(v[2 * x + 1], down);
        }
    }
  }
}

// The blocks of one call (both chroma components, or the luma block) with one mode: one dispatch.
template <int W, int H, int Mode>
void predictWhole16Blocks(const SampleRows* blocks, int count, ChromaEdges e, i32 bitDepth) {
  withEveryEdge(
      e, [&](ChromaEdges f) __attribute__((always_inline)) {
        for (int k = 0; k < count; ++k) predictWhole16Mode<W, H, Mode>(blocks[k], f, bitDepth);
      });
}
using PredictWhole16 = void(const SampleRows*, int, ChromaEdges, i32);
template <int W, int H>
inline constexpr PredictWhole16* kPredictWhole16[4] = {predictWhole16Blocks<W, H, 0>, predictWhole16Blocks<W, H, 1>,
                                                       predictWhole16Blocks<W, H, 2>, predictWhole16Blocks<W, H, 3>};
template <int W, int H>
inline void predictWhole16(const SampleRows* blocks, int count, int mode, ChromaEdges e, i32 bitDepth) {
  kPredictWhole16<W, H>[mode](blocks, count, e, bitDepth);
}

}  // namespace oxavc::h264
