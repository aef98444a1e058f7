// Scalar models of AVS Part 2 tools, one sample or one line at a time, sharing no code with the library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace model::avs {

// Weighted prediction as the decoder's 16-bit lanes compute it (9.9.2 with 8-bit weights).
inline int weigh(int x, uint32_t weight, uint32_t offset) {
  const unsigned t = ((unsigned(x) * (weight & 0xffff) + 16) & 0xffff) >> 5;
  const int v = std::clamp(int(t) + int(int16_t(uint16_t(offset))), -32768, 32767);
  return std::clamp(v, 0, 255);
}

// One line across a deblocked edge: p[0..2] = p0, p1, p2 before it, q[0..2] after it, in place.
inline void filterLine(int* p, int* q, int alpha, int beta, int c, bool strong, bool luma) {
  const auto clip3 = [](int lo, int hi, int v) { return std::min(std::max(v, lo), hi); };
  const auto clip1 = [&](int v) { return clip3(0, 255, v); };
  if (!(std::abs(p[0] - q[0]) < alpha && std::abs(p[1] - p[0]) < beta && std::abs(q[1] - q[0]) < beta)) return;
  const bool ap = std::abs(p[2] - p[0]) < beta, aq = std::abs(q[2] - q[0]) < beta;
  const int p0 = p[0], p1 = p[1], p2 = p[2], q0 = q[0], q1 = q[1], q2 = q[2];
  if (strong) {
    const bool g = std::abs(p0 - q0) < (alpha >> 2) + 2;
    if (ap && g) {
      p[0] = (p1 + 2 * p0 + q0 + 2) >> 2;
      if (luma) p[1] = (2 * p1 + p0 + q0 + 2) >> 2;
    } else {
      p[0] = (2 * p1 + p0 + q0 + 2) >> 2;
    }
    if (aq && g) {
      q[0] = (q1 + 2 * q0 + p0 + 2) >> 2;
      if (luma) q[1] = (2 * q1 + q0 + p0 + 2) >> 2;
    } else {
      q[0] = (2 * q1 + q0 + p0 + 2) >> 2;
    }
    return;
  }
  const int d = clip3(-c, c, (3 * (q0 - p0) + (p1 - q1) + 4) >> 3);
  const int P0 = clip1(p0 + d), Q0 = clip1(q0 - d);
  p[0] = P0, q[0] = Q0;
  if (!luma) return;
  if (ap) p[1] = clip1(p1 + clip3(-c, c, (3 * (P0 - p1) + (p2 - Q0) + 4) >> 3));
  if (aq) q[1] = clip1(q1 - clip3(-c, c, (3 * (q1 - Q0) + (P0 - q2) + 4) >> 3));
}

}  // namespace model::avs
