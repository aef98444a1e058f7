// The DV AC code set as the standard's rows, for the segment decoders' built-in table.
#pragma once

#include <cstdint>

namespace oxavc {

// The advance of the end-of-block code: it ends any block.
inline constexpr int kDvEndOfBlockAdvance = 64;

// One row of the code set: consecutive base codes from `first`, each followed by a sign bit when
// signed, for the (advance, amplitude) pairs in order.
struct DvCodeRow {
  int baseLength;
  std::uint32_t first;
  bool sign;
  int count;
  std::uint8_t pairs[16][2];
};

// The DV AC code set (IEC 61834-2), without the 13-bit run codes and the escape. The tests read it too.
inline constexpr DvCodeRow kDvCodeRows[] = {
    {2, 0b00, true, 1, {{1, 1}}},
    {3, 0b010, true, 1, {{1, 2}}},
    {4, 0b0110, false, 1, {{kDvEndOfBlockAdvance, 0}}},
    {4, 0b0111, true, 3, {{2, 1}, {1, 3}, {1, 4}}},
    {5, 0b10100, true, 4, {{3, 1}, {2, 2}, {1, 5}, {1, 6}}},
    {6, 0b110000, true, 4, {{4, 1}, {5, 1}, {1, 7}, {1, 8}}},
    {7, 0b1101000, true, 8, {{6, 1}, {7, 1}, {3, 2}, {2, 3}, {2, 4}, {1, 9}, {1, 10}, {1, 11}}},
    {8,
     0b11100000,
     true,
     16,
     {{8, 1},
      {9, 1},
      {10, 1},
      {11, 1},
      {4, 2},
      {5, 2},
      {3, 3},
      {2, 5},
      {2, 6},
      {2, 7},
      {1, 12},
      {1, 13},
      {1, 14},
      {1, 15},
      {1, 16},
      {1, 17}}},
    {9,
     0b111100000,
     true,
     16,
     {{12, 1},
      {13, 1},
      {14, 1},
      {15, 1},
      {6, 2},
      {7, 2},
      {4, 3},
      {5, 3},
      {3, 4},
      {3, 5},
      {2, 8},
      {1, 18},
      {1, 19},
      {1, 20},
      {1, 21},
      {1, 22}}},
    {10, 0b1111100000, true, 7, {{6, 3}, {4, 4}, {4, 5}, {3, 6}, {2, 9}, {2, 10}, {2, 11}}},
    {11, 0b11111001110, false, 2, {{1, 0}, {2, 0}}},
    {11, 0b11111010000, true, 6, {{7, 3}, {5, 4}, {4, 6}, {2, 12}, {2, 13}, {2, 14}}},
    {12, 0b111110101100, false, 4, {{3, 0}, {4, 0}, {5, 0}, {6, 0}}},
    {12,
     0b111110110000,
     true,
     16,
     {{8, 2},
      {9, 2},
      {10, 2},
      {11, 2},
      {8, 3},
      {9, 3},
      {5, 5},
      {4, 7},
      {3, 7},
      {3, 8},
      {3, 9},
      {3, 10},
      {3, 11},
      {2, 15},
      {2, 16},
      {2, 17}}},
};

}  // namespace oxavc
