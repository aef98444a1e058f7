// AVS forward transform and quantisation against the scalar model, in guarded blocks, in place and
// with refused arguments.
#include <gtest/gtest.h>

#include <vector>

#include "models/avs_intra.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Flat residuals: only DC survives, 512 x before quantisation; at QP 0 a flat 1 gives 8.
TEST(AvsTransformQuant, FlatBlocks) {
  const struct {
    int16_t value;
    uint32_t qp, intra;
    int16_t dc;
    uint32_t count;
  } cases[] = {{0, 0, 1, 0, 0},  {1, 0, 1, 8, 1},    {1, 0, 0, 8, 1},       {-1, 0, 1, -8, 1},
               {0, 63, 0, 0, 0}, {255, 63, 1, 8, 1}, {-255, 30, 0, -151, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " at QP " << c.qp << (c.intra ? " intra" : " inter"));
    std::vector<int16_t> residuals(64, c.value), levels(64, 99), want(64);
    uint32_t count = 99;
    model::avs::transformQuant(residuals.data(), want.data(), int(c.qp), c.intra != 0);
    ASSERT_EQ(oxaiTransformQuant8x8Fwd_AVS_16s_C1(residuals.data(), levels.data(), &count, c.qp, c.intra), StatusOk);
    EXPECT_EQ(levels, want);
    EXPECT_EQ(levels[0], c.dc);
    EXPECT_EQ(count, c.count);
  }
}

// Random blocks of differences of 8-bit samples, of 10-bit range and of any 16-bit value (where the
// vertical pass saturates), at every QP, both roundings, separate and in place.
TEST(AvsTransformQuant, MatchesModel) {
  Random random(41);
  const int ranges[] = {4, 255, 511, 32767};
  for (int range : ranges)
    for (uint32_t qp = 0; qp < 64; ++qp)
      for (uint32_t intra : {0u, 1u}) {
        SCOPED_TRACE(::testing::Message() << "range " << range << " QP " << qp << " intra " << intra);
        GuardedBlock src(128, 1, 128), dst(128, 1, 128, Edge::Start);
        int16_t* residuals = src.as<int16_t>();
        for (int k = 0; k < 64; ++k) residuals[k] = int16_t(random.between(-range - (range == 32767), range));
        std::vector<int16_t> want(64);
        const uint32_t wantCount = model::avs::transformQuant(residuals, want.data(), int(qp), intra != 0);
        uint32_t count = 99;
        src.setReadOnly(true);
        ASSERT_EQ(oxaiTransformQuant8x8Fwd_AVS_16s_C1(residuals, dst.as<int16_t>(), &count, qp, intra), StatusOk);
        src.setReadOnly(false);
        EXPECT_EQ(std::vector<int16_t>(dst.as<int16_t>(), dst.as<int16_t>() + 64), want);
        EXPECT_EQ(count, wantCount);
        ASSERT_EQ(oxaiTransformQuant8x8Fwd_AVS_16s_C1(residuals, residuals, &count, qp, intra), StatusOk);
        EXPECT_EQ(std::vector<int16_t>(residuals, residuals + 64), want);
        EXPECT_EQ(count, wantCount);
      }
}

// A single sample at the last zigzag position's reach: the count follows the highest nonzero level.
TEST(AvsTransformQuant, CountsToTheLastNonzeroLevel) {
  std::vector<int16_t> residuals(64, 0), levels(64);
  residuals[0] = 511;
  uint32_t count = 0;
  ASSERT_EQ(oxaiTransformQuant8x8Fwd_AVS_16s_C1(residuals.data(), levels.data(), &count, 0, 1), StatusOk);
  EXPECT_EQ(count, 64u);
  EXPECT_NE(levels[63], 0);
  ASSERT_EQ(oxaiTransformQuant8x8Fwd_AVS_16s_C1(residuals.data(), levels.data(), &count, 40, 0), StatusOk);
  std::vector<int16_t> want(64);
  EXPECT_EQ(count, model::avs::transformQuant(residuals.data(), want.data(), 40, false));
  EXPECT_LT(count, 64u);
}

// Refusals in the stated order write nothing.
TEST(AvsTransformQuant, Refuses) {
  GuardedBlock dst(128, 1, 128);
  dst.setReadOnly(true);
  const int16_t residuals[64] = {};
  int16_t* levels = dst.as<int16_t>();
  uint32_t count = 7;
  const struct {
    const int16_t* src;
    int16_t* dst;
    uint32_t* count;
    uint32_t qp;
    PrimStatus status;
  } cases[] = {{nullptr, levels, &count, 0, StatusNullPointer},
               {residuals, nullptr, &count, 0, StatusNullPointer},
               {residuals, levels, nullptr, 64, StatusNullPointer},
               {residuals, levels, &count, 64, StatusArgNotAllowed},
               {residuals, levels, &count, ~0u, StatusArgNotAllowed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "QP " << c.qp);
    EXPECT_EQ(oxaiTransformQuant8x8Fwd_AVS_16s_C1(c.src, c.dst, c.count, c.qp, 1), c.status);
    EXPECT_EQ(count, 7u);
  }
}

}  // namespace
}  // namespace oxavc::test
