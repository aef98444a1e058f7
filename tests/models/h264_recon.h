// Scalar models of H.264 intra prediction and reconstruction (clauses 8.3 and 8.5): the plainest
// statement of the arithmetic, in 64-bit integers, sharing no code with the library.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

namespace model {

using Sample = std::function<int(int x, int y)>;  // p[x, y] around a block, y = -1 the row above

inline int clip(std::int64_t v, int high) { return int(std::clamp<std::int64_t>(v, 0, high)); }

// normAdjust4x4 (8.5.9) and the position classes of a 4x4 block.
inline int normAdjust4x4(int m, int i, int j) {
  static const int v[6][3] = {{10, 16, 13}, {11, 18, 14}, {13, 20, 16}, {14, 23, 18}, {16, 25, 20}, {18, 29, 23}};
  return v[m][(i % 2 == 0 && j % 2 == 0) ? 0 : (i % 2 == 1 && j % 2 == 1) ? 1 : 2];
}
inline int normAdjust8x8(int m, int i, int j) {
  static const int v[6][6] = {{20, 18, 32, 19, 25, 24}, {22, 19, 35, 21, 28, 26}, {26, 23, 42, 24, 33, 31},
                              {28, 25, 45, 26, 35, 33}, {32, 28, 51, 30, 40, 38}, {36, 32, 58, 34, 46, 43}};
  int c;
  if (i % 4 == 0 && j % 4 == 0) c = 0;
  else if (i % 2 == 1 && j % 2 == 1) c = 1;
  else if (i % 4 == 2 && j % 4 == 2) c = 2;
  else if ((i % 4 == 0 && j % 2 == 1) || (i % 2 == 1 && j % 4 == 0)) c = 3;
  else if ((i % 4 == 0 && j % 4 == 2) || (i % 4 == 2 && j % 4 == 0)) c = 4;
  else c = 5;
  return v[m][c];
}

// 8.3.1.2 with the library's substitutions: returns true when a group the mode needs was missing.
// avail: 1 top, 2 left, 32 corner, 64 top-right.
inline bool predict4x4(const Sample& p, unsigned avail, int mode, int (&pred)[4][4], int mid = 128) {
  const bool top = avail & 1, left = avail & 2, corner = avail & 32, topRight = avail & 64;
  int t[8], l[4];
  for (int x = 0; x < 4; ++x) t[x] = top ? p(x, -1) : mid;
  for (int x = 4; x < 8; ++x) t[x] = topRight ? p(x, -1) : t[3];
  for (int y = 0; y < 4; ++y) l[y] = left ? p(-1, y) : mid;
  const int c = corner ? p(-1, -1) : mid;
  const auto T = [&](int x) { return x < 0 ? c : t[x]; };
  const auto L = [&](int y) { return y < 0 ? c : l[y]; };
  bool missing = false;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      int v = 0;
      switch (mode) {
        case 0:
          v = t[x];
          missing = !top;
          break;
        case 1:
          v = l[y];
          missing = !left;
          break;
        case 2: {
          int s = 0;
          for (int k = 0; k < 4; ++k) s += (top ? t[k] : 0) + (left ? l[k] : 0);
          v = top && left ? (s + 4) >> 3 : top || left ? (s + 2) >> 2 : mid;
          break;
        }
        case 3:
          v = x == 3 && y == 3 ? (t[6] + 3 * t[7] + 2) >> 2 : (t[x + y] + 2 * t[x + y + 1] + t[x + y + 2] + 2) >> 2;
          missing = !top;
          break;
        case 4:
          v = x > y   ? (T(x - y - 2) + 2 * T(x - y - 1) + T(x - y) + 2) >> 2
              : x < y ? (L(y - x - 2) + 2 * L(y - x - 1) + L(y - x) + 2) >> 2
                      : (T(0) + 2 * c + L(0) + 2) >> 2;
          missing = !(top && left && corner);
          break;
        case 5: {
          const int z = 2 * x - y;
          if (z >= 0 && z % 2 == 0) v = (T(x - (y >> 1) - 1) + T(x - (y >> 1)) + 1) >> 1;
          else if (z >= 0) v = (T(x - (y >> 1) - 2) + 2 * T(x - (y >> 1) - 1) + T(x - (y >> 1)) + 2) >> 2;
          else if (z == -1) v = (L(0) + 2 * c + T(0) + 2) >> 2;
          else v = (L(y - 1) + 2 * L(y - 2) + L(y - 3) + 2) >> 2;
          missing = !(top && left && corner);
          break;
        }
        case 6: {
          const int z = 2 * y - x;
          if (z >= 0 && z % 2 == 0) v = (L(y - (x >> 1) - 1) + L(y - (x >> 1)) + 1) >> 1;
          else if (z >= 0) v = (L(y - (x >> 1) - 2) + 2 * L(y - (x >> 1) - 1) + L(y - (x >> 1)) + 2) >> 2;
          else if (z == -1) v = (L(0) + 2 * c + T(0) + 2) >> 2;
          else v = (T(x - 1) + 2 * T(x - 2) + T(x - 3) + 2) >> 2;
          missing = !(top && left && corner);
          break;
        }
        case 7: {
          const int k = x + (y >> 1);
          v = y % 2 == 0 ? (t[k] + t[k + 1] + 1) >> 1 : (t[k] + 2 * t[k + 1] + t[k + 2] + 2) >> 2;
          missing = !top;
          break;
        }
        default: {
          const int z = x + 2 * y, k = y + (x >> 1);
          if (z > 5) v = l[3];
          else if (z == 5) v = (l[2] + 3 * l[3] + 2) >> 2;
          else if (z % 2 == 0) v = (l[k] + l[k + 1] + 1) >> 1;
          else v = (l[k] + 2 * l[k + 1] + l[k + 2] + 2) >> 2;
          missing = !left;
        }
      }
      pred[y][x] = v;
    }
  return missing;
}

// 8.3.3 for an N x N luma block (N = 16) and 8.3.4 for one chroma component (N = 8, 4:2:0); modes as
// Intra16x16PredMode (0 vertical, 1 horizontal, 2 DC, 3 plane). Neighbours are present as the mode
// needs; for DC, top and left say which sides are.
template <int N>
void predictWhole(const Sample& p, bool top, bool left, int mode, int (&pred)[N][N], int bitDepth = 8,
                  int leftLower = -1) {
  const bool upperLeft = left;
  const int high = (1 << bitDepth) - 1, mid = 1 << (bitDepth - 1);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      int v = 0;
      if (mode == 0) v = p(x, -1);
      else if (mode == 1) v = p(-1, y);
      else if (mode == 2) {
        if (N == 16) {
          int s = 0;
          for (int k = 0; k < 16; ++k) s += (top ? p(k, -1) : 0) + (left ? p(-1, k) : 0);
          v = top && left ? (s + 16) >> 5 : top || left ? (s + 8) >> 4 : mid;
        } else {
          // 8.3.4.1-3: each 4x4 quarter from its own sums; the off-diagonal quarters prefer one side.
          const int xo = x & ~3, yo = y & ~3;
          left = yo && leftLower >= 0 ? leftLower != 0 : upperLeft;
          int st = 0, sl = 0;
          for (int k = 0; k < 4; ++k) st += top ? p(xo + k, -1) : 0, sl += left ? p(-1, yo + k) : 0;
          const bool both = top && left;
          if (both && xo == yo) v = (st + sl + 4) >> 3;
          else if (both && xo > yo) v = (st + 2) >> 2;
          else if (both) v = (sl + 2) >> 2;
          else if (top) v = (st + 2) >> 2;
          else if (left) v = (sl + 2) >> 2;
          else v = mid;
        }
      } else {
        const int half = N / 2;
        int h = 0, w = 0;
        for (int k = 0; k < half; ++k) {
          h += (k + 1) * (p(half + k, -1) - p(half - 2 - k, -1));
          w += (k + 1) * (p(-1, half + k) - p(-1, half - 2 - k));
        }
        const int a = 16 * (p(-1, N - 1) + p(N - 1, -1));
        const int b = N == 16 ? (5 * h + 32) >> 6 : (34 * h + 32) >> 6;
        const int c = N == 16 ? (5 * w + 32) >> 6 : (34 * w + 32) >> 6;
        v = clip((a + b * (x - (half - 1)) + c * (y - (half - 1)) + 16) >> 5, high);
      }
      pred[y][x] = v;
    }
}

// The 4x4 inverse transform of 8.5.12.2, exact: residual (h + 32) >> 6.
inline void inverse4x4(const std::int64_t (&d)[16], std::int64_t (&r)[16]) {
  std::int64_t f[16];
  for (int i = 0; i < 4; ++i) {
    const std::int64_t* x = d + 4 * i;
    const std::int64_t e0 = x[0] + x[2], e1 = x[0] - x[2], e2 = (x[1] >> 1) - x[3], e3 = x[1] + (x[3] >> 1);
    f[4 * i] = e0 + e3, f[4 * i + 1] = e1 + e2, f[4 * i + 2] = e1 - e2, f[4 * i + 3] = e0 - e3;
  }
  for (int j = 0; j < 4; ++j) {
    const std::int64_t g0 = f[j] + f[8 + j], g1 = f[j] - f[8 + j], g2 = (f[4 + j] >> 1) - f[12 + j],
                       g3 = f[4 + j] + (f[12 + j] >> 1);
    r[j] = (g0 + g3 + 32) >> 6, r[4 + j] = (g1 + g2 + 32) >> 6, r[8 + j] = (g1 - g2 + 32) >> 6,
    r[12 + j] = (g0 - g3 + 32) >> 6;
  }
}

// The 8x8 inverse transform of 8.5.13.2, exact, without the final rounding.
inline void inverse8x8(const std::int64_t (&d)[64], std::int64_t (&x)[64]) {
  const auto line = [](std::int64_t* v, int stride) {
    std::int64_t in[8];
    for (int k = 0; k < 8; ++k) in[k] = v[k * stride];
    const std::int64_t a0 = in[0] + in[4], a4 = in[0] - in[4], a2 = (in[2] >> 1) - in[6], a6 = in[2] + (in[6] >> 1);
    const std::int64_t a1 = -in[3] + in[5] - in[7] - (in[7] >> 1), a3 = in[1] + in[7] - in[3] - (in[3] >> 1);
    const std::int64_t a5 = -in[1] + in[7] + in[5] + (in[5] >> 1), a7 = in[3] + in[5] + in[1] + (in[1] >> 1);
    const std::int64_t b0 = a0 + a6, b2 = a4 + a2, b4 = a4 - a2, b6 = a0 - a6;
    const std::int64_t b1 = a1 + (a7 >> 2), b7 = a7 - (a1 >> 2), b3 = a3 + (a5 >> 2), b5 = (a3 >> 2) - a5;
    const std::int64_t out[8] = {b0 + b7, b2 + b5, b4 + b3, b6 + b1, b6 - b1, b4 - b3, b2 - b5, b0 - b7};
    for (int k = 0; k < 8; ++k) v[k * stride] = out[k];
  };
  std::copy(d, d + 64, x);
  for (int i = 0; i < 8; ++i) line(x + 8 * i, 1);
  for (int j = 0; j < 8; ++j) line(x + j, 8);
}

// Dequantisation of 8.5.12.1 (4x4) and 8.5.13.1 (8x8) with LevelScale ls at qP.
inline std::int64_t dequant4x4(std::int64_t c, int ls, int qp) {
  return qp >= 24 ? (c * ls) << (qp / 6 - 4) : (c * ls + (1 << (3 - qp / 6))) >> (4 - qp / 6);
}
inline std::int64_t dequant8x8(std::int64_t c, int ls, int qp) {
  return qp >= 36 ? (c * ls) << (qp / 6 - 6) : (c * ls + (1 << (5 - qp / 6))) >> (6 - qp / 6);
}
inline int flatLevelScale4x4(int m, int k) { return 16 * normAdjust4x4(m, k / 4, k % 4); }
inline int flatLevelScale8x8(int m, int k) { return 16 * normAdjust8x8(m, k / 8, k % 8); }

// Luma DC (8.5.10): f = M c M, then the dcY rule with LevelScale ls(0,0) at qP.
inline void lumaDc(const std::int64_t (&c)[16], int ls, int qp, std::int64_t (&dc)[16]) {
  static const int m[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      std::int64_t f = 0;
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) f += m[i][a] * c[4 * a + b] * m[b][j];
      dc[4 * i + j] = qp >= 36 ? (f * ls) << (qp / 6 - 6) : (f * ls + (1 << (5 - qp / 6))) >> (6 - qp / 6);
    }
}

// Chroma DC of 4:2:0 (8.5.11): the 2x2 transform, then ((f x ls) << (qP / 6)) >> 5.
inline void chromaDc420(const std::int64_t (&c)[4], int ls, int qp, std::int64_t (&dc)[4]) {
  const std::int64_t f[4] = {c[0] + c[1] + c[2] + c[3], c[0] - c[1] + c[2] - c[3], c[0] + c[1] - c[2] - c[3],
                             c[0] - c[1] - c[2] + c[3]};
  for (int k = 0; k < 4; ++k) dc[k] = ((f[k] * ls) << (qp / 6)) >> 5;
}

// Chroma DC of 4:2:2 (8.5.11): f = A c B on the 4x2 array (raster, 2 wide), qP,DC = qp + 3.
inline void chromaDc422(const std::int64_t (&c)[8], int ls, int qp, std::int64_t (&dc)[8]) {
  static const int a[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
  const int q = qp + 3;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 2; ++j) {
      std::int64_t f = 0;
      for (int r = 0; r < 4; ++r) f += a[i][r] * (c[2 * r] + (j ? -c[2 * r + 1] : c[2 * r + 1]));
      dc[2 * i + j] = q >= 36 ? (f * ls) << (q / 6 - 6) : (f * ls + (1 << (5 - q / 6))) >> (6 - q / 6);
    }
}

// 8.3.2.2 for an 8x8 luma block with the library's substitutions: unavailable groups become 128
// (top-right: copies of p[7, -1]) and only available groups are filtered.
inline void predict8x8(const Sample& p, unsigned avail, int mode, int (&pred)[8][8], int mid = 128) {
  const bool top = avail & 1, left = avail & 2, corner = avail & 32, topRight = avail & 64;
  int t[16], l[8], c = corner ? p(-1, -1) : mid;
  for (int x = 0; x < 8; ++x) t[x] = top ? p(x, -1) : mid;
  for (int x = 8; x < 16; ++x) t[x] = topRight ? p(x, -1) : t[7];
  for (int y = 0; y < 8; ++y) l[y] = left ? p(-1, y) : mid;
  int ft[16], fl[8], fc = c;
  for (int x = 0; x < 16; ++x) ft[x] = t[x];
  for (int y = 0; y < 8; ++y) fl[y] = l[y];
  if (top) {
    ft[0] = corner ? (c + 2 * t[0] + t[1] + 2) >> 2 : (3 * t[0] + t[1] + 2) >> 2;
    for (int x = 1; x < 15; ++x) ft[x] = (t[x - 1] + 2 * t[x] + t[x + 1] + 2) >> 2;
    ft[15] = (t[14] + 3 * t[15] + 2) >> 2;
  }
  if (corner) {
    if (top && left) fc = (t[0] + 2 * c + l[0] + 2) >> 2;
    else if (top) fc = (3 * c + t[0] + 2) >> 2;
    else if (left) fc = (3 * c + l[0] + 2) >> 2;
  }
  if (left) {
    fl[0] = corner ? (c + 2 * l[0] + l[1] + 2) >> 2 : (3 * l[0] + l[1] + 2) >> 2;
    for (int y = 1; y < 7; ++y) fl[y] = (l[y - 1] + 2 * l[y] + l[y + 1] + 2) >> 2;
    fl[7] = (l[6] + 3 * l[7] + 2) >> 2;
  }
  const auto T = [&](int x) { return x < 0 ? fc : ft[x]; };
  const auto L = [&](int y) { return y < 0 ? fc : fl[y]; };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int v;
      switch (mode) {
        case 0: v = ft[x]; break;
        case 1: v = fl[y]; break;
        case 2: {
          int st = 0, sl = 0;
          for (int k = 0; k < 8; ++k) st += ft[k], sl += fl[k];
          v = top && left ? (st + sl + 8) >> 4 : top ? (st + 4) >> 3 : left ? (sl + 4) >> 3 : mid;
          break;
        }
        case 3:
          v = x == 7 && y == 7 ? (ft[14] + 3 * ft[15] + 2) >> 2
                               : (ft[x + y] + 2 * ft[x + y + 1] + ft[x + y + 2] + 2) >> 2;
          break;
        case 4:
          v = x > y   ? (T(x - y - 2) + 2 * T(x - y - 1) + T(x - y) + 2) >> 2
              : x < y ? (L(y - x - 2) + 2 * L(y - x - 1) + L(y - x) + 2) >> 2
                      : (T(0) + 2 * fc + L(0) + 2) >> 2;
          break;
        case 5: {
          const int z = 2 * x - y, k = x - (y >> 1);
          if (z >= 0 && z % 2 == 0) v = (T(k - 1) + T(k) + 1) >> 1;
          else if (z > 0) v = (T(k - 2) + 2 * T(k - 1) + T(k) + 2) >> 2;
          else if (z == -1) v = (L(0) + 2 * fc + T(0) + 2) >> 2;
          else v = (L(y - 2 * x - 1) + 2 * L(y - 2 * x - 2) + L(y - 2 * x - 3) + 2) >> 2;
          break;
        }
        case 6: {
          const int z = 2 * y - x, k = y - (x >> 1);
          if (z >= 0 && z % 2 == 0) v = (L(k - 1) + L(k) + 1) >> 1;
          else if (z > 0) v = (L(k - 2) + 2 * L(k - 1) + L(k) + 2) >> 2;
          else if (z == -1) v = (L(0) + 2 * fc + T(0) + 2) >> 2;
          else v = (T(x - 2 * y - 1) + 2 * T(x - 2 * y - 2) + T(x - 2 * y - 3) + 2) >> 2;
          break;
        }
        case 7: {
          const int k = x + (y >> 1);
          v = y % 2 == 0 ? (ft[k] + ft[k + 1] + 1) >> 1 : (ft[k] + 2 * ft[k + 1] + ft[k + 2] + 2) >> 2;
          break;
        }
        default: {
          const int z = x + 2 * y, k = y + (x >> 1);
          if (z > 13) v = fl[7];
          else if (z == 13) v = (fl[6] + 3 * fl[7] + 2) >> 2;
          else if (z % 2 == 0) v = (fl[k] + fl[k + 1] + 1) >> 1;
          else v = (fl[k] + 2 * fl[k + 1] + fl[k + 2] + 2) >> 2;
        }
      }
      pred[y][x] = v;
    }
}

// A macroblock (or its upper 16x8 half) being reconstructed, with its neighbours: availability of a
// sample follows from where it lies and from what has been decoded.
struct Macroblock {
  int height = 16;
  unsigned edges = 0;           // 1 left, 4 above, 16 above-left, 32 above-right macroblock unavailable
  std::int64_t s[17][25] = {};  // s[y + 1][x + 1] for x = -1..23, y = -1..15
  bool decoded[16][16] = {};

  std::int64_t& at(int x, int y) { return s[y + 1][x + 1]; }
  bool available(int x, int y) const {
    if (x >= 0 && y >= 0) return x < 16 && y < height && decoded[y][x];
    if (x < 0 && y < 0) return !(edges & 16);
    if (x < 0) return !(edges & 1);
    return x < 16 ? !(edges & 4) : !(edges & 32);
  }
  // IntraAvailFlags of the n x n block at (bx, by).
  unsigned availability(int bx, int by, int n) const {
    return (available(bx, by - 1) ? 1u : 0u) | (available(bx - 1, by) ? 2u : 0u) |
           (available(bx - 1, by - 1) ? 32u : 0u) | (available(bx + n, by - 1) ? 64u : 0u);
  }
  Sample around(int bx, int by) {
    return [this, bx, by](int x, int y) { return int(at(bx + x, by + y)); };
  }
  // Adds a residual to the n x n block at (bx, by), clipping to the sample range, and marks it decoded.
  void add(int bx, int by, int n, const std::int64_t* r, int high = 255) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        at(bx + x, by + y) = clip(at(bx + x, by + y) + r[n * y + x], high);
        decoded[by + y][bx + x] = true;
      }
  }
  template <int N>
  void put(int bx, int by, const int (&pred)[N][N]) {
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) at(bx + x, by + y) = pred[y][x];
  }
};

inline int blockX(int k) { return 8 * ((k / 4) % 2) + 4 * (k % 2); }
inline int blockY(int k) { return 8 * (k / 8) + 4 * ((k % 4) / 2); }

// The residual of a 4x4 block from its dequantised values d (exact transform) or, bypassed, d itself.
inline void residual4x4(const std::int64_t (&d)[16], bool bypass, std::int64_t (&r)[16]) {
  if (bypass) std::copy(d, d + 16, r);
  else inverse4x4(d, r);
}

}  // namespace model
