// The H.261 loop filter against the model in guarded blocks, worked examples and statuses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "models/mpeg4_filters.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// The source holds just the 8x8 block because the filter needs no samples around it: rows and
// columns on the block's border are not filtered across that border.
TEST(FilterH261, MatchesModel) {
  Random random(164);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills)
      for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(::testing::Message() << describe(layout) << ", " << nameOf(fill) << " block " << n);
        GuardedBlock source = blockFor(layout, 8, 8);
        // Source and destination use different layouts, so mixing up the two steps would show. As
        // layout is a reference into kLayouts, the pointer difference is its index.
        GuardedBlock destination = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], 8, 8);
        random.fill<uint8_t>(source, fill);
        destination.poison();
        ASSERT_EQ(oxaiFilter8x8_H261_8u_C1R(source.origin(), source.step(), destination.origin(), destination.step()),
                  StatusOk);
        GuardedBlock expected(8, 8, 8);
        model::filterH261(source.origin(), source.step(), expected.origin(), 8);
        ASSERT_TRUE(sameSamples(expected.bytes(), destination.bytes(), 8));
        ASSERT_TRUE(destination.gapsIntact());
      }
}

TEST(FilterH261, Examples) {
  // The weights are 1/4, 1/2, 1/4 in each direction, rounded once at the end. Inside the block 255
  // gives 255 / 4 = 63.75, so 64. In the top row the vertical pass is skipped and 255 / 2 rounds
  // to 128, while row 1 still takes a quarter of it, 32. The corner is filtered in neither
  // direction and keeps 255.
  const struct {
    int y, x;
    std::vector<std::array<int, 3>> expected;  // row, column, value; all else 0
  } cases[] = {
      {3,
       3,
       {{3, 3, 64}, {2, 3, 32}, {4, 3, 32}, {3, 2, 32}, {3, 4, 32}, {2, 2, 16}, {2, 4, 16}, {4, 2, 16}, {4, 4, 16}}},
      {0, 3, {{0, 3, 128}, {0, 2, 64}, {0, 4, 64}, {1, 3, 32}, {1, 2, 16}, {1, 4, 16}}},
      {0, 0, {{0, 0, 255}, {0, 1, 64}, {1, 0, 64}, {1, 1, 16}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "impulse at " << c.y << ", " << c.x);
    uint8_t source[64] = {}, result[64];
    source[c.y * 8 + c.x] = 255;
    ASSERT_EQ(oxaiFilter8x8_H261_8u_C1R(source, 8, result, 8), StatusOk);
    // Starts at zero so that samples missing from the list are compared too and the impulse cannot
    // spread further unnoticed.
    uint8_t expected[64] = {};
    for (const auto& [row, column, value] : c.expected) expected[row * 8 + column] = uint8_t(value);
    EXPECT_TRUE(
        sameSamples(std::vector<uint8_t>(expected, expected + 64), std::vector<uint8_t>(result, result + 64), 8));
  }
  // The weights add up to one, so a flat block must come out unchanged, on its border as well as
  // inside.
  uint8_t flat[64], out[64];
  std::memset(flat, 77, 64);
  ASSERT_EQ(oxaiFilter8x8_H261_8u_C1R(flat, 8, out, 8), StatusOk);
  for (uint8_t v : out) EXPECT_EQ(v, 77);
}

TEST(FilterH261, Statuses) {
  uint8_t block[64] = {}, out[64];
  std::memset(out, 0x5C, sizeof out);
  EXPECT_EQ(oxaiFilter8x8_H261_8u_C1R(nullptr, 8, out, 8), StatusNullPointer);
  EXPECT_EQ(oxaiFilter8x8_H261_8u_C1R(block, 8, nullptr, 8), StatusNullPointer);
  // Only the call with the null source was given this buffer, so this shows that it was refused
  // before anything was written.
  for (uint8_t v : out) EXPECT_EQ(v, 0x5C);
}

}  // namespace
}  // namespace oxavc::test
