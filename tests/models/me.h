// Scalar models of the motion-estimation blocks: the plainest statement of each family's
// arithmetic, sharing no code with the library. Tests compare the exports with them, and the
// benchmarks time them as the baseline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace model {

// Sample x of row y of a plane whose rows are `step` bytes apart. An odd step leaves 16-bit samples
// unaligned, so the sample is copied out, not read through a pointer.
template <class T>
T at(const T* base, int step, int x, int y) {
  T sample;
  std::memcpy(&sample,
              reinterpret_cast<const std::uint8_t*>(base) + std::ptrdiff_t(y) * step +
                  std::ptrdiff_t(x) * std::ptrdiff_t(sizeof(T)),
              sizeof(T));
  return sample;
}

// The prediction at half-sample offsets (dx, dy), each 0 or 1; `pitch` is the distance in samples of
// the right-hand neighbour (2 in interleaved two-channel rows).
template <class T>
std::uint32_t predict(const T* ref, int step, int x, int y, int dx, int dy, bool roundDown, int pitch = 1) {
  const std::uint32_t a = at(ref, step, x, y);
  if (!dx && !dy) return a;
  if (dx && dy) {
    const std::uint32_t sum =
        a + at(ref, step, x + pitch, y) + at(ref, step, x, y + 1) + at(ref, step, x + pitch, y + 1);
    return (sum + (roundDown ? 1 : 2)) >> 2;
  }
  const std::uint32_t b = dx ? at(ref, step, x + pitch, y) : at(ref, step, x, y + 1);
  return (a + b + (roundDown ? 0 : 1)) >> 1;
}

// HalfPelAcc: bit 0 right, bit 1 down. McPredType: bit 3 right, bit 2 down.
inline int halfPelDx(int acc) { return acc & 1; }
inline int halfPelDy(int acc) { return (acc >> 1) & 1; }
inline int mcDx(int mcType) { return (mcType >> 3) & 1; }
inline int mcDy(int mcType) { return (mcType >> 2) & 1; }

inline void copyHP(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int width, int height, int acc,
                   int roundDownFlag) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      dst[std::ptrdiff_t(y) * dstStep + x] =
          std::uint8_t(predict(src, srcStep, x, y, halfPelDx(acc), halfPelDy(acc), roundDownFlag & 1));
}

template <class T>
std::int32_t sad(const T* src, int srcStep, const T* ref, int refStep, int width, int height, int mcType,
                 int channel = 0, int pitch = 1) {
  std::int64_t sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = channel; x < width * pitch; x += pitch) {
      const std::int64_t p = predict(ref, refStep, x, y, mcDx(mcType), mcDy(mcType), false, pitch);
      sum += std::llabs(std::int64_t(at(src, srcStep, x, y)) - p);
    }
  return std::int32_t(sum);
}

}  // namespace model
