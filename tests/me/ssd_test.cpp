// Squared differences against one or two half-sample predictions, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <vector>

#include "models/me_metrics.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Ssd = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*, int32_t);

// SqrDiff16x16 in the SSD's argument order, so that one table covers all three.
PrimStatus sqrDiff16x16(const uint8_t* src, int32_t srcStep, const uint8_t* ref, int32_t refStep, int32_t* result,
                        int32_t mcType) {
  return oxaiSqrDiff16x16_8u32s(src, srcStep, ref, refStep, mcType, result);
}

// One row per form. The blocks are square, so a single size in samples, here also bytes, serves as
// width and height.
constexpr struct {
  const char* name;
  Ssd* function;
  int size;
  bool masksCode;  // SSD masks mcType & 12; SqrDiff16x16 takes the four codes only
} kForms[] = {{"SSD4x4", oxaiSSD4x4_8u32s_C1R, 4, true},
              {"SSD8x8", oxaiSSD8x8_8u32s_C1R, 8, true},
              {"SqrDiff16x16", sqrDiff16x16, 16, false}};

// The last six codes have bits outside 12, which is where the two kinds of form part.
constexpr int kCodes[] = {0, 4, 8, 12, 1, 7, 10, 15, -1, 16};

TEST(SquaredDifference, OneReferenceMatchesModel) {
  Random random(51);
  for (const auto& form : kForms)
    for (int code : kCodes)
      for (const Layout& layout : kLayouts)
        for (Fill fill : kAllFills) {
          SCOPED_TRACE(::testing::Message()
                       << form.name << " mcType " << code << ", " << describe(layout) << ", " << nameOf(fill));
          // Code 7 leaves 3 after & ~12 and 16 leaves 16, so a form that does not mask must refuse
          // both; 0, 4, 8 and 12 leave nothing.
          const bool allowed = form.masksCode || (code & ~12) == 0;
          // A refused code has no prediction, so its reference gets no extra row or column.
          const int dx = allowed ? model::mcDx(code) : 0, dy = allowed ? model::mcDy(code) : 0;
          GuardedBlock source = blockFor(layout, form.size, form.size);
          // The index comes from the element's address, so layout must stay a reference into
          // kLayouts.
          GuardedBlock reference = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], form.size + dx, form.size + dy);
          random.fill<uint8_t>(source, fill);
          random.fill<uint8_t>(reference, fill);
          // A sum of squares is never negative, so -7 reveals a missing result after success and
          // proves an untouched one after a refusal.
          int32_t result = -7;
          const PrimStatus status =
              form.function(source.origin(), source.step(), reference.origin(), reference.step(), &result, code);
          if (!allowed) {
            EXPECT_EQ(status, StatusArgNotAllowed);
            EXPECT_EQ(result, -7);
            // There is no sum to compare after a refusal, and the remaining fills still run.
            continue;
          }
          ASSERT_EQ(status, StatusOk);
          EXPECT_EQ(result, model::ssd(source.origin(), source.step(), reference.origin(), reference.step(), form.size,
                                       form.size, code & 12));
        }
}

TEST(SquaredDifference, TwoReferencesMatchModel) {
  Random random(52);
  // 13 and 1 carry bits outside 12 and still expect StatusOk, so this function masks its codes
  // although SqrDiff16x16 refuses them.
  for (int forwardType : {0, 4, 8, 12, 13})
    for (int backwardType : {0, 4, 8, 12, 1})
      for (Fill fill : kAllFills) {
        SCOPED_TRACE(::testing::Message() << "mcTypes " << forwardType << ", " << backwardType << ", " << nameOf(fill));
        // Sums of the multiples of four select layout 0, a single 13 or 1 selects layout 1, and
        // both together select 14 % 4 = 2.
        const Layout& layout = kLayouts[(forwardType + backwardType) % 4];
        GuardedBlock source = blockFor(layout, 16, 16);
        // Each reference is sized by its own type, so one may need an extra column while the other
        // needs an extra row.
        GuardedBlock forward = blockFor(kLayouts[1], 16 + model::mcDx(forwardType), 16 + model::mcDy(forwardType));
        GuardedBlock backward = blockFor(kLayouts[2], 16 + model::mcDx(backwardType), 16 + model::mcDy(backwardType));
        // Going through pointers fills the three blocks themselves, in this order from one
        // generator.
        for (GuardedBlock* block : {&source, &forward, &backward}) random.fill<uint8_t>(*block, fill);
        int32_t result = -1;
        ASSERT_EQ(oxaiSqrDiff16x16B_8u32s(source.origin(), source.step(), forward.origin(), forward.step(), forwardType,
                                          backward.origin(), backward.step(), backwardType, &result),
                  StatusOk);
        EXPECT_EQ(result, model::ssdTwoReferences(source.origin(), source.step(), forward.origin(), forward.step(),
                                                  forwardType, backward.origin(), backward.step(), backwardType));
      }
}

// Rounding of the predictions: halves up, the four-sample mean exact.
TEST(SquaredDifference, Examples) {
  std::vector<uint8_t> zero(17 * 17, 0), white(17 * 17, 255), rows(17 * 17), corner(17 * 17, 0), ones(16 * 16, 1);
  // Dividing by the row length gives the row number, so even rows hold 0 and odd rows 1.
  for (int i = 0; i < 17 * 17; ++i) rows[i] = uint8_t(i / 17 % 2);
  for (int y = 1; y < 17; y += 2)
    for (int x = 1; x < 17; x += 2) corner[17 * y + x] = 1;  // each 2x2 group 0, 0, 0, 1
  int32_t result = -1;
  for (int code : {0, 4, 8, 12}) {
    // Black minus white here and white minus black below: the sign must vanish in the square. The
    // larger total, 16646400, fits int32_t.
    ASSERT_EQ(oxaiSqrDiff16x16_8u32s(zero.data(), 17, white.data(), 17, code, &result), StatusOk);
    EXPECT_EQ(result, 256 * 255 * 255);
    ASSERT_EQ(oxaiSSD8x8_8u32s_C1R(white.data(), 17, zero.data(), 17, &result, code), StatusOk);
    EXPECT_EQ(result, 64 * 255 * 255);
  }
  // Any two neighbouring rows hold 0 and 1, and (0 + 1 + 1) >> 1 = 1, so 256 samples differ by 1.
  // Rounding down would give 0.
  ASSERT_EQ(oxaiSqrDiff16x16_8u32s(zero.data(), 17, rows.data(), 17, mcHalfV, &result), StatusOk);
  EXPECT_EQ(result, 256);
  // (0 + 0 + 0 + 1 + 2) >> 2 = 0, so the lone 1 in a group disappears.
  ASSERT_EQ(oxaiSSD4x4_8u32s_C1R(zero.data(), 17, corner.data(), 17, &result, mcHalfHV), StatusOk);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(oxaiSqrDiff16x16B_8u32s(zero.data(), 17, zero.data(), 17, 0, ones.data(), 16, 0, &result), StatusOk);
  EXPECT_EQ(result, 256);  // (0 + 1 + 1) >> 1
}

TEST(SquaredDifference, Refusals) {
  uint8_t block[17 * 17] = {};
  int32_t result = 12345;
  for (const auto& form : kForms) {
    EXPECT_EQ(form.function(nullptr, 16, block, 17, &result, 0), StatusNullPointer);
    EXPECT_EQ(form.function(block, 16, nullptr, 17, &result, 0), StatusNullPointer);
    // Code 3 would by itself make SqrDiff16x16 return StatusArgNotAllowed, so the status here
    // shows which check comes first.
    EXPECT_EQ(form.function(block, 16, block, 17, nullptr, 3), StatusNullPointer);  // before the code
  }
  // The forward reference is valid, so this refusal can only come from the backward one.
  EXPECT_EQ(oxaiSqrDiff16x16B_8u32s(block, 16, block, 17, 0, nullptr, 17, 0, &result), StatusNullPointer);
  EXPECT_EQ(oxaiSqrDiff16x16B_8u32s(block, 16, block, 17, 0, block, 17, 0, nullptr), StatusNullPointer);
  EXPECT_EQ(result, 12345);
}

}  // namespace
}  // namespace oxavc::test
