// What the deinterlacers share: a row driver that runs one 16-byte kernel over any width, and the
// byte arithmetic of their rules (medians, threshold tests, the edge-directed average).
#pragma once

#include <array>
#include <cstring>

#include "common/simd.h"

namespace oxavc {

// The rows that one kernel call reads and the row it writes, all at the same byte position.
template <int Sources>
struct RowSet {
  std::array<const u8*, Sources> in;
  u8* out;
};

// Runs kernel(rows, x), which writes out[x..x+15] from in[k][x-Reach..x+15+Reach], over blocks that
// cover bytes [begin, end) of the row; the last block is moved back to end at end, so a block may
// write a byte twice with the same value. A span shorter than a block runs once on stack copies of
// exactly its neighbourhood: every width takes the same arithmetic, and nothing outside is read.
template <int Reach, int Sources, class Kernel>
inline void forRowBlocks(const RowSet<Sources>& rows, int begin, int end, Kernel&& kernel) {
  if (end - begin >= 16) {
    for (int x = begin; x + 16 < end; x += 16) kernel(rows, x);
    kernel(rows, end - 16);
    return;
  }
  if (end <= begin) return;
  const std::size_t span = std::size_t(end - begin);
  alignas(16) u8 copies[Sources][16 + 2 * Reach] = {};
  alignas(16) u8 result[16 + Reach];
  RowSet<Sources> local{{}, result};
  for (int k = 0; k < Sources; ++k) {
    std::memcpy(copies[k], rows.in[k] + begin - Reach, span + 2 * Reach);
    local.in[k] = copies[k];
  }
  kernel(local, Reach);
  std::memcpy(rows.out + begin, result + Reach, span);
}

// Unsigned byte comparisons, as masks. Flipping the top bit maps unsigned order onto signed order, so a
// value flipped once serves every comparison it enters.
inline Vec flipU8(Vec a) { return _mm_xor_si128(a, _mm_set1_epi8(char(0x80))); }
inline Vec lessFlipped(Vec flippedA, Vec flippedB) { return _mm_cmpgt_epi8(flippedB, flippedA); }
inline Vec lessEqualU8(Vec a, Vec b) { return _mm_cmpeq_epi8(_mm_subs_epu8(a, b), _mm_setzero_si128()); }
inline Vec lessU8(Vec a, Vec b) { return lessFlipped(flipU8(a), flipU8(b)); }

// Where a byte difference d (0..255) is below an i32 threshold t: d < t is d <= t - 1, and t - 1 held to
// 0..255 keeps the answer for every t; no byte is below a threshold of 0 or less.
struct BelowThreshold {
  Vec limit;
  bool never;
  explicit BelowThreshold(i32 t) : limit(_mm_set1_epi8(char(clampTo<i64>(i64(t) - 1, 0, 255)))), never(t <= 0) {}
  Vec operator()(Vec d) const { return never ? _mm_setzero_si128() : lessEqualU8(d, limit); }
};

// median(a, b, c) = min(max(min(a, b), c), max(a, b)).
inline Vec median3(Vec a, Vec b, Vec c) {
  return _mm_min_epu8(_mm_max_epu8(_mm_min_epu8(a, b), c), _mm_max_epu8(a, b));
}

// The edge-directed average at x of the rows above and below, neighbours Pitch bytes away: the
// rounded average along whichever of the falling diagonal, the rising diagonal and the vertical has the
// smallest difference; the rising diagonal wins a tie between diagonals, the vertical any tie with it.
template <int Pitch>
inline Vec edgeDirected(const u8* above, const u8* below, int x) {
  const Vec aLeft = load<16>(above + x - Pitch), aMid = load<16>(above + x), aRight = load<16>(above + x + Pitch);
  const Vec bLeft = load<16>(below + x - Pitch), bMid = load<16>(below + x), bRight = load<16>(below + x + Pitch);
  const Vec falling = absDiffU8(aLeft, bRight), rising = absDiffU8(aRight, bLeft);
  const Vec fallingWins = lessU8(falling, rising);
  // The winning diagonal's difference is the smaller one; it must beat the vertical strictly.
  const Vec diagonalWins = lessU8(_mm_min_epu8(falling, rising), absDiffU8(aMid, bMid));
  const Vec diagonal = select(fallingWins, _mm_avg_epu8(aLeft, bRight), _mm_avg_epu8(aRight, bLeft));
  return select(diagonalWins, diagonal, _mm_avg_epu8(aMid, bMid));
}

}  // namespace oxavc

namespace oxavc {

// Writes the interior bytes [Pitch, rowBytes - Pitch) of a row rebuilt between two kept rows.
template <int Pitch>
inline void ownEdgeDirectedRow(const u8* above, const u8* below, u8* out, int rowBytes) {
  forRowBlocks<Pitch>(RowSet<2>{{above, below}, out}, Pitch, rowBytes - Pitch, [](const RowSet<2>& rows, int x) {
    store<16>(rows.out + x, edgeDirected<Pitch>(rows.in[0], rows.in[1], x));
  });
}

// The rows of a plane, for the deinterlacers' row arithmetic.
inline const u8* rowOf(const u8* plane, i32 step, i64 y) { return plane + y * step; }
inline u8* rowOf(u8* plane, i32 step, i64 y) { return plane + y * step; }

}  // namespace oxavc
