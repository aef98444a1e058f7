// Scalar models of the H.261, H.263 and MPEG-4 picture filters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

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

// H.263 edge filters on one line: a, b before the edge, c, d after it. strength 0: no limit.
inline void blockBoundaryH263(std::uint8_t& b, std::uint8_t& c) {
  const int B = b, C = c;
  b = std::uint8_t((3 * B + C + 2) >> 2);
  c = std::uint8_t((B + 3 * C + 2) >> 2);
}

inline void deblockH263(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c, std::uint8_t& d, int strength) {
  const int A = a, B = b, C = c, D = d;
  const int d0 = (A - 4 * B + 4 * C - D) / 8;
  int d1 = d0;
  if (strength) {
    const int m = std::max(0, std::abs(d0) - std::max(0, 2 * (std::abs(d0) - strength)));
    d1 = d0 < 0 ? -m : m;
  }
  const int lim = std::abs(d1) >> 1;
  const int d2 = std::clamp((A - D) / 4, -lim, lim);
  auto clip = [](int v) { return std::uint8_t(std::clamp(v, 0, 255)); };
  a = clip(A - d2), b = clip(B + d1), c = clip(C - d1), d = clip(D + d2);
}

inline int strengthH263(int qp) {
  static const int table[32] = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                                7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};
  return table[qp];
}

}  // namespace oxavc::model
