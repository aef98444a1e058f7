// Squared differences of bytes, shared by the squared-difference sums and the difference variances.
#pragma once

#include "common/simd.h"

namespace oxavc {

// The squares of (s - p) for the eight byte pairs (s, p) of an interleaved register, added in pairs
// into four 32-bit lanes: pmaddubsw by +1 -1 (the word 0xFF01) gives the differences, and pmaddwd
// squares and pairs them.
inline Vec squaredDifferencePairs(Vec interleaved) {
  const Vec difference = _mm_maddubs_epi16(interleaved, _mm_set1_epi16(i16(0xFF01)));
  return _mm_madd_epi16(difference, difference);
}

}  // namespace oxavc
