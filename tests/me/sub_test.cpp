// Block subtraction, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "models/me_blocks.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Checks block subtraction, which writes 16-bit differences and in one form also a SAD, against
// the reference model. A shared helper prepares the blocks, hands them to a callback that makes
// the actual call, then compares the differences, the gaps between rows and the SAD if one came
// back. The other tests cover how differences wrap to 16 bits and that a null pointer leaves the
// outputs unwritten. Steps are in bytes for inputs and differences alike.
template <class Sample>
using Subtract = PrimStatus(const Sample*, int32_t, const Sample*, int32_t, int16_t*, int32_t);

// One table row, with width and height in samples. SubSAD8x8 takes one more argument than this
// signature and is called on its own.
template <class Sample>
struct Member {
  const char* name;
  Subtract<Sample>* function;
  int width, height;
};
constexpr Member<uint8_t> kByteForms[] = {{"Sub16x16", oxaiSub16x16_8u16s_C1R, 16, 16},
                                          {"Sub8x8", oxaiSub8x8_8u16s_C1R, 8, 8},
                                          {"Sub4x4", oxaiSub4x4_8u16s_C1R, 4, 4}};
constexpr Member<uint16_t> kWordForms[] = {{"Sub8x8_16u", oxaiSub8x8_16u16s_C1R, 8, 8},
                                           {"Sub4x4_16u", oxaiSub4x4_16u16s_C1R, 4, 4}};

// Runs one member on every layout and fill; `call` makes the call and returns the SAD it gave, if any.
template <class Sample, class Call>
void expectMatchesModel(const char* name, int width, int height, int bits, Call&& call) {
  Random random(41);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills) {
      SCOPED_TRACE(::testing::Message() << name << ", " << describe(layout) << ", " << nameOf(fill));
      // Input rows scale with the sample size, while a difference takes two bytes whatever the
      // input, hence 2 * width further down.
      const int rowBytes = width * int(sizeof(Sample));
      GuardedBlock a = blockFor(layout, rowBytes, height);
      // Offsets 1 and 2 modulo 4 give the three blocks three different layouts. The index needs
      // layout to be a reference into kLayouts.
      GuardedBlock b = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], rowBytes, height);
      GuardedBlock difference = blockFor(kLayouts[(&layout - kLayouts + 2) % 4], 2 * width, height);
      random.fill<Sample>(a, fill, bits);
      random.fill<Sample>(b, fill, bits);
      // This must come before the call: samples the function skips then keep the poison, and the
      // gap check has a known pattern to look for.
      difference.poison();
      // The step equals the row length, so the model's output has no gaps.
      GuardedBlock expected(2 * width, height, 2 * width);
      const int32_t sad = model::sub(a.as<Sample>(), a.step(), b.as<Sample>(), b.step(), expected.as<int16_t>(),
                                     2 * width, width, height);
      // The condition tests whether a value is present, not whether it is nonzero, so a SAD of 0
      // for equal blocks is still compared.
      if (const std::optional<int32_t> given = call(a, b, difference)) {
        EXPECT_EQ(*given, sad);
      }
      ASSERT_TRUE(sameSamples(expected.bytes(), difference.bytes(), 2 * width));
      ASSERT_TRUE(difference.gapsIntact());
    }
}

TEST(BlockSubtraction, MatchesModel) {
  // Sample appears in no parameter of the helper and cannot be deduced, so it is spelled out.
  for (const auto& m : kByteForms)
    expectMatchesModel<uint8_t>(m.name, m.width, m.height, 8, [&](auto& a, auto& b, auto& d) {
      // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda must
      // return an optional.
      EXPECT_EQ(m.function(a.origin(), a.step(), b.origin(), b.step(), d.template as<int16_t>(), d.step()), StatusOk);
      return std::optional<int32_t>{};
    });
  for (const auto& m : kWordForms)
    for (int bits : {10, 16})
      expectMatchesModel<uint16_t>(m.name, m.width, m.height, bits, [&](auto& a, auto& b, auto& d) {
        EXPECT_EQ(m.function(a.template as<uint16_t>(), a.step(), b.template as<uint16_t>(), b.step(),
                             d.template as<int16_t>(), d.step()),
                  StatusOk);
        return std::optional<int32_t>{};
      });
  expectMatchesModel<uint8_t>("SubSAD8x8", 8, 8, 8, [](auto& a, auto& b, auto& d) {
    int32_t sad = -1;
    EXPECT_EQ(
        oxaiSubSAD8x8_8u16s_C1R(a.origin(), a.step(), b.origin(), b.step(), d.template as<int16_t>(), d.step(), &sad),
        StatusOk);
    return std::optional<int32_t>{sad};
  });
}

TEST(BlockSubtraction, Examples) {
  // Differences are kept modulo 65536: 65535 becomes -1, -65535 becomes 1 and 32768 becomes
  // -32768, while -1000 fits as it is.
  const struct {
    uint16_t a, b;
    int16_t expected;
  } words[] = {{65535, 0, -1}, {0, 65535, 1}, {32768, 0, -32768}, {1000, 2000, -1000}};
  for (const auto& c : words) {
    std::vector<uint16_t> a(64, c.a), b(64, c.b);
    std::vector<int16_t> d(64);
    ASSERT_EQ(oxaiSub8x8_16u16s_C1R(a.data(), 16, b.data(), 16, d.data(), 16), StatusOk);
    EXPECT_EQ(d[63], c.expected) << c.a << " - " << c.b;
    ASSERT_EQ(oxaiSub4x4_16u16s_C1R(a.data(), 8, b.data(), 8, d.data(), 8), StatusOk);
    EXPECT_EQ(d[15], c.expected) << c.a << " - " << c.b;
  }
  std::vector<uint8_t> white(64, 255), black(64, 0);
  std::vector<int16_t> d(64);
  int32_t sad = -1;
  ASSERT_EQ(oxaiSubSAD8x8_8u16s_C1R(white.data(), 8, black.data(), 8, d.data(), 16, &sad), StatusOk);
  // 64 samples times 255.
  EXPECT_EQ(sad, 16320);
  EXPECT_EQ(d[0], 255);
  ASSERT_EQ(oxaiSubSAD8x8_8u16s_C1R(black.data(), 8, white.data(), 8, d.data(), 16, &sad), StatusOk);
  // The difference is signed, first minus second, and -255 needs more than 8 bits.
  EXPECT_EQ(d[63], -255);
}

// A null SAD pointer is refused like the others, before the differences are written.
TEST(BlockSubtraction, NullPointersWriteNothing) {
  std::vector<uint8_t> bytes(256, 1);
  std::vector<uint16_t> words(64, 1);
  // The inputs are equal, so a written difference would be 0 and stand out against this pattern.
  std::vector<int16_t> d(256, int16_t(0x5A5A));
  int32_t sad = 12345;
  for (const auto& m : kByteForms) {
    EXPECT_EQ(m.function(nullptr, 16, bytes.data(), 16, d.data(), 32), StatusNullPointer);
    EXPECT_EQ(m.function(bytes.data(), 16, nullptr, 16, d.data(), 32), StatusNullPointer);
    EXPECT_EQ(m.function(bytes.data(), 16, bytes.data(), 16, nullptr, 32), StatusNullPointer);
  }
  for (const auto& m : kWordForms) {
    EXPECT_EQ(m.function(nullptr, 16, words.data(), 16, d.data(), 16), StatusNullPointer);
    EXPECT_EQ(m.function(words.data(), 16, words.data(), 16, nullptr, 16), StatusNullPointer);
  }
  EXPECT_EQ(oxaiSubSAD8x8_8u16s_C1R(bytes.data(), 8, bytes.data(), 8, d.data(), 16, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiSubSAD8x8_8u16s_C1R(bytes.data(), 8, nullptr, 8, d.data(), 16, &sad), StatusNullPointer);
  EXPECT_EQ(sad, 12345);
  for (int16_t value : d) ASSERT_EQ(value, int16_t(0x5A5A));
}

}  // namespace
}  // namespace oxavc::test
