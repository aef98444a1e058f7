// Scalar models of the AVS block tools: dequantisation and inverse transform, the 8x8 intra
// predictors, and the forward transform with quantisation. One coefficient or sample at a time,
// sharing no code with the library.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace model::avs {

using Block = std::array<int16_t, 64>;

inline constexpr int kBasis[8][8] = {{8, 8, 8, 8, 8, 8, 8, 8},         {10, 9, 6, 2, -2, -6, -9, -10},
                                     {10, 4, -4, -10, -10, -4, 4, 10}, {9, -2, -10, -6, 6, 10, 2, -9},
                                     {8, -8, -8, 8, 8, -8, -8, 8},     {6, -10, 2, 9, -9, -2, 10, -6},
                                     {4, -10, 10, -4, -4, 10, -10, 4}, {2, -6, 9, -10, 10, -9, 6, -2}};

inline constexpr int kDequantScale[64] = {
    32768, 36061, 38968, 42495, 46341, 50535, 55437, 60424, 32932, 35734, 38968, 42495, 46177, 50535, 55109, 59933,
    65535, 35734, 38968, 42577, 46341, 50617, 55027, 60097, 32809, 35734, 38968, 42454, 46382, 50576, 55109, 60056,
    65535, 35734, 38968, 42495, 46320, 50515, 55109, 60076, 65535, 35744, 38968, 42495, 46341, 50535, 55099, 60087,
    65535, 35734, 38973, 42500, 46341, 50535, 55109, 60097, 32771, 35734, 38965, 42497, 46341, 50535, 55109, 60099};
// The shift falls by one every 8 QP; the entries of scale 65535 keep the shift of the row before.
inline int dequantShift(int qp) { return 14 - qp / 8 + (kDequantScale[qp] == 65535); }

inline int sat16(int64_t v) { return int(std::clamp<int64_t>(v, -32768, 32767)); }
inline int low16(int64_t v) { return int16_t(uint16_t(uint64_t(v))); }
inline int clip1(int v) { return std::clamp(v, 0, 255); }

// Adds the residual of `levels` to the 8x8 prediction at `samples` (row step `step`), choosing the
// kernel by the count as the reconstruction does.
inline void reconstructBlock(const int16_t* levels, uint8_t* samples, long step, unsigned count, int qp) {
  const int scale = kDequantScale[qp], shift = dequantShift(qp);
  int r[8][8];
  if (count == 1) {
    const int d = low16((int64_t(levels[0]) * scale + (1 << (shift - 1))) >> shift);
    const int dc = sat16(8 * d + 64) >> 7;
    for (auto& row : r) std::fill(row, row + 8, dc);
  } else {
    const int size = count >= 2 && count <= 10 ? 4 : 8;
    int d[8][8] = {}, h[8][8];
    for (int i = 0; i < size; ++i)
      for (int u = 0; u < size; ++u) {
        const int a = low16(int64_t(levels[8 * i + u]) * (1 << (15 - shift)));
        d[i][u] = sat16(a + ((int64_t(a) * (scale - 32768) + 16384) >> 15));
      }
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        int64_t sum = 4;
        for (int u = 0; u < 8; ++u) sum += int64_t(d[i][u]) * kBasis[u][j];
        h[i][j] = sat16(sum) >> 3;
      }
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j) {
        int64_t sum = 64;
        for (int v = 0; v < 8; ++v) sum += int64_t(kBasis[v][i]) * h[v][j];
        r[i][j] = sat16(sum) >> 7;
      }
  }
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) samples[i * step + j] = uint8_t(clip1(samples[i * step + j] + r[i][j]));
}

// Intra prediction of one 8x8 block at `b` from its neighbours in the picture, flags as the library's
// (1 left, 4 above, 32 up-right, 64 down-left missing). `chroma` picks the chroma mode numbering.
// Returns false, writing nothing, when the mode needs a missing edge.
inline bool predict(uint8_t* b, long s, int mode, unsigned flags, bool chroma) {
  const bool left = !(flags & 1), above = !(flags & 4);
  int r[20] = {}, c[20] = {};
  if (above) {
    r[0] = left ? b[-s - 1] : b[-s];
    for (int x = 0; x < 8; ++x) r[1 + x] = b[-s + x];
    for (int x = 9; x < 20; ++x) r[x] = flags & 32 ? r[8] : x <= 16 ? b[-s + x - 1] : r[16];
  }
  if (left) {
    c[0] = above ? b[-s - 1] : b[-1];
    for (int y = 0; y < 8; ++y) c[1 + y] = b[y * s - 1];
    for (int y = 9; y < 20; ++y) c[y] = flags & 64 ? c[8] : y <= 16 ? b[(y - 1) * s - 1] : c[16];
  }
  const auto f = [](int a, int m, int e) { return (a + 2 * m + e + 2) >> 2; };
  enum { Vertical, Horizontal, Dc, DownLeft, DownRight, Plane, Fill };
  static constexpr int kChroma[4] = {Dc, Horizontal, Vertical, Plane};
  const int kind = chroma ? kChroma[mode & 3] : (mode & 7) > 4 ? Fill : mode & 7;
  if ((kind == Vertical && !above) || (kind == Horizontal && !left) ||
      ((kind == DownLeft || kind == DownRight || kind == Plane) && !(above && left)))
    return false;
  int ib = 0, ic = 0;
  if (kind == Plane) {
    int ih = 0, iv = 0;
    for (int i = 0; i < 4; ++i) ih += (i + 1) * (r[5 + i] - r[3 - i]), iv += (i + 1) * (c[5 + i] - c[3 - i]);
    ib = (17 * ih + 16) >> 5, ic = (17 * iv + 16) >> 5;
  }
  uint8_t out[8][8];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int v = 128;
      switch (kind) {
        case Vertical: v = r[1 + x]; break;
        case Horizontal: v = c[1 + y]; break;
        case Dc:
          if (above && left) v = (f(r[x], r[x + 1], r[x + 2]) + f(c[y], c[y + 1], c[y + 2])) >> 1;
          else if (above) v = f(r[x], r[x + 1], r[x + 2]);
          else if (left) v = f(c[y], c[y + 1], c[y + 2]);
          break;
        case DownLeft:
          v = (f(r[x + y + 1], r[x + y + 2], r[x + y + 3]) + f(c[x + y + 1], c[x + y + 2], c[x + y + 3])) >> 1;
          break;
        case DownRight:
          v = x > y   ? f(r[x - y - 1], r[x - y], r[x - y + 1])
              : x < y ? f(c[y - x - 1], c[y - x], c[y - x + 1])
                      : f(r[1], r[0], c[1]);
          break;
        case Plane: v = clip1(((r[8] + c[8]) * 16 + (x - 3) * ib + (y - 3) * ic + 16) >> 5); break;
        default: break;
      }
      out[y][x] = uint8_t(v);
    }
  for (int y = 0; y < 8; ++y) std::copy(out[y], out[y] + 8, b + y * s);
  return true;
}

// A luma block's own flags in its macroblock: block 0 has its up-right run above block 1, blocks 1
// and 2 have block 0 beside or above them and nothing below-left, block 3 has neither extra run.
inline unsigned lumaBlockFlags(unsigned flags, int k) {
  return k == 0 ? flags & ~32u : k == 1 ? (flags & ~1u) | 64 : k == 2 ? (flags & 1) | 64 : 96;
}

// The 8x8 zigzag scan: raster index of each scan position.
inline constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

inline constexpr int kQuant[64] = {16384, 14888, 13777, 12634, 11585, 10624, 9684, 8885, 8151, 7512, 6889, 6317, 5813,
                                   5312,  4871,  4479,  4096,  3756,  3444,  3152, 2896, 2652, 2439, 2233, 2045, 1878,
                                   1722,  1581,  1447,  1327,  1218,  1117,  1024, 939,  861,  790,  724,  664,  609,
                                   559,   512,   469,   431,   395,   362,   332,  304,  279,  256,  235,  215,  197,
                                   181,   166,   152,   140,   128,   117,   108,  99,   91,   83,   76,   70};
inline constexpr int kForwardScale[4][4] = {{32768, 37958, 36158, 37958},
                                            {37958, 43969, 41884, 43969},
                                            {36158, 41884, 39898, 41884},
                                            {37958, 43969, 41884, 43969}};

// The forward transform and quantisation with the 16-bit vertical steps as the encoder defines them
// (exact for residuals within -511..511). Returns the coefficient count.
inline unsigned transformQuant(const int16_t* x, int16_t* levels, int qp, bool intra) {
  const auto add = [](int a, int b) { return sat16(a + b); };
  const auto sub = [](int a, int b) { return sat16(a - b); };
  const auto twice = [](int a) { return low16(2 * a); };
  int y[8][8];
  for (int j = 0; j < 8; ++j) {
    int s[4], d[4];
    for (int k = 0; k < 4; ++k)
      s[k] = add(x[8 * k + j], x[8 * (7 - k) + j]), d[k] = sub(x[8 * k + j], x[8 * (7 - k) + j]);
    const int e0 = add(s[0], s[3]), e1 = add(s[1], s[2]), o0 = sub(s[0], s[3]), o1 = sub(s[1], s[2]);
    const int m = low16(4 * add(o1, o0));
    y[0][j] = low16(8 * add(e0, e1));
    y[4][j] = low16(8 * sub(e0, e1));
    y[2][j] = add(low16(6 * o0), m);
    y[6][j] = add(low16(-14 * o1), m);
    const int a = add(twice(sub(d[0], d[3])), d[0]), b = add(twice(add(d[1], d[2])), d[1]);
    const int g = sub(twice(sub(d[1], d[2])), d[2]), e = add(twice(add(d[0], d[3])), d[3]);
    y[1][j] = add(twice(add(add(b, a), e)), b);
    y[3][j] = add(twice(add(sub(g, b), a)), a);
    y[5][j] = add(twice(sub(sub(e, g), b)), e);
    y[7][j] = sub(twice(sub(sub(a, e), g)), g);
  }
  const int64_t rounding = intra ? 84560 : 42280;
  int16_t out[64];
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      int64_t z = 4;
      for (int j = 0; j < 8; ++j) z += int64_t(y[u][j]) * kBasis[v][j];
      z >>= 3;
      const int64_t t = (std::abs(z) * kForwardScale[u & 3][v & 3]) >> 16;
      const int64_t level = (t * kQuant[qp] + rounding) >> 19;
      out[8 * u + v] = int16_t(z < 0 ? -level : level);
    }
  unsigned count = 0;
  for (int k = 0; k < 64; ++k)
    if (out[kZigzag[k]] != 0) count = unsigned(k) + 1;
  std::copy(out, out + 64, levels);
  return count;
}

// The luma intra mode decision, one block at a time: modes 0..4 where their edges exist, the first
// least SAD, then the residual coded and reconstructed. Returns the coded-block bits; the levels of
// coded blocks go to `levels` back to back.
inline unsigned decideLuma(const uint8_t* src, long srcStep, uint8_t* dst, long dstStep, int16_t* levels,
                           unsigned* modes, int qp, unsigned flags) {
  unsigned cbp = 0;
  for (int k = 0; k < 4; ++k) {
    const uint8_t* s = src + (k >> 1) * 8 * srcStep + (k & 1) * 8;
    uint8_t* d = dst + (k >> 1) * 8 * dstStep + (k & 1) * 8;
    const unsigned own = lumaBlockFlags(flags, k);
    unsigned best = ~0u, chosen = 2;
    for (int m = 0; m < 5; ++m) {
      if (!predict(d, dstStep, m, own, false)) continue;
      unsigned sad = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) sad += unsigned(std::abs(s[y * srcStep + x] - d[y * dstStep + x]));
      if (sad < best) best = sad, chosen = unsigned(m);
    }
    modes[k] = chosen;
    predict(d, dstStep, int(chosen), own, false);
    int16_t residual[64];
    for (int i = 0; i < 64; ++i) residual[i] = int16_t(s[i / 8 * srcStep + i % 8] - d[i / 8 * dstStep + i % 8]);
    const unsigned count = transformQuant(residual, levels, qp, true);
    if (count == 0) continue;
    reconstructBlock(levels, d, dstStep, count, qp);
    cbp |= 1u << k;
    levels += 64;
  }
  return cbp;
}

}  // namespace model::avs
