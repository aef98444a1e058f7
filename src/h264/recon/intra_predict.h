// Intra predictors of 8-bit blocks (H.264 8.3.1.2, 8.3.3, 8.3.4), in place in the picture. The
// reconstruction entries of this directory run them block by block.
#pragma once

#include <cstring>
#include <utility>

#include "common/byte_means.h"
#include "common/simd.h"

namespace oxavc::h264 {

// IntraAvailFlags: the neighbour groups of a block that may be read.
inline constexpr u32 kAvailTop = 1, kAvailLeft = 2, kAvailCorner = 32, kAvailTopRight = 64;
// edgeFlags: the neighbouring macroblocks that may not be used.
inline constexpr u32 kNoLeft = 1, kNoTop = 4, kNoCorner = 16, kNoTopRight = 32;

// predict(avail), in a body of its own where avail holds every group of Reads, as most blocks inside a
// picture do: there those groups are constants and only the top-right (which merely repeats a sample
// where missing) is tested.
template <u32 Reads, class Predict>
[[gnu::always_inline]] inline decltype(auto) withGroupsPresent(u32 avail, Predict predict) {
  if ((avail & Reads) == Reads) [[likely]]
    return predict(Reads | (avail & kAvailTopRight));
  return predict(avail);
}

// Writes the four 4-byte rows packed in one register. Each row is moved down on its own: the last,
// which the block below reads, then waits on no other.
inline void store4x4(Rows<u8> block, Vec rows) {
  store<4>(block[0], rows);
  store<4>(block[1], _mm_shuffle_epi32(rows, 1));
  store<4>(block[2], _mm_shuffle_epi32(rows, 2));
  store<4>(block[3], _mm_shuffle_epi32(rows, 3));
}

// ---------------------------------------------------------------------------------------------
// 4x4 luma. The edge of a block lies in one register, E = l3 l2 l1 l0 c t0 .. t7 t7 t7 t7, with
// the substitutions of 8.3.1.2 and the mid value 128 in place of a missing group. Every
// directional mode is then one byte shuffle of its two- and three-tap means.

struct Edge4x4 {
  Vec e;
  u32 avail;
};

// Mid-grey samples that stand in for a missing neighbour group: the gather below picks its source
// pointers by availability, without branching on it.
alignas(16) inline constexpr u8 kMidSamples[16] = {128, 128, 128, 128, 128, 128, 128, 128,
                                                   128, 128, 128, 128, 128, 128, 128, 128};

inline Edge4x4 gatherEdge4x4(Rows<const u8> block, u32 avail) {
  const u8* above = block[-1];
  const bool top = avail & kAvailTop, left = avail & kAvailLeft;
  const u8* topSource = top ? above : kMidSamples;
  const u8* rightSource = avail & kAvailTopRight ? above + 4 : kMidSamples;
  const u8* cornerSource = avail & kAvailCorner ? above - 1 : kMidSamples;
  // A missing top-right repeats t3, whatever t3 is.
  const Vec spread = avail & kAvailTopRight ? _mm_setr_epi8(0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7)
                                            : _mm_setr_epi8(0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const Vec topRow = _mm_shuffle_epi8(_mm_unpacklo_epi32(load<4>(topSource), load<4>(rightSource)), spread);
  // The left samples by bytes: the block to the left may have just been stored, and a wider load
  // across that store would wait for it.
  const u8* leftSource = left ? block[0] - 1 : kMidSamples;
  const std::ptrdiff_t leftStep = left ? block.step : 0;
  const u32 low = u32(leftSource[3 * leftStep]) | u32(leftSource[2 * leftStep]) << 8 | u32(leftSource[leftStep]) << 16 |
                  u32(leftSource[0]) << 24;
  const Vec e =
      _mm_or_si128(_mm_and_si128(topRow, _mm_setr_epi8(0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
                   _mm_cvtsi64_si128(i64(u64(low) | u64(*cornerSource) << 32)));
  return {e, avail};
}

// A: two-tap means of E[i], E[i+1]; F: three-tap means centred on E[i].
inline Vec twoTaps(Vec e) { return _mm_avg_epu8(e, _mm_srli_si128(e, 1)); }
inline Vec threeTaps(Vec e) { return threeTap(_mm_slli_si128(e, 1), e, _mm_srli_si128(e, 1)); }

template <char... Index>
inline Vec pick(Vec from) {
  return _mm_shuffle_epi8(from, _mm_setr_epi8(Index...));
}

// Two-tap means in the low 8 bytes from E[OffsetA], three-tap in the high 8 from E[OffsetF].
template <int OffsetA, int OffsetF>
inline Vec meansOf(Vec e) {
  return _mm_unpacklo_epi64(_mm_srli_si128(twoTaps(e), OffsetA), _mm_srli_si128(threeTaps(e), OffsetF));
}

enum Mode4x4 { kVertical, kHorizontal, kDc, kDiagDownLeft, kDiagDownRight, kVertRight, kHorDown, kVertLeft, kHorUp };

// The groups each mode reads; the others are not gathered.
inline constexpr u32 kReads4x4[9] = {kAvailTop,
                                     kAvailLeft,
                                     kAvailTop | kAvailLeft,
                                     kAvailTop | kAvailTopRight,
                                     kAvailTop | kAvailLeft | kAvailCorner,
                                     kAvailTop | kAvailLeft | kAvailCorner,
                                     kAvailTop | kAvailLeft | kAvailCorner,
                                     kAvailTop | kAvailTopRight,
                                     kAvailLeft};

// The groups whose absence each mode reports (the top-right never counts).
inline constexpr u32 kNeeds4x4[9] = {kAvailTop,
                                     kAvailLeft,
                                     0,
                                     kAvailTop,
                                     kAvailTop | kAvailLeft | kAvailCorner,
                                     kAvailTop | kAvailLeft | kAvailCorner,
                                     kAvailTop | kAvailLeft | kAvailCorner,
                                     kAvailTop,
                                     kAvailLeft};

template <int Mode>
inline Vec predict4x4Rows(Vec e, u32 avail) {
  if constexpr (Mode == kVertical) {
    return pick<5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6, 7, 8>(e);
  } else if constexpr (Mode == kHorizontal) {
    return pick<3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0>(e);
  } else if constexpr (Mode == kDc) {
    const bool top = avail & kAvailTop, left = avail & kAvailLeft;
    const Vec mask = _mm_setr_epi32(left ? -1 : 0, top ? i32(0xffffff00) : 0, top ? 0xff : 0, 0);
    const int sum = sumHalves(_mm_sad_epu8(_mm_and_si128(e, mask), _mm_setzero_si128()));
    const int dc = top && left ? (sum + 4) >> 3 : top || left ? (sum + 2) >> 2 : 128;
    return splat8(dc);
  } else if constexpr (Mode == kDiagDownLeft) {
    return pick<9, 10, 11, 12, 10, 11, 12, 13, 11, 12, 13, 14, 12, 13, 14, 15>(meansOf<0, 5>(e));
  } else if constexpr (Mode == kDiagDownRight) {
    return pick<4, 5, 6, 7, 3, 4, 5, 6, 2, 3, 4, 5, 1, 2, 3, 4>(threeTaps(e));
  } else if constexpr (Mode == kVertRight) {
    // A from E[4], F from E[0]: row 0 A4..7, row 1 F4..7, row 2 F3 A4..6, row 3 F2 F4..6.
    return pick<0, 1, 2, 3, 12, 13, 14, 15, 11, 0, 1, 2, 10, 12, 13, 14>(meansOf<4, 0>(e));
  } else if constexpr (Mode == kHorDown) {
    // Rows A3 F4 F5 F6, A2 F3 A3 F4, A1 F2 A2 F3, A0 F1 A1 F2.
    return pick<3, 12, 13, 14, 2, 11, 3, 12, 1, 10, 2, 11, 0, 9, 1, 10>(meansOf<0, 0>(e));
  } else if constexpr (Mode == kVertLeft) {
    // A from E[5], F from E[6]: rows A5..8, F6..9, A6..9, F7..10.
    return pick<0, 1, 2, 3, 8, 9, 10, 11, 1, 2, 3, 4, 9, 10, 11, 12>(meansOf<5, 6>(e));
  } else {
    static_assert(Mode == kHorUp);
    // The left column downwards, l3 repeated (E[0] is l3): A'[i], F'[i + 1] interleaved give the rows.
    const Vec column = pick<3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0>(e);
    const Vec g = _mm_unpacklo_epi8(twoTaps(column), _mm_srli_si128(threeTaps(column), 1));
    return pick<0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7, 8, 9>(g);
  }
}

// Four bytes of a row as one word, and one word stored as a row.
inline u32 loadWord(const u8* from) {
  u32 word;
  std::memcpy(&word, from, 4);
  return word;
}
inline void storeWord(u8* to, u32 word) { std::memcpy(to, &word, 4); }
// The sum of `Count` samples of column -Pitch from row `from`, by bytes.
template <int Count, int Pitch = 1>
inline u32 leftSum(Rows<const u8> block, int from) {
  u32 sum = 0;
  for (int y = from; y < from + Count; ++y) sum += block[y][-Pitch];
  return sum;
}

inline void storeWord64(u8* to, u64 word) { std::memcpy(to, &word, 8); }
inline constexpr u64 kEveryByte = 0x0101010101010101u;

inline void fillRows4x4(Rows<u8> block, u32 row) {
  for (int y = 0; y < 4; ++y) storeWord(block[y], row);
}

// The left column l0..l3 in bytes 0..3, read by bytes: the block to the left may have just been
// stored, and a wider load across that store would wait for it.
inline u32 leftWord4x4(Rows<const u8> block) {
  return u32(block[0][-1]) | u32(block[1][-1]) << 8 | u32(block[2][-1]) << 16 | u32(block[3][-1]) << 24;
}

// Stores rows v, v >> Shift bytes, v >> 2 Shift bytes, v >> 3 Shift bytes.
template <int Shift>
inline void storeSliding4x4(Rows<u8> block, Vec v) {
  for (int y = 0; y < 4; ++y, v = _mm_srli_si128(v, Shift)) store<4>(block[y], v);
}

// The top row t0..t7 with the top-right present, or t0..t3 t3 t3 t3 t3 without, and t7 again in
// byte 8 (for the last three-tap mean).
inline Vec topRow8(Rows<const u8> block, u32 avail) {
  if (avail & kAvailTopRight)
    return _mm_shuffle_epi8(load<8>(block[-1]), _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7));
  return _mm_shuffle_epi8(load<4>(block[-1]), _mm_setr_epi8(0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3));
}

// The modes whose groups are all present, each from only what it reads. The edge E of the corner
// modes is gathered as a word: l3 l2 l1 l0 c t0 t1 t2 t3.
template <int Mode>
inline void predict4x4Present(Rows<u8> block, u32 avail) {
  const Rows<const u8> in{block.base, block.step};
  if constexpr (Mode == kDiagDownLeft) {
    const Vec p = topRow8(in, avail);
    storeSliding4x4<1>(block, threeTap(p, _mm_srli_si128(p, 1), _mm_srli_si128(p, 2)));
  } else if constexpr (Mode == kVertLeft) {
    // Rows: two-tap means from t0, three-tap means centred on t1, both again one sample on.
    const Vec p = topRow8(in, avail), p1 = _mm_srli_si128(p, 1);
    const Vec a = _mm_avg_epu8(p, p1), f = threeTap(p, p1, _mm_srli_si128(p, 2));
    store<4>(block[0], a), store<4>(block[1], f);
    store<4>(block[2], _mm_srli_si128(a, 1)), store<4>(block[3], _mm_srli_si128(f, 1));
  } else if constexpr (Mode == kHorUp) {
    // The left column downwards, l3 repeated: two-tap and three-tap means interleaved, two a row.
    const Vec q = _mm_shuffle_epi8(_mm_cvtsi32_si128(i32(leftWord4x4(in))),
                                   _mm_setr_epi8(0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3));
    const Vec q1 = _mm_srli_si128(q, 1);
    storeSliding4x4<2>(block, _mm_unpacklo_epi8(_mm_avg_epu8(q, q1), threeTap(q, q1, _mm_srli_si128(q, 2))));
  } else {
    // l3 l2 l1 l0 c, put together as a tree: the left samples may have just been stored.
    const u64 leftCorner = ((u64(in[3][-1]) | u64(in[2][-1]) << 8) | (u64(in[1][-1]) << 16 | u64(in[0][-1]) << 24)) |
                           u64(in[-1][-1]) << 32;
    const Vec edge = _mm_or_si128(_mm_cvtsi64_si128(i64(leftCorner)), _mm_slli_si128(load<4>(in[-1]), 5));
    store4x4(block, predict4x4Rows<Mode>(edge, avail));
  }
}

// Predicts one block; non-zero when a group that the mode needs was replaced by 128.
template <int Mode>
inline u32 ownPredictIntra4x4(Rows<u8> block, u32 avail) {
  const Rows<const u8> in{block.base, block.step};
  const bool top = avail & kAvailTop, left = avail & kAvailLeft;
  if constexpr (Mode == kVertical) {
    fillRows4x4(block, top ? loadWord(in[-1]) : 0x80808080u);
  } else if constexpr (Mode == kHorizontal) {
    for (int y = 0; y < 4; ++y) storeWord(block[y], left ? u32(in[y][-1]) * 0x01010101u : 0x80808080u);
  } else if constexpr (Mode == kDc) {
    // 8.3.1.2.3: the mean of the sides present, 128 without either.
    u32 sum = 0;
    if (top) sum = u32(_mm_cvtsi128_si32(_mm_sad_epu8(load<4>(in[-1]), _mm_setzero_si128())));
    if (left) sum += u32(in[0][-1]) + in[1][-1] + in[2][-1] + in[3][-1];
    const u32 dc = top && left ? (sum + 4) >> 3 : top || left ? (sum + 2) >> 2 : 128;
    fillRows4x4(block, dc * 0x01010101u);
  } else if ((avail & kNeeds4x4[Mode]) == kNeeds4x4[Mode]) {
    predict4x4Present<Mode>(block, avail);
    return 0;
  } else {
    const Edge4x4 edge = gatherEdge4x4(in, avail & kReads4x4[Mode]);
    store4x4(block, predict4x4Rows<Mode>(edge.e, avail));
  }
  return kNeeds4x4[Mode] & ~avail;
}

// The same, with the groups its mode reads as constants where present: such a block cannot fall back.
template <int Mode>
inline u32 predictIntra4x4(Rows<u8> block, u32 avail) {
  return withGroupsPresent<kReads4x4[Mode] & ~kAvailTopRight>(
      avail, [&](u32 a) __attribute__((always_inline)) { return ownPredictIntra4x4<Mode>(block, a); });
}

// ---------------------------------------------------------------------------------------------
// Whole-block predictors: 16x16 luma and 8x8 chroma. Modes are numbered as Intra16x16PredMode.

enum ModeWhole { kWholeVertical, kWholeHorizontal, kWholeDc, kWholePlane };

// H (or V) of the plane mode from a row of neighbours: sum of (x' + 1) (p[N/2 + x'] - p[N/2 - 2 - x'])
// with p[-1] the corner. `line` holds p[0..N-1], N = 8 or 16.
template <int N>
inline int planeGradient(Vec line, int corner) {
  // Bytes c p0 .. p[N/2 - 2] then p[N/2] .. p[N - 1], weighted -N/2 .. -1 then 1 .. N/2.
  Vec w, weights;
  if constexpr (N == 16) {
    w = _mm_unpacklo_epi64(_mm_or_si128(_mm_slli_si128(line, 1), _mm_cvtsi32_si128(corner)), _mm_srli_si128(line, 8));
    weights = _mm_setr_epi8(-8, -7, -6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8);
  } else {
    w = _mm_unpacklo_epi32(_mm_or_si128(_mm_slli_si128(line, 1), _mm_cvtsi32_si128(corner)), _mm_srli_si128(line, 4));
    weights = _mm_setr_epi8(-4, -3, -2, -1, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0);
  }
  return sumI32(_mm_madd_epi16(_mm_maddubs_epi16(w, weights), _mm_set1_epi16(1)));
}

// The same gradient down column -Pitch of `N` rows (8 or 16), from single bytes: a vector gather of the
// column would cost more than the products.
template <int N, int Pitch = 1>
inline int columnGradient(Rows<const u8> block, int corner) {
  int gradient = 0;
  for (int i = 0; i < N / 2; ++i) {
    const int upper = N / 2 - 2 - i >= 0 ? block[N / 2 - 2 - i][-Pitch] : corner;
    gradient += (i + 1) * (block[N / 2 + i][-Pitch] - upper);
  }
  return gradient;
}

// Rows of the plane prediction: clip((a + b (x - Cx) + c (y - Cy) + 16) >> 5) in 16-bit lanes (exact for
// 8-bit samples: every value stays within -11456..19648), 16 columns a row.
template <int Cx, int Cy, class Store>
inline void planeRows(int a, int b, int c, int rows, Store store) {
  const Vec steps0 = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), steps1 = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
  const Vec vb = _mm_set1_epi16(i16(b)), vc = _mm_set1_epi16(i16(c));
  const Vec base = _mm_set1_epi16(i16(a + 16 - Cx * b - Cy * c));
  Vec row0 = _mm_add_epi16(base, _mm_mullo_epi16(steps0, vb)), row1 = _mm_add_epi16(base, _mm_mullo_epi16(steps1, vb));
  for (int y = 0; y < rows; ++y) {
    store(y, _mm_packus_epi16(_mm_srai_epi16(row0, 5), _mm_srai_epi16(row1, 5)));
    row0 = _mm_add_epi16(row0, vc), row1 = _mm_add_epi16(row1, vc);
  }
}

// The same 8 columns a row, two rows packed in one register (rows a multiple of 2): `store(y, pair)`
// takes rows y and y + 1 as packed rows.
template <int Cx, int Cy, class Store>
inline void planeRows8(int a, int b, int c, int rows, Store store) {
  const Vec vc2 = _mm_set1_epi16(i16(2 * c));
  const Vec base = _mm_set1_epi16(i16(a + 16 - Cx * b - Cy * c));
  Vec row0 = _mm_add_epi16(base, _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(i16(b))));
  Vec row1 = _mm_add_epi16(row0, _mm_set1_epi16(i16(c)));
  for (int y = 0; y < rows; y += 2) {
    const Vec both = _mm_packus_epi16(_mm_srai_epi16(row0, 5), _mm_srai_epi16(row1, 5));
    store(y, both);
    row0 = _mm_add_epi16(row0, vc2), row1 = _mm_add_epi16(row1, vc2);
  }
}

inline void ownPredictIntra16x16Vertical(Rows<u8> block) {
  const Vec top = load<16>(block[-1]);
  for (int y = 0; y < 16; ++y) store<16>(block[y], top);
}

inline void ownPredictIntra16x16Horizontal(Rows<u8> block) {
  for (int y = 0; y < 16; ++y) store<16>(block[y], splat8(block[y][-1]));
}

inline void ownPredictIntra16x16Dc(Rows<u8> block, bool topMissing, bool leftMissing) {
  const Vec zero = _mm_setzero_si128();
  int sum = 0, dc = 128;
  if (!topMissing) sum += sumHalves(_mm_sad_epu8(load<16>(block[-1]), zero));
  if (!leftMissing) sum += int(leftSum<16>(Rows<const u8>{block.base, block.step}, 0));
  if (!topMissing && !leftMissing) dc = (sum + 16) >> 5;
  else if (!topMissing || !leftMissing) dc = (sum + 8) >> 4;
  const Vec fill = splat8(dc);
  for (int y = 0; y < 16; ++y) store<16>(block[y], fill);
}

inline void ownPredictIntra16x16Plane(Rows<u8> block) {
  const Rows<const u8> in{block.base, block.step};
  const int corner = in[-1][-1];
  const int h = planeGradient<16>(load<16>(in[-1]), corner), v = columnGradient<16>(in, corner);
  const int a = 16 * (in[15][-1] + in[-1][15]);
  // (5 H + 32) >> 6, exact for any H.
  planeRows<7, 7>(a, (5 * h + 32) >> 6, (5 * v + 32) >> 6, 16, [&](int y, Vec row) { store<16>(block[y], row); });
}

// Availability of the 16x16 modes: what each needs of edgeFlags.
inline constexpr u32 kNeeds16x16[4] = {kNoTop, kNoLeft, 0, kNoTop | kNoLeft | kNoCorner};

// Predicts a 16x16 block whose neighbours the caller has found present.
template <int Mode>
inline void predictIntra16x16Mode(Rows<u8> block, u32 edges) {
  if constexpr (Mode == kWholeVertical) ownPredictIntra16x16Vertical(block);
  else if constexpr (Mode == kWholeHorizontal) ownPredictIntra16x16Horizontal(block);
  else if constexpr (Mode == kWholeDc) {
    // With both sides present, as inside a picture, the body tests neither.
    if (!(edges & (kNoTop | kNoLeft))) [[likely]] {
      ownPredictIntra16x16Dc(block, false, false);
    } else {
      ownPredictIntra16x16Dc(block, edges & kNoTop, edges & kNoLeft);
    }
  } else ownPredictIntra16x16Plane(block);
}
using Predict16x16 = void(Rows<u8>, u32);
inline constexpr Predict16x16* kPredictIntra16x16[4] = {predictIntra16x16Mode<0>, predictIntra16x16Mode<1>,
                                                        predictIntra16x16Mode<2>, predictIntra16x16Mode<3>};
inline void predictIntra16x16(Rows<u8> block, int mode, u32 edges) { kPredictIntra16x16[mode](block, edges); }

// Chroma 8x8 of 4:2:0, two planes or one interleaved plane. Modes are intra_chroma_pred_mode:
// 0 DC, 1 horizontal, 2 vertical, 3 plane. The left column's upper and lower halves may differ in
// availability (split forms: `lowerEdges` bit 1 for rows 4..7); the plain forms pass one flag twice.
enum ModeChroma { kChromaDc, kChromaHorizontal, kChromaVertical, kChromaPlane };
inline constexpr u32 kNeedsChroma[4] = {0, kNoLeft, kNoTop, kNoTop | kNoLeft | kNoCorner};

// The neighbours present, one bit each (top 1, upper left 2, lower left 4): a word travels between
// calls in one register, where a record of three flags would be put together through memory.
struct ChromaEdges {
  u32 bits;
  constexpr bool top() const { return bits & 1; }
  constexpr bool leftUpper() const { return bits & 2; }
  constexpr bool leftLower() const { return bits & 4; }
};
constexpr ChromaEdges chromaEdgesOf(bool top, bool leftUpper, bool leftLower) {
  return {(top ? 1u : 0u) | (leftUpper ? 2u : 0u) | (leftLower ? 4u : 0u)};
}
inline ChromaEdges chromaEdges(u32 edges, u32 lowerEdges) {
  return chromaEdgesOf(!(edges & kNoTop), !(edges & kNoLeft), !(lowerEdges & kNoLeft));
}

// predict(e), in a body of its own where every neighbour is present, as inside a picture: there the
// edges are constants and nothing is substituted.
template <class Predict>
[[gnu::always_inline]] inline void withEveryEdge(ChromaEdges e, Predict predict) {
  if (e.bits == 7) [[likely]]
    predict(ChromaEdges{7});
  else predict(e);
}

// The chroma plane rows from the gradients H, V and a = 16 (p[-1, Height - 1] + p[7, -1]) (8.3.4.4: xCF 0;
// yCF 4 for 16 rows, whose vertical gradient weighs 5 in place of 34; (34 H + 32) >> 6 = (17 H + 16) >> 5).
// `store(y, pair)` takes rows y and y + 1 as packed rows.
template <int Height, class Store>
inline void chromaPlaneRows(int h, int v, int a, Store store) {
  planeRows8<3, Height / 2 - 1>(a, (17 * h + 16) >> 5, Height == 8 ? (17 * v + 16) >> 5 : (5 * v + 32) >> 6, Height,
                                store);
}

// The DC values of 8.3.4.1-3 for two rows of 4x4 blocks of one component, from their own sums of four
// above and to the left: blocks at the origin and away from both edges use both sides, the rest of the
// top row prefers the top and the rest of the left column the left. Availability is data here, so the
// lanes take no branch on it: each block's value is (wT sumTop + wL sumLeft + bias) >> 3, where a block
// of one side weighs that side's sum twice ((s + 2) >> 2 = (2 s + 4) >> 3), of both sides weighs each
// once, and of neither has weights 0 and bias 128 << 3. The weights are pmaddwd pairs on the sums.
struct ChromaDcWeights {
  alignas(16) i32 weight[4];
  alignas(16) i32 bias[4];
};
// `first`: the upper pair is the top row of blocks; `left0`, `left1` the left of each row of the pair.
constexpr ChromaDcWeights chromaDcWeights(bool first, bool top, bool left0, bool left1) {
  ChromaDcWeights w{};
  for (int k = 0; k < 4; ++k) {
    const bool right = k & 1, upper = first && k < 2, left = k < 2 ? left0 : left1;
    const bool both = right != upper;
    const int useTop = top && (!left || both || right), useLeft = left && (!top || both || !right);
    const int n = useTop + useLeft, weight = n == 1 ? 2 : 1;
    w.weight[k] = pairOf16(useTop * weight, useLeft * weight);
    w.bias[k] = n ? 4 : 128 << 3;
  }
  return w;
}
// By first, then top | left0 << 1 | left1 << 2.
inline constexpr ChromaDcWeights kChromaDcWeights[2][8] = {
    {chromaDcWeights(false, 0, 0, 0), chromaDcWeights(false, 1, 0, 0), chromaDcWeights(false, 0, 1, 0),
     chromaDcWeights(false, 1, 1, 0), chromaDcWeights(false, 0, 0, 1), chromaDcWeights(false, 1, 0, 1),
     chromaDcWeights(false, 0, 1, 1), chromaDcWeights(false, 1, 1, 1)},
    {chromaDcWeights(true, 0, 0, 0), chromaDcWeights(true, 1, 0, 0), chromaDcWeights(true, 0, 1, 0),
     chromaDcWeights(true, 1, 1, 0), chromaDcWeights(true, 0, 0, 1), chromaDcWeights(true, 1, 0, 1),
     chromaDcWeights(true, 0, 1, 1), chromaDcWeights(true, 1, 1, 1)}};

// Rows 0..7 of one component from its top row and the sums of the upper and lower four of its left
// column, mid-grey or anything where missing (the weights drop it).
// The four blocks' values in 32-bit lanes (upper left, upper right, lower left, lower right) from the
// component's top row (bytes 0..7) and the sums of the upper and lower four of its left column.
inline Vec chromaDcValues(Vec top, u32 left0, u32 left1, const ChromaDcWeights& w) {
  // The top sums T0, T1 in words 0 and 4, the left ones in words 1 and 2; then the pairs (T0, L0)
  // (T1, L0) (T0, L1) (T1, L1) of pmaddwd.
  const Vec topSums = _mm_sad_epu8(_mm_unpacklo_epi32(top, _mm_setzero_si128()), _mm_setzero_si128());
  const Vec sums = _mm_or_si128(topSums, _mm_cvtsi64_si128(i64(u64(left0) << 16 | u64(left1) << 32)));
  const Vec pairs = _mm_shuffle_epi8(sums, _mm_setr_epi8(0, 1, 2, 3, 8, 9, 2, 3, 0, 1, 4, 5, 8, 9, 4, 5));
  return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, _mm_load_si128(reinterpret_cast<const Vec*>(w.weight))),
                                      _mm_load_si128(reinterpret_cast<const Vec*>(w.bias))),
                        3);
}

inline void chromaDcRows8(Rows<u8> block, Vec top, u32 left0, u32 left1, const ChromaDcWeights& w) {
  const Vec rows = _mm_shuffle_epi8(chromaDcValues(top, left0, left1, w),
                                    _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
  for (int y = 0; y < 4; ++y) store<8>(block[y], rows);
  for (int y = 4; y < 8; ++y) _mm_storeh_pd(reinterpret_cast<double*>(block[y]), _mm_castsi128_pd(rows));
}

// The sum of column -Pitch of rows `from` .. `from` + 3, or of four mid-grey samples where it is missing.
template <int Pitch = 1>
inline u32 leftSum4(Rows<const u8> block, int from, bool present) {
  const u8* source = present ? block[from] - Pitch : kMidSamples;
  const std::ptrdiff_t step = present ? block.step : 0;
  return (u32(source[0]) + source[step]) + (u32(source[2 * step]) + source[3 * step]);
}

// Predicts one component's 8 x Height block of a two-plane layout whose neighbours are present as needed.
// DC, horizontal and the plane's column gradient take single samples of the left column, which a
// vector gather of the column would only delay.
template <int Mode, int Height = 8>
inline void predictChromaPlaneMode(Rows<u8> block, ChromaEdges e) {
  const Rows<const u8> in{block.base, block.step};
  if constexpr (Mode == kChromaDc) {
    withEveryEdge(
        e, [&](ChromaEdges f) __attribute__((always_inline)) {
          const Vec top = load<8>(f.top() ? in[-1] : kMidSamples);
          const u32 t = f.top();
          if constexpr (Height == 8) {
            chromaDcRows8(block, top, leftSum4(in, 0, f.leftUpper()), leftSum4(in, 4, f.leftLower()),
                          kChromaDcWeights[1][f.bits & 7]);
          } else {
            chromaDcRows8(block, top, leftSum4(in, 0, f.leftUpper()), leftSum4(in, 4, f.leftUpper()),
                          kChromaDcWeights[1][t | u32(f.leftUpper()) * 6]);
            chromaDcRows8(Rows<u8>{block[8], block.step}, top, leftSum4(in, 8, f.leftLower()),
                          leftSum4(in, 12, f.leftLower()), kChromaDcWeights[0][t | u32(f.leftLower()) * 6]);
          }
        });
  } else if constexpr (Mode == kChromaHorizontal) {
    for (int y = 0; y < Height; ++y) {
      const bool hasLeft = y < Height / 2 ? e.leftUpper() : e.leftLower();
      storeWord64(block[y], hasLeft ? in[y][-1] * kEveryByte : 0);
    }
  } else if constexpr (Mode == kChromaVertical) {
    const Vec top = e.top() ? load<8>(in[-1]) : _mm_setzero_si128();
    for (int y = 0; y < Height; ++y) store<8>(block[y], top);
  } else {
    const int corner = in[-1][-1];
    chromaPlaneRows<Height>(planeGradient<8>(load<8>(in[-1]), corner), columnGradient<Height>(in, corner),
                            16 * (in[Height - 1][-1] + in[-1][7]),
                            [&](int y, Vec pair) { storeRows<8>(block, y, pair); });
  }
}
using PredictChromaPlane = void(Rows<u8>, ChromaEdges);
template <int Height>
inline constexpr PredictChromaPlane* kPredictChromaPlane[4] = {
    predictChromaPlaneMode<0, Height>, predictChromaPlaneMode<1, Height>, predictChromaPlaneMode<2, Height>,
    predictChromaPlaneMode<3, Height>};
template <int Height = 8>
inline void predictChromaPlane(Rows<u8> block, int mode, ChromaEdges e) {
  kPredictChromaPlane<Height>[mode](block, e);
}

// The same for both components of an interleaved plane, Cb in the even bytes: the left samples of Cb
// lie at x = -2, those of Cr at x = -1.
template <int Mode>
inline void predictChromaInterleavedMode(Rows<u8> block, ChromaEdges e) {
  const Rows<const u8> in{block.base, block.step};
  constexpr u64 kEveryWord = 0x0001000100010001u;
  if constexpr (Mode == kChromaDc) {
    // Each component's values as for a plane (Cb's top row in the even bytes, its left column at
    // x = -2), then Cb and Cr of each block side by side in the rows.
    withEveryEdge(
        e, [&](ChromaEdges f) __attribute__((always_inline)) {
          const Vec top = _mm_shuffle_epi8(load<16>(f.top() ? in[-1] : kMidSamples),
                                           _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15));
          const ChromaDcWeights& w = kChromaDcWeights[1][f.bits & 7];
          const bool upper = f.leftUpper(), lower = f.leftLower();
          const Vec cb = chromaDcValues(top, leftSum4<2>(in, 0, upper), leftSum4<2>(in, 4, lower), w);
          const Vec cr = chromaDcValues(_mm_srli_si128(top, 8), leftSum4(in, 0, upper), leftSum4(in, 4, lower), w);
          const Vec both = _mm_or_si128(cb, _mm_slli_epi32(cr, 8));
          const Vec upperRows = _mm_shuffle_epi8(both, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
          const Vec lowerRows =
              _mm_shuffle_epi8(both, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
          for (int y = 0; y < 4; ++y) store<16>(block[y], upperRows), store<16>(block[y + 4], lowerRows);
        });
  } else if constexpr (Mode == kChromaHorizontal) {
    for (int y = 0; y < 8; ++y) {
      u16 pair = 0;
      if (y < 4 ? e.leftUpper() : e.leftLower()) std::memcpy(&pair, in[y] - 2, 2);
      const u64 row = pair * kEveryWord;
      storeWord64(block[y], row), storeWord64(block[y] + 8, row);
    }
  } else if constexpr (Mode == kChromaVertical) {
    const Vec top = e.top() ? load<16>(in[-1]) : _mm_setzero_si128();
    for (int y = 0; y < 8; ++y) store<16>(block[y], top);
  } else {
    const Vec top =
        _mm_shuffle_epi8(load<16>(in[-1]), _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15));
    const int cornerCb = in[-1][-2], cornerCr = in[-1][-1];
    Vec pairsCb[8];
    chromaPlaneRows<8>(planeGradient<8>(top, cornerCb), columnGradient<8, 2>(in, cornerCb),
                       16 * (in[7][-2] + in[-1][14]), [&](int y, Vec pair) { pairsCb[y] = pair; });
    chromaPlaneRows<8>(planeGradient<8>(_mm_srli_si128(top, 8), cornerCr), columnGradient<8>(in, cornerCr),
                       16 * (in[7][-1] + in[-1][15]), [&](int y, Vec pair) {
                         store<16>(block[y], _mm_unpacklo_epi8(pairsCb[y], pair));
                         store<16>(block[y + 1], _mm_unpackhi_epi8(pairsCb[y], pair));
                       });
  }
}

template <bool Interleaved, int Mode>
inline void ownPredictIntraChroma8x8Mode(Rows<u8> cb, Rows<u8> cr, ChromaEdges e) {
  if constexpr (!Interleaved) {
    predictChromaPlaneMode<Mode>(cb, e);
    predictChromaPlaneMode<Mode>(cr, e);
  } else {
    predictChromaInterleavedMode<Mode>(cb, e);
  }
}
using PredictChroma = void(Rows<u8>, Rows<u8>, ChromaEdges);
template <bool Interleaved>
inline constexpr PredictChroma* kPredictIntraChroma8x8[4] = {
    ownPredictIntraChroma8x8Mode<Interleaved, 0>, ownPredictIntraChroma8x8Mode<Interleaved, 1>,
    ownPredictIntraChroma8x8Mode<Interleaved, 2>, ownPredictIntraChroma8x8Mode<Interleaved, 3>};

// Predicts both chroma blocks; the caller has found the mode's neighbours present. Interleaved: Cb in
// the even bytes of `cb`, and `cr` is not used.
template <bool Interleaved>
inline void ownPredictIntraChroma8x8(Rows<u8> cb, Rows<u8> cr, int mode, ChromaEdges e) {
  kPredictIntraChroma8x8<Interleaved>[mode](cb, cr, e);
}

// ---------------------------------------------------------------------------------------------
// 8x8 luma (8.3.2.2). The reference samples lie in one byte array, P = l7 .. l0 c t0 .. t15 t15
// (index 8 the corner), filtered by 8.3.2.2.1 with the library's substitutions for missing groups.
// Every mode's rows are then 8-byte windows of P or of its two- and three-tap means.

struct Ref8x8 {
  Vec lo, hi;  // P[0..15] and P[16..31], P[25..31] repeating P[24]
};

// Bytes K..K+15 of the 32-byte pair (lo, hi), K a constant.
template <int K>
inline Vec window(Vec lo, Vec hi) {
  if constexpr (K == 0) return lo;
  else if constexpr (K < 16) return _mm_alignr_epi8(hi, lo, K);
  else if constexpr (K == 16) return hi;
  else return _mm_srli_si128(hi, K - 16);
}

// Stores the 8 rows whose bytes start at Start + Step * y of the pair.
template <int Start, int Step, int... Y>
inline void windowRows(Rows<u8> block, Vec lo, Vec hi, std::integer_sequence<int, Y...>) {
  (store<8>(block[Y], window<Start + Step * Y>(lo, hi)), ...);
}
template <int Start, int Step>
inline void windowRows(Rows<u8> block, Vec lo, Vec hi) {
  windowRows<Start, Step>(block, lo, hi, std::make_integer_sequence<int, 8>{});
}

// The groups of the reference that an 8x8 mode reads (8.3.2.2.2 to 8.3.2.2.10): the left column (not
// vertical, diagonal down left and vertical left), the top row (not horizontal and horizontal up), and
// the corner sample itself (diagonal down right, vertical right and horizontal down). Mode -1 reads all.
constexpr bool readsLeft8x8(int mode) { return mode != kVertical && mode != kDiagDownLeft && mode != kVertLeft; }
constexpr bool readsTop8x8(int mode) { return mode != kHorizontal && mode != kHorUp; }
constexpr bool readsCorner8x8(int mode) {
  return mode < 0 || mode == kDiagDownRight || mode == kVertRight || mode == kHorDown;
}

// Builds the filtered reference of a block with IntraAvailFlags `avail`, in registers: no sample
// goes through memory between its load and the prediction. A group that the mode does not read is
// neither loaded nor mended: its bytes are of no use.
template <int Mode = -1>
inline Ref8x8 filterRef8x8(Rows<const u8> block, u32 avail) {
  constexpr bool kLeft = readsLeft8x8(Mode), kTop = readsTop8x8(Mode), kCorner = readsCorner8x8(Mode);
  const bool top = kTop && (avail & kAvailTop), left = kLeft && (avail & kAvailLeft), corner = avail & kAvailCorner;
  const Vec mid = splat8(128);
  const Vec t0 = top ? load<8>(block[-1]) : mid;
  const Vec t1 = kTop && (avail & kAvailTopRight) ? load<8>(block[-1] + 8) : _mm_shuffle_epi8(t0, splat8(7));
  const Vec topRow = _mm_unpacklo_epi64(t0, t1);  // t0 .. t15
  // l7 .. l0 in bytes 0..7, by bytes (the block to the left may have just been stored).
  u64 leftBytes = 0x8080808080808080u;
  if (left) {
    leftBytes = 0;
    for (int y = 0; y < 8; ++y) leftBytes |= u64(block[y][-1]) << (8 * (7 - y));
  }
  const Vec column = _mm_cvtsi64_si128(i64(leftBytes));
  const int c = corner ? block[-1][-1] : 128;
  // The unfiltered Q[0..15] = l7 .. l0 c t0 .. t6 and Q[16..31] = t7 .. t15 t15 ...
  const Vec a = _mm_unpacklo_epi64(column, _mm_or_si128(_mm_slli_si128(topRow, 1), _mm_cvtsi32_si128(c)));
  const Vec b = _mm_shuffle_epi8(topRow, _mm_setr_epi8(7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 15, 15, 15, 15, 15, 15));
  const Vec first = _mm_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const Vec prevA = _mm_or_si128(_mm_slli_si128(a, 1), _mm_and_si128(a, first));  // Q[-1] = l7
  const Vec nextB = _mm_or_si128(_mm_srli_si128(b, 1), _mm_and_si128(b, _mm_slli_si128(first, 15)));
  Vec lo = threeTap(prevA, a, _mm_alignr_epi8(b, a, 1)), hi = threeTap(_mm_alignr_epi8(b, a, 15), b, nextB);
  // Substitutes are not filtered: 128 above (the real above-right samples beyond it), 128 to the left.
  if (!top) {
    lo = select(_mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1), mid, lo);
    hi = select(_mm_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), mid, b);
  }
  if (!left) lo = select(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0), mid, lo);
  // The ends next to a missing corner and the corner itself (8.3.2.2.1), where the three-tap mean
  // above does not apply.
  if ((!corner && (top || left)) || (kCorner && !(top && left && corner))) {
    alignas(16) u8 p[16];
    _mm_store_si128(reinterpret_cast<Vec*>(p), lo);
    const int l0 = int(leftBytes >> 56), l1 = int(leftBytes >> 48 & 255);
    const int a0 = top ? block[-1][0] : 128, a1 = top ? block[-1][1] : 128;
    if (top && !corner) p[9] = u8((3 * a0 + a1 + 2) >> 2);
    if (left && !corner) p[7] = u8((3 * l0 + l1 + 2) >> 2);
    if (!corner) p[8] = 128;
    else if (top && !left) p[8] = u8((3 * c + a0 + 2) >> 2);
    else if (left && !top) p[8] = u8((3 * c + l0 + 2) >> 2);
    else if (!top && !left) p[8] = u8(c);
    lo = _mm_load_si128(reinterpret_cast<const Vec*>(p));
  }
  hi = _mm_shuffle_epi8(hi, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8));  // P[25..] = P[24]
  return {lo, hi};
}

// Two-tap means (P[i] + P[i + 1] + 1) >> 1 and three-tap means centred on P[i] of the reference, as
// register pairs.
struct Means8x8 {
  Vec twoLo, twoHi, threeLo, threeHi;
};
inline Means8x8 means8x8(const Ref8x8& ref) {
  const Vec lo = ref.lo, hi = ref.hi;
  const Vec nextLo = _mm_alignr_epi8(hi, lo, 1),
            nextHi = _mm_or_si128(_mm_srli_si128(hi, 1), _mm_slli_si128(_mm_srli_si128(hi, 15), 15));
  return {_mm_avg_epu8(lo, nextLo), _mm_avg_epu8(hi, nextHi), threeTap(_mm_slli_si128(lo, 1), lo, nextLo),
          threeTap(_mm_alignr_epi8(hi, lo, 15), hi, nextHi)};
}

template <int Mode>
inline void ownPredictIntra8x8Mode(Rows<u8> block, u32 avail, const Ref8x8& ref) {
  const Vec lo = ref.lo, hi = ref.hi;
  if constexpr (Mode == kVertical) {
    windowRows<9, 0>(block, lo, hi);
  } else if constexpr (Mode == kHorizontal) {
    for (int y = 0; y < 8; ++y) store<8>(block[y], _mm_shuffle_epi8(lo, _mm_set1_epi8(char(7 - y))));
  } else if constexpr (Mode == kDc) {
    const bool top = avail & kAvailTop, left = avail & kAvailLeft;
    const Vec zero = _mm_setzero_si128();
    const Vec topBytes = _mm_unpacklo_epi64(window<9>(lo, hi), zero), leftBytes = _mm_unpacklo_epi64(lo, zero);
    const int sT = _mm_cvtsi128_si32(_mm_sad_epu8(topBytes, zero)),
              sL = _mm_cvtsi128_si32(_mm_sad_epu8(leftBytes, zero));
    const int dc = top && left ? (sT + sL + 8) >> 4 : top ? (sT + 4) >> 3 : left ? (sL + 4) >> 3 : 128;
    for (int y = 0; y < 8; ++y) store<8>(block[y], splat8(dc));
  } else if constexpr (Mode == kDiagDownLeft) {
    const Means8x8 m = means8x8(ref);
    windowRows<10, 1>(block, m.threeLo, m.threeHi);
  } else if constexpr (Mode == kDiagDownRight) {
    const Means8x8 m = means8x8(ref);
    windowRows<8, -1>(block, m.threeLo, m.threeHi);
  } else if constexpr (Mode == kVertLeft) {
    // Even rows two-tap from P[9 + y/2], odd rows three-tap from P[10 + y/2]: interleave by row.
    const Means8x8 m = means8x8(ref);
    store<8>(block[0], window<9>(m.twoLo, m.twoHi)), store<8>(block[1], window<10>(m.threeLo, m.threeHi));
    store<8>(block[2], window<10>(m.twoLo, m.twoHi)), store<8>(block[3], window<11>(m.threeLo, m.threeHi));
    store<8>(block[4], window<11>(m.twoLo, m.twoHi)), store<8>(block[5], window<12>(m.threeLo, m.threeHi));
    store<8>(block[6], window<12>(m.twoLo, m.twoHi)), store<8>(block[7], window<13>(m.threeLo, m.threeHi));
  } else if constexpr (Mode == kVertRight) {
    // Rows 0 and 1 are means over the top; each later row is the one two above, moved right by a
    // sample, with a three-tap mean of the left column entering at x = 0.
    const Means8x8 m = means8x8(ref);
    Vec even = window<8>(m.twoLo, m.twoHi), odd = window<8>(m.threeLo, m.threeHi);
    alignas(16) u8 three[16];
    _mm_store_si128(reinterpret_cast<Vec*>(three), m.threeLo);
    for (int y = 0; y < 8; y += 2) {
      if (y) {
        even = _mm_or_si128(_mm_slli_epi64(even, 8), _mm_cvtsi32_si128(three[9 - y]));
        odd = _mm_or_si128(_mm_slli_epi64(odd, 8), _mm_cvtsi32_si128(three[8 - y]));
      }
      store<8>(block[y], even);
      store<8>(block[y + 1], odd);
    }
  } else if constexpr (Mode == kHorDown) {
    // Two-tap and three-tap means of the left column interleaved, then three-tap means of the top.
    const Means8x8 m = means8x8(ref);
    const Vec h = _mm_unpacklo_epi8(m.twoLo, _mm_srli_si128(m.threeLo, 1));
    windowRows<14, -2>(block, h, window<9>(m.threeLo, m.threeHi));
  } else {
    static_assert(Mode == kHorUp);
    // Horizontal-up runs down the left column, l7 repeated beyond it.
    const Vec d = _mm_shuffle_epi8(lo, _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const Vec d1 = _mm_shuffle_epi8(lo, _mm_setr_epi8(6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const Vec d2 = _mm_shuffle_epi8(lo, _mm_setr_epi8(5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    const Vec a = _mm_avg_epu8(d, d1), f = threeTap(d, d1, d2);  // f[j] centred on down[j + 1]
    windowRows<0, 2>(block, _mm_unpacklo_epi8(a, f), _mm_unpackhi_epi8(a, f));
  }
}

using Predict8x8 = void(Rows<u8>, u32, const Ref8x8&);
inline constexpr Predict8x8* kPredictIntra8x8[9] = {
    ownPredictIntra8x8Mode<0>, ownPredictIntra8x8Mode<1>, ownPredictIntra8x8Mode<2>,
    ownPredictIntra8x8Mode<3>, ownPredictIntra8x8Mode<4>, ownPredictIntra8x8Mode<5>,
    ownPredictIntra8x8Mode<6>, ownPredictIntra8x8Mode<7>, ownPredictIntra8x8Mode<8>};

}  // namespace oxavc::h264
