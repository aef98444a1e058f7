// Hadamard metrics, against the transform's definition, in guarded blocks.
#include <gtest/gtest.h>

#include <vector>

#include "models/me_metrics.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using ByteMetric = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*);

// Each row drives one function through the same test loops. A height of 0 is a marker as well as a
// size: modelOf picks its model by it, and the tests put 8 rows in its place.
constexpr struct {
  const char* name;
  ByteMetric* function;
  int width, height;  // 0 for the 8x8 transform
} kSatds[] = {{"SATD4x4", oxaiSATD4x4_8u32s_C1R, 4, 4},       {"SATD4x8", oxaiSATD4x8_8u32s_C1R, 4, 8},
              {"SATD8x4", oxaiSATD8x4_8u32s_C1R, 8, 4},       {"SATD8x8", oxaiSATD8x8_8u32s_C1R, 8, 8},
              {"SATD16x8", oxaiSATD16x8_8u32s_C1R, 16, 8},    {"SATD8x16", oxaiSATD8x16_8u32s_C1R, 8, 16},
              {"SATD16x16", oxaiSATD16x16_8u32s_C1R, 16, 16}, {"SAT8x8D", oxaiSAT8x8D_8u32s_C1R, 8, 0}};

int32_t modelOf(const uint8_t* a, int aStep, const uint8_t* b, int bStep, int width, int height) {
  return height ? model::satd(a, aStep, b, bStep, width, height) : model::sat8x8d(a, aStep, b, bStep);
}

TEST(Hadamard, BytesMatchModel) {
  Random random(41);
  for (const auto& metric : kSatds)
    for (const Layout& layout : kLayouts)
      for (Fill fill : kAllFills) {
        SCOPED_TRACE(::testing::Message() << metric.name << ", " << describe(layout) << ", " << nameOf(fill));
        const int rows = metric.height ? metric.height : 8;
        GuardedBlock a = blockFor(layout, metric.width, rows);
        // The layout's index comes from its address, so the loop must bind layout by reference,
        // not copy it. An offset of 2 modulo 4 gives the second block another layout than the
        // first: entry 3 pairs with entry 1.
        GuardedBlock b = blockFor(kLayouts[(&layout - kLayouts + 2) % 4], metric.width, rows);
        random.fill<uint8_t>(a, fill);
        random.fill<uint8_t>(b, fill);
        // A sum of absolute values is never negative, so -1 shows up a call that returns StatusOk
        // without storing its result.
        int32_t result = -1;
        ASSERT_EQ(metric.function(a.origin(), a.step(), b.origin(), b.step(), &result), StatusOk);
        EXPECT_EQ(result, modelOf(a.origin(), a.step(), b.origin(), b.step(), metric.width, metric.height));
      }
}

// The differences that make every coefficient of a sub-block as large as it can be, (-1)^(y.x) times
// 255 with y.x the parity of the bitwise product of row and column: no stage saturates.
TEST(Hadamard, WorstCasesAndFlatDifferences) {
  std::vector<uint8_t> a(16 * 16), b(16 * 16), white(16 * 16, 255), black(16 * 16, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Row 3, column 5: 3 & 5 is 1, one set bit, so a is 0, b is 255 and the difference is -255.
      // Bit 2 can only flip the sign of a whole 4x4 sub-block, so the same pattern serves the 4x4
      // and the 8x8 transform.
      const bool odd = __builtin_popcount(unsigned(y & x & 7)) % 2;
      a[16 * y + x] = odd ? 0 : 255, b[16 * y + x] = odd ? 255 : 0;
    }
  for (const auto& metric : kSatds) {
    SCOPED_TRACE(metric.name);
    // Here blocks counts 4x4 sub-blocks, 8 for SATD16x8. The 8x8 transform takes the other branch
    // of the expectations and doesn't use it.
    const int rows = metric.height ? metric.height : 8, blocks = metric.width * rows / 16;
    int32_t result = -1;
    ASSERT_EQ(metric.function(a.data(), 16, b.data(), 16, &result), StatusOk);
    // In a 4x4 sub-block all 16 coefficients reach 4 * 255 = 1020, which sum to 16320. In the 8x8
    // transform all 64 reach 8 * 255 = 2040, which sum to 130560, or 8 * 16320.
    EXPECT_EQ(result, metric.height ? blocks * 16320 : 8 * 16320);
    ASSERT_EQ(metric.function(white.data(), 16, black.data(), 16, &result), StatusOk);
    // A flat difference leaves one coefficient that isn't zero, the sum of all differences: 16 *
    // 255 for each 4x4 sub-block, 64 * 255 for the 8x8 transform.
    EXPECT_EQ(result, metric.height ? blocks * 16 * 255 : 64 * 255);
  }
}

TEST(Hadamard, WordsMatchModel) {
  Random random(42);
  for (int bits : {8, 10, 11, 16})
    for (const Layout& layout : kLayouts)
      for (Fill fill : kAllFills) {
        SCOPED_TRACE(::testing::Message() << bits << " bits, " << describe(layout) << ", " << nameOf(fill));
        // Widths and steps are in bytes: 16 bytes hold the 8 words of a row.
        GuardedBlock a = blockFor(layout, 16, 8), b = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], 16, 8);
        random.fill<uint16_t>(a, fill, bits);
        random.fill<uint16_t>(b, fill, bits);
        int32_t result = -1;
        ASSERT_EQ(oxaiSAT8x8D_16u32s_C1R(a.as<uint16_t>(), a.step(), b.as<uint16_t>(), b.step(), &result), StatusOk);
        EXPECT_EQ(result, model::sat8x8d(a.as<uint16_t>(), a.step(), b.as<uint16_t>(), b.step()));
      }
  // Differences wrap to signed 16 bits: 65535 against 0 is -1, 32768 against 0 is -32768.
  const struct {
    uint16_t a, b;
    // Each value is 64 times the magnitude of the wrapped difference, since only the first
    // coefficient remains: 64 * 32768 is 1 << 21.
    int32_t expected;
  } kFlat[] = {{65535, 0, 64}, {32768, 0, 1 << 21}, {1023, 0, 64 * 1023}, {0, 1024, 64 * 1024}};
  for (const auto& flat : kFlat) {
    std::vector<uint16_t> a(64, flat.a), b(64, flat.b);
    int32_t result = -1;
    ASSERT_EQ(oxaiSAT8x8D_16u32s_C1R(a.data(), 16, b.data(), 16, &result), StatusOk);
    EXPECT_EQ(result, flat.expected) << flat.a << " against " << flat.b;
  }
}

TEST(Hadamard, Refusals) {
  uint8_t block[256] = {};
  uint16_t words[64] = {};
  // One value is shared by all the refused calls and checked once at the end, so a store by any of
  // them would show.
  int32_t result = 12345;
  for (const auto& metric : kSatds) {
    EXPECT_EQ(metric.function(nullptr, 16, block, 16, &result), StatusNullPointer);
    EXPECT_EQ(metric.function(block, 16, nullptr, 16, &result), StatusNullPointer);
    EXPECT_EQ(metric.function(block, 16, block, 16, nullptr), StatusNullPointer);
  }
  EXPECT_EQ(oxaiSAT8x8D_16u32s_C1R(words, 16, nullptr, 16, &result), StatusNullPointer);
  EXPECT_EQ(result, 12345);
}

}  // namespace
}  // namespace oxavc::test
