// Range mapping against the formula for every map, over widths that take every path of a row.
#include <gtest/gtest.h>

#include <vector>

#include "models/vc1.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// The expected bytes come from the model, sample by sample, and are compared with one library call
// per combination of map, width, layout and placement. Separate runs also check that the gaps
// around the destination rows survive.
TEST(RangeMapping, MatchesModel) {
  Random random(161);
  for (int map = 0; map <= 7; ++map)
    for (int width : {1, 7, 8, 15, 16, 24, 37})
      for (const Layout& layout : kLayouts)
        for (bool inPlace : {false, true}) {
          SCOPED_TRACE(::testing::Message() << "map " << map << " width " << width << " " << describe(layout)
                                            << (inPlace ? " in place" : ""));
          const int height = 3;
          GuardedBlock source = blockFor(layout, width, height);
          random.fill<uint8_t>(source, Fill::Uniform);
          // Copied before the call because an in-place run overwrites the source samples.
          std::vector<uint8_t> expected = source.bytes();
          for (uint8_t& sample : expected) sample = uint8_t(model::vc1::rangeMap(sample, map));
          // Taking the next layout, wrapping after the fourth, gives source and destination
          // different layouts. The index comes from the address of `layout`, so the loop must bind
          // it by reference; a copy would break the subtraction.
          GuardedBlock destination = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], width, height);
          GuardedBlock& result = inPlace ? source : destination;
          ASSERT_EQ(oxaiRangeMapping_VC1_8u_C1R(source.origin(), source.step(), result.origin(), result.step(),
                                                {width, height}, map),
                    StatusOk);
          ASSERT_TRUE(sameSamples(expected, result.bytes(), width));
          ASSERT_TRUE(result.gapsIntact());
        }
}

// The cases agree with ((sample - 128) * (map + 9) + 4 >> 3) + 128, clamped to 0..255. Map 3,
// sample 100: -28 * 12 + 4 = -332, shifted down to -42, gives 86. Map 7, sample 192 reaches 256
// and clamps to 255; map 3, sample 16 reaches -40 and clamps to 0.
TEST(RangeMapping, WorkedExamples) {
  const struct {
    int map, sample, expected;
  } cases[] = {{0, 0, 0},     {0, 16, 2},    {0, 64, 56},   {0, 127, 127}, {0, 192, 200},
               {0, 255, 255}, {3, 16, 0},    {3, 100, 86},  {3, 191, 223}, {7, 100, 72},
               {7, 127, 126}, {7, 129, 130}, {7, 191, 254}, {7, 192, 255}, {5, 128, 128}};
  for (const auto& c : cases) {
    uint8_t sample = uint8_t(c.sample);
    ASSERT_EQ(oxaiRangeMapping_VC1_8u_C1R(&sample, 1, &sample, 1, {1, 1}, c.map), StatusOk);
    EXPECT_EQ(sample, c.expected) << "map " << c.map << " sample " << c.sample;
  }
}

TEST(RangeMapping, RefusalsAndEmptyRegionsWriteNothing) {
  uint8_t source[64] = {}, destination[64];
  std::memset(destination, kPoison, sizeof destination);
  // Map 9 is out of range too, so this pins the order: the null check wins over the map check.
  EXPECT_EQ(oxaiRangeMapping_VC1_8u_C1R(nullptr, 8, destination, 8, {8, 8}, 9), StatusNullPointer);
  EXPECT_EQ(oxaiRangeMapping_VC1_8u_C1R(source, 8, nullptr, 8, {8, 8}, 0), StatusNullPointer);
  EXPECT_EQ(oxaiRangeMapping_VC1_8u_C1R(source, 8, destination, 8, {8, 8}, 8), StatusParamOutOfBounds);
  // The region is empty as well, yet the bad map is still reported, so the map is checked before
  // the size.
  EXPECT_EQ(oxaiRangeMapping_VC1_8u_C1R(source, 8, destination, 8, {0, -1}, -1), StatusParamOutOfBounds);
  EXPECT_EQ(oxaiRangeMapping_VC1_8u_C1R(source, 8, destination, 8, {8, 0}, 3), StatusOk);
  EXPECT_EQ(oxaiRangeMapping_VC1_8u_C1R(source, 8, destination, 8, {-2, 8}, 3), StatusOk);
  for (uint8_t byte : destination) ASSERT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
