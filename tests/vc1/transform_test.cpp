// Inverse and forward transforms against the model, in guarded blocks, with every path.
#include <gtest/gtest.h>

#include <vector>

#include "models/vc1.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Inverse = PrimStatus(const int16_t*, int32_t, int16_t*, int32_t, AreaSize);
using InverseInPlace = PrimStatus(int16_t*, int32_t, AreaSize);
using Forward = PrimStatus(const int16_t*, int32_t, int16_t*, int32_t);
using ForwardInPlace = PrimStatus(int16_t*, int32_t);

// Ties a block size, in samples, to its four entry points so that each test can loop over the
// sizes. The inverse functions also take the extent of the nonzero coefficients; the forward ones
// do not.
struct Size {
  int width, height;
  Inverse* inverse;
  InverseInPlace* inverseInPlace;
  Forward* forward;
  ForwardInPlace* forwardInPlace;
};
constexpr Size kSizes[] = {
    {8, 8, oxaiTransform8x8Inv_VC1_16s_C1R, oxaiTransform8x8Inv_VC1_16s_C1IR, oxaiTransform8x8Fwd_VC1_16s_C1R,
     oxaiTransform8x8Fwd_VC1_16s_C1IR},
    {8, 4, oxaiTransform8x4Inv_VC1_16s_C1R, oxaiTransform8x4Inv_VC1_16s_C1IR, oxaiTransform8x4Fwd_VC1_16s_C1R,
     oxaiTransform8x4Fwd_VC1_16s_C1IR},
    {4, 8, oxaiTransform4x8Inv_VC1_16s_C1R, oxaiTransform4x8Inv_VC1_16s_C1IR, oxaiTransform4x8Fwd_VC1_16s_C1R,
     oxaiTransform4x8Fwd_VC1_16s_C1IR},
    {4, 4, oxaiTransform4x4Inv_VC1_16s_C1R, oxaiTransform4x4Inv_VC1_16s_C1IR, oxaiTransform4x4Fwd_VC1_16s_C1R,
     oxaiTransform4x4Fwd_VC1_16s_C1IR},
};

// Copies the samples row by row and drops the gaps, which makes a block with any step comparable
// with the packed arrays the model fills.
std::vector<int> values(const GuardedBlock& block, int width, int height) {
  std::vector<int> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(model::vc1::get(block.origin(), block.step(), x, y));
  return out;
}

// Every path (sides 0, -1, 1, 2, 4, 5 and the whole block) on blocks whose coefficients outside the
// named corner are stale noise, which the chosen path must ignore; ranges from small to the extremes,
// where the row stage saturates and the column butterflies wrap.
TEST(InverseTransform, MatchesModelOnEveryPath) {
  Random random(91);
  // Width and height are the corner that may hold nonzero coefficients, and the larger of them is
  // the side. {1, 5} and {5, 1} check that either one alone raises it. Extents larger than the
  // block, such as {8, 8} for 4x4, are accepted as well.
  const AreaSize extents[] = {{0, 0}, {-1, 1}, {1, 1}, {2, 1}, {2, 2}, {1, 5}, {3, 4}, {4, 4}, {5, 1}, {8, 8}};
  const int ranges[] = {60, 600, 2047, 32767};
  for (const Size& size : kSizes)
    for (const AreaSize extent : extents)
      for (int range : ranges)
        for (const Layout& layout : kLayouts)
          for (bool inPlace : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << size.width << "x" << size.height << " nonZero " << extent.width << "x" << extent.height
                         << " range " << range << " " << describe(layout) << (inPlace ? " in place" : ""));
            // Block widths are in bytes, hence twice the sample count.
            GuardedBlock source = blockFor(layout, 2 * size.width, size.height);
            for (int y = 0; y < size.height; ++y)
              for (int x = 0; x < size.width; ++x)
                model::vc1::put(source.origin(), source.step(), x, y, random.between(-range, range));
            int expected[64];
            // Runs before the transform because the in-place variant destroys the coefficients.
            // The model receives the extent too, so it ignores the same noise.
            model::vc1::inverseTransform(source.origin(), source.step(), size.width, size.height, extent.width,
                                         extent.height, expected);
            // A neighbouring layout for the output keeps the two steps from being mistaken for
            // each other unnoticed.
            GuardedBlock destination = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], 2 * size.width, size.height);
            GuardedBlock& result = inPlace ? source : destination;
            if (inPlace) ASSERT_EQ(size.inverseInPlace(source.as<int16_t>(), source.step(), extent), StatusOk);
            else
              ASSERT_EQ(size.inverse(source.as<int16_t>(), source.step(), destination.as<int16_t>(), destination.step(),
                                     extent),
                        StatusOk);
            ASSERT_EQ(values(result, size.width, size.height),
                      std::vector<int>(expected, expected + size.width * size.height));
            ASSERT_TRUE(result.gapsIntact());
          }
}

// A block that honours its extent gives the same residual on the short path as on the full one.
TEST(InverseTransform, ShortPathsEqualTheFullPath) {
  Random random(92);
  for (const Size& size : kSizes)
    for (int side : {1, 2, 4})
      for (int trial = 0; trial < 50; ++trial) {
        // Coefficients outside the side by side corner stay zero, as the extent promises. With
        // noise there the two calls could rightly differ, because the short path would skip what
        // the full path reads.
        int16_t block[64] = {}, shortResult[64], fullResult[64];
        for (int y = 0; y < side && y < size.height; ++y)
          for (int x = 0; x < side && x < size.width; ++x)
            block[y * size.width + x] = int16_t(random.between(-2048, 2047));
        // The step is exactly one row of samples, so results are packed and the first width *
        // height entries are the whole block.
        const int step = 2 * size.width;
        ASSERT_EQ(size.inverse(block, step, shortResult, step, {side, side}), StatusOk);
        ASSERT_EQ(size.inverse(block, step, fullResult, step, {size.width, size.height}), StatusOk);
        ASSERT_TRUE(std::equal(shortResult, shortResult + size.width * size.height, fullResult))
            << size.width << "x" << size.height << " side " << side;
      }
}

// A lone DC passes through two rounded stages. For 4x4: (17 * 64 + 4) >> 3 = 136, then (17 * 136 +
// 64) >> 7 = 18. For 8x8: (12 * 100 + 4) >> 3 = 150, then (12 * 150 + 64) >> 7 = 14.
TEST(InverseTransform, WorkedExamples) {
  int16_t block[64] = {64};
  ASSERT_EQ(oxaiTransform4x4Inv_VC1_16s_C1IR(block, 8, {1, 1}), StatusOk);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 18);
  int16_t dc[64] = {100};
  ASSERT_EQ(oxaiTransform8x8Inv_VC1_16s_C1IR(dc, 16, {1, 1}), StatusOk);
  for (int16_t v : dc) EXPECT_EQ(v, 14);
  // Row 6 shows the lower half's extra rounding term.
  const int column[8] = {6, 6, 3, 1, -1, -3, -5, -6};
  // The coefficient lies in the second row, so the extent needs a height of 2. The short and the
  // full path must agree on the result.
  for (AreaSize extent : {AreaSize{1, 2}, AreaSize{8, 8}}) {
    int16_t one[64] = {};
    one[8] = 31;
    ASSERT_EQ(oxaiTransform8x8Inv_VC1_16s_C1IR(one, 16, extent), StatusOk);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(one[8 * y + x], column[y]) << y << "," << x;
  }
}

TEST(ForwardTransform, MatchesModelAndInverts) {
  Random random(93);
  for (const Size& size : kSizes)
    for (int range : {255, 32767})
      for (const Layout& layout : kLayouts)
        for (bool inPlace : {false, true}) {
          SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << " range " << range << " "
                                            << describe(layout) << (inPlace ? " in place" : ""));
          GuardedBlock source = blockFor(layout, 2 * size.width, size.height);
          for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
              model::vc1::put(source.origin(), source.step(), x, y, random.between(-range, range));
          // Kept for the round trip further down, since an in-place forward transform overwrites
          // the samples.
          const std::vector<int> input = values(source, size.width, size.height);
          int expected[64];
          model::vc1::forwardTransform(source.origin(), source.step(), size.width, size.height, expected);
          // Adding 3 modulo 4 picks the previous layout, so input and output differ in layout here
          // too.
          GuardedBlock destination = blockFor(kLayouts[(&layout - kLayouts + 3) % 4], 2 * size.width, size.height);
          GuardedBlock& result = inPlace ? source : destination;
          if (inPlace) ASSERT_EQ(size.forwardInPlace(source.as<int16_t>(), source.step()), StatusOk);
          else
            ASSERT_EQ(size.forward(source.as<int16_t>(), source.step(), destination.as<int16_t>(), destination.step()),
                      StatusOk);
          ASSERT_EQ(values(result, size.width, size.height),
                    std::vector<int>(expected, expected + size.width * size.height));
          ASSERT_TRUE(result.gapsIntact());
          // The round trip is held to its tolerance only for samples within -255..255; the wide
          // range is checked against the model alone.
          if (range > 255) continue;
          // Overwrites the coefficients in `result`, so it must follow the comparison with the
          // model. The full extent is passed because a forward transform may leave nonzero values
          // anywhere.
          ASSERT_EQ(size.inverseInPlace(result.as<int16_t>(), result.step(), {size.width, size.height}), StatusOk);
          const std::vector<int> back = values(result, size.width, size.height);
          // Both directions round, so the samples may come back up to 2 away from the input
          // instead of exactly equal.
          for (std::size_t i = 0; i < back.size(); ++i) ASSERT_LE(std::abs(back[i] - input[i]), 2) << i;
        }
}

// A flat block must leave only the DC term. The values fit the inverse: 35 gives (17 * 35 + 4) >>
// 3 = 74, then (17 * 74 + 64) >> 7 = 10, and 71 gives 107, then 10 again.
TEST(ForwardTransform, WorkedExamples) {
  int16_t flat4[16], flat8[64], ramp[16];
  std::fill_n(flat4, 16, int16_t(10));
  std::fill_n(flat8, 64, int16_t(10));
  for (int i = 0; i < 16; ++i) ramp[i] = int16_t(i);
  ASSERT_EQ(oxaiTransform4x4Fwd_VC1_16s_C1IR(flat4, 8), StatusOk);
  ASSERT_EQ(oxaiTransform8x8Fwd_VC1_16s_C1IR(flat8, 16), StatusOk);
  ASSERT_EQ(oxaiTransform4x4Fwd_VC1_16s_C1IR(ramp, 8), StatusOk);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(flat4[i], i == 0 ? 35 : 0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(flat8[i], i == 0 ? 71 : 0);
  // The ramp grows by 1 along a row and by 4 down a column, so the vertical term (-16, at index 4)
  // is larger than the horizontal one (-4, at index 1). Swapping rows and columns would exchange
  // them.
  const int rampExpected[16] = {27, -4, 0, 0, -16, 0, 0, 0, 0, 0, 0, 0, -2, 0, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ramp[i], rampExpected[i]) << i;
}

TEST(Transforms, NullPointersWriteNothing) {
  int16_t block[64];
  // The block serves as the valid argument of every call, source or destination, so one check
  // after the loop covers all sizes.
  std::fill_n(block, 64, int16_t(kPoison));
  for (const Size& size : kSizes) {
    // A step of 16 bytes with 64 samples leaves room for eight rows of eight, enough for each size
    // in the table.
    EXPECT_EQ(size.inverse(nullptr, 16, block, 16, {8, 8}), StatusNullPointer);
    EXPECT_EQ(size.inverse(block, 16, nullptr, 16, {1, 1}), StatusNullPointer);
    EXPECT_EQ(size.inverseInPlace(nullptr, 16, {8, 8}), StatusNullPointer);
    EXPECT_EQ(size.forward(nullptr, 16, block, 16), StatusNullPointer);
    EXPECT_EQ(size.forward(block, 16, nullptr, 16), StatusNullPointer);
    EXPECT_EQ(size.forwardInPlace(nullptr, 16), StatusNullPointer);
  }
  for (int16_t v : block) ASSERT_EQ(v, int16_t(kPoison));
}

}  // namespace
}  // namespace oxavc::test
