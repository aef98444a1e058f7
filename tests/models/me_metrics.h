// Scalar models of the block metrics: strips, sub-block SADs, squared differences, Hadamard sums,
// frame and field measures, variances. The plainest statement of each, sharing no code with the
// library; the predictions come from the whole-block model.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "models/me.h"

namespace model {

// The SAD of a W x W source block at each of `count` positions of a strip.
inline std::vector<std::uint16_t> strip(const std::uint8_t* src, int srcStep, const std::uint8_t* ref, int refStep,
                                        int width, int count) {
  std::vector<std::uint16_t> sums(count);
  for (int i = 0; i < count; ++i) sums[i] = std::uint16_t(sad(src, srcStep, ref + i, refStep, width, width, 0));
  return sums;
}

inline int firstLeast(const std::vector<std::uint16_t>& values) {
  int best = 0;
  for (int i = 1; i < int(values.size()); ++i)
    if (values[i] < values[best]) best = i;
  return best;
}

// The magnitude of a 16-bit difference taken modulo 65536 as a signed value.
inline std::int64_t wrappedMagnitude(std::int64_t a, std::int64_t b) {
  return std::llabs(std::int64_t(std::int16_t(std::uint16_t(a - b))));
}

// Sub-block SADs of a 16x16 pair, raster order; `size` 8 or 4. 16-bit samples: wrapped differences.
template <class T>
std::vector<std::int64_t> subBlockSads(const T* src, int srcStep, const T* ref, int refStep, int size) {
  std::vector<std::int64_t> sums((16 / size) * (16 / size));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::int64_t s = at(src, srcStep, x, y), r = at(ref, refStep, x, y);
      sums[(y / size) * (16 / size) + x / size] += sizeof(T) == 1 ? std::llabs(s - r) : wrappedMagnitude(s, r);
    }
  return sums;
}

// Sum of (s - p)^2 against the prediction at a McPredType (only code & 12 counts).
inline std::int32_t ssd(const std::uint8_t* src, int srcStep, const std::uint8_t* ref, int refStep, int width,
                        int height, int mcType) {
  std::int64_t sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::int64_t d =
          std::int64_t(at(src, srcStep, x, y)) - predict(ref, refStep, x, y, mcDx(mcType), mcDy(mcType), false);
      sum += d * d;
    }
  return std::int32_t(sum);
}

// The same against the average (pF + pB + 1) >> 1 of two predictions.
inline std::int32_t ssdTwoReferences(const std::uint8_t* src, int srcStep, const std::uint8_t* forward, int forwardStep,
                                     int forwardType, const std::uint8_t* backward, int backwardStep,
                                     int backwardType) {
  std::int64_t sum = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::uint32_t f = predict(forward, forwardStep, x, y, mcDx(forwardType), mcDy(forwardType), false);
      const std::uint32_t b = predict(backward, backwardStep, x, y, mcDx(backwardType), mcDy(backwardType), false);
      const std::int64_t d = std::int64_t(at(src, srcStep, x, y)) - std::int64_t((f + b + 1) >> 1);
      sum += d * d;
    }
  return std::int32_t(sum);
}

// The Walsh-Hadamard transform of an n x n block of differences (n 4 or 8) by its definition: the
// coefficient (u, v) is the sum of d(y, x) times (-1)^(popcount(u & y) + popcount(v & x)), which is
// H d H^T for the Sylvester matrices, whose row order does not change a sum of magnitudes.
inline std::int64_t hadamardMagnitudes(const std::vector<std::int64_t>& d, int n) {
  std::int64_t total = 0;
  for (int u = 0; u < n; ++u)
    for (int v = 0; v < n; ++v) {
      std::int64_t c = 0;
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
          c += (__builtin_popcount(u & y) + __builtin_popcount(v & x)) % 2 ? -d[y * n + x] : d[y * n + x];
      total += std::llabs(c);
    }
  return total;
}

// SATD: the W x H block cut into 4x4 sub-blocks, each transformed apart.
inline std::int32_t satd(const std::uint8_t* a, int aStep, const std::uint8_t* b, int bStep, int width, int height) {
  std::int64_t total = 0;
  for (int by = 0; by < height; by += 4)
    for (int bx = 0; bx < width; bx += 4) {
      std::vector<std::int64_t> d(16);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          d[y * 4 + x] = std::int64_t(at(a, aStep, bx + x, by + y)) - at(b, bStep, bx + x, by + y);
      total += hadamardMagnitudes(d, 4);
    }
  return std::int32_t(total);
}

// SAT8x8D: one 8x8 transform; 16-bit differences wrap to signed 16 bits first.
template <class T>
std::int32_t sat8x8d(const T* a, int aStep, const T* b, int bStep) {
  std::vector<std::int64_t> d(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::int64_t diff = std::int64_t(at(a, aStep, x, y)) - at(b, bStep, x, y);
      d[y * 8 + x] = sizeof(T) == 1 ? diff : std::int64_t(std::int16_t(std::uint16_t(diff)));
    }
  return std::int32_t(hadamardMagnitudes(d, 8));
}

// Frame (rows i, i + 1, skipping 7 and 8) and field (rows i, i + 2) measures.
template <class T>
void frameField(const T* src, int step, std::int32_t& frame, std::int32_t& field) {
  std::int64_t sums[2] = {};
  for (int apart = 1; apart <= 2; ++apart)
    for (int i = 0; i + apart < 16; ++i) {
      if (apart == 1 && i == 7) continue;
      for (int x = 0; x < 16; ++x) {
        const std::int64_t a = at(src, step, x, i), b = at(src, step, x, i + apart);
        sums[apart - 1] += sizeof(T) == 1 ? std::llabs(a - b) : wrappedMagnitude(a, b);
      }
    }
  frame = std::int32_t(sums[0]);
  field = std::int32_t(sums[1]);
}

// Variance and sum of an 8x8 block in single precision, as stated.
template <class T>
void varianceSum8x8(const T* src, int step, std::int32_t& variance, std::int32_t& sum) {
  std::int64_t sx = 0, sx2 = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const std::int64_t v = at(src, step, x, y);
      sx += v, sx2 += v * v;
    }
  volatile float m = float(sx) / 64.0f;
  m = m * m;
  volatile float v = float(sx2) / 64.0f;
  v = v - m;
  sum = std::int32_t(sx);
  variance = std::int32_t(v);
}

inline std::int32_t variance16x16(const std::uint8_t* src, int step) {
  std::int64_t sx = 0, sx2 = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const std::int64_t v = at(src, step, x, y);
      sx += v, sx2 += v * v;
    }
  return std::int32_t(sx2 - sx * sx / 256);
}

// Per 8x8 block of a 16 x rows source: the mean (D / 8) and variance of the difference from the
// prediction, D the caller's source sum less the prediction sum. `narrowMean` squares the mean's low
// 16 bits (the 16x16 form); otherwise the square wraps in 32 bits.
inline void varMeanDiff(const std::uint8_t* src, int srcStep, const std::uint8_t* ref, int refStep,
                        const std::int32_t* srcSums, int rows, int mcType, bool narrowMean, std::int32_t* variances,
                        std::int32_t* means) {
  for (int k = 0; k < rows / 4; ++k) {
    std::int64_t predictionSum = 0, squares = 0;
    for (int y = 8 * (k / 2); y < 8 * (k / 2) + 8; ++y)
      for (int x = 8 * (k % 2); x < 8 * (k % 2) + 8; ++x) {
        const std::int64_t p = predict(ref, refStep, x, y, mcDx(mcType), mcDy(mcType), false);
        const std::int64_t d = std::int64_t(at(src, srcStep, x, y)) - p;
        predictionSum += p, squares += d * d;
      }
    const std::int32_t difference = std::int32_t(std::uint32_t(srcSums[k]) - std::uint32_t(predictionSum));
    const std::int32_t mean = difference / 8;
    const std::int64_t narrow = std::int16_t(std::uint16_t(mean));
    const std::int64_t m2 = narrowMean ? narrow * narrow : std::int32_t(std::uint32_t(std::int64_t(mean) * mean));
    means[k] = mean;
    variances[k] = squares > m2 ? std::int32_t((squares - m2) / 64) : 0;
  }
}

}  // namespace model
