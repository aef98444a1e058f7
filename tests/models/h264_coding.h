// Scalar models of the H.264 encoding tools and deblocking: the plainest statement of each family's
// arithmetic, sharing no code with the library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace model {

// Deblocking (H.264 8.7.2). A line is addressed at q0; `pitch` samples separate neighbours across the
// edge (1 across a vertical edge, the row step across a horizontal one).
template <class S>
struct Line {
  S* q0;
  std::ptrdiff_t pitch;
  S& operator[](int i) const { return q0[i * pitch]; }  // p_k at -1 - k, q_k at k
};

struct Thresholds {
  int alpha, beta, tc0;
};

inline int clip3(int low, int high, int v) { return v < low ? low : v > high ? high : v; }

// One luma line with strength bS (non-zero); `strong` selects 8.7.2.4, otherwise 8.7.2.3.
template <class S>
void lumaLine(Line<S> l, bool strong, Thresholds t, int maxValue) {
  const int p0 = l[-1], p1 = l[-2], p2 = l[-3], q0 = l[0], q1 = l[1], q2 = l[2];
  if (!(std::abs(p0 - q0) < t.alpha && std::abs(p1 - p0) < t.beta && std::abs(q1 - q0) < t.beta)) return;
  const bool ap = std::abs(p2 - p0) < t.beta, aq = std::abs(q2 - q0) < t.beta;
  if (strong) {  // only the strong filter reads p3 and q3
    const int p3 = l[-4], q3 = l[3];
    const bool near = std::abs(p0 - q0) < (t.alpha >> 2) + 2;
    if (ap && near) {
      l[-1] = S((p2 + 2 * p1 + 2 * p0 + 2 * q0 + q1 + 4) >> 3);
      l[-2] = S((p2 + p1 + p0 + q0 + 2) >> 2);
      l[-3] = S((2 * p3 + 3 * p2 + p1 + p0 + q0 + 4) >> 3);
    } else {
      l[-1] = S((2 * p1 + p0 + q1 + 2) >> 2);
    }
    if (aq && near) {
      l[0] = S((p1 + 2 * p0 + 2 * q0 + 2 * q1 + q2 + 4) >> 3);
      l[1] = S((p0 + q0 + q1 + q2 + 2) >> 2);
      l[2] = S((2 * q3 + 3 * q2 + q1 + q0 + p0 + 4) >> 3);
    } else {
      l[0] = S((2 * q1 + q0 + p1 + 2) >> 2);
    }
    return;
  }
  const int tc = t.tc0 + ap + aq;
  const int delta = clip3(-tc, tc, (4 * (q0 - p0) + (p1 - q1) + 4) >> 3);
  l[-1] = S(clip3(0, maxValue, p0 + delta));
  l[0] = S(clip3(0, maxValue, q0 - delta));
  if (ap) l[-2] = S(p1 + clip3(-t.tc0, t.tc0, (p2 + ((p0 + q0 + 1) >> 1) - 2 * p1) >> 1));
  if (aq) l[1] = S(q1 + clip3(-t.tc0, t.tc0, (q2 + ((p0 + q0 + 1) >> 1) - 2 * q1) >> 1));
}

template <class S>
void chromaLine(Line<S> l, bool strong, Thresholds t, int maxValue) {
  const int p0 = l[-1], p1 = l[-2], q0 = l[0], q1 = l[1];
  if (!(std::abs(p0 - q0) < t.alpha && std::abs(p1 - p0) < t.beta && std::abs(q1 - q0) < t.beta)) return;
  if (strong) {
    l[-1] = S((2 * p1 + p0 + q1 + 2) >> 2);
    l[0] = S((2 * q1 + q0 + p1 + 2) >> 2);
    return;
  }
  const int tc = t.tc0 + 1;
  const int delta = clip3(-tc, tc, (4 * (q0 - p0) + (p1 - q1) + 4) >> 3);
  l[-1] = S(clip3(0, maxValue, p0 + delta));
  l[0] = S(clip3(0, maxValue, q0 - delta));
}

// What one line of an edge is: its strength, whether the strong filter applies, its thresholds.
struct LineRule {
  int bs;
  bool strong;
  Thresholds t;
};

// Filters `lines` lines of an edge whose q0 samples start at `first` and advance by `along`; every
// line's rule comes from rule(line). Lines are independent, so they are filtered one after another.
template <class S, class Rule>
void edge(S* first, std::ptrdiff_t along, std::ptrdiff_t across, int lines, bool luma, int maxValue, Rule rule) {
  for (int i = 0; i < lines; ++i) {
    const LineRule r = rule(i);
    if (r.bs == 0) continue;
    const Line<S> l{first + i * along, across};
    if (luma) lumaLine(l, r.strong, r.t, maxValue);
    else chromaLine(l, r.strong, r.t, maxValue);
  }
}

}  // namespace model

namespace model {

// Forward transforms and quantisers.

// How a transform's sums are narrowed: exact, wrapping to 16 or 32 bits, or saturating to 16 bits
// (SatSums16 saturates sums but wraps the 4x4 doublings; Sat16 saturates those too).
enum class Arith { Exact, Wrap16, Wrap32, SatSums16, Sat16 };

inline long long narrow(Arith a, long long v) {
  switch (a) {
    case Arith::Wrap16: return std::int16_t(std::uint16_t(v));
    case Arith::Wrap32: return std::int32_t(std::uint32_t(v));
    case Arith::SatSums16:
    case Arith::Sat16: return std::clamp(v, -32768LL, 32767LL);
    default: return v;
  }
}

// The 4x4 core transform Y = Cf X CfT, rows first.
inline std::vector<long long> forward4x4(const std::vector<long long>& x, Arith a) {
  auto butterfly = [a](long long* v, int stride) {
    const long long s = narrow(a, v[0] + v[3 * stride]), t = narrow(a, v[stride] + v[2 * stride]);
    const long long u = narrow(a, v[0] - v[3 * stride]), w = narrow(a, v[stride] - v[2 * stride]);
    long long twiceU = 2 * u, uMinusTwiceW = u - 2 * w;
    if (a == Arith::Sat16) twiceU = narrow(a, u + u), uMinusTwiceW = narrow(a, narrow(a, u - w) - w);
    if (a == Arith::SatSums16)
      twiceU = std::int16_t(std::uint16_t(2 * u)), uMinusTwiceW = u - std::int16_t(std::uint16_t(2 * w));
    v[0] = narrow(a, s + t), v[stride] = narrow(a, twiceU + w), v[2 * stride] = narrow(a, s - t);
    v[3 * stride] = narrow(a, uMinusTwiceW);
  };
  std::vector<long long> y = x;
  for (int r = 0; r < 4; ++r) butterfly(&y[4 * r], 1);
  for (int c = 0; c < 4; ++c) butterfly(&y[c], 4);
  return y;
}

// The 8x8 forward transform, rows first; with Sat16 every partial sum saturates.
inline std::vector<long long> forward8x8(const std::vector<long long>& x, Arith a) {
  auto n = [a](long long v) { return narrow(a, v); };
  auto butterfly = [&](long long* c, int stride) {
    long long v[8];
    for (int k = 0; k < 8; ++k) v[k] = c[k * stride];
    const long long a0 = n(v[0] + v[7]), a1 = n(v[1] + v[6]), a2 = n(v[2] + v[5]), a3 = n(v[3] + v[4]);
    const long long a4 = n(v[0] - v[7]), a5 = n(v[1] - v[6]), a6 = n(v[2] - v[5]), a7 = n(v[3] - v[4]);
    const long long b0 = n(a0 + a3), b1 = n(a1 + a2), b2 = n(a0 - a3), b3 = n(a1 - a2);
    const long long b4 = n(n(a5 + a6) + n((a4 >> 1) + a4)), b5 = n(n(a4 - a7) - n((a6 >> 1) + a6));
    const long long b6 = n(n(a4 + a7) - n((a5 >> 1) + a5)), b7 = n(n(a5 - a6) + n((a7 >> 1) + a7));
    const long long out[8] = {n(b0 + b1), n(b4 + (b7 >> 2)), n(b2 + (b3 >> 1)), n(b5 + (b6 >> 2)),
                              n(b0 - b1), n(b6 - (b5 >> 2)), n((b2 >> 1) - b3), n((b4 >> 2) - b7)};
    for (int k = 0; k < 8; ++k) c[k * stride] = out[k];
  };
  std::vector<long long> y = x;
  for (int r = 0; r < 8; ++r) butterfly(&y[8 * r], 1);
  for (int c = 0; c < 8; ++c) butterfly(&y[c], 8);
  return y;
}

// The forward multipliers of H.264 by QP % 6 and class (both even, both odd, other), and of 8x8.
inline int quantMF4x4(int m, int k) {
  static const int v[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                              {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};
  const int i = k / 4, j = k % 4;
  return v[m][i % 2 == 0 && j % 2 == 0 ? 0 : i % 2 && j % 2 ? 1 : 2];
}

// sign(c) ((|c| scale + f) >> s), exact; `saturate` limits the magnitude to 32767.
inline long long quantise(long long c, long long scale, long long f, int s, bool saturate) {
  long long m = ((c < 0 ? -c : c) * scale + f) >> s;
  if (saturate) m = std::min(m, 32767LL);
  return c < 0 ? -m : c == 0 ? 0 : m;
}

// The 2x2, 2x4 (4:2:2) and 4x4 luma DC transforms, with the narrowing of each step.
inline std::vector<long long> hadamard2x2(const std::vector<long long>& c, Arith a) {
  const long long s0 = narrow(a, c[0] + c[1]), s1 = narrow(a, c[2] + c[3]);
  const long long d0 = narrow(a, c[0] - c[1]), d1 = narrow(a, c[2] - c[3]);
  return {narrow(a, s0 + s1), narrow(a, d0 + d1), narrow(a, s0 - s1), narrow(a, d0 - d1)};
}
inline std::vector<long long> chroma422Dc(const std::vector<long long>& c, Arith terms, Arith sums) {
  static const int h[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
  std::vector<long long> f(8);
  for (int k = 0; k < 4; ++k)
    for (int half = 0; half < 2; ++half) {
      long long sum = 0;
      for (int r = 0; r < 4; ++r) {
        const long long v = narrow(terms, half ? c[2 * r] - c[2 * r + 1] : c[2 * r] + c[2 * r + 1]);
        sum += narrow(terms, h[k][r] * v);
      }
      f[2 * k + half] = narrow(sums, sum);
    }
  return f;
}
inline std::vector<long long> lumaDc(const std::vector<long long>& x, Arith a) {
  static const int h[4][4] = {{1, 1, 1, 1}, {1, 1, -1, -1}, {1, -1, -1, 1}, {1, -1, 1, -1}};
  std::vector<long long> first(16), y(16);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j) {
      long long sum = 0;
      for (int i = 0; i < 4; ++i) sum += h[k][i] * x[4 * i + j];
      first[4 * k + j] = narrow(a, sum);
    }
  for (int k = 0; k < 4; ++k)
    for (int m = 0; m < 4; ++m) {
      long long sum = 0;
      for (int j = 0; j < 4; ++j) sum += h[m][j] * first[4 * k + j];
      y[4 * k + m] = narrow(a, sum >> 1);
    }
  return y;
}

}  // namespace model

namespace model {

#include "models/h264_cabac_states.inc"

// The CABAC encoder of H.264 9.3.4, bit by bit: PutBit with outstanding bits, RenormE, and the
// decision, bypass and terminate bins, over context states pStateIdx | valMPS << 6.
class CabacModel {
 public:
  std::vector<int> bits;  // the slice data, one entry per bit
  int longestOutstanding = 0;

  void decision(std::uint8_t& state, int bin) {
    int index = state & 63, mps = state >> 6;
    if (index == 63) {  // ctxIdx 276: the terminate bin
      range_ -= 2;
      if (bin) {
        low_ += range_;
        flush();
      } else {
        renorm();
      }
      return;
    }
    const int lps = kCabacStates[index * 7 + 1 + ((range_ >> 6) & 3)];
    range_ -= lps;
    if (bin != mps) {
      low_ += range_;
      range_ = lps;
      if (index == 0) mps = 1 - mps;
      index = kCabacStates[index * 7 + 5];
    } else {
      index = kCabacStates[index * 7 + 6];
    }
    state = std::uint8_t(index | mps << 6);
    renorm();
  }
  void bypass(int bin) {
    low_ <<= 1;
    if (bin) low_ += range_;
    if (low_ >= 1024) {
      put(1);
      low_ -= 1024;
    } else if (low_ < 512) {
      put(0);
    } else {
      low_ -= 512;
      ++outstanding_;
    }
  }

 private:
  void flush() {
    range_ = 2;
    renorm();
    put((low_ >> 9) & 1);
    bits.push_back((low_ >> 8) & 1);
    bits.push_back(1);  // rbsp_stop_one_bit
  }
  void renorm() {
    while (range_ < 256) {
      if (low_ < 256) {
        put(0);
      } else if (low_ >= 512) {
        low_ -= 512;
        put(1);
      } else {
        low_ -= 256;
        ++outstanding_;
      }
      range_ <<= 1;
      low_ <<= 1;
    }
  }
  void put(int b) {
    if (first_) first_ = false;
    else bits.push_back(b);
    longestOutstanding = std::max(longestOutstanding, outstanding_);
    for (; outstanding_ > 0; --outstanding_) bits.push_back(1 - b);
  }
  int low_ = 0, range_ = 510, outstanding_ = 0;
  bool first_ = true;
};

// residual_block_cabac (H.264 7.3.5.3.3) after coded_block_flag, with the ctxIdx of 9.3.3.1.3.
template <class Coef>
void cabacResidual(CabacModel& m, std::uint8_t* ctx, const Coef* c, int lastIdx, int cat, int numC8x8, bool frame) {
  static const int kMax[6] = {16, 15, 16, 4, 15, 64}, kMapCat[6] = {0, 15, 29, 44, 47, 0},
                   kLevelCat[6] = {0, 10, 20, 30, 39, 0};
  const int max = cat == 3 ? 4 * numC8x8 : kMax[cat];
  const int sig = cat == 5 ? (frame ? 402 : 436) : (frame ? 105 : 277) + kMapCat[cat];
  const int last = cat == 5 ? (frame ? 417 : 451) : (frame ? 166 : 338) + kMapCat[cat];
  const int level = cat == 5 ? 426 : 227 + kLevelCat[cat];
  for (int i = 0; i < max - 1 || (i < max && lastIdx != max - 1); ++i) {
    const int inc = cat == 5   ? kCabac8x8Contexts[std::min(i, 62)][frame ? 1 : 2]
                    : cat == 3 ? std::min(i / numC8x8, 2)
                               : i;
    m.decision(ctx[sig + inc], c[i] != 0);
    if (c[i] == 0) continue;
    m.decision(ctx[last + (cat == 5 ? kCabac8x8Contexts[std::min(i, 62)][3] : inc)], i == lastIdx);
    if (i == lastIdx) break;
  }
  if (lastIdx < 0) return;
  int eq1 = 0, gt1 = 0;
  for (int i = lastIdx; i >= 0; --i) {
    if (c[i] == 0) continue;
    const long long a = c[i] < 0 ? -static_cast<long long>(c[i]) : c[i];
    // coeff_abs_level_minus1: TU prefix of cMax 14, then an Exp-Golomb suffix of order 0 (9.3.2.3).
    const long long v = a - 1;
    for (long long k = 0; k < std::min(v + 1, 14LL); ++k) {
      const int bin = k < v ? 1 : 0;
      const int inc = k == 0 ? (gt1 ? 0 : std::min(4, 1 + eq1)) : 5 + std::min(gt1, 4 - (cat == 3));
      m.decision(ctx[level + inc], bin);
    }
    if (v >= 14) {
      long long s = v - 14;
      int k = 0;
      while (s >= (1LL << k)) {
        m.bypass(1);
        s -= 1LL << k;
        ++k;
      }
      m.bypass(0);
      while (k--) m.bypass(int((s >> k) & 1));
    }
    if (a == 1) ++eq1;
    else ++gt1;
    m.bypass(c[i] < 0);
  }
}

}  // namespace model
