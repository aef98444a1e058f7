// The triangle-filter deinterlacer: whole pictures, slices, and both layouts.
#include <gtest/gtest.h>

#include "oxavc.h"
#include "pictures.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

using Triangle = PrimStatus(const uint8_t*, int32_t, uint8_t*, int32_t, AreaSize, uint32_t, int32_t);

// Each case builds the expected picture from the model's filtered rows plus plain copies of the
// outer rows, then compares it with the filter's output. The loops cross both layouts with small
// and odd widths, the least height of 3, weights up to the largest uint32_t and all five slice
// codes.
TEST(DeinterlaceFilterTriangle, MatchesModel) {
  Random random(51);
  for (int channels : {1, 2})
    for (int w : kWidths)
      for (int h : {3, 4, 7})
        for (uint32_t weight : {0u, 77u, 128u, 256u, 300u, 0xFFFFFFFFu})
          for (int32_t code : {0, 1, 2, 4, 16}) {
            SCOPED_TRACE(::testing::Message()
                         << "C" << channels << " " << w << "x" << h << " weight " << weight << " code " << code);
            Triangle* filter =
                channels == 1 ? oxaiDeinterlaceFilterTriangle_8u_C1R : oxaiDeinterlaceFilterTriangle_8u_C2R;
            // The model is given bytes rather than pixels, so both layouts share it: a two-channel
            // row of 47 pixels is 94 independent byte columns.
            const int bytes = w * channels;
            // Middle and last slices read two rows above the region and write one.
            const bool continues = code == 4 || code == 16;
            // The margin is added on both sides, so a continuing slice of 3 rows sits in a block
            // of 7, and origin() is row 2 of it. Widths divisible by 3 store the rows upwards,
            // which gives a negative step.
            Picture source(bytes, h, 1, w % 3 == 0, continues ? 2 : 0, Edge::Start);
            Picture destination(bytes, h, 2, false, continues ? 1 : 0);
            random.fill<uint8_t>(source.block, Fill::Uniform);
            ASSERT_EQ(filter(source.origin(), source.step(), destination.origin(), destination.step(), AreaSize{w, h},
                             weight, code),
                      StatusOk);
            GuardedBlock expected(bytes, destination.block.rows(), bytes);
            // Starting from the actual output means the comparison bears on just the rows that the
            // model and the copies below overwrite.
            expected.setBytes(destination.block.bytes());
            uint8_t* region = expected.row(destination.margin);
            // Codes 0 and 2 take both ends of the picture, 1 the top alone, 16 the bottom alone
            // and 4 neither.
            const bool first = !continues, last = code != 1 && code != 4;
            if (first) std::copy(source.origin(), source.origin() + bytes, region);
            // The rows run from 1, or from -1 in a continuing slice, up to and including h - 2.
            // Row h - 1 has no row below it here: it is either copied as the last row or left to
            // the next slice as its row -1.
            model::triangle(source.origin(), source.step(), region, expected.step(), bytes, continues ? -1 : 1, h - 2,
                            weight);
            if (last) {
              const uint8_t* lastRow = source.origin() + std::ptrdiff_t(h - 1) * source.step();
              std::copy(lastRow, lastRow + bytes, region + std::ptrdiff_t(h - 1) * expected.step());
            }
            ASSERT_TRUE(sameSamples(expected.bytes(), destination.block.bytes(), bytes));
            ASSERT_TRUE(destination.block.gapsIntact());
          }
}

TEST(DeinterlaceFilterTriangle, SlicesEqualTheWholePicture) {
  Random random(52);
  constexpr int w = 21, h = 9;
  std::vector<uint8_t> source(w * h), whole(w * h, 0), sliced(w * h, 0);
  random.fill(source.data(), source.size(), Fill::Uniform);
  ASSERT_EQ(oxaiDeinterlaceFilterTriangle_8u_C1R(source.data(), w, whole.data(), w, AreaSize{w, h}, 77, 0), StatusOk);
  // The first call writes rows 0 and 1, the second rows 2 to 4, and the third rows 5 to 7 plus the
  // copied row 8. A missing row would stay 0 and differ from the whole picture.
  const int32_t codes[] = {1, 4, 16};
  for (int slice = 0; slice < 3; ++slice)
    ASSERT_EQ(oxaiDeinterlaceFilterTriangle_8u_C1R(source.data() + 3 * slice * w, w, sliced.data() + 3 * slice * w, w,
                                                   AreaSize{w, 3}, 77, codes[slice]),
              StatusOk);
  EXPECT_EQ(whole, sliced);
  // An odd weight: flat white becomes one level darker.
  std::vector<uint8_t> white(w * 3, 255), out(w * 3, 0);
  ASSERT_EQ(oxaiDeinterlaceFilterTriangle_8u_C1R(white.data(), w, out.data(), w, AreaSize{w, 3}, 77, 0), StatusOk);
  // With three rows only the middle one is filtered, and out[w] is its first byte.
  EXPECT_EQ(out[w], 254);
}

// Both layouts must refuse null pointers, a height below 3 and a zero width without writing: the
// output is poisoned first and checked at the end.
TEST(DeinterlaceFilterTriangle, Refusals) {
  uint8_t bytes[64] = {}, out[64];
  std::memset(out, kPoison, sizeof out);
  for (Triangle* filter : {oxaiDeinterlaceFilterTriangle_8u_C1R, oxaiDeinterlaceFilterTriangle_8u_C2R}) {
    EXPECT_EQ(filter(nullptr, 8, out, 8, AreaSize{4, 4}, 128, 0), StatusNullPointer);
    EXPECT_EQ(filter(bytes, 8, nullptr, 8, AreaSize{4, 4}, 128, 0), StatusNullPointer);
    EXPECT_EQ(filter(bytes, 8, out, 8, AreaSize{4, 2}, 128, 0), StatusSizeNotAllowed);
    EXPECT_EQ(filter(bytes, 8, out, 8, AreaSize{0, 4}, 128, 16), StatusSizeNotAllowed);
  }
  for (uint8_t byte : out) EXPECT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
