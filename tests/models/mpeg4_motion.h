// Scalar models of the MPEG-4 and H.263 motion families: quarter-sample copies, overlapped block
// motion compensation, PB-frame backward prediction and the scaling by two.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace oxavc::model {

// The MPEG-4 quarter-sample prediction of a w x h block (ISO/IEC 14496-2 7.6.2.1), sample by sample.
inline void copyQP(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int w, int h, int acc,
                   int rounding) {
  const int fx = acc & 3, fy = (acc >> 2) & 3, r = rounding & 1;
  const auto at = [&](int y, int x) { return int(src[std::ptrdiff_t(y) * srcStep + x]); };
  const auto mirror = [](int k, int n) { return k < 0 ? -1 - k : k > n ? 2 * n + 1 - k : k; };
  // The half-sample value between line[i] and line[i + 1] of a line of n + 1 samples.
  const auto half = [&](auto line, int i, int n) {
    static constexpr int kTaps[8] = {-1, 3, -6, 20, 20, -6, 3, -1};
    int sum = 0;
    for (int k = 0; k < 8; ++k) sum += kTaps[k] * line(mirror(i - 3 + k, n));
    return std::clamp((sum + 16 - r) >> 5, 0, 255);
  };
  const auto average = [&](int a, int b) { return (a + b + 1 - r) >> 1; };
  const int rows = fy ? h + 1 : h;
  std::vector<int> t(std::size_t(rows) * w);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < w; ++x) {
      const auto line = [&](int k) { return at(y, k); };
      int v = at(y, x);
      if (fx == 2) v = half(line, x, w);
      if (fx == 1) v = average(half(line, x, w), at(y, x));
      if (fx == 3) v = average(half(line, x, w), at(y, x + 1));
      t[std::size_t(y) * w + x] = v;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto column = [&](int k) { return t[std::size_t(k) * w + x]; };
      int v = column(y);
      if (fy == 2) v = half(column, y, h);
      if (fy == 1) v = average(half(column, y, h), column(y));
      if (fy == 3) v = average(half(column, y, h), column(y + 1));
      dst[std::ptrdiff_t(y) * dstStep + x] = std::uint8_t(v);
    }
}

// A half-sample prediction of a w x h block at HalfPelAcc acc, rounding down where roundDown is 1.
inline void copyHP(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int w, int h, int acc,
                   int roundDown) {
  const int dx = acc & 1, dy = (acc >> 1) & 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto s = [&](int i, int j) { return int(src[std::ptrdiff_t(y + i) * srcStep + x + j]); };
      int v = s(0, 0);
      if (dx && dy) v = (s(0, 0) + s(0, 1) + s(1, 0) + s(1, 1) + 2 - roundDown) >> 2;
      else if (dx) v = (s(0, 0) + s(0, 1) + 1 - roundDown) >> 1;
      else if (dy) v = (s(0, 0) + s(1, 0) + 1 - roundDown) >> 1;
      dst[std::ptrdiff_t(y) * dstStep + x] = std::uint8_t(v);
    }
}

// Overlapped block motion compensation of an n x n block (n 8 or 16) from five vectors (current,
// left, right, above, below), each {x, y}; quarter is true for quarter-sample vectors (n 8 only).
struct Vector {
  int x, y;
};
inline void obmc(const std::uint8_t* src, int srcStep, std::uint8_t* dst, int dstStep, int n, const Vector (&v)[5],
                 bool quarter, int rounding) {
  static constexpr int kH0[8][8] = {{4, 5, 5, 5, 5, 5, 5, 4}, {5, 5, 5, 5, 5, 5, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5},
                                    {5, 5, 6, 6, 6, 6, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5}, {5, 5, 6, 6, 6, 6, 5, 5},
                                    {5, 5, 5, 5, 5, 5, 5, 5}, {4, 5, 5, 5, 5, 5, 5, 4}};
  static constexpr int kH1[8][8] = {{2, 2, 2, 2, 2, 2, 2, 2}, {1, 1, 2, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                                    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
                                    {1, 1, 2, 2, 2, 2, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}};
  static constexpr int kH2[8][8] = {{2, 1, 1, 1, 1, 1, 1, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2},
                                    {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2}, {2, 2, 1, 1, 1, 1, 2, 2},
                                    {2, 2, 1, 1, 1, 1, 2, 2}, {2, 1, 1, 1, 1, 1, 1, 2}};
  // The whole n x n prediction with vector k, at sample granularity of its own kind.
  const auto predict = [&](const Vector& mv, std::vector<std::uint8_t>& out) {
    out.assign(std::size_t(n) * n, 0);
    const int shift = quarter ? 2 : 1, mask = quarter ? 3 : 1;
    const std::uint8_t* at = src + std::ptrdiff_t(mv.y >> shift) * srcStep + (mv.x >> shift);
    if (quarter) copyQP(at, srcStep, out.data(), n, n, n, (mv.x & mask) + 4 * (mv.y & mask), rounding);
    else copyHP(at, srcStep, out.data(), n, n, n, (mv.x & 1) + 2 * (mv.y & 1), rounding & 1);
  };
  std::vector<std::uint8_t> q, p[4];
  predict(v[0], q);
  for (int k = 0; k < 4; ++k) predict(v[k + 1], p[k]);
  const int half = n / 2, scale = n / 8;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const std::size_t i = std::size_t(y) * n + x;
      const int s = p[x < half ? 0 : 1][i], t = p[y < half ? 2 : 3][i];
      const int wy = y / scale, wx = x / scale;
      const int sum = q[i] * kH0[wy][wx] + t * kH1[wy][wx] + s * kH2[wy][wx];
      dst[std::ptrdiff_t(y) * dstStep + x] = std::uint8_t(std::clamp((sum + 4) >> 3, 0, 255));
    }
}

// H.263 PB-frame backward prediction averaged, truncating, into the forward prediction.
inline void addBackPredPB(const std::uint8_t* src, int srcStep, int w, int h, std::uint8_t* dst, int dstStep, int acc) {
  std::vector<std::uint8_t> back(std::size_t(w) * h);
  copyHP(src, srcStep, back.data(), w, w, h, acc, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t& d = dst[std::ptrdiff_t(y) * dstStep + x];
      d = std::uint8_t((back[std::size_t(y) * w + x] + d) >> 1);
    }
}

// Residual samples at byte steps, which may be odd.
inline int sample16(const std::int16_t* block, int step, int i, int j) {
  std::int16_t v;
  std::memcpy(&v, reinterpret_cast<const char*>(block) + std::ptrdiff_t(i) * step + 2 * j, 2);
  return v;
}
inline void put16(std::int16_t* block, int step, int i, int j, int value) {
  const std::int16_t v = std::int16_t(value);
  std::memcpy(reinterpret_cast<char*>(block) + std::ptrdiff_t(i) * step + 2 * j, &v, 2);
}

// 2x2 averages of a 16x16 residual, with the standard's 16-bit wrapping.
inline void downsampleFour16x16(const std::int16_t* src, int srcStep, std::int16_t* dst, int dstStep) {
  const auto x = [&](int i, int j) { return sample16(src, srcStep, i, j); };
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j) {
      const int s = std::int16_t(x(2 * i, 2 * j) + x(2 * i, 2 * j + 1) + x(2 * i + 1, 2 * j) + x(2 * i + 1, 2 * j + 1));
      put16(dst, dstStep, i, j, std::int16_t(s + 2) >> 2);
    }
}

// H.263 Annex Q upsampling of an 8x8 residual to 16x16, divisions truncating toward zero.
inline void upsampleFour8x8(const std::int16_t* src, int srcStep, std::int16_t* dst, int dstStep) {
  const auto x = [&](int i, int j) { return sample16(src, srcStep, i, j); };
  for (int oy = 0; oy < 16; ++oy)
    for (int ox = 0; ox < 16; ++ox) {
      const int i = oy / 2, j = ox / 2, dy = oy % 2 ? 1 : -1, dx = ox % 2 ? 1 : -1;
      const bool rowEdge = oy == 0 || oy == 15, columnEdge = ox == 0 || ox == 15;
      const int a = x(i, j);
      int y;
      if (rowEdge && columnEdge) y = a;
      else if (rowEdge) y = (3 * a + x(i, j + dx) + 2) / 4;
      else if (columnEdge) y = (3 * a + x(i + dy, j) + 2) / 4;
      else y = (9 * a + 3 * x(i, j + dx) + 3 * x(i + dy, j) + x(i + dy, j + dx) + 8) / 16;
      put16(dst, dstStep, oy, ox, y);
    }
}

// Halving of a w x h plane by 2x2 averages; the last odd row and column are not used.
inline void downsampleFour(const std::uint8_t* src, int srcStep, int w, int h, std::uint8_t* dst, int dstStep,
                           int rounding) {
  const auto x = [&](int i, int j) { return int(src[std::ptrdiff_t(i) * srcStep + j]); };
  for (int i = 0; i < h / 2; ++i)
    for (int j = 0; j < w / 2; ++j)
      dst[std::ptrdiff_t(i) * dstStep + j] = std::uint8_t((x(2 * i, 2 * j) + x(2 * i, 2 * j + 1) + x(2 * i + 1, 2 * j) +
                                                           x(2 * i + 1, 2 * j + 1) + 1 + (rounding & 1)) >>
                                                          2);
}

// Doubling of a w x h plane with the 9-3-3-1 weights; outside the plane the nearest sample (fill < 0)
// or fill clamped to 0..255.
inline void upsampleFour(const std::uint8_t* src, int srcStep, int w, int h, std::uint8_t* dst, int dstStep,
                         int rounding, int fill) {
  const auto s = [&](int i, int j) {
    if (fill >= 0 && (i < 0 || i >= h || j < 0 || j >= w)) return std::min(fill, 255);
    return int(src[std::ptrdiff_t(std::clamp(i, 0, h - 1)) * srcStep + std::clamp(j, 0, w - 1)]);
  };
  for (int oy = 0; oy < 2 * h; ++oy)
    for (int ox = 0; ox < 2 * w; ++ox) {
      const int i = oy / 2, j = ox / 2, dy = oy % 2 ? 1 : -1, dx = ox % 2 ? 1 : -1;
      const int sum = 9 * s(i, j) + 3 * s(i, j + dx) + 3 * s(i + dy, j) + s(i + dy, j + dx) + 7 + (rounding & 1);
      dst[std::ptrdiff_t(oy) * dstStep + ox] = std::uint8_t(sum >> 4);
    }
}

}  // namespace oxavc::model
