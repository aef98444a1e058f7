// What the scans and the quantisers share about a block held as eight rows of eight words.
#pragma once

#include "common/simd.h"

namespace oxavc {

// The number of non-zero words of the block. A signed-saturating pack keeps every non-zero word
// non-zero; four packs, the byte compares subtracted (each -1 where a word is 0) and one psadbw
// count the zeros.
inline i32 ownNonZeroWords8x8(const Vec (&rows)[8]) {
  const Vec zero = _mm_setzero_si128();
  Vec zeros = zero;
  for (int k = 0; k < 4; ++k)
    zeros = _mm_sub_epi8(zeros, _mm_cmpeq_epi8(_mm_packs_epi16(rows[2 * k], rows[2 * k + 1]), zero));
  return 64 - sumHalves(_mm_sad_epu8(zeros, zero));
}

}  // namespace oxavc
