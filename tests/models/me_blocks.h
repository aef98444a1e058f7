// Scalar models of the motion-estimation block operations beside the metrics: residual adds and
// averages, interpolate-average, differences, sub-block sums, zero counts, deviations and edges. The
// plainest statement of each, sharing no code with the library.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "models/me.h"

namespace model {

inline std::uint8_t clampByte(int value) { return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

template <class T>
T& cell(T* base, int step, int x, int y) {
  return *reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(base) + std::ptrdiff_t(y) * step +
                               std::ptrdiff_t(x) * std::ptrdiff_t(sizeof(T)));
}

// The 8x8 prediction of the reference at a HalfPelAcc plus the residual, clamped to bytes.
inline void addHP(const std::int16_t* residual, int residualStep, const std::uint8_t* reference, int referenceStep,
                  std::uint8_t* to, int toStep, int acc, int roundDownFlag) {
  std::uint8_t sums[8][8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      sums[y][x] =
          clampByte(int(predict(reference, referenceStep, x, y, halfPelDx(acc), halfPelDy(acc), roundDownFlag & 1)) +
                    at(residual, residualStep, x, y));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) cell(to, toStep, x, y) = sums[y][x];
}

// to = (prediction of source at acc + other + 1) >> 1, for a width x height block.
inline void averageHP(const std::uint8_t* source, int sourceStep, const std::uint8_t* other, int otherStep,
                      std::uint8_t* to, int toStep, int width, int height, int acc, int roundDownFlag) {
  std::uint8_t result[16][16];
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      result[y][x] =
          std::uint8_t((predict(source, sourceStep, x, y, halfPelDx(acc), halfPelDy(acc), roundDownFlag & 1) +
                        at(other, otherStep, x, y) + 1) >>
                       1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) cell(to, toStep, x, y) = result[y][x];
}

}  // namespace model

namespace model {

// a - b as 16-bit values: exact for bytes, modulo 65536 for 16-bit samples. Returns the SAD.
template <class T>
std::int32_t sub(const T* a, int aStep, const T* b, int bStep, std::int16_t* to, int toStep, int width, int height) {
  std::int32_t sad = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int difference = int(at(a, aStep, x, y)) - int(at(b, bStep, x, y));
      cell(to, toStep, x, y) = std::int16_t(std::uint16_t(difference));
      sad += std::abs(difference);
    }
  return sad;
}

}  // namespace model

namespace model {

inline int saturate16(int value) { return value < -32768 ? -32768 : value > 32767 ? 32767 : value; }

// A reference of a prediction difference: samples, step and McPredType.
struct DiffReference {
  const std::uint8_t* samples;
  int step, mcType;
};

// The prediction of the difference kernels for any rounding flag, in their signed 16-bit lanes:
// bias clamp(1 - r) for the low 16 bits r of the flag, saturated sums, shifts that keep the sign.
// For flags 0 and 1 it is the standard rounding. `pitch` is the right-hand neighbour's distance.
inline int diffPrediction(const DiffReference& r, int x, int y, int flag, int pitch) {
  const int a = at(r.samples, r.step, x, y), bias = saturate16(1 - int(std::int16_t(flag)));
  const int dx = mcDx(r.mcType), dy = mcDy(r.mcType);
  if (!dx && !dy) return a;
  if (dx && dy)
    return saturate16(a + at(r.samples, r.step, x + pitch, y) + at(r.samples, r.step, x, y + 1) +
                      at(r.samples, r.step, x + pitch, y + 1) + 1 + bias) >>
           2;
  return saturate16(a + (dx ? at(r.samples, r.step, x + pitch, y) : at(r.samples, r.step, x, y + 1)) + bias) >> 1;
}

// current - prediction for `bytes` bytes a row and `height` rows; `channels` 2 splits even and odd
// bytes into planes[0] and planes[1]. With `backward` the predictions are averaged as unsigned words.
inline void getDiff(const std::uint8_t* current, int currentStep, const DiffReference& forward,
                    const DiffReference* backward, std::int16_t* const planes[2], const int planeSteps[2],
                    std::int16_t* prediction, int predictionStep, int bytes, int height, int channels, int flag) {
  for (int y = 0; y < height; ++y)
    for (int j = 0; j < bytes; ++j) {
      int p = diffPrediction(forward, j, y, flag, channels);
      if (backward) {
        const int q = diffPrediction(*backward, j, y, flag, channels);
        p = std::int16_t(std::uint16_t((std::uint16_t(p) + std::uint16_t(q) + 1) >> 1));
      }
      cell(planes[j % channels], planeSteps[j % channels], j / channels, y) =
          std::int16_t(saturate16(at(current, currentStep, j, y) - p));
      if (prediction) cell(prediction, predictionStep, j, y) = std::int16_t(p);
    }
}

}  // namespace model

namespace model {

inline std::int32_t countZeros(const std::int16_t* coefficients) {
  std::int32_t count = 0;
  for (int i = 0; i < 64; ++i) count += coefficients[i] == 0;
  return count;
}

inline std::int32_t meanAbsDev(const std::uint8_t* source, int step, int size) {
  int sum = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) sum += at(source, step, x, y);
  const int count = size * size, mean = (sum + count / 2) / count;
  std::int32_t deviation = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) deviation += std::abs(at(source, step, x, y) - mean);
  return deviation;
}

}  // namespace model

namespace model {

// Sums of source - prediction over the 4x4 sub-blocks of an N x N block and the differences in
// sub-block order; `pitch` and `channel` pick one channel of interleaved source rows. 16-bit
// differences wrap to signed 16 bits before they are summed.
template <class T, class Sum>
void sumsDiff(const T* source, int sourceStep, const T* prediction, int predictionStep, int n, Sum* sums,
              std::int16_t* differences, int pitch = 1, int channel = 0) {
  for (int k = 0; k < n * n / 16; ++k) sums[k] = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const std::int16_t d = std::int16_t(std::uint16_t(int(at(source, sourceStep, c * pitch + channel, r)) -
                                                        int(at(prediction, predictionStep, c, r))));
      const int k = r / 4 * (n / 4) + c / 4;
      sums[k] = Sum(sums[k] + d);
      if (differences) differences[16 * k + 4 * (r % 4) + c % 4] = d;
    }
}

}  // namespace model

namespace model {

// The positions of a 16x16 block, x and y in 0..14, whose difference to the right or below exceeds T.
template <class T>
int edgePositions(const T* block, int step, std::uint32_t threshold) {
  int count = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 15; ++x) {
      const std::uint32_t here = at(block, step, x, y);
      const auto differs = [&](std::uint32_t other) {
        return (here > other ? here - other : other - here) > threshold;
      };
      count += differs(at(block, step, x + 1, y)) || differs(at(block, step, x, y + 1));
    }
  return count;
}

}  // namespace model
