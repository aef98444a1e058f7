// Where the blocks of a luma macroblock lie and which of their neighbours exist (H.264 6.4.3, 6.4.11).
#pragma once

#include <array>

#include "h264/recon/intra_predict.h"

namespace oxavc::h264 {

// Luma 4x4 block k in decoding order: its offset and its raster index in the macroblock.
inline constexpr u8 kBlockX[16] = {0, 4, 0, 4, 8, 12, 8, 12, 0, 4, 0, 4, 8, 12, 8, 12};
inline constexpr u8 kBlockY[16] = {0, 0, 4, 4, 0, 0, 4, 4, 8, 8, 12, 12, 8, 8, 12, 12};
inline constexpr u8 kRaster[16] = {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15};

// The IntraAvailFlags of each block: always present, and present with the above, left, above-left
// and above-right macroblocks.
struct BlockAvail {
  u8 always, withTop, withLeft, withCorner, withTopRight;
};
inline constexpr u8 kTopAll = u8(kAvailTop | kAvailCorner | kAvailTopRight), kInside = 0x63, kNoRight = 0x23;
inline constexpr BlockAvail kAvail4x4[16] = {{0, u8(kAvailTop | kAvailTopRight), kAvailLeft, kAvailCorner, 0},
                                             {kAvailLeft, kTopAll, 0, 0, 0},
                                             {u8(kAvailTop | kAvailTopRight), 0, u8(kAvailLeft | kAvailCorner), 0, 0},
                                             {kNoRight, 0, 0, 0, 0},
                                             {kAvailLeft, kTopAll, 0, 0, 0},
                                             {kAvailLeft, u8(kAvailTop | kAvailCorner), 0, 0, kAvailTopRight},
                                             {kInside, 0, 0, 0, 0},
                                             {kNoRight, 0, 0, 0, 0},
                                             {u8(kAvailTop | kAvailTopRight), 0, u8(kAvailLeft | kAvailCorner), 0, 0},
                                             {kInside, 0, 0, 0, 0},
                                             {u8(kAvailTop | kAvailTopRight), 0, u8(kAvailLeft | kAvailCorner), 0, 0},
                                             {kNoRight, 0, 0, 0, 0},
                                             {kInside, 0, 0, 0, 0},
                                             {kNoRight, 0, 0, 0, 0},
                                             {kInside, 0, 0, 0, 0},
                                             {kNoRight, 0, 0, 0, 0}};
inline constexpr BlockAvail kAvail8x8[4] = {{0, u8(kAvailTop | kAvailTopRight), kAvailLeft, kAvailCorner, 0},
                                            {kAvailLeft, u8(kAvailTop | kAvailCorner), 0, 0, kAvailTopRight},
                                            {u8(kAvailTop | kAvailTopRight), 0, u8(kAvailLeft | kAvailCorner), 0, 0},
                                            {kNoRight, 0, 0, 0, 0}};

constexpr u32 availOf(const BlockAvail& a, u32 edges) {
  return a.always | (edges & kNoTop ? 0 : a.withTop) | (edges & kNoLeft ? 0 : a.withLeft) |
         (edges & kNoCorner ? 0 : a.withCorner) | (edges & kNoTopRight ? 0 : a.withTopRight);
}

// The IntraAvailFlags of every block for each combination of missing neighbours, by edgeIndex.
constexpr u32 edgeIndex(u32 edges) {
  return (edges & kNoLeft) | (edges & kNoTop) >> 1 | (edges & (kNoCorner | kNoTopRight)) >> 2;
}
template <int Blocks>
constexpr auto availByEdges(const BlockAvail (&avail)[Blocks]) {
  std::array<std::array<u8, Blocks>, 16> table{};
  for (u32 e = 0; e < 16; ++e) {
    const u32 edges =
        (e & 1 ? kNoLeft : 0) | (e & 2 ? kNoTop : 0) | (e & 4 ? kNoCorner : 0) | (e & 8 ? kNoTopRight : 0);
    for (int k = 0; k < Blocks; ++k) table[e][std::size_t(k)] = u8(availOf(avail[k], edges));
  }
  return table;
}
inline constexpr auto kAvail4x4ByEdges = availByEdges(kAvail4x4);
inline constexpr auto kAvail8x8ByEdges = availByEdges(kAvail8x8);

// True when a mode of the first `count` lies beyond `last`.
inline bool anyModeAbove(const i32* modes, int count, u32 last) {
  for (int k = 0; k < count; ++k)
    if (u32(modes[k]) > last) return true;
  return false;
}

}  // namespace oxavc::h264
