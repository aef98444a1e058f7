// Forward and inverse quantisers against plain division and multiplication, in guarded blocks.
#include <gtest/gtest.h>

#include <vector>

#include "models/vc1.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using model::vc1::get;
using model::vc1::put;

using QuantIntra = PrimStatus(int16_t*, int32_t, int32_t);
using QuantInter = PrimStatus(int16_t*, int32_t, int32_t, AreaSize);
using QuantInvIntra = PrimStatus(const int16_t*, int32_t, int16_t*, int32_t, int32_t, AreaSize*);
using QuantInvInter = PrimStatus(const int16_t*, int32_t, int16_t*, int32_t, int32_t, AreaSize, AreaSize*);
using QuantInvIntraInPlace = PrimStatus(int16_t*, int32_t, int32_t, AreaSize*);
using QuantInvInterInPlace = PrimStatus(int16_t*, int32_t, int32_t, AreaSize, AreaSize*);

// Checks forward and inverse quantisers, uniform and non-uniform, intra and inter, against a
// scalar model. The forward side runs over the full 16-bit range in one layout, then over sizes
// and layouts to show that the gaps and an intra DC stay. The inverse side uses sparse random
// levels and also verifies the reported extent, measured from the top left corner to the furthest
// nonzero results. Status tests combine bad arguments to fix which one is reported first, and
// check that refused calls leave the buffers alone. Steps count bytes, so a packed row of eight
// 16-bit coefficients has a step of 16.
constexpr AreaSize kInterSizes[] = {{4, 4}, {8, 4}, {4, 8}, {8, 8}};

// Every 16-bit coefficient with every accepted step, through 8x8 inter blocks.
TEST(ForwardQuantisation, EqualsDivisionForEveryValue) {
  for (bool uniform : {true, false}) {
    QuantInter* quant = uniform ? oxaiQuantInterUniform_VC1_16s_C1IR : oxaiQuantInterNonuniform_VC1_16s_C1IR;
    for (int q = 2; q <= 62; ++q)
      for (int first = -32768; first < 32768; first += 64) {
        int16_t block[64];
        // The last block runs from 32704 to 32767, so 1024 blocks cover each value once and the
        // cast loses nothing.
        for (int i = 0; i < 64; ++i) block[i] = int16_t(first + i);
        ASSERT_EQ(quant(block, 16, q, {8, 8}), StatusOk);
        for (int i = 0; i < 64; ++i)
          ASSERT_EQ(block[i], model::vc1::quantise(first + i, q, uniform))
              << "x " << first + i << " q " << q << (uniform ? " uniform" : " non-uniform");
      }
  }
}

// Sizes and layouts: exactly the block's coefficients change, an intra DC stays.
TEST(ForwardQuantisation, TouchesExactlyTheBlock) {
  Random random(31);
  for (bool uniform : {true, false})
    for (int sizeIndex = 0; sizeIndex < 5; ++sizeIndex)
      for (const Layout& layout : kLayouts) {
        // Index 4 lies past the size table and stands for the intra functions, which take no size
        // and work on 8x8.
        const bool intra = sizeIndex == 4;
        const AreaSize size = intra ? AreaSize{8, 8} : kInterSizes[sizeIndex];
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << (intra ? " intra" : "")
                                          << (uniform ? " uniform " : " non-uniform ") << describe(layout));
        GuardedBlock block = blockFor(layout, 2 * size.width, size.height);
        random.fill<int16_t>(block, Fill::Uniform);
        const std::vector<uint8_t> before = block.bytes();
        const int q = random.between(2, 62);
        const PrimStatus status =
            intra ? (uniform ? oxaiQuantIntraUniform_VC1_16s_C1IR : oxaiQuantIntraNonuniform_VC1_16s_C1IR)(
                        block.as<int16_t>(), block.step(), q)
                  : (uniform ? oxaiQuantInterUniform_VC1_16s_C1IR : oxaiQuantInterNonuniform_VC1_16s_C1IR)(
                        block.as<int16_t>(), block.step(), q, size);
        ASSERT_EQ(status, StatusOk);
        ASSERT_TRUE(block.gapsIntact());
        for (int y = 0; y < size.height; ++y)
          for (int x = 0; x < size.width; ++x) {
            int16_t old;
            // The copy has no gaps, so its rows are 2 * width bytes apart whatever the block's
            // step is. memcpy reads the two bytes without asking for alignment.
            std::memcpy(&old, &before[std::size_t(2 * (y * size.width + x))], 2);
            const int expected = intra && x == 0 && y == 0 ? old : model::vc1::quantise(old, q, uniform);
            ASSERT_EQ(get(block.origin(), block.step(), x, y), expected) << x << "," << y;
          }
      }
}

TEST(ForwardQuantisation, StatusesAndOrder) {
  int16_t block[64];
  std::fill_n(block, 64, int16_t(1000));
  for (int q : {1, 63, 0, -3}) {
    EXPECT_EQ(oxaiQuantIntraUniform_VC1_16s_C1IR(block, 16, q), StatusParamOutOfBounds);
    EXPECT_EQ(oxaiQuantIntraNonuniform_VC1_16s_C1IR(block, 16, q), StatusParamOutOfBounds);
    // 3x3 is not a served size either, so the step is judged before the size.
    EXPECT_EQ(oxaiQuantInterUniform_VC1_16s_C1IR(block, 16, q, {3, 3}), StatusParamOutOfBounds);
    EXPECT_EQ(oxaiQuantInterNonuniform_VC1_16s_C1IR(block, 16, q, {8, 8}), StatusParamOutOfBounds);
  }
  // Step 0 is refused too, so the null pointer outranks it.
  EXPECT_EQ(oxaiQuantIntraUniform_VC1_16s_C1IR(nullptr, 16, 0), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInterUniform_VC1_16s_C1IR(nullptr, 16, 0, {3, 3}), StatusNullPointer);
  for (AreaSize size : {AreaSize{8, 2}, AreaSize{5, 4}, AreaSize{0, 8}, AreaSize{-4, 4}, AreaSize{16, 8}}) {
    // 62 here and 2 below are the ends of the accepted range, which leaves the size as the reason
    // to refuse.
    EXPECT_EQ(oxaiQuantInterUniform_VC1_16s_C1IR(block, 16, 62, size), StatusSizeNotAllowed);
    EXPECT_EQ(oxaiQuantInterNonuniform_VC1_16s_C1IR(block, 16, 2, size), StatusSizeNotAllowed);
  }
  for (int16_t v : block) ASSERT_EQ(v, 1000);
}

// A row fills either the intra pair of pointers or the inter pair, and the intra flag has to agree
// with it because the test chooses the call by that flag. The signatures differ since the intra
// forms take no size.
struct Dequantiser {
  bool intra, uniform;
  QuantInvIntra* intraForm;
  QuantInvIntraInPlace* intraInPlace;
  QuantInvInter* interForm;
  QuantInvInterInPlace* interInPlace;
};
constexpr Dequantiser kDequantisers[] = {
    {true, true, oxaiQuantInvIntraUniform_VC1_16s_C1R, oxaiQuantInvIntraUniform_VC1_16s_C1IR, nullptr, nullptr},
    {true, false, oxaiQuantInvIntraNonuniform_VC1_16s_C1R, oxaiQuantInvIntraNonuniform_VC1_16s_C1IR, nullptr, nullptr},
    {false, true, nullptr, nullptr, oxaiQuantInvInterUniform_VC1_16s_C1R, oxaiQuantInvInterUniform_VC1_16s_C1IR},
    {false, false, nullptr, nullptr, oxaiQuantInvInterNonuniform_VC1_16s_C1R, oxaiQuantInvInterNonuniform_VC1_16s_C1IR},
};

// Sparse levels (so that the extent varies), any step including wrapping ones, every layout.
TEST(InverseQuantisation, MatchesModelAndReportsTheExtent) {
  Random random(32);
  // The inverse side accepts steps that the forward side refuses: 0, 1, -6 and 65545 go unchanged
  // to function and model, which must agree on the wrapped result.
  const int steps[] = {0, 1, 2, 7, 62, 4, -6, 65536 + 9};
  for (const Dequantiser& form : kDequantisers)
    for (const AreaSize size : kInterSizes)
      for (int q : steps)
        for (const Layout& layout : kLayouts)
          for (bool inPlace : {false, true}) {
            // The intra forms know just 8x8, the one listed size with 64 coefficients.
            if (form.intra && size.width * size.height != 64) continue;
            SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << (form.intra ? " intra" : "")
                                              << (form.uniform ? " uniform" : " non-uniform") << " q " << q << " "
                                              << describe(layout) << (inPlace ? " in place" : ""));
            GuardedBlock source = blockFor(layout, 2 * size.width, size.height);
            const int reachX = random.between(0, size.width), reachY = random.between(0, size.height);
            std::vector<int> levels;
            for (int y = 0; y < size.height; ++y)
              for (int x = 0; x < size.width; ++x) {
                // Inside the reach one level in three is drawn, and one in ten of those is 16384:
                // times a step of 4 that is 65536, whose low 16 bits are zero, so a nonzero level
                // can give a zero result.
                const int level = x < reachX && y < reachY && random.between(0, 2) == 0
                                      ? random.between(0, 9) ? random.between(-40, 40) : 16384
                                      : 0;
                levels.push_back(level);
                // A padding of 3 or 17 makes the step odd, so coefficients can sit at odd
                // addresses and are stored through put, not through an int16_t pointer.
                put(source.origin(), source.step(), x, y, level);
              }
            std::vector<int> expected;
            // An intra block reports at least one row, the one with its DC, but its width can be
            // 0.
            int width = 0, height = form.intra ? 1 : 0;
            for (int y = 0; y < size.height; ++y)
              for (int x = 0; x < size.width; ++x) {
                const int level = levels[std::size_t(y * size.width + x)];
                const int value = model::vc1::dequantise(level, q, form.uniform);
                // The extent follows the results and not the levels, because a product can wrap to
                // zero. The DC takes part with its dequantised value even though the intra output
                // keeps the level itself.
                if (value != 0) width = std::max(width, x + 1), height = std::max(height, y + 1);
                expected.push_back(form.intra && x == 0 && y == 0 ? level : value);
              }
            // The destination takes the next layout, so using one step for both blocks would be
            // caught.
            GuardedBlock destination = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], 2 * size.width, size.height);
            GuardedBlock& result = inPlace ? source : destination;
            // A size no accepted call can report, so an extent left unwritten is noticed.
            AreaSize nonZero{-7, -7};
            int16_t* in = source.as<int16_t>();
            const PrimStatus status = form.intra ? inPlace
                                                       ? form.intraInPlace(in, source.step(), q, &nonZero)
                                                       : form.intraForm(in, source.step(), destination.as<int16_t>(),
                                                                        destination.step(), q, &nonZero)
                                      : inPlace ? form.interInPlace(in, source.step(), q, size, &nonZero)
                                                 : form.interForm(in, source.step(), destination.as<int16_t>(),
                                                                  destination.step(), q, size, &nonZero);
            ASSERT_EQ(status, StatusOk);
            std::vector<int> actual;
            for (int y = 0; y < size.height; ++y)
              for (int x = 0; x < size.width; ++x) actual.push_back(get(result.origin(), result.step(), x, y));
            ASSERT_EQ(actual, expected);
            ASSERT_TRUE(result.gapsIntact());
            EXPECT_EQ(nonZero.width, width);
            EXPECT_EQ(nonZero.height, height);
          }
}

TEST(InverseQuantisation, WorkedExamples) {
  int16_t block[64] = {1, -1, 0}, out[64];
  AreaSize nonZero;
  ASSERT_EQ(oxaiQuantInvInterNonuniform_VC1_16s_C1R(block, 16, out, 16, 7, {8, 8}, &nonZero), StatusOk);
  // Level 1 with step 7 gives 7 plus 3, the half of 7 rounded down; level -1 mirrors it to -10.
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[1], -10);
  EXPECT_EQ(out[2], 0);
  int16_t only[64] = {};
  // Row 3, column 5: the extent counts from the corner, hence 6 by 4.
  only[3 * 8 + 5] = 3;
  ASSERT_EQ(oxaiQuantInvInterUniform_VC1_16s_C1IR(only, 16, 5, {8, 4}, &nonZero), StatusOk);
  EXPECT_EQ(nonZero.width, 6);
  EXPECT_EQ(nonZero.height, 4);
  int16_t zeros[64] = {};
  ASSERT_EQ(oxaiQuantInvIntraUniform_VC1_16s_C1IR(zeros, 16, 9, &nonZero), StatusOk);
  EXPECT_EQ(nonZero.width, 0);
  EXPECT_EQ(nonZero.height, 1);
  int16_t lastRow[64] = {};
  // Row 7, column 0 gives one column but the full eight rows.
  lastRow[56] = 2;
  ASSERT_EQ(oxaiQuantInvIntraNonuniform_VC1_16s_C1IR(lastRow, 16, 9, &nonZero), StatusOk);
  EXPECT_EQ(nonZero.width, 1);
  EXPECT_EQ(nonZero.height, 8);
}

TEST(InverseQuantisation, RefusalsWriteNothing) {
  int16_t block[64], out[64];
  std::fill_n(block, 64, int16_t(3));
  std::fill_n(out, 64, int16_t(kPoison));
  AreaSize nonZero{-7, -7};
  EXPECT_EQ(oxaiQuantInvIntraUniform_VC1_16s_C1R(nullptr, 16, out, 16, 2, &nonZero), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInvIntraUniform_VC1_16s_C1R(block, 16, nullptr, 16, 2, &nonZero), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInvIntraNonuniform_VC1_16s_C1R(block, 16, out, 16, 2, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInvIntraUniform_VC1_16s_C1IR(nullptr, 16, 2, &nonZero), StatusNullPointer);
  // 5x4 is not a served size, so the null extent pointer is reported before it.
  EXPECT_EQ(oxaiQuantInvInterUniform_VC1_16s_C1R(block, 16, out, 16, 2, {5, 4}, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiQuantInvInterNonuniform_VC1_16s_C1IR(nullptr, 16, 2, {5, 4}, &nonZero), StatusNullPointer);
  for (AreaSize size : {AreaSize{2, 4}, AreaSize{5, 8}, AreaSize{0, 4}, AreaSize{-4, 8}, AreaSize{8, 16}}) {
    EXPECT_EQ(oxaiQuantInvInterUniform_VC1_16s_C1R(block, 16, out, 16, 2, size, &nonZero), StatusSizeNotAllowed);
    EXPECT_EQ(oxaiQuantInvInterNonuniform_VC1_16s_C1IR(block, 16, 2, size, &nonZero), StatusSizeNotAllowed);
  }
  for (int16_t v : out) ASSERT_EQ(v, int16_t(kPoison));
  for (int16_t v : block) ASSERT_EQ(v, 3);
  // The extent is an output as well and must keep its marker after a refusal.
  EXPECT_EQ(nonZero.width, -7);
  EXPECT_EQ(nonZero.height, -7);
}

}  // namespace
}  // namespace oxavc::test
