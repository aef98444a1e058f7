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

namespace oxavc::model {

// The 8x8 DCT pair of the two-channel entries, step by step: saturating 16-bit sums, shifts that keep
// 16 bits, mul(a, K) = floor(a K / 65536), and row matrices round(M_k b_j(n)) from their definition.
inline int32_t sat16(int64_t a) { return int32_t(std::clamp<int64_t>(a, -32768, 32767)); }
inline int32_t shl16(int32_t a, int n) { return int16_t(uint16_t(uint32_t(a) << n)); }
inline int32_t mulQ16(int32_t a, int32_t k) { return int32_t((int64_t(a) * k) >> 16); }
inline int32_t addS(int32_t a, int32_t b) { return sat16(int64_t(a) + b); }
inline int32_t subS(int32_t a, int32_t b) { return sat16(int64_t(a) - b); }

inline int32_t dctRowWeight(int k, int j, int n) {
  const double pi = 3.14159265358979323846;
  const double m = k == 0 ? 16384.0 : 16384.0 * std::sqrt(2.0) * std::cos(k * pi / 16);
  const double b = j == 0 ? 1.0 : std::sqrt(2.0) * std::cos((2 * n + 1) * j * pi / 16);
  return int32_t(std::lround(m * b));
}
inline constexpr int kDctRowType[8] = {0, 1, 2, 3, 0, 3, 2, 1};

// x[8r + c] samples, F[8u + v] coefficients.
inline void dctForward(const int32_t* x, int16_t* f) {
  int32_t y[8][8];
  for (int c = 0; c < 8; ++c) {
    const auto at = [&](int r) { return x[8 * r + c]; };
    const int32_t t0 = addS(at(0), at(7)), t7 = subS(at(0), at(7)), t1 = addS(at(1), at(6)), t6 = subS(at(1), at(6));
    const int32_t t2 = addS(at(2), at(5)), t5 = subS(at(2), at(5)), t3 = addS(at(3), at(4)), t4 = subS(at(3), at(4));
    const int32_t tp03 = shl16(addS(t0, t3), 3), tm03 = shl16(subS(t0, t3), 3);
    const int32_t tp12 = addS(shl16(t1, 3), shl16(t2, 3)), tm12 = subS(shl16(t1, 3), shl16(t2, 3));
    y[0][c] = addS(tp03, tp12), y[4][c] = subS(tp03, tp12);
    y[2][c] = addS(tm03, mulQ16(tm12, 27146)) | 1, y[6][c] = subS(mulQ16(tm03, 27146), tm12) | 1;
    const int32_t tp65 = mulQ16(addS(shl16(t6, 4), shl16(t5, 4)), 23170) | 1;
    const int32_t tm65 = mulQ16(subS(shl16(t6, 4), shl16(t5, 4)), 23170);
    const int32_t tp465 = addS(shl16(t4, 3), tm65), tm465 = subS(shl16(t4, 3), tm65);
    const int32_t tp765 = addS(shl16(t7, 3), tp65), tm765 = subS(shl16(t7, 3), tp65);
    y[1][c] = addS(tp765, mulQ16(tp465, 13036)) | 1, y[7][c] = subS(mulQ16(tp765, 13036), tp465);
    y[3][c] = subS(tm765, mulQ16(tm465, 43790)), y[5][c] = addS(mulQ16(tm765, 43790), tm465);
  }
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      uint32_t acc = 524288;
      for (int i = 0; i < 4; ++i) {
        const int32_t e = v % 2 ? subS(y[u][i], y[u][7 - i]) : addS(y[u][i], y[u][7 - i]);
        acc += uint32_t(dctRowWeight(kDctRowType[u], v, i)) * uint32_t(e);
      }
      f[8 * u + v] = int16_t(sat16(int32_t(acc) >> 20));
    }
}

inline void dctInverse(const int16_t* f, int32_t* x) {
  static const int32_t kRounding[8] = {65536, 2901, 2260, 1704, 1024, 455, 512, 373};
  int32_t r[8][8];
  for (int u = 0; u < 8; ++u)
    for (int n = 0; n < 4; ++n) {
      uint32_t e = uint32_t(kRounding[u]), o = 0;
      for (int j = 0; j < 8; j += 2) e += uint32_t(dctRowWeight(kDctRowType[u], j, n)) * uint32_t(f[8 * u + j]);
      for (int j = 1; j < 8; j += 2) o += uint32_t(dctRowWeight(kDctRowType[u], j, n)) * uint32_t(f[8 * u + j]);
      r[u][n] = sat16(int32_t(e + o) >> 11), r[u][7 - n] = sat16(int32_t(e - o) >> 11);
    }
  for (int n = 0; n < 8; ++n) {
    const auto R = [&](int u) { return r[u][n]; };
    const int32_t a = addS(R(3), mulQ16(R(5), 43790)), b = subS(R(5), mulQ16(R(3), 43790));
    const int32_t c = subS(mulQ16(R(1), 13036), R(7)), d = addS(R(1), mulQ16(R(7), 13036));
    const int32_t o0 = addS(d, a), o3 = addS(c, b), ff = subS(d, a), g = subS(c, b);
    const int32_t o1 = mulQ16(addS(ff, g), 46341), o2 = mulQ16(subS(ff, g), 46341);
    const int32_t h = addS(R(2), mulQ16(R(6), 27146)), l = subS(mulQ16(R(2), 27146), R(6));
    const int32_t p = addS(R(0), R(4)), q = subS(R(0), R(4));
    const int32_t e0 = addS(p, h), e3 = subS(p, h), e1 = addS(q, l), e2 = subS(q, l);
    const int32_t z[8] = {addS(e0, o0), addS(e1, o1), addS(e2, o2), addS(e3, o3),
                          subS(e3, o3), subS(e2, o2), subS(e1, o1), subS(e0, o0)};
    for (int k = 0; k < 8; ++k) x[8 * k + n] = std::clamp(z[k] >> 6, 0, 255);
  }
}

}  // namespace oxavc::model
