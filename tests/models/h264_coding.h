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
  const int p0 = l[-1], p1 = l[-2], p2 = l[-3], p3 = l[-4], q0 = l[0], q1 = l[1], q2 = l[2], q3 = l[3];
  if (!(std::abs(p0 - q0) < t.alpha && std::abs(p1 - p0) < t.beta && std::abs(q1 - q0) < t.beta)) return;
  const bool ap = std::abs(p2 - p0) < t.beta, aq = std::abs(q2 - q0) < t.beta;
  if (strong) {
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
