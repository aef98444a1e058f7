// Rounded means of unsigned bytes without widening, for the three-tap filters of the intra predictors.
#pragma once

#include "common/simd.h"

namespace oxavc {

inline Vec splat8(int v) { return _mm_set1_epi8(char(v)); }

// floor((a + b) / 2): pavgb rounds up, so the low bit that it lost is taken back.
inline Vec meanDown(Vec a, Vec b) {
  return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), splat8(1)));
}

// (a + 2b + c + 2) >> 2: the inner mean is rounded down first, then pavgb rounds up.
inline Vec threeTap(Vec a, Vec b, Vec c) { return _mm_avg_epu8(b, meanDown(a, c)); }

}  // namespace oxavc
