// What the H.263 and MPEG-4 quantisers and coders share about a block of 64 levels.
#pragma once

#include "common/simd.h"

namespace oxavc {

// The number of zero lanes of the eight-lane groups whose comparisons with zero were subtracted from
// `zeros` (each lane counting up from 0).
inline i32 zeroLanes(Vec zeros) { return sumI32(_mm_madd_epi16(zeros, _mm_set1_epi16(1))); }

inline Vec countZeros(Vec zeros, Vec levels) { return _mm_sub_epi16(zeros, _mm_cmpeq_epi16(levels, Vec{})); }

// The non-zero levels of a block of 64.
inline i32 nonZeroLevels(const i16* block) {
  Vec zeros{};
  for (int i = 0; i < 64; i += 8) zeros = countZeros(zeros, load<16>(block + i));
  return 64 - zeroLanes(zeros);
}

}  // namespace oxavc
