// Variances and means, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <vector>

#include "models/me_metrics.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Runs the block-variance primitives on generated pixels and requires exact agreement with a
// scalar model, then pins a few hand-computed results and the null-pointer refusals. The 8x8 forms
// share one signature, so one template drives them for both sample types, with the bit depth as a
// run-time argument. The sweeps build blocks from a layout and a fill, call the primitive, then
// give the model the same pointers and steps. The difference forms also take source sums from the
// caller, so that sweep computes true ones first and then distorts them.
template <class Sample>
using VarSum = PrimStatus(const Sample*, int32_t, int32_t*, int32_t*);

template <class Sample>
void expectVarSumMatchesModel(VarSum<Sample>* form, int bits) {
  Random random(71);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills)
      for (int repeat = 0; repeat < 8; ++repeat) {
        SCOPED_TRACE(::testing::Message() << sizeof(Sample) * 8 << "-bit, " << bits << " bits, " << describe(layout)
                                          << ", " << nameOf(fill));
        // The width is passed in bytes, so 16-bit samples ask for 16 bytes per row.
        GuardedBlock block = blockFor(layout, 8 * sizeof(Sample), 8);
        random.fill<Sample>(block, fill, bits);
        int32_t variance = -1, sum = -1, expectedVariance, expectedSum;
        ASSERT_EQ(form(block.as<Sample>(), block.step(), &variance, &sum), StatusOk);
        model::varianceSum8x8(block.as<Sample>(), block.step(), expectedVariance, expectedSum);
        EXPECT_EQ(sum, expectedSum);
        EXPECT_EQ(variance, expectedVariance);
      }
}

TEST(Variance, EightByEightMatchesModel) {
  // The Mean and Sum forms are held to the same model, so they must also agree with each other.
  for (auto* form : {oxaiVarMean8x8_8u32s_C1R, oxaiVarSum8x8_8u32s_C1R}) expectVarSumMatchesModel<uint8_t>(form, 8);
  for (auto* form : {oxaiVarMean8x8_16s32s_C1R, oxaiVarSum8x8_16s32s_C1R})
    for (int bits : {9, 13, 16}) expectVarSumMatchesModel<int16_t>(form, bits);
}

// Worked values: single precision can lift the result to the integer above the exact floor; 16-bit
// sums and squares are exact whatever the values.
TEST(Variance, EightByEightExamples) {
  const auto run = [](auto* form, const auto& block) {
    int32_t variance = -1, sum = -1;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda returns a
    // pair. The step is in bytes: 8 for 8-bit samples, 16 for 16-bit ones.
    EXPECT_EQ(form(block.data(), 8 * sizeof(block[0]), &variance, &sum), StatusOk);
    return std::pair<int32_t, int32_t>(variance, sum);
  };
  using Result = std::pair<int32_t, int32_t>;
  std::vector<uint8_t> halves(64, 0), lifted(64, 200);
  for (int i = 32; i < 64; ++i) halves[i] = 255;
  for (int i = 59; i < 64; ++i) lifted[i] = 181;
  // Mean 127.5, mean square 32512.5: the variance is 32512.5 - 16256.25 = 16256.25, floored to
  // 16256.
  EXPECT_EQ(run(oxaiVarMean8x8_8u32s_C1R, halves), Result(16256, 8160));
  // The exact variance is 19 * 19 * 59 * 5 / 4096 = 25.9998, whose floor is 25; the expected 26 is
  // the single-precision result.
  EXPECT_EQ(run(oxaiVarSum8x8_8u32s_C1R, lifted), Result(26, 59 * 200 + 5 * 181));
  std::vector<int16_t> flat(64, 5000), column(64, 0), lowest(64, -32768);
  for (int y = 0; y < 8; ++y) column[8 * y] = 20000;
  EXPECT_EQ(run(oxaiVarMean8x8_16s32s_C1R, flat), Result(0, 320000));
  // Eight squares of 20000 add up to 3.2e9, beyond a signed 32-bit integer. The mean square
  // 50000000 less 2500 squared gives 43750000.
  EXPECT_EQ(run(oxaiVarSum8x8_16s32s_C1R, column), Result(43750000, 160000));
  // The squares total 2^36, so a 32-bit accumulator could not hold them.
  EXPECT_EQ(run(oxaiVarSum8x8_16s32s_C1R, lowest), Result(0, -64 * 32768));
  // Both results at one address: the sum is written first, the variance last.
  int32_t both = -1;
  ASSERT_EQ(oxaiVarMean8x8_8u32s_C1R(halves.data(), 8, &both, &both), StatusOk);
  EXPECT_EQ(both, 16256);
}

TEST(Variance, SixteenBySixteenMatchesModel) {
  Random random(72);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills) {
      GuardedBlock block = blockFor(layout, 16, 16);
      random.fill<uint8_t>(block, fill);
      int32_t result = -1;
      ASSERT_EQ(oxaiVariance16x16_8u32s(block.origin(), block.step(), &result), StatusOk);
      EXPECT_EQ(result, model::variance16x16(block.origin(), block.step())) << describe(layout) << ", " << nameOf(fill);
    }
  std::vector<uint8_t> halves(256);
  for (int i = 0; i < 256; ++i) halves[i] = i % 16 < 8 ? 0 : 255;
  int32_t result = -1;
  ASSERT_EQ(oxaiVariance16x16_8u32s(halves.data(), 16, &result), StatusOk);
  // This result is not divided by the 256 samples: it is the sum of squared deviations, 256 *
  // 127.5 * 127.5 = 4161600.
  EXPECT_EQ(result, 64 * 255 * 255);
}

using VarMeanDiff = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, const int32_t*, int32_t*, int32_t*,
                               int32_t);

// Source sums true, or off by a random amount, or absurd: they are trusted and wrap.
TEST(Variance, DifferenceMatchesModel) {
  Random random(73);
  const struct {
    VarMeanDiff* form;
    int rows;
  } kForms[] = {{oxaiVarMeanDiff16x16_8u32s_C1R, 16}, {oxaiVarMeanDiff16x8_8u32s_C1R, 8}};
  for (const auto& form : kForms)
    for (int code : {0, 4, 8, 12, 6, 16, -3})
      for (const Layout& layout : kLayouts)
        for (int sums = 0; sums < 3; ++sums) {
          SCOPED_TRACE(::testing::Message()
                       << "16x" << form.rows << " mcType " << code << ", " << describe(layout) << ", sums " << sums);
          // The 16x16 form takes only 0, 4, 8 and 12. The 16x8 form takes every code and is
          // compared with the model on code & 12, so 6 acts as 4, 16 as 0 and -3 as 12.
          const bool allowed = form.rows == 8 || (code & ~12) == 0;
          const int dx = allowed ? model::mcDx(code) : 0, dy = allowed ? model::mcDy(code) : 0;
          GuardedBlock source = blockFor(layout, 16, form.rows);
          // Pairs the source with the next of four layouts, wrapping after the last. The pointer
          // subtraction needs `layout` to be a reference into kLayouts; a copy would break it.
          GuardedBlock reference = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], 16 + dx, form.rows + dy);
          random.fill<uint8_t>(source, kAllFills[sums]);
          random.fill<uint8_t>(reference, kAllFills[sums]);
          std::vector<int32_t> sourceSums(form.rows / 4, 0);
          // One sum per 8x8 block in raster order: block 3 starts at row 8, column 8, and the 16x8
          // form has blocks 0 and 1 only.
          for (int k = 0; k < form.rows / 4; ++k) {
            for (int y = 0; y < 8; ++y)
              for (int x = 0; x < 8; ++x) sourceSums[k] += source.row(8 * (k / 2) + y)[8 * (k % 2) + x];
            if (sums == 1) sourceSums[k] += random.between(-3000, 3000);
            // From INT32_MIN + 5, subtracting a prediction sum above 5 passes the 32-bit minimum,
            // which exercises the wrap.
            if (sums == 2) sourceSums[k] = random.between(0, 1) ? INT32_MIN + 5 : 0x7FFFF000 + k;
          }
          // Four entries even for two blocks: both sides start at -1, so a stray write by the form
          // shows up as a mismatch.
          std::vector<int32_t> variances(4, -1), means(4, -1), expectedVariances(4, -1), expectedMeans(4, -1);
          const PrimStatus status = form.form(source.origin(), source.step(), reference.origin(), reference.step(),
                                              sourceSums.data(), variances.data(), means.data(), code);
          if (!allowed) {
            // A refused code must also leave both output arrays untouched.
            EXPECT_EQ(status, StatusArgNotAllowed);
            EXPECT_EQ(variances, expectedVariances);
            EXPECT_EQ(means, expectedMeans);
            continue;
          }
          ASSERT_EQ(status, StatusOk);
          model::varMeanDiff(source.origin(), source.step(), reference.origin(), reference.step(), sourceSums.data(),
                             form.rows, code & 12, form.rows == 16, expectedVariances.data(), expectedMeans.data());
          EXPECT_EQ(variances, expectedVariances);
          EXPECT_EQ(means, expectedMeans);
        }
}

TEST(Variance, DifferenceExamples) {
  // The source is the prediction plus 3 on block 1: mean 8 * 3 there and variance 0; a sum given as 0
  // against a prediction sum of 1000 gives mean -125.
  std::vector<uint8_t> reference(256, 10), source(256, 10);
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) source[16 * y + x] = 13;
  // Each prediction block sums to 640. Block 3 really sums to 640 too, but is declared as 0.
  const int32_t sums[4] = {640, 64 * 13, 640, 0};
  int32_t variances[4], means[4];
  ASSERT_EQ(oxaiVarMeanDiff16x16_8u32s_C1R(source.data(), 16, reference.data(), 16, sums, variances, means, 0),
            StatusOk);
  // Each mean is the sum difference over 8, not 64: (832 - 640) / 8 = 24 and (0 - 640) / 8 = -80.
  EXPECT_EQ(std::vector<int32_t>(means, means + 4), (std::vector<int32_t>{0, 24, 0, -80}));
  EXPECT_EQ(std::vector<int32_t>(variances, variances + 4), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(Variance, Refusals) {
  uint8_t block[17 * 17] = {};
  int16_t words[64] = {};
  // Nonzero starting values let the checks at the end detect a refused call that wrote a result.
  int32_t sums[4] = {}, variance = 12345, sum = 12345, variances[4] = {7, 7, 7, 7}, means[4] = {7, 7, 7, 7};
  EXPECT_EQ(oxaiVarMean8x8_8u32s_C1R(nullptr, 8, &variance, &sum), StatusNullPointer);
  EXPECT_EQ(oxaiVarSum8x8_8u32s_C1R(block, 8, nullptr, &sum), StatusNullPointer);
  EXPECT_EQ(oxaiVarMean8x8_16s32s_C1R(words, 16, &variance, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiVarSum8x8_16s32s_C1R(nullptr, 16, &variance, &sum), StatusNullPointer);
  EXPECT_EQ(oxaiVariance16x16_8u32s(block, 16, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiVariance16x16_8u32s(nullptr, 16, &variance), StatusNullPointer);
  for (VarMeanDiff* form : {oxaiVarMeanDiff16x16_8u32s_C1R, oxaiVarMeanDiff16x8_8u32s_C1R}) {
    EXPECT_EQ(form(nullptr, 16, block, 17, sums, variances, means, 0), StatusNullPointer);
    EXPECT_EQ(form(block, 16, nullptr, 17, sums, variances, means, 0), StatusNullPointer);
    EXPECT_EQ(form(block, 16, block, 17, nullptr, variances, means, 0), StatusNullPointer);
    EXPECT_EQ(form(block, 16, block, 17, sums, nullptr, means, 0), StatusNullPointer);
    // Code 2 is one that the 16x16 form refuses, so a null-pointer status here proves which check
    // comes first.
    EXPECT_EQ(form(block, 16, block, 17, sums, variances, nullptr, 2), StatusNullPointer);  // before the code
  }
  EXPECT_EQ(variance, 12345);
  EXPECT_EQ(sum, 12345);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(variances[k] + means[k], 14);
}

}  // namespace
}  // namespace oxavc::test
