// Tables that several families share.
#pragma once

#include <array>

#include "common/base.h"

namespace oxavc {

#include "common/tables/scans.inc"

// The 8x8 scan orders of the published standards, each from scan position to raster index: zigzag,
// alternate horizontal and alternate vertical (MPEG-2 7.3, MPEG-4 7.4.4.3, H.263 Annex I).
struct ScanTables8x8 {
  const u8* zigzag;
  const u8* alternateHorizontal;
  const u8* alternateVertical;
};
inline constexpr ScanTables8x8 kScanTables8x8{kZigzagScan8x8, kAlternateHorizontalScan8x8, kAlternateVerticalScan8x8};

// clamp(v, 0, 255) for v in -256..511, addressed at its v = 0 entry: kClampTable8u[v].
inline constexpr std::array<u8, 768> kClampTable8uStorage = [] {
  std::array<u8, 768> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = u8(clampTo(int(i) - 256, 0, 255));
  return table;
}();
inline constexpr const u8* kClampTable8u = kClampTable8uStorage.data() + 256;

}  // namespace oxavc
