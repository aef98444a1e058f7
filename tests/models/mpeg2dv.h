// Scalar models of the MPEG-1/2 families: bit strings, dequantisation, scans and quantisers, written
// as plainly as the standards state them, in wide arithmetic.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace oxavc::model {

// Bits as a string of '0' and '1', first bit first.
inline std::string bitsOf(uint64_t value, int length) {
  std::string bits;
  for (int k = length - 1; k >= 0; --k) bits += (value >> k & 1) ? '1' : '0';
  return bits;
}

// Packs bits into native words, bit 31 first, zero-filled, with `spare` words after the data.
inline std::vector<uint32_t> wordsOf(const std::string& bits, std::size_t spare = 2) {
  std::vector<uint32_t> words((bits.size() + 31) / 32 + spare, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') words[i / 32] |= 1u << (31 - i % 32);
  return words;
}

inline int64_t signOf(int64_t x) { return (x > 0) - (x < 0); }
inline int64_t saturate(int64_t x, int64_t low, int64_t high) { return std::min(std::max(x, low), high); }

// ISO/IEC 11172-2 2.4.4: intra level * W * 2QP / 16, non-intra (2 level + sign) * W * QP / 16; an even
// result moves one step toward 0; saturated.
inline int16_t dequantiseMpeg1(int64_t level, int64_t weight, int64_t qp, bool intra) {
  int64_t value = intra ? level * weight * 2 * qp / 16 : (2 * level + signOf(level)) * weight * qp / 16;
  if (value % 2 == 0) value -= signOf(value);
  return int16_t(saturate(value, -2048, 2047));
}

// ISO/IEC 13818-2 7.4.2.3 and 7.4.3: the same over 32, saturated.
inline int16_t dequantiseMpeg2(int64_t level, int64_t weight, int64_t qp, bool intra) {
  const int64_t value = intra ? level * weight * 2 * qp / 32 : (2 * level + signOf(level)) * weight * qp / 32;
  return int16_t(saturate(value, -2048, 2047));
}

// 13818-2 7.4.4: an even sum toggles the lowest bit of coefficient 63.
inline void mismatchControl(int16_t* block) {
  int64_t sum = 0;
  for (int k = 0; k < 64; ++k) sum += block[k];
  if (sum % 2 == 0) block[63] = int16_t(block[63] % 2 ? block[63] - 1 : block[63] + 1);
}

// The inverse quantisers of a block in place.
inline void dequantiseIntraBlock(int16_t* block, int64_t qp, const int16_t* weights) {
  for (int k = 1; k < 64; ++k) block[k] = int16_t(saturate(block[k] * qp * weights[k] / 16, -2048, 2047));
  mismatchControl(block);
}
inline void dequantiseNonIntraBlock(int16_t* block, int64_t qp, const int16_t* weights) {
  for (int k = 0; k < 64; ++k) block[k] = dequantiseMpeg2(block[k], weights ? weights[k] : 16, qp, false);
  mismatchControl(block);
}

// Forward, with reciprocal weights: (c * (16 / QP)) * m in single precision, truncated, clamped.
inline int16_t quantiseFloat(int16_t c, int32_t qp, float reciprocal) {
  const float scale = 16.0f / float(qp);
  const volatile float x = float(c) * scale;  // two roundings, in this order
  const float y = x * reciprocal;
  return int16_t(std::trunc(std::min(std::max(y, -2047.0f), 2047.0f)));
}

// Forward, without weights: a truncating division by QP through the 16-bit reciprocal.
inline int16_t quantiseFlat(int16_t c, int32_t qp) {
  if (qp < 2) return c;
  const int64_t r = (qp / 2 + 65536) / qp;
  const int64_t magnitude = std::min<int64_t>(std::abs(int64_t(c)), 32767);
  return int16_t(signOf(c) * std::min<int64_t>(magnitude * r >> 16, 2047));
}

inline int nonZero(const int16_t* values, int count) {
  return int(std::count_if(values, values + count, [](int16_t v) { return v != 0; }));
}

// Raster to scan order, keeping the first `count` non-zero coefficients where count is below 20.
inline void scanForward(const int16_t* source, int16_t* destination, int count, const uint8_t* scan) {
  int kept = 0;
  for (int k = 0; k < 64; ++k) {
    const int16_t value = source[scan[k]];
    destination[k] = count >= 20 || (value != 0 && kept < count) ? value : 0;
    kept += value != 0;
  }
}

}  // namespace oxavc::model

namespace oxavc::model {

// The inverse DCT of a transposed block (element 8u + v holds horizontal frequency u, vertical v) as
// two passes of direct sums y_n = sum of x_u * K(u, n), K(u, n) = 65536 cos((2n + 1) u pi / 16) with
// the cosines truncated, in 32-bit arithmetic that wraps. Writes out[8r + c] before saturation.
inline int32_t idctCosine(int u, int n) {
  static const int32_t kCosines[8] = {65536, 64276, 60547, 54491, 46340, 36409, 25079, 12785};
  if (u == 0) return kCosines[4];
  int m = (2 * n + 1) * u % 32;
  if (m > 16) m = 32 - m;
  return m > 8 ? -kCosines[16 - m] : kCosines[m];
}

inline void idctTransposed(const int16_t* coefficients, int count, bool residual, int32_t* out) {
  if (count < 1) {
    const int32_t fill = count < 0 && residual ? 0 : coefficients[0] / 8;
    for (int k = 0; k < 64; ++k) out[k] = fill;
  } else {
    const int inputs = count < 10 ? 4 : 8;
    int32_t h[8][8] = {};  // [v][column]
    for (int v = 0; v < inputs; ++v)
      for (int n = 0; n < 8; ++n) {
        uint32_t y = 32768;
        for (int u = 0; u < inputs; ++u) y += uint32_t(coefficients[8 * u + v]) * uint32_t(idctCosine(u, n));
        h[v][n] = int32_t(y) >> 16;
      }
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 8; ++r) {
        uint32_t y = 163840;
        for (int v = 0; v < 8; ++v) y += uint32_t(h[v][c]) * uint32_t(idctCosine(v, r));
        out[8 * r + c] = int32_t(y) >> 18;
      }
  }
  for (int k = 0; k < 64; ++k) out[k] = residual ? std::clamp(out[k], -256, 255) : std::clamp(out[k], 0, 255);
}

}  // namespace oxavc::model
