// Scalar model of the H.263 spatial-scalability enlargement (Annex O), edge samples replicated.
#pragma once

#include <algorithm>
#include <cstdint>

namespace oxavc::model {

// interpType 2 doubles the height, 3 both dimensions, anything else the width.
inline void spatialInterpolation(const std::uint8_t* src, int srcStep, int w, int h, std::uint8_t* dst, int dstStep,
                                 int interpType) {
  auto x = [&](int i, int j) { return int(src[std::clamp(i, 0, h - 1) * srcStep + std::clamp(j, 0, w - 1)]); };
  const bool across = interpType != 2, down = interpType == 2 || interpType == 3;
  for (int i = 0; i < h * (down ? 2 : 1); ++i)
    for (int j = 0; j < w * (across ? 2 : 1); ++j) {
      // Source position and the side of the neighbour that the output sample leans to.
      const int si = down ? i / 2 : i, sj = across ? j / 2 : j;
      const int di = down ? (i % 2 ? 1 : -1) : 0, dj = across ? (j % 2 ? 1 : -1) : 0;
      int value;
      if (across && down)
        value = (9 * x(si, sj) + 3 * x(si, sj + dj) + 3 * x(si + di, sj) + x(si + di, sj + dj) + 8) >> 4;
      else value = (3 * x(si, sj) + x(si + di, sj + dj) + 2) >> 2;
      dst[i * dstStep + j] = std::uint8_t(value);
    }
}

}  // namespace oxavc::model
