// The shared tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "common/tables.h"

namespace oxavc::test {
namespace {

// Checks constant tables by spot values and by one property of the whole: a scan must hold each
// position from 0 to 63 exactly once, which sorting it reveals.
TEST(SharedTables, ScansArePermutationsThatStartAtDc) {
  for (const u8* scan : {kScanTables8x8.zigzag, kScanTables8x8.alternateHorizontal, kScanTables8x8.alternateVertical}) {
    std::array<int, 64> sorted;
    std::copy(scan, scan + 64, sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    std::array<int, 64> identity;
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    EXPECT_EQ(scan[0], 0);
    EXPECT_EQ(scan[63], 63);
  }
  // Zigzag goes right, then down-left (MPEG-2 Figure 7-2).
  EXPECT_EQ(kScanTables8x8.zigzag[1], 1);
  // Positions run 8 to a row, so 8 is the first one in the second row.
  EXPECT_EQ(kScanTables8x8.zigzag[2], 8);
  EXPECT_EQ(kScanTables8x8.alternateVertical[1], 8);
}

// Negative indices are valid here: the entries checked run from -256 to 511.
TEST(SharedTables, ClampTable) {
  EXPECT_EQ(kClampTable8u[-256], 0);
  EXPECT_EQ(kClampTable8u[-1], 0);
  EXPECT_EQ(kClampTable8u[0], 0);
  EXPECT_EQ(kClampTable8u[200], 200);
  EXPECT_EQ(kClampTable8u[255], 255);
  EXPECT_EQ(kClampTable8u[511], 255);
}

}  // namespace
}  // namespace oxavc::test
