// AVS 8x8 intra predictors (AVS Part 2, 9.5), in place in the picture; the macroblock reconstruction
// and the encoder's mode decision run them block by block. Each returns 1 when it wrote the block and
// 0, writing nothing, when it needs an edge that the flags mark missing.
//
// The reference arrays of the standard are kept in registers: r[0..15], r[1..16] and r[2..17] of the
// row above and the same three of the left column, so that every three-tap mean of a 16-sample run is
// one threeTap. A missing extra run repeats the edge's last sample; the corner is read only when both
// edges exist.
#pragma once

#include "common/byte_means.h"
#include "common/simd.h"

namespace oxavc::avs {

// IntraEdgeFlags_AVS: the neighbours of a block that are missing.
inline constexpr u32 kLeftMissing = 1, kAboveMissing = 4, kUpRightMissing = 32, kDownLeftMissing = 64;

// One edge as three overlapping runs: a[i] = e[i], b[i] = e[i + 1], c[i] = e[i + 2].
struct EdgeRuns {
  Vec a, b, c;
};

// runs e[1..16] (the edge and its extra run) with e[0] in byte 0 of `first`.
inline EdgeRuns edgeRuns(Vec run, Vec first) {
  return {_mm_alignr_epi8(run, _mm_slli_si128(first, 15), 15), run,
          _mm_shuffle_epi8(run, _mm_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15))};
}

// Eight samples of a run, extended by the next eight or by repeating the eighth.
inline Vec extendRun(Vec eight, Vec next, bool nextMissing) {
  return nextMissing ? _mm_shuffle_epi8(eight, _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7))
                     : _mm_unpacklo_epi64(eight, next);
}

// Eight samples of a column, one a row.
inline Vec column8(const u8* top, i32 step) {
  u64 v = 0;
  for (int y = 0; y < 8; ++y) v |= u64(top[std::ptrdiff_t(y) * step]) << (8 * y);
  return _mm_cvtsi64_si128(i64(v));
}

// The top array r of a block whose row above exists.
inline EdgeRuns topRuns(const u8* block, i32 step, u32 flags) {
  const u8* above = block - step;
  const Vec run = flags & kUpRightMissing ? extendRun(load<8>(above), Vec{}, true) : load<16>(above);
  return edgeRuns(run, flags & kLeftMissing ? run : load<1>(above - 1));
}

// The left array c of a block whose left column exists.
inline EdgeRuns leftRuns(const u8* block, i32 step, u32 flags) {
  const u8* left = block - 1;
  const bool belowMissing = flags & kDownLeftMissing;
  const Vec run = extendRun(column8(left, step), belowMissing ? Vec{} : column8(left + std::ptrdiff_t(8) * step, step),
                            belowMissing);
  return edgeRuns(run, flags & kAboveMissing ? run : load<1>(left - step));
}

inline Vec threeTaps(const EdgeRuns& e) { return threeTap(e.a, e.b, e.c); }

// Writes eight rows of the same eight bytes.
inline void fillRows(Rows<u8> rows, Vec row) {
  const Vec two = _mm_unpacklo_epi64(row, row);
  for (int y = 0; y < 8; y += 2) storeRows<8>(rows, y, two);
}

// Rows y, y + 1 of bytes v[y] and v[y + 1] repeated: `v` advances by two bytes.
inline Vec spreadTwo(Vec& v) {
  const Vec two = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
  v = _mm_srli_si128(v, 2);
  return two;
}

inline int ownPredictIntra8x8_Vertical_AVS(u8* block, i32 step, u32 flags) {
  if (flags & kAboveMissing) return 0;
  fillRows(Rows<u8>{block, step}, load<8>(block - step));
  return 1;
}

inline int ownPredictIntra8x8_Horizontal_AVS(u8* block, i32 step, u32 flags) {
  if (flags & kLeftMissing) return 0;
  const Rows<u8> rows{block, step};
  Vec left = column8(block - 1, step);
  for (int y = 0; y < 8; y += 2) storeRows<8>(rows, y, spreadTwo(left));
  return 1;
}

inline int ownPredictIntra8x8_Fill128_AVS(u8* block, i32 step, u32) {
  fillRows(Rows<u8>{block, step}, splat8(128));
  return 1;
}

// Means of the three-tap means of each edge present, 128 with neither.
inline int ownPredictIntra8x8_DC_AVS(u8* block, i32 step, u32 flags) {
  const Rows<u8> rows{block, step};
  const bool above = !(flags & kAboveMissing), left = !(flags & kLeftMissing);
  if (!above && !left) return ownPredictIntra8x8_Fill128_AVS(block, step, flags);
  if (!left) {
    fillRows(rows, threeTaps(topRuns(block, step, flags)));
    return 1;
  }
  Vec sides = threeTaps(leftRuns(block, step, flags));
  if (!above) {
    for (int y = 0; y < 8; y += 2) storeRows<8>(rows, y, spreadTwo(sides));
    return 1;
  }
  const Vec top = threeTaps(topRuns(block, step, flags)), tops = _mm_unpacklo_epi64(top, top);
  for (int y = 0; y < 8; y += 2) storeRows<8>(rows, y, meanDown(tops, spreadTwo(sides)));
  return 1;
}

// Row y is D[y + 1..y + 8], D[k] the mean, rounded down, of the three-tap means at k of both edges.
inline int ownPredictIntra8x8_DownLeft_AVS(u8* block, i32 step, u32 flags) {
  if (flags & (kAboveMissing | kLeftMissing)) return 0;
  Vec d = meanDown(threeTaps(topRuns(block, step, flags)), threeTaps(leftRuns(block, step, flags)));
  const Rows<u8> rows{block, step};
  for (int y = 0; y < 8; ++y) {
    d = _mm_srli_si128(d, 1);
    store<8>(rows[y], d);
  }
  return 1;
}

// Three-tap means along S = c8 .. c1, corner, r1 .. r8: row y is L[7 - y..14 - y].
inline int ownPredictIntra8x8_DownRight_AVS(u8* block, i32 step, u32 flags) {
  if (flags & (kAboveMissing | kLeftMissing)) return 0;
  const EdgeRuns top = topRuns(block, step, flags), left = leftRuns(block, step, flags);
  const Vec reversed = _mm_shuffle_epi8(left.b, _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 8, 9, 10, 11, 12, 13, 14, 15));
  const Vec s0 = _mm_unpacklo_epi64(reversed, top.a), rest = _mm_srli_si128(top.a, 8);
  Vec l = threeTap(s0, _mm_alignr_epi8(rest, s0, 1), _mm_alignr_epi8(rest, s0, 2));
  const Rows<u8> rows{block, step};
  for (int y = 7; y >= 0; --y) {
    store<8>(rows[y], l);
    l = _mm_srli_si128(l, 1);
  }
  return 1;
}

// The plane of 9.5.2: gradients from the corner and the eight samples of each edge.
inline int ownPredictIntra8x8_Plane_AVS(u8* block, i32 step, u32 flags) {
  if (flags & (kAboveMissing | kLeftMissing)) return 0;
  const u8* above = block - step;
  const auto r = [&](int k) { return i32(above[k - 1]); };
  const auto c = [&](int k) { return i32(block[std::ptrdiff_t(k - 1) * step - 1]); };
  i32 ih = 0, iv = 0;
  for (int i = 0; i < 4; ++i) {
    ih += (i + 1) * (r(5 + i) - r(3 - i));
    iv += (i + 1) * (c(5 + i) - c(3 - i));
  }
  const i32 ia = (r(8) + c(8)) * 16, ib = (17 * ih + 16) >> 5, ic = (17 * iv + 16) >> 5;
  // Every intermediate lies within -10840..19016.
  const Vec down = _mm_set1_epi16(i16(ic)),
            across = _mm_mullo_epi16(_mm_set1_epi16(i16(ib)), _mm_setr_epi16(-3, -2, -1, 0, 1, 2, 3, 4));
  Vec row = _mm_add_epi16(_mm_set1_epi16(i16(ia + 16 - 3 * ic)), across);
  const Rows<u8> rows{block, step};
  for (int y = 0; y < 8; y += 2) {
    const Vec next = _mm_add_epi16(row, down);
    storeRows<8>(rows, y, _mm_packus_epi16(_mm_srai_epi16(row, 5), _mm_srai_epi16(next, 5)));
    row = _mm_add_epi16(next, down);
  }
  return 1;
}

using IntraPredictor = int (*)(u8* block, i32 step, u32 flags);

// By the low three bits of a luma mode and the low two of a chroma mode.
inline constexpr IntraPredictor kLumaPredictors[8] = {
    ownPredictIntra8x8_Vertical_AVS, ownPredictIntra8x8_Horizontal_AVS, ownPredictIntra8x8_DC_AVS,
    ownPredictIntra8x8_DownLeft_AVS, ownPredictIntra8x8_DownRight_AVS,  ownPredictIntra8x8_Fill128_AVS,
    ownPredictIntra8x8_Fill128_AVS,  ownPredictIntra8x8_Fill128_AVS};
inline constexpr IntraPredictor kChromaPredictors[4] = {ownPredictIntra8x8_DC_AVS, ownPredictIntra8x8_Horizontal_AVS,
                                                        ownPredictIntra8x8_Vertical_AVS, ownPredictIntra8x8_Plane_AVS};

// A luma block's own flags from the macroblock's: block 0 takes its up-right run above block 1;
// blocks 1 and 2 have block 0 as left and upper neighbour, and nothing below-left; block 3 has every
// neighbour but the up-right and down-left runs.
constexpr u32 lumaBlockFlags(u32 macroblock, int k) {
  switch (k) {
    case 0: return macroblock & ~kUpRightMissing;
    case 1: return (macroblock & ~kLeftMissing) | kDownLeftMissing;
    case 2: return (macroblock & kLeftMissing) | kDownLeftMissing;
    default: return kUpRightMissing | kDownLeftMissing;
  }
}
inline constexpr u32 chromaBlockFlags(u32 macroblock) { return macroblock | kDownLeftMissing; }

// Where luma block k lies in its macroblock.
inline u8* lumaBlock(u8* macroblock, i32 step, int k) {
  return macroblock + (k & 1) * 8 + std::ptrdiff_t(k >> 1) * 8 * step;
}

}  // namespace oxavc::avs
