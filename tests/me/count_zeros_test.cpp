// Coefficient zero count, against the model.
#include <gtest/gtest.h>

#include <vector>

#include "models/me_blocks.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Sparse, dense and extreme blocks; the coefficients end at a guard page.
TEST(CountZeros, MatchesModel) {
  Random random(61);
  // The 64 coefficients are laid out as a single row of 128 bytes.
  GuardedBlock block(128, 1, 128, Edge::End);
  for (int trial = 0; trial < 200; ++trial) {
    int16_t* const coefficients = block.as<int16_t>();
    // The share of forced zeros follows trial % 4. At 0 no draw is below it, so zeros appear only
    // by chance; at 3 the draws 0, 1 and 2 all force one.
    for (int i = 0; i < 64; ++i)
      coefficients[i] = random.between(0, 3) < trial % 4 ? 0 : int16_t(random.between(-32768, 32767));
    // No count can be -1, so a call that returns StatusOk without storing a result is noticed.
    int32_t count = -1;
    ASSERT_EQ(oxaiCountZeros8x8_16s_C1(coefficients, &count), StatusOk);
    ASSERT_EQ(count, model::countZeros(coefficients)) << "trial " << trial;
  }
}

TEST(CountZeros, Examples) {
  std::vector<int16_t> block(64, 0);
  int32_t count = -1;
  ASSERT_EQ(oxaiCountZeros8x8_16s_C1(block.data(), &count), StatusOk);
  EXPECT_EQ(count, 64);
  block.assign(64, 1);
  // Only the last coefficient is zero. The value -32768 has a zero low byte and must still count
  // as non-zero.
  block[0] = -32768, block[1] = -1, block[63] = 0;
  ASSERT_EQ(oxaiCountZeros8x8_16s_C1(block.data(), &count), StatusOk);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(oxaiCountZeros8x8_16s_C1(nullptr, nullptr), StatusNullPointer);
  // The marker 77 shows that a refused call leaves the count alone.
  count = 77;
  EXPECT_EQ(oxaiCountZeros8x8_16s_C1(nullptr, &count), StatusNullPointer);
  EXPECT_EQ(count, 77);
}

}  // namespace
}  // namespace oxavc::test
