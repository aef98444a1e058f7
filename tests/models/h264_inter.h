// Scalar models of H.264 inter prediction: one sample at a time, as H.264 clauses 8.4.2.2.1 (luma),
// 8.4.2.2.2 (chroma) and 8.4.2.3 (weighted prediction) state them, sharing no code with the library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

namespace model {

// A reference picture seen through its sample positions; the block forms clamp them to the picture.
using Samples = std::function<int(int64_t x, int64_t y)>;

inline int clip(int64_t v, int top) { return int(std::clamp<int64_t>(v, 0, top)); }

// The luma prediction at integer position (x, y) and quarter fractions (dx, dy); only the samples that
// the position needs are read.
inline int luma(const Samples& g, int64_t x, int64_t y, int dx, int dy, int top) {
  const auto taps = [](auto at) { return at(-2) - 5 * at(-1) + 20 * at(0) + 20 * at(1) - 5 * at(2) + at(3); };
  const auto b1 = [&](int64_t u, int64_t v) { return taps([&](int k) { return int64_t(g(u + k, v)); }); };
  const auto h1 = [&](int64_t u, int64_t v) { return taps([&](int k) { return int64_t(g(u, v + k)); }); };
  const auto b = [&](int64_t u, int64_t v) { return clip((b1(u, v) + 16) >> 5, top); };
  const auto h = [&](int64_t u, int64_t v) { return clip((h1(u, v) + 16) >> 5, top); };
  const auto j = [&] { return clip((taps([&](int k) { return b1(x, y + k); }) + 512) >> 10, top); };
  const auto avg = [](int p, int q) { return (p + q + 1) >> 1; };
  switch (4 * dy + dx) {
    case 0: return g(x, y);
    case 1: return avg(g(x, y), b(x, y));
    case 2: return b(x, y);
    case 3: return avg(g(x + 1, y), b(x, y));
    case 4: return avg(g(x, y), h(x, y));
    case 5: return avg(b(x, y), h(x, y));
    case 6: return avg(b(x, y), j());
    case 7: return avg(b(x, y), h(x + 1, y));
    case 8: return h(x, y);
    case 9: return avg(h(x, y), j());
    case 10: return j();
    case 11: return avg(j(), h(x + 1, y));
    case 12: return avg(g(x, y + 1), h(x, y));
    case 13: return avg(h(x, y), b(x, y + 1));
    case 14: return avg(j(), b(x, y + 1));
    default: return avg(h(x + 1, y), b(x, y + 1));
  }
}

// The chroma prediction at integer position (x, y), eighth fractions (dx, dy): equation 8-266, reading
// the right-hand and lower neighbours only where their weight is not 0.
inline int chroma(const Samples& g, int64_t x, int64_t y, int dx, int dy) {
  const auto at = [&](int64_t u, int64_t v, int weight) { return weight ? int64_t(weight) * g(u, v) : 0; };
  return int((at(x, y, (8 - dx) * (8 - dy)) + at(x + 1, y, dx * (8 - dy)) + at(x, y + 1, (8 - dx) * dy) +
              at(x + 1, y + 1, dx * dy) + 32) >>
             6);
}

// Weighted prediction: ((s1 w1 + s2 w2 + round) >> shift) + offset, clipped to 0..top, exact.
inline int weigh(int64_t s1, int64_t w1, int64_t s2, int64_t w2, int64_t round, int shift, int64_t offset, int top) {
  return clip(((s1 * w1 + s2 * w2 + round) >> shift) + offset, top);
}
inline int explicitBi(int s1, int s2, int logWD, int w1, int o1, int w2, int o2, int top) {
  return weigh(s1, w1, s2, w2, int64_t(1) << logWD, logWD + 1, (int64_t(o1) + o2 + 1) >> 1, top);
}
inline int implicitBi(int s1, int s2, int w1, int w2, int top) { return weigh(s1, w1, s2, w2, 32, 6, 0, top); }
inline int uni(int x, int logWD, int w, int o, int top) {
  return weigh(x, w, 0, 0, logWD >= 1 ? int64_t(1) << (logWD - 1) : 0, logWD, o, top);
}

}  // namespace model
