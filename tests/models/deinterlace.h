// Scalar models of the deinterlacers, pixel by pixel as the standards' descriptions read.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace model {

using Byte = std::uint8_t;

inline int average(int u, int v) { return (u + v + 1) >> 1; }
inline int median(int a, int b, int c) { return std::min(std::max(std::min(a, b), c), std::max(a, b)); }
inline const Byte* row(const Byte* plane, int step, int y) { return plane + std::ptrdiff_t(y) * step; }
inline Byte* row(Byte* plane, int step, int y) { return plane + std::ptrdiff_t(y) * step; }

// The edge-directed average at byte x between rows a and b, neighbours `pitch` bytes away.
inline int edgeDirected(const Byte* a, const Byte* b, int x, int pitch) {
  const int falling = std::abs(a[x - pitch] - b[x + pitch]), rising = std::abs(a[x + pitch] - b[x - pitch]),
            vertical = std::abs(a[x] - b[x]);
  if (falling < rising) return falling < vertical ? average(a[x - pitch], b[x + pitch]) : average(a[x], b[x]);
  return rising < vertical ? average(a[x + pitch], b[x - pitch]) : average(a[x], b[x]);
}

inline void edgeDetect(const Byte* src, int srcStep, Byte* dst, int dstStep, int w, int h, int field, bool copyBorder) {
  for (int r = 0; r < h; ++r) {
    const Byte* same = row(src, srcStep, r);
    Byte* out = row(dst, dstStep, r);
    if (copyBorder && r == (field == 0 ? 0 : h - 1)) {
      std::copy(same, same + w, out);
      continue;
    }
    const Byte *a = row(src, srcStep, r - 1 + field), *b = row(src, srcStep, r + field);
    for (int x = 0; x < w; ++x) out[x] = Byte(x == 0 || x == w - 1 ? same[x] : edgeDirected(a, b, x, 1));
  }
}

// The weight of the spatial value for each motion value, from two (threshold, weight) points.
inline void blendWeights(int t0, int t1, double w0, double w1, int table[256]) {
  if (t0 > t1) std::swap(t0, t1);
  const double high = std::min(32767.0, std::max(w0, w1)), low = std::max(-32768.0, std::min(w0, w1));
  if (t0 == t1) {
    for (int m = 0; m < 256; ++m) table[m] = m >= t0 ? 256 : 0;
    return;
  }
  const double slope = std::fabs((high - low) / double(t1 - t0)), off = high - slope * t1;
  long long s = (long long)(slope * 256 + 0.5), o = (long long)(off > 0 ? 256 * off + 0.5 : 256 * off - 0.5);
  if (o > 256) s = 0, o = 256;
  const long long e = std::min(255 * s + o, 256LL);
  if (s != 0 && e >= 0 && e - o > 32767 && t1 != 0) {
    const long long lifted = e - 32767, steeper = (long long)((256 * high - double(lifted)) / t1);
    if (steeper >= 1) o = lifted, s = steeper;
  }
  for (int m = 0; m < 256; ++m) table[m] = int(std::clamp(o + s * m, 0LL, 256LL));
}

struct Frames {
  const Byte *previous, *current, *next;
  int previousStep, currentStep, nextStep;
};

inline void blend(const Frames& f, Byte* dst, int dstStep, int w, int h, int pitch, bool againstPrevious, int field,
                  bool copyField, const int table[256]) {
  const int bytes = w * pitch;
  for (int y = 0; y < h; ++y) {
    const Byte* own = row(f.current, f.currentStep, y);
    Byte* out = row(dst, dstStep, y);
    if (y % 2 == field) {
      if (copyField) std::copy(own, own + bytes, out);
      continue;
    }
    if (y == 0 || y == h - 1) {
      std::copy(own, own + bytes, out);
      continue;
    }
    const Byte *a = row(f.current, f.currentStep, y - 1), *b = row(f.current, f.currentStep, y + 1);
    const Byte* t = againstPrevious ? row(f.previous, f.previousStep, y) : row(f.next, f.nextStep, y);
    const Byte *pa = row(f.previous, f.previousStep, y - 1), *na = row(f.next, f.nextStep, y - 1);
    const Byte *pb = row(f.previous, f.previousStep, y + 1), *nb = row(f.next, f.nextStep, y + 1);
    for (int x = 0; x < bytes; ++x) {
      const int m = std::max(std::abs(own[x] - t[x]), average(average(std::abs(pa[x] - a[x]), std::abs(na[x] - a[x])),
                                                              average(std::abs(pb[x] - b[x]), std::abs(nb[x] - b[x]))));
      const bool border = x < pitch || x >= bytes - pitch;
      const int spatial = border ? (field == 0 ? a[x] : b[x]) : edgeDirected(a, b, x, pitch);
      out[x] = Byte((median(a[x], own[x], b[x]) * (256 - table[m]) + table[m] * spatial) >> 8);
    }
  }
}

inline void triangle(const Byte* src, int srcStep, Byte* dst, int dstStep, int bytes, int firstRow, int lastRow,
                     unsigned weight) {
  const unsigned wc = std::min(weight, 256u), wo = (256 - wc) >> 1;
  for (int y = firstRow; y <= lastRow; ++y)
    for (int x = 0; x < bytes; ++x)
      row(dst, dstStep, y)[x] = Byte(
          ((unsigned(row(src, srcStep, y - 1)[x]) + row(src, srcStep, y + 1)[x]) * wo + row(src, srcStep, y)[x] * wc) >>
          8);
}

inline Byte medianThreshold(int above, int own, int below, int threshold) {
  const int m = median(above, own, below);
  return Byte(std::abs(m - own) < threshold ? own : m);
}

// One rebuilt pixel of the motion-adaptive deinterlacer: f[k][0] is frame k's sample above, f[k][1] below.
inline Byte motionAdaptive(int woven, int current, const int up[4], const int down[4], int kept, int threshold,
                           bool staticBand) {
  bool still = std::abs(current - woven) < threshold;
  for (const auto& pair : {std::pair{1, 0}, {1, 2}, {1, 3}, {0, 2}, {2, 3}})
    still = still && std::abs(down[pair.first] - down[pair.second]) < threshold &&
            std::abs(up[pair.first] - up[pair.second]) < threshold;
  const auto outside = [&](int band) {
    const int lo = std::max(woven - band, 0), hi = std::min(woven + band, 235);
    return (up[kept] < lo && down[kept] < lo) || (up[kept] > hi && down[kept] > hi);
  };
  const bool replace = still ? staticBand && outside(30) : outside(6);
  return Byte(replace ? average(up[kept], down[kept]) : woven);
}

}  // namespace model
