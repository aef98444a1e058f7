// DV dequantisation: the three functions against the model on random and extreme blocks and tables,
// the worked values, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "models/mpeg2dv.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace {

TEST(DvDequantise, AgainstTheModel) {
  std::mt19937 random(112);
  const auto any = [&] { return int16_t(std::uniform_int_distribution<int>(-32768, 32767)(random)); };
  // The 128 bytes hold exactly the 64 values of one block.
  oxavc::test::GuardedBlock memory(128, 1, 128);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    int16_t* block = memory.as<int16_t>();
    int16_t source[64], t[64], w[64], expected[64];
    uint16_t q[64];
    for (int k = 0; k < 64; ++k) source[k] = any(), t[k] = any(), w[k] = any(), q[k] = uint16_t(any());
    // The step takes any 32-bit value, negative ones included, so wrapping products are compared
    // with the model too.
    const int32_t step = int32_t(random());
    // The functions work in place, so block and expected start as equal copies of the source.
    std::copy(source, source + 64, block);
    std::copy(source, source + 64, expected);
    if (round % 3 == 0) {
      ASSERT_EQ(oxaiQuantInv_DV_16s_C1I(block, t), StatusOk);
      oxavc::model::dvDequantise(expected, t);
    } else if (round % 3 == 1) {
      ASSERT_EQ(oxaiQuantWeightBlockInv_DV_16s_C1I(block, q, w), StatusOk);
      oxavc::model::dvDequantiseWeighted(expected, q, w);
    } else {
      ASSERT_EQ(oxaiQuantWeightBlockInv_DV100_16s_C1I(block, w, step), StatusOk);
      oxavc::model::dvDequantiseWeighted100(expected, w, step);
    }
    ASSERT_TRUE(std::equal(expected, expected + 64, block)) << "function " << round % 3;
  }
}

TEST(DvDequantise, WorkedValues) {
  int16_t block[64], table[64], weights[64];
  uint16_t steps[64];
  // t = 16384 rounds down to a multiple of 4; t = -32768 turns 64 into -128.
  std::fill_n(table, 64, int16_t(16384));
  // The expected values fit 4 * floor(x * t / 65536): 7 * 16384 / 65536 = 1.75 floors to 1 and
  // gives 4, while -1.75 floors to -2 and gives -8.
  block[0] = 7, block[1] = -7, block[2] = 64;
  ASSERT_EQ(oxaiQuantInv_DV_16s_C1I(block, table), StatusOk);
  EXPECT_EQ(block[0], 4);
  EXPECT_EQ(block[1], -8);
  std::fill_n(table, 64, int16_t(-32768));
  // The first call worked in place, so the input is set again. Now 64 * -32768 / 65536 = -32, and
  // four times that is -128.
  block[2] = 64;
  ASSERT_EQ(oxaiQuantInv_DV_16s_C1I(block, table), StatusOk);
  EXPECT_EQ(block[2], -128);
  // Two floors: -1 stays -1 with q = 1, w = 1.
  std::fill_n(steps, 64, uint16_t(1));
  std::fill_n(weights, 64, int16_t(1));
  block[5] = -1;
  ASSERT_EQ(oxaiQuantWeightBlockInv_DV_16s_C1I(block, steps, weights), StatusOk);
  // Division that truncates toward zero would give 0 here.
  EXPECT_EQ(block[5], -1);
  // DV100: saturation, a wrapping a * Q, the DC, and -64..-1 giving a = -1.
  std::fill_n(weights, 64, int16_t(32767));
  weights[3] = 5;
  block[0] = -32768, block[1] = 16320, block[2] = 16320, block[3] = -1;
  ASSERT_EQ(oxaiQuantWeightBlockInv_DV100_16s_C1I(block, weights, 64), StatusOk);
  // Neither weight nor step enters element 0: -32768 / 32 = -1024 here, and 32640 / 32 = 1020
  // below under another step.
  EXPECT_EQ(block[0], -1024);
  EXPECT_EQ(block[1], 32767);
  // With a = -1, the product -1 * 64 * 5 = -320 divided by 32 gives -10.
  EXPECT_EQ(block[3], -10);
  block[0] = 32640, block[1] = 16320;
  ASSERT_EQ(oxaiQuantWeightBlockInv_DV100_16s_C1I(block, weights, 256 + 65536), StatusOk);
  EXPECT_EQ(block[0], 1020);
  // Here a = 16320 / 64 = 255, and 255 * 65792 keeps the low 16 bits 0xFF00, which is -256. Times
  // the weight this falls far below the 16-bit range and saturates.
  EXPECT_EQ(block[1], -32768);
}

TEST(DvDequantise, Refusals) {
  int16_t block[64], table[64] = {};
  uint16_t steps[64] = {};
  std::fill_n(block, 64, int16_t(9));
  EXPECT_EQ(oxaiQuantInv_DV_16s_C1I(nullptr, table), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInv_DV_16s_C1I(block, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiQuantWeightBlockInv_DV_16s_C1I(block, steps, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiQuantWeightBlockInv_DV_16s_C1I(block, nullptr, table), StatusNullPointer);
  EXPECT_EQ(oxaiQuantWeightBlockInv_DV100_16s_C1I(block, nullptr, 1), StatusNullPointer);
  EXPECT_EQ(oxaiQuantWeightBlockInv_DV100_16s_C1I(nullptr, table, 1), StatusNullPointer);
  // Each call above had one null pointer, and none may touch the block before refusing.
  EXPECT_TRUE(std::all_of(block, block + 64, [](int16_t v) { return v == 9; }));
}

}  // namespace
