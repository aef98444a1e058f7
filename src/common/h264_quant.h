// H.264 quantisation scales (H.264 8.5.9): normAdjust of the 4x4 and 8x8 transforms and the forward
// multipliers that go with them, by QP % 6 and position.
#pragma once

#include <array>

#include "common/base.h"

namespace oxavc {

#include "common/tables/h264_norm_adjust.inc"

// The generated rows, by QP % 6 and class, and the class of (i % 4, j % 4).
inline constexpr auto kNormAdjust8x8ByClass = [] {
  std::array<std::array<u8, 6>, 6> t{};
  for (int k = 0; k < 36; ++k) t[std::size_t(k / 6)][std::size_t(k % 6)] = kNormAdjust8x8ByClassFlat[k];
  return t;
}();

// normAdjust4x4 (H.264 8.5.9) by QP % 6 and position class: 0 when row and column are both even,
// 1 when both are odd, 2 otherwise.
inline constexpr u8 kNormAdjust4x4ByClass[6][3] = {{10, 16, 13}, {11, 18, 14}, {13, 20, 16},
                                                   {14, 23, 18}, {16, 25, 20}, {18, 29, 23}};

// The forward 4x4 multipliers by QP % 6 and the same classes; the DC transforms use class 0.
inline constexpr u16 kQuantMF4x4ByClass[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                                                 {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};

// The forward 8x8 multipliers by QP % 6 and the classes of kNormAdjust8x8Class.
inline constexpr u16 kQuantMF8x8ByClass[6][6] = {
    {13107, 11428, 20972, 12222, 16777, 15481}, {11916, 10826, 19174, 11058, 14980, 14290},
    {10082, 8943, 15978, 9675, 12710, 11985},   {9362, 8228, 14913, 8931, 11984, 11259},
    {8192, 7346, 13159, 7740, 10486, 9777},     {7282, 6428, 11570, 6830, 9118, 8640}};

constexpr int class4x4(int k) {
  const int i = k / 4, j = k % 4;
  return i % 2 == 0 && j % 2 == 0 ? 0 : i % 2 == 1 && j % 2 == 1 ? 1 : 2;
}
constexpr int class8x8(int k) { return kNormAdjust8x8ClassFlat[k / 8 % 4 * 4 + k % 8 % 4]; }

// The same tables spread over the positions of a block in raster order.
template <class T, int N, class Table>
constexpr auto spreadByClass(const Table& byClass, int (*classOf)(int)) {
  std::array<std::array<T, N>, 6> rows{};
  for (int m = 0; m < 6; ++m)
    for (int k = 0; k < N; ++k)
      rows[std::size_t(m)][std::size_t(k)] = T(byClass[std::size_t(m)][std::size_t(classOf(k))]);
  return rows;
}
inline constexpr auto kNormAdjust4x4 = spreadByClass<u8, 16>(kNormAdjust4x4ByClass, class4x4);
inline constexpr auto kNormAdjust8x8 = spreadByClass<u8, 64>(kNormAdjust8x8ByClass, class8x8);
inline constexpr auto kQuantMF4x4 = spreadByClass<u16, 16>(kQuantMF4x4ByClass, class4x4);
inline constexpr auto kQuantMF8x8 = spreadByClass<u16, 64>(kQuantMF8x8ByClass, class8x8);

}  // namespace oxavc
