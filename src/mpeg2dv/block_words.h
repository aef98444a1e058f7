// What the scans and the quantisers share about a block held as eight rows of eight words.
#pragma once

#include "common/simd.h"

namespace oxavc {

// The number of non-zero words of the block. A signed-saturating pack keeps every non-zero word
// non-zero, so four packs and one psadbw count them.
inline i32 ownNonZeroWords8x8(const Vec (&rows)[8]) {
  const Vec zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
  Vec zeros = zero;
  for (int k = 0; k < 4; ++k)
    zeros =
        _mm_add_epi8(zeros, _mm_and_si128(_mm_cmpeq_epi8(_mm_packs_epi16(rows[2 * k], rows[2 * k + 1]), zero), one));
  return 64 - sumHalves(_mm_sad_epu8(zeros, zero));
}

}  // namespace oxavc
