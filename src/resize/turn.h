// The turns of the picture conversions: where a sample of a grid lands, and the 8x8 and 8x16
// transposes that turn whole tiles.
#pragma once

#include "common/simd.h"

namespace oxavc {

// Rotation codes: 0 none, 1 a quarter turn counter-clockwise, 2 a quarter turn clockwise, 3 a half turn.
struct Spot {
  int x, y;
};

// Where column x, row y of a grid `width` wide and `height` high lands.
template <int Rotation>
constexpr Spot turned(int x, int y, int width, int height) {
  if constexpr (Rotation == 0) return {x, y};
  else if constexpr (Rotation == 1) return {y, width - 1 - x};
  else if constexpr (Rotation == 2) return {height - 1 - y, x};
  else return {width - 1 - x, height - 1 - y};
}

// Calls body.template operator()<Rotation>() for a rotation code 0..3.
template <class Body>
inline void withRotation(i32 rotation, Body&& body) {
  switch (rotation) {
    case 0: body.template operator()<0>(); break;
    case 1: body.template operator()<1>(); break;
    case 2: body.template operator()<2>(); break;
    default: body.template operator()<3>(); break;
  }
}

// Eight rows of 16 bytes in, the 16 columns out: column 2k in the low and 2k + 1 in the high half of
// columns[k].
inline void transpose8x16_8(const Vec (&rows)[8], Vec (&columns)[8]) {
  Vec a[8], b[8];
  for (int k = 0; k < 4; ++k) {
    a[k] = _mm_unpacklo_epi8(rows[2 * k], rows[2 * k + 1]);
    a[k + 4] = _mm_unpackhi_epi8(rows[2 * k], rows[2 * k + 1]);
  }
  for (int h = 0; h < 2; ++h)
    for (int k = 0; k < 2; ++k) {
      b[4 * h + 2 * k] = _mm_unpacklo_epi16(a[4 * h + 2 * k], a[4 * h + 2 * k + 1]);
      b[4 * h + 2 * k + 1] = _mm_unpackhi_epi16(a[4 * h + 2 * k], a[4 * h + 2 * k + 1]);
    }
  for (int h = 0; h < 2; ++h)
    for (int k = 0; k < 2; ++k) {
      columns[4 * h + 2 * k] = _mm_unpacklo_epi32(b[4 * h + k], b[4 * h + k + 2]);
      columns[4 * h + 2 * k + 1] = _mm_unpackhi_epi32(b[4 * h + k], b[4 * h + k + 2]);
    }
}

// Stores the low eight bytes at one place and the high eight at another.
inline void storeHalves(void* low, void* high, Vec v) {
  store<8>(low, v);
  _mm_storeh_pd(static_cast<double*>(high), _mm_castsi128_pd(v));
}

// The bytes of a register in reverse order.
inline Vec reverseBytes(Vec v) {
  return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

}  // namespace oxavc
