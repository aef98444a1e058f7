// The 2-4-8 DCTs: the three transforms against the step-by-step model on random and extreme blocks,
// the worked values, a round trip, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "models/mpeg2dv.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace {

using Transform = PrimStatus (*)(int16_t*);
// Both functions work in place on 64 values, so one loop can run each library transform beside its
// model.
struct Member {
  const char* name;
  Transform library;
  void (*model)(int16_t*);
};
const Member kMembers[] = {{"forward", oxaiDCT2x4x8Frw_16s_C1I, oxavc::model::dct248Forward},
                           {"inverse", oxaiDCT2x4x8Inv_16s_C1I, oxavc::model::dct248Inverse},
                           {"reduced inverse", oxaiDCT8x4x2To4x4Inv_DV_16s_C1I, oxavc::model::dct248InverseReduced}};

// Runs a transform on a copy in guarded memory of 128 bytes, which is 64 values of 2 bytes, so
// `block` must not hold more than 64. The status uses EXPECT because ASSERT needs a function that
// returns void.
std::vector<int16_t> apply(Transform transform, std::vector<int16_t> block) {
  oxavc::test::GuardedBlock memory(128, 1, 128);
  std::copy(block.begin(), block.end(), memory.as<int16_t>());
  EXPECT_EQ(transform(memory.as<int16_t>()), StatusOk);
  return {memory.as<int16_t>(), memory.as<int16_t>() + 64};
}

TEST(Dct248, AgainstTheModel) {
  std::mt19937 random(113);
  for (const Member& member : kMembers)
    for (int round = 0; round < 300; ++round) {
      SCOPED_TRACE(::testing::Message() << member.name << ", round " << round);
      // A quarter of the rounds use the full 16-bit range, -32768 included, and a quarter use
      // -256..255. The others shrink with the round number: round 7 gives -2048..2047, round 6
      // only -32..31.
      const int most = round % 4 == 0 ? 32767 : round % 4 == 1 ? 255 : 2047 >> (round % 7);
      std::vector<int16_t> block(64);
      for (int16_t& v : block) v = int16_t(std::uniform_int_distribution<int>(-most - 1, most)(random));
      std::vector<int16_t> expected = block;
      member.model(expected.data());
      EXPECT_EQ(apply(member.library, block), expected);
    }
}

TEST(Dct248, WorkedValues) {
  const auto constant = [](int16_t v) { return std::vector<int16_t>(64, v); };
  const auto only = [](int at, int16_t v) {
    std::vector<int16_t> block(64, 0);
    block[std::size_t(at)] = v;
    return block;
  };
  // The DC is the sum of the samples over 8: 64 * 16 / 8 = 128.
  EXPECT_EQ(apply(oxaiDCT2x4x8Frw_16s_C1I, constant(16)), only(0, 128));
  EXPECT_EQ(apply(oxaiDCT2x4x8Frw_16s_C1I, constant(100)), only(0, 800));
  EXPECT_EQ(apply(oxaiDCT2x4x8Frw_16s_C1I, constant(-1)), only(0, -8));
  // Lines alternate between 16 and -16, so each pair sums to zero and the result appears only in
  // the difference half, which starts at index 32.
  std::vector<int16_t> fields(64);
  for (int k = 0; k < 64; ++k) fields[std::size_t(k)] = int16_t(k / 8 % 2 ? -16 : 16);
  EXPECT_EQ(apply(oxaiDCT2x4x8Frw_16s_C1I, fields), only(32, 128));

  // Each sample is dc / 8 with halves rounded up: 100 / 8 = 12.5 gives 13, 4 / 8 gives 1 and -4 /
  // 8 gives 0.
  for (const auto& [dc, value] : {std::pair{100, 13}, {256, 32}, {-8, -1}, {-4, 0}, {4, 1}})
    EXPECT_EQ(apply(oxaiDCT2x4x8Inv_16s_C1I, only(0, int16_t(dc))), constant(int16_t(value))) << dc;
  const std::vector<int16_t> difference = apply(oxaiDCT2x4x8Inv_16s_C1I, only(32, 256));
  for (int k = 0; k < 64; ++k) EXPECT_EQ(difference[std::size_t(k)], k / 8 % 2 ? -32 : 32);
  // Index 8 is the first vertical frequency of the sum half. With no difference coefficients both
  // lines of a pair are equal, hence the doubled values: 256 / 8 * sqrt(2) * cos(pi / 8) is about
  // 41.8, so 42.
  for (const auto& [coefficient, column] :
       {std::pair{256, std::vector<int>{42, 42, 17, 17, -17, -17, -42, -42}},
        std::pair{1024, std::vector<int>{-167, -167, -69, -69, 69, 69, 167, 167}}}) {
    const std::vector<int16_t> out = apply(oxaiDCT2x4x8Inv_16s_C1I, only(8, int16_t(coefficient)));
    for (int k = 0; k < 64; ++k)
      EXPECT_EQ(out[std::size_t(k)], column[std::size_t(k / 8)]) << coefficient << " at " << k;
  }

  // Reduced: 256 gives 31; rows 4..7 change nothing; values 16..63 stay.
  std::vector<int16_t> reduced = only(0, 256);
  // Nonzero values, different at each position, so that any use of or change to rows 4..7 would
  // show in the comparison.
  for (int k = 32; k < 64; ++k) reduced[std::size_t(k)] = int16_t(k * 37);
  const std::vector<int16_t> out = apply(oxaiDCT8x4x2To4x4Inv_DV_16s_C1I, reduced);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(out[std::size_t(k)], k < 16 ? 31 : reduced[std::size_t(k)]) << k;

  // Forward then inverse returns samples within 2.
  std::mt19937 random(248);
  // The transforms round on the way out and on the way back, so the samples are compared within a
  // tolerance and not for equality.
  for (int round = 0; round < 50; ++round) {
    std::vector<int16_t> samples(64);
    for (int16_t& v : samples) v = int16_t(std::uniform_int_distribution<int>(-128, 127)(random));
    const std::vector<int16_t> back = apply(oxaiDCT2x4x8Inv_16s_C1I, apply(oxaiDCT2x4x8Frw_16s_C1I, samples));
    for (int k = 0; k < 64; ++k)
      ASSERT_LE(std::abs(back[std::size_t(k)] - samples[std::size_t(k)]), 2) << round << ", " << k;
  }
}

// The block pointer is the only argument of these functions, so null is the one bad argument tried
// on each.
TEST(Dct248, Refusals) {
  for (const Member& member : kMembers) EXPECT_EQ(member.library(nullptr), StatusNullPointer) << member.name;
}

}  // namespace
