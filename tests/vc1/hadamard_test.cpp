// The Hadamard sum against the matrix product (8-bit, never saturating) and against the model's
// saturating butterflies (16-bit extremes).
#include <gtest/gtest.h>

#include "models/vc1.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Feeds random 8x8 blocks to the byte and the 16-bit Hadamard functions and compares coefficients
// and sum with a model. Byte input also checks the model itself against the plain matrix product,
// which is exact there because 64 * 255 = 16320 fits in 16 bits. Small fixed blocks then pin
// coefficient signs, saturation and the statuses for null pointers.
TEST(HadamardSum, MatchesModel) {
  Random random(171);
  for (bool bytes : {true, false})
    for (int range : {255, 4095, 32767})
      for (const Layout& layout : {kLayouts[0], kLayouts[1]})
        for (int trial = 0; trial < 20; ++trial) {
          if (bytes && range != 255) continue;
          SCOPED_TRACE(::testing::Message() << (bytes ? "8u" : "16s") << " range " << range << " trial " << trial);
          GuardedBlock source = blockFor(layout, bytes ? 8 : 16, 8);
          int x[8][8], y[8][8];
          for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
              // Every fourth 16-bit trial ignores the range and draws just the two extremes, which
              // drives the butterflies into saturation.
              x[r][c] = bytes            ? random.between(0, 255)
                        : trial % 4 == 0 ? (random.between(0, 1) ? 32767 : -32768)
                                         : random.between(-range, range);
              if (bytes) source.row(r)[c] = uint8_t(x[r][c]);
              else model::vc1::put(source.origin(), source.step(), c, r, x[r][c]);
            }
          const int expectedSum = model::vc1::hadamard(x, y);
          GuardedBlock coefficients(128, 1, 128);
          // Starts at a value that a sum of magnitudes cannot take, so an unwritten sum is
          // noticed.
          int32_t sum = -1;
          ASSERT_EQ(
              bytes ? oxaiHadamard8x8Sum_VC1_8u16s(source.origin(), source.step(), coefficients.as<int16_t>(), &sum)
                    : oxaiHadamard8x8Sum_VC1_16s(source.as<int16_t>(), source.step(), coefficients.as<int16_t>(), &sum),
              StatusOk);
          for (int u = 0; u < 8; ++u)
            for (int v = 0; v < 8; ++v) {
              ASSERT_EQ(coefficients.as<int16_t>()[8 * u + v], y[u][v]) << u << "," << v;
              if (!bytes) continue;
              int exact = 0;
              for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                  exact += model::vc1::hadamardSign(u, r) * model::vc1::hadamardSign(v, c) * x[r][c];
              ASSERT_EQ(y[u][v], exact);
            }
          ASSERT_EQ(sum, expectedSum);
        }
}

TEST(HadamardSum, WorkedExamples) {
  int16_t block[64] = {}, coefficients[64];
  int32_t sum;
  // A lone 1 in column 1 gives +1 in the even and -1 in the odd columns of the result.
  block[1] = 1;
  ASSERT_EQ(oxaiHadamard8x8Sum_VC1_16s(block, 16, coefficients, &sum), StatusOk);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(coefficients[i], i % 2 ? -1 : 1);
  EXPECT_EQ(sum, 64);
  int16_t saturating[64] = {};
  // Rows 0 and 1 meet in column 0: 20000 + 20000 stops at 32767 and 20000 - 20000 is 0, hence the
  // zeros in the odd rows.
  saturating[0] = saturating[8] = 20000;
  ASSERT_EQ(oxaiHadamard8x8Sum_VC1_16s(saturating, 16, coefficients, &sum), StatusOk);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(coefficients[i], i / 8 % 2 ? 0 : 32767) << i;
  // The 32 coefficients of 32767 would add up to 1048544; 262136 is 8 * 32767, so the sum
  // saturates on its way and is not a plain total.
  EXPECT_EQ(sum, 262136);
  uint8_t flat[64];
  std::memset(flat, 255, 64);
  ASSERT_EQ(oxaiHadamard8x8Sum_VC1_8u16s(flat, 8, coefficients, &sum), StatusOk);
  EXPECT_EQ(coefficients[0], 16320);
  EXPECT_EQ(sum, 16320);
  EXPECT_EQ(oxaiHadamard8x8Sum_VC1_8u16s(nullptr, 8, coefficients, &sum), StatusNullPointer);
  EXPECT_EQ(oxaiHadamard8x8Sum_VC1_16s(block, 16, nullptr, &sum), StatusNullPointer);
  EXPECT_EQ(oxaiHadamard8x8Sum_VC1_16s(block, 16, coefficients, nullptr), StatusNullPointer);
}

}  // namespace
}  // namespace oxavc::test
