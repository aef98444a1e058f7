// Pictures for the deinterlacer tests: guarded planes with an optional row above and below the region.
#pragma once

#include <vector>

#include "models/deinterlace.h"
#include "support/guarded.h"

namespace oxavc::test {

struct Picture {
  Picture(int rowBytes, int rows, int padding, bool upwards, int rowsAround = 0, Edge edge = Edge::End)
      : block(rowBytes, rows + 2 * rowsAround, upwards ? -(rowBytes + padding) : rowBytes + padding, edge),
        margin(rowsAround) {}
  uint8_t* origin() const { return block.row(margin); }
  int step() const { return block.step(); }
  GuardedBlock block;
  int margin;
};

// Sizes around the vector width, for one-byte and two-byte pixels.
inline constexpr int kWidths[] = {1, 2, 3, 5, 8, 9, 10, 15, 16, 17, 18, 19, 33, 47};
inline constexpr int kHeights[] = {1, 2, 3, 4, 5, 8};

}  // namespace oxavc::test
