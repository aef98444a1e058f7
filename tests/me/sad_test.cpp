// Whole-block SAD, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <vector>

#include "models/me.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Checks the whole-block SAD functions against the reference model for byte, 16-bit and
// two-channel samples. Tables pair a function with its block size, and the table-driven tests run
// them over layouts, fills and, where the form takes one, mcType codes. The reference block is
// sized for the extra column or row that a half-sample position reads. The remaining tests work
// through rounding and large differences by hand and pin the status of refused calls. Steps are in
// bytes, also for 16-bit samples.
template <class Sample>
using TypedSad = PrimStatus(const Sample*, int32_t, const Sample*, int32_t, int32_t*, int32_t);
using PlainSad = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t*);

// One table row. TypedSad names a function type, so the member holds a pointer to it. Width and
// height are in samples; callers multiply the width by sizeof(Sample) to get bytes.
template <class Sample>
struct Member {
  const char* name;
  TypedSad<Sample>* function;
  int width, height;
};
constexpr Member<uint8_t> kByteSads[] = {{"SAD16x16", oxaiSAD16x16_8u32s, 16, 16},
                                         {"SAD16x8", oxaiSAD16x8_8u32s_C1R, 16, 8},
                                         {"SAD8x8", oxaiSAD8x8_8u32s_C1R, 8, 8}};
constexpr Member<uint16_t> kWordSads[] = {{"SAD16x16_16u", oxaiSAD16x16_16u32s_C1R, 16, 16},
                                          {"SAD8x8_16u", oxaiSAD8x8_16u32s_C1R, 8, 8},
                                          {"SAD4x4_16u", oxaiSAD4x4_16u32s_C1R, 4, 4}};
// These forms take no mcType, so their signature does not fit Member.
constexpr struct {
  const char* name;
  PlainSad* function;
  int width, height;
} kWholeSampleSads[] = {{"SAD8x16", oxaiSAD8x16_8u32s_C1R, 8, 16},
                        {"SAD8x4", oxaiSAD8x4_8u32s_C1R, 8, 4},
                        {"SAD4x8", oxaiSAD4x8_8u32s_C1R, 4, 8},
                        {"SAD4x4", oxaiSAD4x4_8u32s, 4, 4}};

// mcType codes outside 0..15 are masked to code & 12, like every other selector of the family.
constexpr int kCodes[] = {0, 4, 8, 12, 1, 7, 10, 15, -1, -8, 16, 1 << 30};

template <class Sample>
void expectMatchesModel(const Member<Sample>& member, int bits) {
  Random random(11);
  // Masked with 12, 7 gives 4, 10 and -8 give 8, -1 gives 12, and 16 and 1 << 30 give 0.
  for (int code : kCodes)
    for (const Layout& layout : kLayouts)
      for (Fill fill : kAllFills) {
        SCOPED_TRACE(::testing::Message() << member.name << " mcType " << code << ", " << describe(layout) << ", "
                                          << nameOf(fill) << ", " << bits << " bits");
        // A half-sample position reads beyond the block, so the reference grows by dx columns and
        // dy rows and by no more, which puts a longer read outside it.
        const int dx = model::mcDx(code), dy = model::mcDy(code);
        GuardedBlock source = blockFor(layout, member.width * int(sizeof(Sample)), member.height);
        // The pointer difference is the index of the current layout. It holds only while the loop
        // binds layout by reference, since a copy would lie outside kLayouts. Adding 1 modulo 4
        // pairs entry 0 with 1 and 3 with 0, so the two blocks never share an entry.
        GuardedBlock reference = blockFor(kLayouts[(&layout - kLayouts + 1) % 4],
                                          (member.width + dx) * int(sizeof(Sample)), member.height + dy);
        random.fill<Sample>(source, fill, bits);
        random.fill<Sample>(reference, fill, bits);
        // A sum of absolute differences is never negative, so -1 left in place cannot pass for a
        // result.
        int32_t result = -1;
        // ASSERT returns from this helper only, so after a bad status the calling test goes on
        // with its next member or depth.
        ASSERT_EQ(member.function(source.as<Sample>(), source.step(), reference.as<Sample>(), reference.step(), &result,
                                  code),
                  StatusOk);
        EXPECT_EQ(result, model::sad(source.as<Sample>(), source.step(), reference.as<Sample>(), reference.step(),
                                     member.width, member.height, code & 12));
      }
}

TEST(WholeBlockSad, BytesMatchModel) {
  for (const auto& member : kByteSads) expectMatchesModel(member, 8);
}

// 16-bit samples give the exact SAD at every depth, 16 bits included: no saturated prediction, no
// difference of 32768 or more added as a negative number.
TEST(WholeBlockSad, WordsMatchModelAtEveryDepth) {
  // At 14 bits the four-sample sum still fits 16 bits, 4 * 16383 + 2 = 65534. At 15 only the
  // two-sample sum does, 2 * 32767 + 1 = 65535, and at 16 neither does.
  for (const auto& member : kWordSads)
    for (int bits : {10, 14, 15, 16}) expectMatchesModel(member, bits);
}

TEST(WholeBlockSad, WholeSampleFormsMatchModel) {
  Random random(12);
  for (const auto& member : kWholeSampleSads)
    for (const Layout& layout : kLayouts)
      for (Fill fill : kAllFills) {
        GuardedBlock source = blockFor(layout, member.width, member.height);
        // Adding 3 modulo 4 picks the entry before the current one. Nothing is interpolated, so
        // the reference is no larger than the source.
        GuardedBlock reference = blockFor(kLayouts[(&layout - kLayouts + 3) % 4], member.width, member.height);
        random.fill<uint8_t>(source, fill);
        random.fill<uint8_t>(reference, fill);
        int32_t result = -1;
        ASSERT_EQ(member.function(source.origin(), source.step(), reference.origin(), reference.step(), &result),
                  StatusOk);
        EXPECT_EQ(result, model::sad(source.origin(), source.step(), reference.origin(), reference.step(), member.width,
                                     member.height, 0))
            << member.name << ", " << describe(layout);
      }
}

TEST(WholeBlockSad, Examples) {
  std::vector<uint8_t> white(17 * 17, 255), black(17 * 17, 0);
  for (int code : {0, 4, 8, 12}) {
    int32_t sad = 0;
    ASSERT_EQ(oxaiSAD16x16_8u32s(white.data(), 17, black.data(), 17, &sad, code), StatusOk);
    EXPECT_EQ(sad, 65280);
  }
  // Samples 0, 0, 0, 1 predict 0 at the four-sample position, never 1.
  uint8_t reference[17 * 17] = {};
  // Odd rows and columns meet once in each 2x2 group. The mean in one step is (0 + 0 + 0 + 1 + 2)
  // >> 2 = 0, while rounding up pair by pair would reach 1 and a SAD of 256.
  for (int y = 1; y < 17; y += 2)
    for (int x = 1; x < 17; x += 2) reference[17 * y + x] = 1;
  std::vector<uint8_t> zero(16 * 16, 0);
  int32_t sad = -1;
  ASSERT_EQ(oxaiSAD16x16_8u32s(zero.data(), 16, reference, 17, &sad, mcHalfHV), StatusOk);
  EXPECT_EQ(sad, 0);

  // A flat 16-bit reference of 20000 predicts 20000 at every position; a difference of 32768 counts
  // as 32768.
  std::vector<uint16_t> flat(5 * 5, 20000), source(4 * 4, 20000);
  for (int code : {0, 4, 8, 12}) {
    ASSERT_EQ(oxaiSAD4x4_16u32s_C1R(source.data(), 8, flat.data(), 10, &sad, code), StatusOk);
    EXPECT_EQ(sad, 0);
  }
  // 52768 still fits uint16_t, but its distance from 20000 would turn into -32768 in an int16_t.
  source[5] = 20000 + 32768;
  ASSERT_EQ(oxaiSAD4x4_16u32s_C1R(source.data(), 8, flat.data(), 10, &sad, mcFullPel), StatusOk);
  EXPECT_EQ(sad, 32768);
  std::vector<uint16_t> top(17 * 17, 65535), none(16 * 16, 0);
  ASSERT_EQ(oxaiSAD16x16_16u32s_C1R(none.data(), 32, top.data(), 34, &sad, mcHalfHV), StatusOk);
  EXPECT_EQ(sad, 256 * 65535);
}

// Two interleaved channels: each predicted from its own samples, each summed apart.
TEST(WholeBlockSad, TwoChannelsEqualOneChannelOnSplitPlanes) {
  Random random(13);
  for (int code : kCodes)
    for (int padding : {0, 5})
      for (Edge edge : {Edge::Start, Edge::End})
        for (Fill fill : kAllFills) {
          const int dx = model::mcDx(code), dy = model::mcDy(code);
          // Eight pairs take 16 bytes a row, and a half-sample column adds a whole pair, hence 2 *
          // dx below.
          GuardedBlock source(16, 8, 16 + padding, edge);
          GuardedBlock reference(16 + 2 * dx, 8 + dy, 18 + padding, edge == Edge::Start ? Edge::End : Edge::Start);
          random.fill<uint8_t>(source, fill);
          random.fill<uint8_t>(reference, fill);
          int32_t sums[2] = {-1, -1};
          ASSERT_EQ(oxaiSAD8x8_8u32s_C2R(source.origin(), source.step(), reference.origin(), reference.step(), &sums[0],
                                         &sums[1], code),
                    StatusOk);
          for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ(sums[channel], model::sad(source.origin(), source.step(), reference.origin(), reference.step(), 8,
                                                8, code & 12, channel, 2))
                << "mcType " << code << " channel " << channel;
        }
}

TEST(WholeBlockSad, TwoChannelExamples) {
  uint8_t source[18 * 9], reference[18 * 9];
  // The comma orders the writes, so source reads the reference value just set. The largest value
  // is 199 + 1, which does not wrap. The step of 18 is even, so odd i is the second channel, with
  // 64 differences of 1.
  for (int i = 0; i < 18 * 9; ++i) reference[i] = uint8_t(i * 7 % 200), source[i] = uint8_t(reference[i] + i % 2);
  int32_t first = -1, second = -1;
  ASSERT_EQ(oxaiSAD8x8_8u32s_C2R(source, 18, reference, 18, &first, &second, mcFullPel), StatusOk);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 64);
  // Both results at one address: the second channel's sum is written last.
  ASSERT_EQ(oxaiSAD8x8_8u32s_C2R(source, 18, reference, 18, &first, &first, mcFullPel), StatusOk);
  EXPECT_EQ(first, 64);
}

TEST(WholeBlockSad, Refusals) {
  uint8_t block[18 * 9] = {};
  uint16_t words[17 * 17] = {};
  int32_t result = 12345, other = 12345;
  for (const auto& member : kByteSads) {
    EXPECT_EQ(member.function(nullptr, 16, block, 16, &result, 0), StatusNullPointer);
    EXPECT_EQ(member.function(block, 16, nullptr, 16, &result, 0), StatusNullPointer);
    EXPECT_EQ(member.function(block, 16, block, 16, nullptr, 0), StatusNullPointer);
  }
  for (const auto& member : kWordSads) EXPECT_EQ(member.function(words, 32, words, 32, nullptr, 12), StatusNullPointer);
  for (const auto& member : kWholeSampleSads)
    EXPECT_EQ(member.function(block, 8, nullptr, 8, &result), StatusNullPointer);
  EXPECT_EQ(oxaiSAD8x8_8u32s_C2R(block, 18, block, 18, &result, nullptr, 0), StatusNullPointer);
  // The null pointer is reported ahead of the zero step in the same call.
  EXPECT_EQ(oxaiSAD8x8_8u32s_C2R(nullptr, 0, block, 18, &result, &other, 0), StatusNullPointer);
  EXPECT_EQ(oxaiSAD8x8_8u32s_C2R(block, 0, block, 18, &result, &other, 0), StatusStepTooSmall);
  // This form refuses a negative step instead of walking the rows upwards.
  EXPECT_EQ(oxaiSAD8x8_8u32s_C2R(block, 18, block, -18, &result, &other, 0), StatusStepTooSmall);
  EXPECT_EQ(result, 12345);
  EXPECT_EQ(other, 12345);
}

}  // namespace
}  // namespace oxavc::test
