// Scans: both directions, every selector, sparse and dense counts against the model; the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "models/mpeg2dv.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace {

using u8 = std::uint8_t;
#include "../../src/common/tables/scans.inc"

// Pairs a selector value with the table the expected output is built from: scan[k] is the raster
// position of the k-th coefficient in scan order.
struct Selector {
  int32_t value;
  const u8* scan;
};
// Only 1 and 2 pick an alternate table; 3 and -1 are expected to behave like 0, the zigzag.
const Selector kSelectors[] = {{0, kZigzagScan8x8},
                               {1, kAlternateVerticalScan8x8},
                               {2, kAlternateHorizontalScan8x8},
                               {3, kZigzagScan8x8},
                               {-1, kZigzagScan8x8}};

TEST(Scan, BothDirectionsAgainstTheModel) {
  std::mt19937 random(104);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // 128 bytes hold exactly the 64 coefficients of a block.
  oxavc::test::GuardedBlock source(128, 1, 128), destination(128, 1, 128, oxavc::test::Edge::Start);
  for (const Selector& selector : kSelectors)
    for (int round = 0; round < 200; ++round) {
      SCOPED_TRACE(::testing::Message() << "selector " << selector.value << ", round " << round);
      int16_t* in = source.as<int16_t>();
      int16_t* out = destination.as<int16_t>();
      // Density 0 gives an all-zero block, while 64 draws a random value for every coefficient.
      const int density = between(0, 64);
      for (int k = 0; k < 64; ++k) in[k] = int16_t(between(0, 63) < density ? between(-32768, 32767) : 0);
      std::fill_n(out, 64, int16_t(0x5555));
      // An all-zero block would give 0, which the forward scan refuses as a count, so the smallest
      // count is 1.
      const int nonZero = std::max(1, oxavc::model::nonZero(in, 64));
      // Half the rounds pass the exact count; the others may stop short of the last nonzero
      // coefficient or ask for more than there are.
      const int count = between(0, 1) ? nonZero : between(1, 64);
      ASSERT_EQ(oxaiScanFwd_16s_C1(in, out, count, selector.value), StatusOk);
      int16_t expected[64];
      oxavc::model::scanForward(in, expected, count, selector.scan);
      ASSERT_TRUE(std::equal(expected, expected + 64, out)) << "forward, count " << count;

      // The same random input now serves as scan-ordered data, and the output still holds the
      // forward result, so any position the inverse fails to clear shows up.
      const int last = round % 8 ? between(0, 63) : 63;  // 63 clears nothing
      ASSERT_EQ(oxaiScanInv_16s_C1(in, out, last, selector.value), StatusOk);
      int16_t raster[64] = {};
      for (int k = 0; k <= last; ++k) raster[selector.scan[k]] = in[k];
      ASSERT_TRUE(std::equal(raster, raster + 64, out)) << "inverse, last " << last;
    }
}

TEST(Scan, Refusals) {
  int16_t in[64] = {1, 2, 3}, out[64];
  std::fill_n(out, 64, int16_t(7));
  EXPECT_EQ(oxaiScanFwd_16s_C1(nullptr, out, 1, 0), StatusNullPointer);
  EXPECT_EQ(oxaiScanInv_16s_C1(in, nullptr, 0, 0), StatusNullPointer);
  // A count runs from 1 to 64 but a last index from 0 to 63, so 64 is refused only as an index.
  for (const int32_t count : {0, 65}) EXPECT_EQ(oxaiScanFwd_16s_C1(in, out, count, 0), StatusParamOutOfBounds);
  for (const int32_t last : {-1, 64}) EXPECT_EQ(oxaiScanInv_16s_C1(in, out, last, 0), StatusParamOutOfBounds);
  EXPECT_TRUE(std::all_of(out, out + 64, [](int16_t v) { return v == 7; }));
}

}  // namespace
