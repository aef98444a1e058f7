// The two-channel 8x8 DCT pair: both entries against the step-by-step model and the double-precision
// transform, worked values, the DC fills, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "models/mpeg2dv.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace {

using oxavc::test::GuardedBlock;

// Sums all 64 samples for one coefficient of the 8x8 DCT, u being the vertical and v the
// horizontal frequency. No integer rounding happens on the way, so the result can bound the error
// of the integer transform.
double exactForward(const int32_t* x, int u, int v) {
  const double pi = 3.14159265358979323846;
  double sum = 0;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      sum += x[8 * r + c] * std::cos((2 * r + 1) * u * pi / 16) * std::cos((2 * c + 1) * v * pi / 16);
  // At u = v = 0 the two factors multiply to 1/2, so the DC is sum / 8: a block of 255s gives
  // 16320 / 8 = 2040.
  return sum / 4 * (u ? 1 : std::sqrt(0.5)) * (v ? 1 : std::sqrt(0.5));
}

// Random and extreme two-channel blocks: each channel's coefficients are the model's, within 1 of the
// exact transform, with the DC (S + 4) >> 3; the inverse gives the model's samples.
TEST(Dct8x8Pair, ForwardAndInverseAgainstTheModel) {
  std::mt19937 random(140);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    GuardedBlock source(16, 8, 16 + round % 4 * 5, round % 2 ? oxavc::test::Edge::Start : oxavc::test::Edge::End);
    int32_t channels[2][64];
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 16; ++c) {
        const int value = round % 5 == 0 ? 255 * between(0, 1) : between(0, 255);
        source.row(r)[c] = uint8_t(value);
        // The channels alternate byte by byte: row 2, byte 5 goes to channels[1][18].
        channels[c % 2][8 * r + c / 2] = value;
      }
    GuardedBlock coefficients(256, 1, 256);
    // The inverse reads this same memory further down. Rounds divisible by 3 leave the forward
    // coefficients in it, the others overwrite them.
    int16_t* first = coefficients.as<int16_t>();
    ASSERT_EQ(oxaiDCT8x8Fwd_8u16s_C2P2(source.origin(), source.step(), first, first + 64), StatusOk);
    for (int k = 0; k < 2; ++k) {
      int16_t expected[64];
      oxavc::model::dctForward(channels[k], expected);
      ASSERT_TRUE(std::equal(expected, expected + 64, first + 64 * k)) << "channel " << k;
      int sum = 0;
      for (int at = 0; at < 64; ++at) sum += channels[k][at];
      EXPECT_EQ(first[64 * k], (sum + 4) >> 3);
      for (int at = 0; at < 64; ++at)
        ASSERT_LE(std::abs(first[64 * k + at] - exactForward(channels[k], at / 8, at % 8)), 1.0) << at;
    }

    // The inverse of random coefficients, harsh ones included, for each flag value.
    for (int at = 0; at < 128; ++at)
      if (round % 3)
        first[at] = int16_t(round % 7 == 0 ? between(-32768, 32767) : between(-2048, 2047) >> between(0, 8));
    // Bit 1 of the flags asks for a fill of the first channel and bit 0 for one of the second; the
    // higher bits do not change the expected values. So 4 transforms both channels, -2 fills the
    // first alone and -1 fills both.
    const int32_t flags = between(-2, 5);
    GuardedBlock destination(16, 8, 16 + round % 3, round % 2 ? oxavc::test::Edge::End : oxavc::test::Edge::Start);
    destination.poison();
    ASSERT_EQ(oxaiDCT8x8InvOrSet_16s8u_P2C2(first, first + 64, destination.origin(), destination.step(), flags),
              StatusOk);
    EXPECT_TRUE(destination.gapsIntact());
    for (int k = 0; k < 2; ++k) {
      int32_t expected[64];
      // 2 >> k picks bit 1 for channel 0 and bit 0 for channel 1. A fill floors DC / 8 and then
      // clamps, so 15 gives 1 and -9 gives 0.
      if (flags & (2 >> k)) std::fill_n(expected, 64, std::clamp(first[64 * k] >> 3, 0, 255));
      else oxavc::model::dctInverse(first + 64 * k, expected);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          ASSERT_EQ(destination.row(r)[2 * c + k], expected[8 * r + c]) << "channel " << k << " at " << r << ", " << c;
    }
  }
}

TEST(Dct8x8Pair, WorkedValues) {
  // x[r][c] = 32 c in the first channel, 32 r in the second.
  uint8_t pairs[8 * 16];
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) pairs[16 * r + 2 * c] = uint8_t(32 * c), pairs[16 * r + 2 * c + 1] = uint8_t(32 * r);
  int16_t f[2][64];
  ASSERT_EQ(oxaiDCT8x8Fwd_8u16s_C2P2(pairs, 16, f[0], f[1]), StatusOk);
  // The DC is (8 * 32 * 28 + 4) >> 3 = 896. The other even frequencies are 0 because the ramp is
  // antisymmetric about its mean.
  const int16_t ramp[8] = {896, -583, 0, -61, 0, -18, 0, -5};
  for (int k = 0; k < 64; ++k) {
    EXPECT_EQ(f[0][k], k < 8 ? ramp[k] : 0) << k;
    // The second channel is the transpose of the first, so its coefficients sit in column 0
    // instead of row 0.
    EXPECT_EQ(f[1][k], k % 8 == 0 ? ramp[k / 8] : 0) << k;
  }
  // A DC alone: every row constant; 4 gives 1 except rows 3 and 4, 12 gives 2 except those (1).
  struct Dc {
    int16_t value;
    uint8_t rows[8];
  };
  const Dc dcs[] = {{4, {1, 1, 1, 0, 0, 1, 1, 1}},
                    {8, {1, 1, 1, 1, 1, 1, 1, 1}},
                    {12, {2, 2, 2, 1, 1, 2, 2, 2}},
                    {1024, {128, 128, 128, 128, 128, 128, 128, 128}},
                    {2040, {255, 255, 255, 255, 255, 255, 255, 255}},
                    {-8, {0, 0, 0, 0, 0, 0, 0, 0}}};
  for (const Dc& dc : dcs) {
    SCOPED_TRACE(dc.value);
    int16_t block[64] = {dc.value};
    uint8_t out[8 * 16];
    // One block feeds both channels, so all 16 bytes of a row must agree. Flags 0 have to take the
    // transform: a fill would turn the value 4 into 4 >> 3 = 0 in every row.
    ASSERT_EQ(oxaiDCT8x8InvOrSet_16s8u_P2C2(block, block, out, 16, 0), StatusOk);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 16; ++c) ASSERT_EQ(out[16 * r + c], dc.rows[r]) << r << ", " << c;
  }
  // Fills read element 0 alone and clamp: 1024 and 16 give 128, 2; 2048 gives 255, -1 gives 0, 7 gives 0.
  struct Fill {
    int16_t first, second;
    int32_t flags;
    uint8_t a, b;
  };
  const Fill fills[] = {{1024, 16, 3, 128, 2}, {1024, 16, -1, 128, 2}, {2048, -1, 3, 255, 0}, {7, 1024, 2, 0, 128}};
  for (const Fill& fill : fills) {
    int16_t a[64], b[64] = {fill.second};
    // The 5000s would show in the output if a fill looked past element 0. Each case sets bit 1, so
    // a is always filled. The last case leaves bit 0 clear and transforms b, whose other elements
    // are therefore zero.
    std::fill_n(a, 64, int16_t(5000));
    a[0] = fill.first;
    uint8_t out[8 * 16];
    ASSERT_EQ(oxaiDCT8x8InvOrSet_16s8u_P2C2(a, b, out, 16, fill.flags), StatusOk);
    for (int k = 0; k < 8 * 16; k += 2) {
      ASSERT_EQ(out[k], fill.a);
      ASSERT_EQ(out[k + 1], fill.b);
    }
  }
  // Constant channels come back unchanged through both entries.
  for (int v = 0; v < 256; v += 15) {
    uint8_t block[8 * 16], back[8 * 16];
    for (int k = 0; k < 8 * 16; ++k) block[k] = uint8_t(k % 2 ? 255 - v : v);
    ASSERT_EQ(oxaiDCT8x8Fwd_8u16s_C2P2(block, 16, f[0], f[1]), StatusOk);
    EXPECT_EQ(f[0][0], 8 * v);
    // Flags 4 leave both fill bits clear, so the way back is the full transform and not the DC
    // shortcut.
    ASSERT_EQ(oxaiDCT8x8InvOrSet_16s8u_P2C2(f[0], f[1], back, 16, 4), StatusOk);
    EXPECT_TRUE(std::equal(block, block + sizeof block, back)) << v;
  }
}

TEST(Dct8x8Pair, Refusals) {
  uint8_t pairs[8 * 16] = {};
  int16_t a[64], b[64];
  std::fill_n(a, 64, int16_t(3));
  std::fill_n(b, 64, int16_t(3));
  EXPECT_EQ(oxaiDCT8x8Fwd_8u16s_C2P2(nullptr, 16, a, b), StatusNullPointer);
  EXPECT_EQ(oxaiDCT8x8Fwd_8u16s_C2P2(pairs, 16, a, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiDCT8x8InvOrSet_16s8u_P2C2(a, nullptr, pairs, 16, 3), StatusNullPointer);
  EXPECT_EQ(oxaiDCT8x8InvOrSet_16s8u_P2C2(a, b, nullptr, 16, 0), StatusNullPointer);
  // The refused forward calls had a as an output and a refused inverse had pairs, so unchanged
  // contents show that nothing was written before the refusal.
  EXPECT_TRUE(std::all_of(a, a + 64, [](int16_t v) { return v == 3; }));
  EXPECT_TRUE(std::all_of(pairs, pairs + sizeof pairs, [](uint8_t v) { return v == 0; }));
}

}  // namespace
