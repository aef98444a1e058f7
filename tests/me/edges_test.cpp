// Edge detection, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/me_blocks.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Thresholds across the whole range (127 and above included) and limits around the count.
TEST(EdgesDetect, MatchesModel) {
  Random random(91);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills)
      for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(::testing::Message() << describe(layout) << ", " << nameOf(fill) << ", trial " << trial);
        // Both blocks hold 16 by 16 samples. The widths are in bytes, so the 16-bit block is 32
        // wide.
        GuardedBlock bytes = blockFor(layout, 16, 16), words = blockFor(layout, 32, 16);
        random.fill<uint8_t>(bytes, fill);
        random.fill<uint16_t>(words, fill, 16);
        for (int threshold : {0, 1, 3, 100, 126, 127, 128, 200, 254, 255}) {
          // The number of positions depends only on the samples and the threshold, so it is worked
          // out once for all the limits.
          const int n = model::edgePositions(bytes.origin(), bytes.step(), uint32_t(threshold));
          // The flag must change exactly between n - 1 and n: it is set when the count is greater
          // than the limit, not when it is equal.
          for (int limit : {0, n - 1, n, 255}) {
            // With no positions, n - 1 is -1, which the uint8_t parameter would turn into 255, so
            // that limit is left out.
            if (limit < 0) continue;
            // The flag can only become 0 or 1, so a 7 that remains shows that nothing was written.
            uint8_t flag = 7;
            ASSERT_EQ(
                oxaiEdgesDetect16x16_8u_C1R(bytes.origin(), bytes.step(), uint8_t(threshold), uint8_t(limit), &flag),
                StatusOk);
            ASSERT_EQ(flag, n > limit) << "threshold " << threshold << " limit " << limit << ", " << n << " positions";
          }
        }
        // The 16-bit form takes a signed threshold and uses its low 16 bits: -1 acts as 65535 and
        // -65536 as 0. Negative values are accepted, unlike values above 65535.
        for (int threshold : {0, 7, 1000, 32767, 32768, 65534, 65535, -1, -65536}) {
          const int n = model::edgePositions(words.as<uint16_t>(), words.step(), uint32_t(threshold) & 0xFFFF);
          // The limit is signed here, so -1 needs no exception and must set the flag even when no
          // position counts. At 256 the flag must stay 0.
          for (int limit : {-1, 0, n - 1, n, 256}) {
            uint32_t flag = 7;
            ASSERT_EQ(oxaiEdgesDetect16x16_16u_C1R(words.as<uint16_t>(), words.step(), threshold, limit, &flag),
                      StatusOk);
            ASSERT_EQ(flag, uint32_t(n > limit)) << "threshold " << threshold << " limit " << limit << ", " << n;
          }
        }
      }
}

// The standard's cases: which positions a single differing sample makes count.
TEST(EdgesDetect, Examples) {
  // The counts fit 15 by 15 positions, each comparing its sample with the right and the lower
  // neighbour. A change at (7, 7) is seen from (7, 7), (6, 7) and (7, 6), so 3. One at (15, 15) is
  // no position's neighbour, so 0. At (0, 0) both comparisons differ, but the position counts
  // once.
  const struct { int x, y, positions; } spots[] = {{15, 15, 0}, {15, 0, 1}, {0, 15, 1}, {7, 7, 3}, {0, 0, 1}};
  for (const auto& spot : spots) {
    std::vector<uint8_t> block(256, 50);
    std::vector<uint16_t> words(256, 50);
    // The differences are one above the thresholds used below: 151 - 50 = 101 against 100, and
    // 65000 against 64999. The word becomes 65050, which still fits in 16 bits.
    block[16 * spot.y + spot.x] = 151, words[16 * spot.y + spot.x] = 50 + 65000;
    // Limits 0 to 3 take in the largest count of the table, 3, so each spot shows both the last
    // limit that sets the flag and the first that does not.
    for (int limit = 0; limit < 4; ++limit) {
      uint8_t flag = 9;
      uint32_t wide = 9;
      ASSERT_EQ(oxaiEdgesDetect16x16_8u_C1R(block.data(), 16, 100, uint8_t(limit), &flag), StatusOk);
      ASSERT_EQ(oxaiEdgesDetect16x16_16u_C1R(words.data(), 32, 64999, limit, &wide), StatusOk);
      EXPECT_EQ(flag, spot.positions > limit) << spot.x << ", " << spot.y << " limit " << limit;
      EXPECT_EQ(wide, uint32_t(spot.positions > limit)) << spot.x << ", " << spot.y << " limit " << limit;
    }
  }
  std::vector<uint8_t> checkerboard(256);
  // Neighbours to the right and below always differ by 255, so all 15 * 15 = 225 positions count,
  // each of them once. Limit 224 is therefore just exceeded and 225 is not.
  for (int i = 0; i < 256; ++i) checkerboard[i] = (i / 16 + i) % 2 ? 255 : 0;
  uint8_t flag = 0;
  ASSERT_EQ(oxaiEdgesDetect16x16_8u_C1R(checkerboard.data(), 16, 100, 224, &flag), StatusOk);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(oxaiEdgesDetect16x16_8u_C1R(checkerboard.data(), 16, 100, 225, &flag), StatusOk);
  EXPECT_EQ(flag, 0);
  // A difference equal to the threshold does not count; 127 and 255 behave like the others.
  ASSERT_EQ(oxaiEdgesDetect16x16_8u_C1R(checkerboard.data(), 16, 255, 0, &flag), StatusOk);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(oxaiEdgesDetect16x16_8u_C1R(checkerboard.data(), 16, 127, 0, &flag), StatusOk);
  EXPECT_EQ(flag, 1);
}

// Refusals write nothing: null pointers first, then a threshold above 65535 or a limit above 256.
TEST(EdgesDetect, Refusals) {
  std::vector<uint8_t> block(256, 1);
  std::vector<uint16_t> words(256, 1);
  uint8_t flag = 7;
  uint32_t wide = 7;
  EXPECT_EQ(oxaiEdgesDetect16x16_8u_C1R(nullptr, 16, 1, 1, &flag), StatusNullPointer);
  EXPECT_EQ(oxaiEdgesDetect16x16_8u_C1R(block.data(), 16, 1, 1, nullptr), StatusNullPointer);
  // The threshold 70000 is also out of bounds, so the status shows that the null check comes
  // first.
  EXPECT_EQ(oxaiEdgesDetect16x16_16u_C1R(nullptr, 32, 70000, 1, &wide), StatusNullPointer);
  EXPECT_EQ(oxaiEdgesDetect16x16_16u_C1R(words.data(), 32, 1, 1, nullptr), StatusNullPointer);
  // The value 65536 is the first threshold refused and 257 the first limit refused; 65535 and 256
  // are accepted.
  EXPECT_EQ(oxaiEdgesDetect16x16_16u_C1R(words.data(), 32, 65536, 1, &wide), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiEdgesDetect16x16_16u_C1R(words.data(), 32, 1, 257, &wide), StatusParamOutOfBounds);
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(wide, 7u);
  // The largest allowed limit is not a refusal: the flat block has no positions that count, and
  // the flag is overwritten with 0.
  ASSERT_EQ(oxaiEdgesDetect16x16_16u_C1R(words.data(), 32, 1, 256, &wide), StatusOk);
  EXPECT_EQ(wide, 0u);
}

}  // namespace
}  // namespace oxavc::test
