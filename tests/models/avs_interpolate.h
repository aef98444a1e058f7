// Scalar model of AVS Part 2 luma interpolation: each predicted sample from its formula, the
// reference read with its coordinates clamped to the picture.
#pragma once

#include <algorithm>
#include <cstdint>

namespace model::avsinterp {

// The reference picture: sample (u, v) with both coordinates clamped.
struct Picture {
  const uint8_t* samples;
  long step, width, height;
  int at(long long u, long long v) const {
    return samples[std::clamp<long long>(v, 0, height - 1) * step + std::clamp<long long>(u, 0, width - 1)];
  }
};

// The predicted sample of position (dx, dy) whose whole-sample position is (u, v).
inline uint8_t predict(const Picture& p, long long u, long long v, int dx, int dy) {
  const auto S = [&](int i, int j) { return p.at(u + i, v + j); };
  const auto B = [&](int i, int j) { return -S(i - 1, j) + 5 * S(i, j) + 5 * S(i + 1, j) - S(i + 2, j); };
  const auto H = [&](int i, int j) { return -S(i, j - 1) + 5 * S(i, j) + 5 * S(i, j + 1) - S(i, j + 2); };
  const auto J = [&](int i, int j) { return -B(i, j - 1) + 5 * B(i, j) + 5 * B(i, j + 1) - B(i, j + 2); };
  int value = 0;
  switch (dy * 4 + dx) {
    case 0: value = S(0, 0); break;
    case 1: value = (-S(-2, 0) - 2 * S(-1, 0) + 96 * S(0, 0) + 42 * S(1, 0) - 7 * S(2, 0) + 64) >> 7; break;
    case 2: value = (B(0, 0) + 4) >> 3; break;
    case 3: value = (-7 * S(-1, 0) + 42 * S(0, 0) + 96 * S(1, 0) - 2 * S(2, 0) - S(3, 0) + 64) >> 7; break;
    case 4: value = (-S(0, -2) - 2 * S(0, -1) + 96 * S(0, 0) + 42 * S(0, 1) - 7 * S(0, 2) + 64) >> 7; break;
    case 8: value = (H(0, 0) + 4) >> 3; break;
    case 12: value = (-7 * S(0, -1) + 42 * S(0, 0) + 96 * S(0, 1) - 2 * S(0, 2) - S(0, 3) + 64) >> 7; break;
    case 5: value = (64 * S(0, 0) + J(0, 0) + 64) >> 7; break;
    case 6: value = (J(0, -1) + 56 * B(0, 0) + 7 * J(0, 0) + 8 * B(0, 1) + 512) >> 10; break;
    case 7: value = (64 * S(1, 0) + J(0, 0) + 64) >> 7; break;
    case 9: value = (J(-1, 0) + 56 * H(0, 0) + 7 * J(0, 0) + 8 * H(1, 0) + 512) >> 10; break;
    case 10: value = (J(0, 0) + 32) >> 6; break;
    case 11: value = (8 * H(0, 0) + 7 * J(0, 0) + 56 * H(1, 0) + J(1, 0) + 512) >> 10; break;
    case 13: value = (64 * S(0, 1) + J(0, 0) + 64) >> 7; break;
    case 14: value = (8 * B(0, 0) + 7 * J(0, 0) + 56 * B(0, 1) + J(0, 1) + 512) >> 10; break;
    case 15: value = (64 * S(1, 1) + J(0, 0) + 64) >> 7; break;
  }
  return uint8_t(std::clamp(value, 0, 255));
}

}  // namespace model::avsinterp
