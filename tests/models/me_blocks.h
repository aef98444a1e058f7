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
      sums[y][x] = clampByte(int(predict(reference, referenceStep, x, y, halfPelDx(acc), halfPelDy(acc),
                                         roundDownFlag & 1)) +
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
      result[y][x] = std::uint8_t(
          (predict(source, sourceStep, x, y, halfPelDx(acc), halfPelDy(acc), roundDownFlag & 1) +
           at(other, otherStep, x, y) + 1) >> 1);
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
