// Frame and field activity, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <vector>

#include "models/me_metrics.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

template <class Sample>
void expectMatchesModel(PrimStatus (*form)(const Sample*, int32_t, int32_t*, int32_t*)) {
  // The sample type follows from the function passed in, so the same body checks the 8-bit and the
  // 16-bit form. The block width is scaled by the sample size because layouts work in bytes.
  Random random(61);
  for (const Layout& layout : kLayouts)
    for (Fill fill : kAllFills) {
      SCOPED_TRACE(::testing::Message() << sizeof(Sample) * 8 << "-bit, " << describe(layout) << ", " << nameOf(fill));
      GuardedBlock block = blockFor(layout, 16 * sizeof(Sample), 16);
      random.fill<Sample>(block, fill);
      int32_t frame = -1, field = -1, expectedFrame, expectedField;
      ASSERT_EQ(form(block.as<Sample>(), block.step(), &frame, &field), StatusOk);
      // The model returns its two results through the last two arguments, which is why they have
      // no initial value.
      model::frameField(block.as<Sample>(), block.step(), expectedFrame, expectedField);
      EXPECT_EQ(frame, expectedFrame);
      EXPECT_EQ(field, expectedField);
    }
}

TEST(FrameField, MatchesModel) {
  expectMatchesModel(oxaiFrameFieldSAD16x16_8u32s_C1R);
  expectMatchesModel(oxaiFrameFieldSAD16x16_16s32s_C1R);
}

// Rows given by a function of the row number.
template <class Sample>
std::pair<int32_t, int32_t> ofRows(PrimStatus (*form)(const Sample*, int32_t, int32_t*, int32_t*), int (*row)(int)) {
  std::vector<Sample> block(256);
  // Dividing by 16 gives the row, so all 16 samples of a row are equal and each pair of rows adds
  // 16 times its difference.
  for (int i = 0; i < 256; ++i) block[i] = Sample(row(i / 16));
  int32_t frame = -1, field = -1;
  // This has to be an EXPECT: a fatal ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(form(block.data(), 16 * sizeof(Sample), &frame, &field), StatusOk);
  return {frame, field};
}

TEST(FrameField, Examples) {
  using Result = std::pair<int32_t, int32_t>;
  const auto bytes = oxaiFrameFieldSAD16x16_8u32s_C1R;
  const auto words = oxaiFrameFieldSAD16x16_16s32s_C1R;
  // The frame measure compares adjacent rows and leaves out the pair 7 and 8, so 14 pairs of 16
  // samples make 224 differences. The field measure compares rows two apart, which are equal here.
  EXPECT_EQ(ofRows(bytes, [](int y) { return y % 2 ? 255 : 0; }), Result(224 * 255, 0));
  // Rows change after 1, 3, 5 and so on up to 13. That is seven changes, of which the one between
  // rows 7 and 8 is left out, so six remain. Rows two apart always differ.
  EXPECT_EQ(ofRows(bytes, [](int y) { return y / 2 % 2 ? 255 : 0; }), Result(6 * 16 * 255, 224 * 255));
  // In the field measure only the pairs 6, 8 and 7, 9 cross the step: 2 * 16 * 255 = 8160.
  EXPECT_EQ(ofRows(bytes, [](int y) { return y < 8 ? 0 : 255; }), Result(0, 8160));  // rows 7, 8 skipped
  // Differences are taken in 16 bits: 32767 - (-32768) = 65535 wraps to -1, so each sample adds 1
  // and not 65535.
  EXPECT_EQ(ofRows(words, [](int y) { return y % 2 ? 32767 : -32768; }), Result(224, 0));
  EXPECT_EQ(ofRows(words, [](int y) { return y < 8 ? 0 : 1000; }), Result(0, 32000));
  // The sums are exact, not reduced modulo 65536.
  EXPECT_EQ(ofRows(words, [](int y) { return y % 2 ? 16384 : 0; }), Result(56 * 65536, 0));
  EXPECT_EQ(ofRows(words, [](int y) { return y % 2 ? 255 : -255; }), Result(224 * 510, 0));
  // A difference of 32768 wraps to -32768, and its magnitude must still count as 32768, although
  // that does not fit in a signed 16-bit value.
  EXPECT_EQ(ofRows(words, [](int y) { return y % 2 ? 16384 : -16384; }), Result(224 * 32768, 0));
  // Both results at one address: the frame measure is written first, the field measure last.
  std::vector<uint8_t> halves(256);
  // The first 128 samples are rows 0 to 7, so this is the step pattern from above with a frame
  // measure of 0 and a field measure of 8160. The two differ, so the value left behind shows which
  // was stored last.
  for (int i = 0; i < 256; ++i) halves[i] = uint8_t(i < 128 ? 0 : 255);
  int32_t both = -1;
  ASSERT_EQ(oxaiFrameFieldSAD16x16_8u32s_C1R(halves.data(), 16, &both, &both), StatusOk);
  EXPECT_EQ(both, 8160);
}

TEST(FrameField, Refusals) {
  uint8_t bytes[256] = {};
  int16_t words[256] = {};
  // Both results start with a marker, because a refusal must also leave the result whose pointer
  // is valid untouched.
  int32_t frame = 12345, field = 12345;
  EXPECT_EQ(oxaiFrameFieldSAD16x16_8u32s_C1R(nullptr, 16, &frame, &field), StatusNullPointer);
  EXPECT_EQ(oxaiFrameFieldSAD16x16_8u32s_C1R(bytes, 16, &frame, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiFrameFieldSAD16x16_16s32s_C1R(words, 32, nullptr, &field), StatusNullPointer);
  EXPECT_EQ(frame, 12345);
  EXPECT_EQ(field, 12345);
}

}  // namespace
}  // namespace oxavc::test
