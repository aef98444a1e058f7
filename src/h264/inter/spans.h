// Rows of any width as exact chunks: the weighting and averaging kernels read and write exactly their
// blocks, whatever the width.
#pragma once

#include <algorithm>

#include "common/simd.h"

namespace oxavc {

// The largest sample of a bit depth: the count is taken modulo 32 and the result held to 16 bits.
inline u16 topSample(i32 bitDepth) { return u16(std::min<u32>((u32(1) << (u32(bitDepth) & 31)) - 1, 65535)); }

// Calls chunk.template operator()<N>(x) for the chunks that cover bytes [0, bytes) of a row: 16-byte
// chunks first, then one each of 8, 4, 2 and 1 as the remainder needs. With a constant width the
// tests fold away.
template <class Chunk>
inline void forSpans(int bytes, Chunk&& chunk) {
  int x = 0;
#pragma GCC unroll 2
  for (; x + 16 <= bytes; x += 16) chunk.template operator()<16>(x);
  if (bytes & 8) chunk.template operator()<8>(x), x += 8;
  if (bytes & 4) chunk.template operator()<4>(x), x += 4;
  if (bytes & 2) chunk.template operator()<2>(x), x += 2;
  if (bytes & 1) chunk.template operator()<1>(x);
}

// Covers bytes [0, bytes) of a short run with chunks of one size that may overlap: chunk<N>(x) at x = 0,
// 16, 32 ... and at bytes - N, N the largest size that the run holds. For copies and fills, whose
// overlapping chunks write the same bytes again; an even run gets only even offsets.
template <class Chunk>
inline void forOverlappingSpans(i64 bytes, Chunk&& chunk) {
  const int n = int(bytes);
  if (n >= 16) {
    for (int x = 0; x + 16 < n; x += 16) chunk.template operator()<16>(x);
    chunk.template operator()<16>(n - 16);
  } else if (n >= 8) {
    chunk.template operator()<8>(0), chunk.template operator()<8>(n - 8);
  } else if (n >= 4) {
    chunk.template operator()<4>(0), chunk.template operator()<4>(n - 4);
  } else if (n >= 2) {
    chunk.template operator()<2>(0), chunk.template operator()<2>(n - 2);
  } else if (n == 1) {
    chunk.template operator()<1>(0);
  }
}

}  // namespace oxavc
