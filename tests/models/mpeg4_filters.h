// Scalar models of the H.261, H.263 and MPEG-4 picture filters.
#pragma once

#include <cstdint>

namespace oxavc::model {

// The H.261 loop filter: separable 1 2 1 taps where both neighbours lie in the block, one rounding.
inline void filterH261(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep) {
  auto x = [&](int i, int j) { return int(src[i * srcStep + j]); };
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      int sum = 0, weight = 0;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          const bool rows = i > 0 && i<7, columns = j> 0 && j < 7;
          if ((di && !rows) || (dj && !columns)) continue;
          const int w = (rows ? 2 - (di != 0) : 1) * (columns ? 2 - (dj != 0) : 1);
          sum += w * x(i + di, j + dj);
          weight += w;
        }
      dst[i * dstStep + j] = std::uint8_t((sum + weight / 2) / weight);
    }
}

}  // namespace oxavc::model
