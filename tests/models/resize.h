// Scalar models of the picture conversions: every destination sample from its source samples, one at a
// time, sharing no code with the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace model {

// Where column x, row y of a grid width x height lands under a rotation code.
inline void turn(int rotation, int x, int y, int width, int height, int& toX, int& toY) {
  switch (rotation) {
    case 0: toX = x, toY = y; break;
    case 1: toX = y, toY = width - 1 - x; break;
    case 2: toX = height - 1 - y, toY = x; break;
    default: toX = width - 1 - x, toY = height - 1 - y; break;
  }
}

inline std::uint8_t& sampleAt(std::uint8_t* plane, int step, int x, int y) {
  return plane[std::ptrdiff_t(y) * step + x];
}

// 4:2:2 (given as three sample functions) to turned 4:2:0 planes Y, Cb, Cr.
template <class Luma, class Cb, class Cr>
void to420(const Luma& luma, const Cb& cb, const Cr& cr, int width, int height, std::uint8_t* const dst[3],
           const int dstStep[3], int rotation) {
  const int w = width / 2 * 2, h = height / 2 * 2;
  int tx, ty;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      turn(rotation, x, y, w, h, tx, ty);
      sampleAt(dst[0], dstStep[0], tx, ty) = luma(x, y);
    }
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      turn(rotation, x, y, w / 2, h / 2, tx, ty);
      sampleAt(dst[1], dstStep[1], tx, ty) = std::uint8_t((cb(x, 2 * y) + cb(x, 2 * y + 1) + 1) / 2);
      sampleAt(dst[2], dstStep[2], tx, ty) = std::uint8_t((cr(x, 2 * y) + cr(x, 2 * y + 1) + 1) / 2);
    }
}

}  // namespace model
