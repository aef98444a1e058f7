// Scalar model of the MPEG-4 deringing post-filter (ISO/IEC 14496-2 Annex F): thresholds and smoothing.
#pragma once

#include <algorithm>
#include <cstdint>

namespace oxavc::model {

// The six thresholds of a macroblock: four luma blocks, Cb, Cr.
inline void deringThresholds(const std::uint8_t* y, int yStep, const std::uint8_t* cb, int cbStep,
                             const std::uint8_t* cr, int crStep, int* thresholds) {
  int thr[6], range[6];
  for (int k = 0; k < 6; ++k) {
    const std::uint8_t* base = k < 4 ? y + (k / 2) * 8 * yStep + (k % 2) * 8 : k == 4 ? cb : cr;
    const int step = k < 4 ? yStep : k == 4 ? cbStep : crStep;
    int high = 0, low = 255;
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        high = std::max(high, int(base[i * step + j])), low = std::min(low, int(base[i * step + j]));
    thr[k] = (high + low + 1) >> 1;
    range[k] = high - low;
  }
  int maxRange = 0, kmax = 0;
  for (int k = 0; k < 4; ++k)
    if (range[k] > maxRange) maxRange = range[k], kmax = k;
  if (maxRange < 16) {
    for (int k = 0; k < 4; ++k) thr[k] = 0;
  } else if (maxRange >= 64) {
    const int shared = thr[kmax];
    for (int k = 0; k < 4; ++k)
      if (range[k] < 32) thr[k] = shared;
  }
  for (int k = 0; k < 6; ++k) thresholds[k] = thr[k];
}

// One 8x8 block smoothed from a source with a one-sample border; QP 2..31.
inline void deringSmooth(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int qp, int threshold) {
  auto at = [&](int i, int j) { return int(src[i * srcStep + j]); };
  const int maxDiff = qp >> 1;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      int ones = 0, sum = 8;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
          const int p = at(i + di, j + dj);
          ones += p >= threshold;
          sum += (2 - (di != 0)) * (2 - (dj != 0)) * p;
        }
      const int p = at(i, j);
      dst[i * dstStep + j] = std::uint8_t(ones == 0 || ones == 9 ? std::clamp(sum >> 4, p - maxDiff, p + maxDiff) : p);
    }
}

}  // namespace oxavc::model
