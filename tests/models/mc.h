// Scalar model of motion compensation: every destination byte from its reference samples, the
// rounding flag and its residual value, one at a time, sharing no code with the library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace model {

// How a form reads the rounding flag: bit 0 (16 and 8 wide); bit 0 for one-direction positions and
// "not 0" for both (U/V residual planes); the whole value as a number (2 and 4 wide).
enum class Rounding { LowBit, PlanesRule, Number };

struct Reference {
  const std::uint8_t* base;
  int step;
  int type;  // McPredType
  std::uint8_t at(int x, int y) const { return base[std::ptrdiff_t(y) * step + x]; }
};

inline std::int32_t wrap32(std::int64_t v) { return std::int32_t(std::uint32_t(std::uint64_t(v))); }

// The prediction of sample x of row y; `pitch` is the distance of the right-hand neighbour.
inline std::int64_t mcPrediction(const Reference& r, int x, int y, int pitch, Rounding rounding, int flag) {
  const int type = r.type & 12;
  const std::int64_t a = r.at(x, y);
  if (type == 0) return a;
  const bool both = type == 12;
  const std::int64_t sum = both ? a + r.at(x + pitch, y) + r.at(x, y + 1) + r.at(x + pitch, y + 1)
                                : a + (type == 8 ? r.at(x + pitch, y) : r.at(x, y + 1));
  const std::int64_t divisor = both ? 4 : 2;
  if (rounding == Rounding::Number) return wrap32(sum + divisor / 2 - flag) / divisor;  // toward zero
  const bool down = rounding == Rounding::PlanesRule && both ? flag != 0 : (flag & 1) != 0;
  return (sum + divisor / 2 - (down ? 1 : 0)) / divisor;
}

// Writes the width x height block: one reference when `backward` is null, else the two averaged.
// residual(x, y) gives the value of byte x of row y.
template <class Residual>
void mc(int width, int height, int pitch, Rounding rounding, const Reference& forward, const Reference* backward,
        const Residual& residual, std::uint8_t* dst, int dstStep, int flag) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::int64_t f = mcPrediction(forward, x, y, pitch, rounding, flag), e = residual(x, y);
      std::int64_t value = f + e;
      if (backward) {
        const std::int64_t b = mcPrediction(*backward, x, y, pitch, rounding, flag);
        value = rounding == Rounding::Number ? std::int64_t(wrap32(f + b + 2 * e + 1)) >> 1 : ((f + b + 1) >> 1) + e;
      }
      dst[std::ptrdiff_t(y) * dstStep + x] = std::uint8_t(std::clamp<std::int64_t>(value, 0, 255));
    }
}

}  // namespace model
