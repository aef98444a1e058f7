// Mean absolute deviation, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <vector>

#include "models/me_blocks.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using MeanAbsDev = PrimStatus(const uint8_t*, int32_t, int32_t*);
// The order matters: Examples indexes this table with c.size == 8, so the 16x16 entry must come
// first and the 8x8 entry second.
constexpr struct {
  MeanAbsDev* function;
  int size;
} kMembers[] = {{oxaiMeanAbsDev16x16_8u32s_C1R, 16}, {oxaiMeanAbsDev8x8_8u32s_C1R, 8}};

TEST(MeanAbsDev, MatchesModel) {
  Random random(71);
  for (const auto& member : kMembers)
    for (const Layout& layout : kLayouts)
      for (Fill fill : kAllFills)
        for (int trial = 0; trial < 4; ++trial) {
          GuardedBlock block = blockFor(layout, member.size, member.size);
          random.fill<uint8_t>(block, fill);
          int32_t result = -1;
          ASSERT_EQ(member.function(block.origin(), block.step(), &result), StatusOk);
          ASSERT_EQ(result, model::meanAbsDev(block.origin(), block.step(), member.size))
              << member.size << "x" << member.size << ", " << describe(layout) << ", " << nameOf(fill);
        }
}

// The mean rounds halves up, and the result is a sum, never divided.
TEST(MeanAbsDev, Examples) {
  // One 32 among 63 zeros has the mean (32 + 32) >> 6 = 1, so the sum is 31 + 63 = 94. With 31 the
  // mean drops to 0 and only the 31 counts. At 16x16 the same step lies between 127 and 128: 127 +
  // 255 = 382.
  const struct {
    int size, single, others, expected;
  } cases[] = {{8, 32, 0, 94}, {8, 31, 0, 31}, {16, 128, 0, 382}, {16, 127, 0, 127}, {8, 77, 77, 0}};
  for (const auto& c : cases) {
    std::vector<uint8_t> block(256, uint8_t(c.others));
    block[5] = uint8_t(c.single);
    int32_t result = -1;
    ASSERT_EQ(kMembers[c.size == 8].function(block.data(), c.size, &result), StatusOk);
    EXPECT_EQ(result, c.expected) << c.size << "x" << c.size << " with one " << c.single;
  }
  std::vector<uint8_t> halves(256), alternating(256);
  // The mean of 0 and 255 is 127.5, rounded to 128, so 8x8 gives 32 * 128 + 32 * 127 = 8160. A
  // mean of 127 would give the same total, so these cases pin the size of the sum, not the
  // rounding. For 0 and 2 the mean is 1 and each of the 256 samples adds 1.
  for (int i = 0; i < 256; ++i) halves[i] = i % 2 ? 255 : 0, alternating[i] = i % 2 ? 2 : 0;
  int32_t result = -1;
  ASSERT_EQ(oxaiMeanAbsDev8x8_8u32s_C1R(halves.data(), 8, &result), StatusOk);
  EXPECT_EQ(result, 8160);
  ASSERT_EQ(oxaiMeanAbsDev16x16_8u32s_C1R(halves.data(), 16, &result), StatusOk);
  EXPECT_EQ(result, 32640);
  ASSERT_EQ(oxaiMeanAbsDev16x16_8u32s_C1R(alternating.data(), 16, &result), StatusOk);
  EXPECT_EQ(result, 256);
}

TEST(MeanAbsDev, NullPointersWriteNothing) {
  std::vector<uint8_t> block(256, 1);
  // Only the calls with a null source get this pointer, and they must leave it alone.
  int32_t result = 99;
  for (const auto& member : kMembers) {
    EXPECT_EQ(member.function(nullptr, 16, &result), StatusNullPointer);
    EXPECT_EQ(member.function(block.data(), 16, nullptr), StatusNullPointer);
  }
  EXPECT_EQ(result, 99);
}

}  // namespace
}  // namespace oxavc::test
