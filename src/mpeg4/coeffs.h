// What the H.261, H.263 and MPEG-4 coefficient coders share: the rows of their code tables, the scan
// orders, and the 8-bit coefficient magnitude of a look-up.
#pragma once

#include <array>

#include "common/base.h"
#include "common/tables.h"

namespace oxavc {

// A row of a run-level code table as the standards print it; the code excludes the sign bit.
struct RunLevelCode {
  i32 run;
  i32 level;
  struct {
    u32 bits;
    i32 length;
  } code;
};

// Scan order: position p is buffer index p.
inline constexpr std::array<u8, 64> kRasterScan8x8 = [] {
  std::array<u8, 64> table{};
  for (int p = 0; p < 64; ++p) table[std::size_t(p)] = u8(p);
  return table;
}();

// The magnitude of a coefficient as unsigned, so that -32768 gives 32768 and never a negative index.
constexpr u32 magnitudeOf(i16 c) { return c < 0 ? u32(-i32(c)) : u32(c); }

// The H.261 and H.263 inverse quantisation of a level (H.261 6.2.4, H.263 6.2.1): |c| = 2 QP |L| + QP,
// less 1 where QP is even, with the sign of L and clipped to -2048..2047. L is 8-bit or 12-bit, so the
// product stays far inside i32.
constexpr i16 dequantiseH263(i32 level, i32 qp) {
  const i32 magnitude = 2 * qp * (level < 0 ? -level : level) + ((qp - 1) | 1);
  return i16(level < 0 ? -(magnitude < 2048 ? magnitude : 2048) : (magnitude < 2047 ? magnitude : 2047));
}

}  // namespace oxavc
