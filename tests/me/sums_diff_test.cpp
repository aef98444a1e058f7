// Sub-block sums and differences, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/me_blocks.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Checks the functions that subtract a prediction from a source block and return one sum for each
// 4x4 sub-block, with the differences themselves as an optional output. The table-driven test
// compares both outputs with the reference model, and a further test does the same for interleaved
// two-channel sources against two separate predictions. The examples fix the order of sums and
// differences and the wrapping of 16-bit samples. The last test shows that a missing required
// pointer leaves the output buffers as they were.
template <class Sample, class Sum>
using SumsDiff = PrimStatus(const Sample*, int32_t, const Sample*, int32_t, Sum*, int16_t*);

// One table row. Sum depends on the sample size: 16 byte differences reach at most 4080 in
// magnitude and fit int16_t, while 16 wrapped 16-bit differences can reach -524288 and need
// int32_t.
template <class Sample, class Sum>
struct Member {
  const char* name;
  SumsDiff<Sample, Sum>* function;
  // The size is the edge of the square block in samples, and bits is the depth passed to the
  // random fill.
  int size, bits;
};
constexpr Member<uint8_t, int16_t> kByteForms[] = {{"SumsDiff16x16", oxaiSumsDiff16x16Blocks4x4_8u16s_C1, 16, 8},
                                                   {"SumsDiff8x8", oxaiSumsDiff8x8Blocks4x4_8u16s_C1, 8, 8}};
constexpr Member<uint16_t, int32_t> kWordForms[] = {
    {"SumsDiff16x16_16u", oxaiSumsDiff16x16Blocks4x4_16u32s_C1R, 16, 16},
    {"SumsDiff8x8_16u", oxaiSumsDiff8x8Blocks4x4_16u32s_C1R, 8, 16}};

// Every layout and fill, with and without differences; the 16-bit forms also with odd steps, whose
// lowest bit is ignored: the rows lie at the step less one.
template <class Sample, class Sum>
void expectMatchesModel(const Member<Sample, Sum>& m) {
  Random random(81);
  // A 4x4 sub-block covers 16 samples, so a 16x16 block has 16 sums and an 8x8 block has 4.
  const int rowBytes = m.size * int(sizeof(Sample)), sums = m.size * m.size / 16;
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills)
      for (bool withDifferences : {true, false})
        for (int oddStep = 0; oddStep <= (sizeof(Sample) == 2); ++oddStep) {
          SCOPED_TRACE(::testing::Message()
                       << m.name << ", " << describe(layout) << ", " << nameOf(fill)
                       << (withDifferences ? "" : ", no differences") << (oddStep ? ", odd steps" : ""));
          // 16-bit forms ignore the steps' lowest bits, so their rows lie an even distance apart.
          const auto blockOf = [&](const Layout& l) {
            // Clearing the lowest bit turns a padding of 5 into 4. Without it a 16-bit block could
            // have rows an odd distance apart, which the function would never address.
            const int step = rowBytes + (sizeof(Sample) == 2 ? l.padding & ~1 : l.padding);
            return GuardedBlock(rowBytes, m.size, l.upwards ? -step : step, l.edge);
          };
          GuardedBlock source = blockOf(layout);
          GuardedBlock prediction = blockOf(kLayouts[(&layout - kLayouts + 1) % 4]);
          // The functions take no step for the differences, so these form one packed run: 512
          // bytes for a 16x16 block, 128 for an 8x8 one.
          GuardedBlock differences(2 * m.size * m.size, 1, 2 * m.size * m.size, layout.edge);
          random.fill<Sample>(source, fill, m.bits);
          random.fill<Sample>(prediction, fill, m.bits);
          differences.poison();
          // The odd step one above the rows' distance names it: 35 acts as 34, -33 as -34.
          const auto stepOf = [&](const GuardedBlock& b) { return b.step() + oddStep; };
          // The extra element at the end catches a sum written too far. In the byte forms no real
          // sum can equal 0x5A5A, which is 23130.
          std::vector<Sum> got(sums + 1, Sum(0x5A5A)), expected(sums);
          std::vector<int16_t> expectedDifferences(m.size * m.size);
          // The function gets the possibly odd steps while the model below gets the true row
          // distance, so equal results show that the lowest bit was dropped.
          ASSERT_EQ(m.function(source.as<Sample>(), stepOf(source), prediction.as<Sample>(), stepOf(prediction),
                               got.data(), withDifferences ? differences.as<int16_t>() : nullptr),
                    StatusOk);
          model::sumsDiff(source.as<Sample>(), source.step(), prediction.as<Sample>(), prediction.step(), m.size,
                          expected.data(), expectedDifferences.data());
          EXPECT_EQ(got.back(), Sum(0x5A5A));
          // The guard element has to go before the vectors are compared, as expected is one
          // shorter.
          got.pop_back();
          EXPECT_EQ(got, expected);
          if (withDifferences) {
            // The model's differences are copied into bytes because the block hands its contents
            // out as bytes.
            std::vector<uint8_t> bytes(expectedDifferences.size() * 2);
            std::memcpy(bytes.data(), expectedDifferences.data(), bytes.size());
            ASSERT_TRUE(sameSamples(bytes, differences.bytes(), 2 * m.size));
          } else {
            ASSERT_TRUE(differences.gapsIntact());
            // With a null pointer passed, the function had no way to name this block, so its
            // poison must be whole.
            for (uint8_t byte : differences.bytes()) ASSERT_EQ(byte, kPoison);
          }
        }
}

TEST(SumsDiff, MatchesModel) {
  for (const auto& m : kByteForms) expectMatchesModel(m);
  for (const auto& m : kWordForms) expectMatchesModel(m);
}

// Two channels against split planes; steps of both signs; differences only when both planes are given.
TEST(SumsDiff, TwoChannelsEqualOneChannelModelOnSplitPlanes) {
  Random random(82);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills)
      for (int given = 0; given < 4; ++given) {
        SCOPED_TRACE(::testing::Message() << describe(layout) << ", " << nameOf(fill) << ", planes given " << given);
        // The source interleaves two channels, 16 bytes for 8 pairs, while each prediction is a
        // plane of its own, 8 bytes wide.
        GuardedBlock source = blockFor(layout, 16, 8);
        GuardedBlock first = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], 8, 8);
        GuardedBlock second = blockFor(kLayouts[(&layout - kLayouts + 2) % 4], 8, 8);
        GuardedBlock firstDifferences(128, 1, 128), secondDifferences(128, 1, 128, Edge::Start);
        for (const GuardedBlock* b : {&source, &first, &second}) random.fill<uint8_t>(*b, fill);
        firstDifferences.poison(), secondDifferences.poison();
        int16_t sums[2][4];
        ASSERT_EQ(oxaiSumsDiff8x8Blocks4x4_8u16s_C2P2(source.origin(), source.step(), first.origin(), first.step(),
                                                      second.origin(), second.step(), sums[0],
                                                      given & 1 ? firstDifferences.as<int16_t>() : nullptr, sums[1],
                                                      given & 2 ? secondDifferences.as<int16_t>() : nullptr),
                  StatusOk);
        const GuardedBlock* predictions[2] = {&first, &second};
        const GuardedBlock* outputs[2] = {&firstDifferences, &secondDifferences};
        for (int channel = 0; channel < 2; ++channel) {
          int16_t expected[4];
          std::vector<int16_t> differences(64);
          // The model walks the interleaved source by 2 from the channel's first sample; the
          // prediction is read as a plain plane.
          model::sumsDiff(source.origin(), source.step(), predictions[channel]->origin(), predictions[channel]->step(),
                          8, expected, differences.data(), 2, channel);
          // Copying the arrays into vectors compares their contents instead of their addresses.
          EXPECT_EQ(std::vector<int16_t>(sums[channel], sums[channel] + 4),
                    std::vector<int16_t>(expected, expected + 4));
          const std::vector<uint8_t> written = outputs[channel]->bytes();
          // With only one plane given, neither is written, not even the one whose pointer is
          // valid. The 128 bytes are 64 differences of two bytes.
          if (given == 3) ASSERT_EQ(std::memcmp(written.data(), differences.data(), 128), 0) << "channel " << channel;
          else
            for (uint8_t byte : written) ASSERT_EQ(byte, kPoison);
        }
      }
}

TEST(SumsDiff, Examples) {
  std::vector<uint8_t> white(256, 255), black(256, 0);
  std::vector<int16_t> sums(16), differences(256);
  ASSERT_EQ(oxaiSumsDiff16x16Blocks4x4_8u16s_C1(black.data(), 16, white.data(), 16, sums.data(), differences.data()),
            StatusOk);
  // Source minus prediction, 16 times -255.
  EXPECT_EQ(sums, std::vector<int16_t>(16, -4080));
  std::vector<uint8_t> spot(256, 0);
  // Row 5, column 9 lies in sub-block row 1, column 2, so its sum is number 1 * 4 + 2 = 6.
  // Differences are stored sub-block by sub-block: 6 * 16 = 96, plus 5 for row 1, column 1 inside
  // it, gives 101, where plain row order would give 89.
  spot[5 * 16 + 9] = 7;
  ASSERT_EQ(oxaiSumsDiff16x16Blocks4x4_8u16s_C1(spot.data(), 16, black.data(), 16, sums.data(), differences.data()),
            StatusOk);
  EXPECT_EQ(sums[6], 7);
  EXPECT_EQ(differences[101], 7);
  std::vector<uint16_t> high(64, 32768), low(64, 0), top(64, 65535);
  std::vector<int32_t> wide(4);
  ASSERT_EQ(oxaiSumsDiff8x8Blocks4x4_16u32s_C1R(high.data(), 16, low.data(), 16, wide.data(), differences.data()),
            StatusOk);
  // Each difference of 32768 wraps to -32768 before it is added, and 16 of them make -524288.
  EXPECT_EQ(wide, std::vector<int32_t>(4, -524288));
  EXPECT_EQ(differences[0], -32768);
  // 0 - 65535 wraps to 1, so each sum is 16. The prediction's step of 17 acts as 16, and the null
  // last argument only leaves out the differences.
  ASSERT_EQ(oxaiSumsDiff8x8Blocks4x4_16u32s_C1R(low.data(), 16, top.data(), 17, wide.data(), nullptr), StatusOk);
  EXPECT_EQ(wide, std::vector<int32_t>(4, 16));
}

TEST(SumsDiff, NullPointersWriteNothing) {
  // Equal inputs would give sums and differences of 0, so any write would replace a 9.
  std::vector<uint8_t> bytes(256, 3);
  std::vector<uint16_t> words(256, 3);
  std::vector<int16_t> sums(16, 9), differences(256, 9), other(64, 9);
  std::vector<int32_t> wide(16, 9);
  for (const auto& m : kByteForms) {
    EXPECT_EQ(m.function(nullptr, 16, bytes.data(), 16, sums.data(), differences.data()), StatusNullPointer);
    EXPECT_EQ(m.function(bytes.data(), 16, nullptr, 16, sums.data(), differences.data()), StatusNullPointer);
    EXPECT_EQ(m.function(bytes.data(), 16, bytes.data(), 16, nullptr, differences.data()), StatusNullPointer);
  }
  for (const auto& m : kWordForms)
    EXPECT_EQ(m.function(words.data(), 32, words.data(), 32, nullptr, differences.data()), StatusNullPointer);
  const uint8_t* b = bytes.data();
  int16_t *s = sums.data(), *d = differences.data(), *o = other.data();
  // These calls drop one required pointer at a time: the source, either prediction or either sums
  // array. Both difference pointers stay valid, so they cannot be the reason for the refusal.
  EXPECT_EQ(oxaiSumsDiff8x8Blocks4x4_8u16s_C2P2(nullptr, 16, b, 8, b, 8, s, d, s, o), StatusNullPointer);
  EXPECT_EQ(oxaiSumsDiff8x8Blocks4x4_8u16s_C2P2(b, 16, nullptr, 8, b, 8, s, d, s, o), StatusNullPointer);
  EXPECT_EQ(oxaiSumsDiff8x8Blocks4x4_8u16s_C2P2(b, 16, b, 8, b, 8, nullptr, d, s, o), StatusNullPointer);
  EXPECT_EQ(oxaiSumsDiff8x8Blocks4x4_8u16s_C2P2(b, 16, b, 8, nullptr, 8, s, d, s, o), StatusNullPointer);
  EXPECT_EQ(oxaiSumsDiff8x8Blocks4x4_8u16s_C2P2(b, 16, b, 8, b, 8, s, d, nullptr, o), StatusNullPointer);
  // Pointers let the loop visit the three vectors without copying them.
  for (auto* v : {&sums, &differences, &other})
    for (int16_t value : *v) ASSERT_EQ(value, 9);
  for (int32_t value : wide) ASSERT_EQ(value, 9);
}

}  // namespace
}  // namespace oxavc::test
