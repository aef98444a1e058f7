// Scalar model of the MPEG-4 deblocking post-filter (ISO/IEC 14496-2 Annex F), one line at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace oxavc::model {

// v //8: to the nearest integer, halves away from zero.
inline int roundedEighth(int v) { return v < 0 ? -((-v + 4) >> 3) : (v + 4) >> 3; }

// Filters one line of ten samples x0..x9 (the edge between x4 and x5) in place.
inline void deblockMpeg4(std::uint8_t* line, int qp, int thr1, int thr2) {
  int x[10];
  for (int i = 0; i < 10; ++i) x[i] = line[i];
  int eqCnt = 0;
  for (int i = 0; i < 9; ++i) eqCnt += std::abs(x[i] - x[i + 1]) <= thr1;
  if (eqCnt >= thr2) {
    const int high = *std::max_element(x + 1, x + 9), low = *std::min_element(x + 1, x + 9);
    if (high - low >= 2 * qp) return;
    auto p = [&](int m) {
      if (m < 1) return std::abs(x[0] - x[1]) < qp ? x[0] : x[1];
      if (m > 8) return std::abs(x[8] - x[9]) < qp ? x[9] : x[8];
      return x[m];
    };
    static const int taps[9] = {1, 1, 2, 2, 4, 2, 2, 1, 1};
    for (int n = 1; n <= 8; ++n) {
      int sum = 8;
      for (int k = -4; k <= 4; ++k) sum += taps[k + 4] * p(n + k);
      line[n] = std::uint8_t(sum >> 4);
    }
    return;
  }
  const int a0 = roundedEighth(2 * x[3] - 5 * x[4] + 5 * x[5] - 2 * x[6]);
  if (std::abs(a0) >= qp) return;
  const int a1 = roundedEighth(2 * x[1] - 5 * x[2] + 5 * x[3] - 2 * x[4]);
  const int a2 = roundedEighth(2 * x[5] - 5 * x[6] + 5 * x[7] - 2 * x[8]);
  const int smallest = std::min({std::abs(a0), std::abs(a1), std::abs(a2)});
  const int a0New = a0 < 0 ? -smallest : smallest;
  int d = roundedEighth(5 * (a0New - a0));
  const int half = (x[4] - x[5]) / 2;
  d = std::clamp(d, std::min(0, half), std::max(0, half));
  line[4] = std::uint8_t(x[4] - d);
  line[5] = std::uint8_t(x[5] + d);
}

}  // namespace oxavc::model
