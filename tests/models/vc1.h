// Scalar models of the VC-1 tools: each family's arithmetic in its plainest form, sharing no code with
// the library (the transform matrices are the standard's, generated from its table). Tests compare the
// exports with them; the benchmarks time them as the baseline.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace model::vc1 {

using i16 = std::int16_t;
#include "../../src/vc1/tables/transforms.inc"

inline int sat16(long long v) { return int(std::clamp(v, -32768LL, 32767LL)); }
inline int wrap16(long long v) { return int(std::int16_t(std::uint16_t(std::uint64_t(v)))); }
inline int matrix(int n, int k, int j) {
  return n == 8 ? kInverseMatrix8_VC1[8 * k + j] : kInverseMatrix4_VC1[4 * k + j];
}

// A block of 16-bit values, row by row, `step` bytes apart.
inline int get(const void* block, int step, int x, int y) {
  std::int16_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(block) + std::ptrdiff_t(y) * step + 2 * x, 2);
  return v;
}
inline void put(void* block, int step, int x, int y, int value) {
  const std::int16_t v = std::int16_t(value);
  std::memcpy(static_cast<std::uint8_t*>(block) + std::ptrdiff_t(y) * step + 2 * x, &v, 2);
}

// The inverse transform with the path that nonZeroSize chooses: DC only, or the full transform of the
// block with every coefficient outside the chosen corner taken as zero. out is W x H, row by row.
inline void inverseTransform(const void* src, int step, int w, int h, int nzW, int nzH, int* out) {
  if (nzW <= 1 && nzH <= 1) {
    const long long d = get(src, step, 0, 0);
    const long long v = (((d * (w == 4 ? 17 : 12) + 4) >> 3) * (h == 4 ? 17 : 12) + 64) >> 7;
    for (int i = 0; i < w * h; ++i) out[i] = wrap16(v);
    return;
  }
  int cw = w, ch = h;
  const auto within = [&](int side) { return nzW <= side && nzH <= side; };
  if (w == 4 && h == 4 && within(2)) cw = ch = 2;
  if (w == 8 && h == 8 && within(2)) cw = ch = 2;
  else if (within(4) && !(w == 4 && h == 4)) cw = ch = 4;
  int e[8][8];
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      long long sum = 4;
      for (int k = 0; k < w; ++k) sum += (k < cw && i < ch ? get(src, step, k, i) : 0) * matrix(w, k, j);
      e[i][j] = sat16(sum >> 3);
    }
  for (int j = 0; j < w; ++j) {
    const int s = wrap16(e[0][j] + e[h / 2][j]), t = wrap16(e[0][j] - e[h / 2][j]);
    for (int i = 0; i < h; ++i) {
      const bool usesS = matrix(h, h / 2, i) > 0;
      long long sum = 64 + (h == 8 && i >= 4) + (long long)matrix(h, 0, i) * (usesS ? s : t);
      for (int k = 1; k < h; ++k)
        if (k != h / 2) sum += (long long)e[k][j] * matrix(h, k, i);
      out[i * w + j] = sat16(sum >> 7);
    }
  }
}

// F_N[k][j] = round(T_N[k][j] * 2^m / L_k), worked out once.
inline int forwardMatrix(int n, int k, int j) {
  static const auto table = [] {
    struct Both {
      int four[4][4], eight[8][8];
    } both{};
    const auto entry = [](int size, int row, int column) {
      double length = 0;
      for (int x = 0; x < size; ++x) length += matrix(size, row, x) * matrix(size, row, x);
      return int(std::lround(matrix(size, row, column) * double(1 << (size == 8 ? 21 : 20)) / length));
    };
    for (int row = 0; row < 8; ++row)
      for (int column = 0; column < 8; ++column) {
        both.eight[row][column] = entry(8, row, column);
        if (row < 4 && column < 4) both.four[row][column] = entry(4, row, column);
      }
    return both;
  }();
  return n == 8 ? table.eight[k][j] : table.four[k][j];
}

inline void forwardTransform(const void* src, int step, int w, int h, int* out) {
  int r[8][8];
  const int a = w == 4 ? 11 : 12, b = h == 4 ? 19 : 20;
  for (int i = 0; i < h; ++i)
    for (int k = 0; k < w; ++k) {
      std::uint32_t sum = 1u << (a - 1);
      for (int j = 0; j < w; ++j) sum += std::uint32_t(get(src, step, j, i) * forwardMatrix(w, k, j));
      r[i][k] = sat16(std::int32_t(sum) >> a);
    }
  for (int k = 0; k < h; ++k)
    for (int c = 0; c < w; ++c) {
      std::uint32_t sum = 1u << (b - 1);
      for (int i = 0; i < h; ++i) sum += std::uint32_t(r[i][c] * forwardMatrix(h, k, i));
      out[k * w + c] = sat16(std::int32_t(sum) >> b);
    }
}

inline int sign(int x) { return (x > 0) - (x < 0); }

// Division toward zero; the non-uniform rule first takes the half step off the magnitude.
inline int quantise(int x, int q, bool uniform) {
  if (uniform) return x / q;
  const int magnitude = std::abs(x) - (q >> 1);
  return magnitude <= 0 ? 0 : sign(x) * (magnitude / q);
}

inline int dequantise(int x, int q, bool uniform) {
  const int q16 = wrap16(q);
  return wrap16((long long)x * q16 + (uniform ? 0 : sign(x) * (q16 >> 1)));
}

inline int clamp255(int v) { return std::clamp(v, 0, 255); }

// The bicubic prediction of the sample (x, y) of a block at the fractions dx, dy in 0..3.
inline int bicubic(const std::uint8_t* src, int step, int x, int y, int dx, int dy, int rc) {
  static const int taps[4][4] = {{0, 0, 0, 0}, {-4, 53, 18, -3}, {-1, 9, 9, -1}, {-3, 18, 53, -4}};
  const auto sample = [&](int c, int r) { return int(src[std::ptrdiff_t(r) * step + c]); };
  const auto shift = [](int f) { return f == 2 ? 4 : 6; };
  if (!dx && !dy) return sample(x, y);
  if (!dy) {
    int sum = 0;
    for (int k = 0; k < 4; ++k) sum += taps[dx][k] * sample(x - 1 + k, y);
    return clamp255((sum + (1 << (shift(dx) - 1)) - rc) >> shift(dx));
  }
  if (!dx) {
    int sum = 0;
    for (int k = 0; k < 4; ++k) sum += taps[dy][k] * sample(x, y - 1 + k);
    return clamp255((sum + (1 << (shift(dy) - 1)) - 1 + rc) >> shift(dy));
  }
  const int first = 1 + 2 * ((dx & 1) + (dy & 1));
  int sum = 0;
  for (int j = 0; j < 4; ++j) {
    int column = 0;
    for (int k = 0; k < 4; ++k) column += taps[dy][k] * sample(x - 1 + j, y - 1 + k);
    sum += taps[dx][j] * ((column + (1 << (first - 1)) - 1 + rc) >> first);
  }
  return clamp255((sum + 64 - rc) >> 7);
}

// The bilinear prediction at fractions fx, fy in 0..3 with rounding r in 0..1; the right neighbour is
// `pitch` bytes on.
inline int bilinear(const std::uint8_t* src, int step, int x, int y, int fx, int fy, int r, int pitch = 1) {
  const auto sample = [&](int c, int row) { return int(src[std::ptrdiff_t(row) * step + c]); };
  // Only what a weight needs is read: a block's reference ends there.
  const int a = sample(x, y), b = fx ? sample(x + pitch, y) : 0, c = fy ? sample(x, y + 1) : 0;
  const int d = fx && fy ? sample(x + pitch, y + 1) : 0;
  return ((4 - fx) * (4 - fy) * a + fx * (4 - fy) * b + (4 - fx) * fy * c + fx * fy * d + 8 - r) >> 4;
}

// The loop filter's decision for one line P1..P8: whether it qualifies, and its correction d.
inline bool deblockLine(const int (&p)[8], int pquant, int& d) {
  const auto taps = [](int a, int b, int c, int e) { return (2 * (a - e) - 5 * (b - c) + 4) >> 3; };
  const int clip = (p[3] - p[4]) / 2;
  const int a0 = taps(p[2], p[3], p[4], p[5]);
  const int a3 = std::min(std::abs(taps(p[0], p[1], p[2], p[3])), std::abs(taps(p[4], p[5], p[6], p[7])));
  if (clip == 0 || std::abs(a0) >= pquant || a3 >= std::abs(a0)) return false;
  d = 5 * (sign(a0) * a3 - a0) / 8;
  if (d == 0 || sign(d) != sign(clip)) d = 0;
  else if (std::abs(d) > std::abs(clip)) d = clip;
  return true;
}

// Filters `lines` lines from `edge` (the P5 sample of line 0): consecutive lines are lineStep bytes
// apart, the samples of a line sampleStep bytes. Segment s (lines 4s..4s+3) is skipped where
// disabled[s]; its line 2 decides for it.
inline void deblockEdge(std::uint8_t* edge, int lineStep, int sampleStep, int lines, const bool* disabled, int pquant) {
  const int quantiser = std::int16_t(std::uint16_t(pquant));
  for (int first = 0; first < lines; first += 4) {
    if (disabled[first / 4]) continue;
    const auto read = [&](int line, int(&p)[8]) {
      for (int k = 0; k < 8; ++k) p[k] = edge[std::ptrdiff_t(line) * lineStep + std::ptrdiff_t(k - 4) * sampleStep];
    };
    int p[8], d;
    read(first + 2, p);
    if (!deblockLine(p, quantiser, d)) continue;
    for (int line = first; line < first + 4; ++line) {
      read(line, p);
      if (!deblockLine(p, quantiser, d)) continue;
      edge[std::ptrdiff_t(line) * lineStep - sampleStep] = std::uint8_t(p[3] - d);
      edge[std::ptrdiff_t(line) * lineStep] = std::uint8_t(p[4] + d);
    }
  }
}

// Overlap smoothing of one line x0, x1 | x2, x3, exact; the destination takes these clamped.
inline void smoothLine(int (&x)[4], int r0, int r1) {
  const int x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3];
  x[0] = (7 * x0 + x3 + r0) >> 3;
  x[1] = (-x0 + 7 * x1 + x2 + x3 + r1) >> 3;
  x[2] = (x0 + x1 + 7 * x2 - x3 + r0) >> 3;
  x[3] = (x0 + 7 * x3 + r1) >> 3;
}

inline int rangeMap(int s, int map) { return clamp255((((s - 128) * (map + 9) + 4) >> 3) + 128); }

// H8 entry (k, n): +1 where k & n has an even number of bits.
inline int hadamardSign(int k, int n) {
  int bits = k & n, parity = 0;
  for (; bits; bits &= bits - 1) parity ^= 1;
  return parity ? -1 : 1;
}

// Y = H8 X H8 with the butterflies' saturation: rows (stages on bits 0, 1, 2 of the column), then
// columns. Returns the saturated column totals' sum.
inline int hadamard(const int (&x)[8][8], int (&y)[8][8]) {
  int v[8][8];
  std::memcpy(v, x, sizeof v);
  const auto stages = [&](bool alongRows) {
    for (int line = 0; line < 8; ++line)
      for (int distance = 1; distance < 8; distance *= 2)
        for (int i = 0; i < 8; ++i) {
          if (i & distance) continue;
          int& a = alongRows ? v[line][i] : v[i][line];
          int& b = alongRows ? v[line][i + distance] : v[i + distance][line];
          const int sum = sat16(a + b), difference = sat16(a - b);
          a = sum, b = difference;
        }
  };
  stages(true);
  stages(false);
  std::memcpy(y, v, sizeof v);
  int total = 0;
  for (int c = 0; c < 8; ++c) {
    int column = 0;
    for (int r = 0; r < 8; ++r) column = std::min(32767, column + std::min(32767, std::abs(v[r][c])));
    total += column;
  }
  return total;
}

}  // namespace model::vc1
