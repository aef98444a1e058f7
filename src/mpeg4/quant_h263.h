// The 16-bit reciprocals by which the H.263 and MPEG-4 quantisers divide by 2 QP.
#pragma once

#include <array>

#include "common/base.h"

namespace oxavc {

// floor(65536 / (2 QP)) + 1 for QP 1..31; entry 0 is unused.
inline constexpr std::array<u16, 32> kQuantRecipTable = [] {
  std::array<u16, 32> table{};
  for (int qp = 1; qp < 32; ++qp) table[std::size_t(qp)] = u16(65536 / (2 * qp) + 1);
  return table;
}();

}  // namespace oxavc
