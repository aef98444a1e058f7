// The edge-detecting deinterlacer against its model, at every width around the vector size.
#include <gtest/gtest.h>

#include "oxavc.h"
#include "pictures.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

TEST(DeinterlaceEdgeDetect, MatchesModel) {
  Random random(31);
  for (int w : kWidths)
    for (int h : kHeights)
      for (int field : {0, 1, 2, 3})
        for (int copyBorder : {0, 1})
          for (Fill fill : kAllFills) {
            SCOPED_TRACE(::testing::Message() << w << "x" << h << " field " << field << " copyBorder " << copyBorder);
            // Without the border copy one row beyond the region is read: above it for field 0, below for 1.
            const bool above = copyBorder == 0 && (field & 1) == 0, below = copyBorder == 0 && (field & 1) == 1;
            Picture source(w, h + above + below, 3, field > 1, 0, Edge::Start);
            Picture destination(w, h, 1, w % 2 == 1);
            random.fill<uint8_t>(source.block, fill);
            const uint8_t* region = source.block.row(above);
            ASSERT_EQ(oxaiDeinterlaceEdgeDetect_8u_C1R(region, source.step(), destination.origin(), destination.step(),
                                                       AreaSize{w, h}, field, copyBorder),
                      StatusOk);
            GuardedBlock expected(w, h, w);
            model::edgeDetect(region, source.step(), expected.origin(), w, w, h, field & 1, copyBorder != 0);
            ASSERT_TRUE(sameSamples(expected.bytes(), destination.block.bytes(), w));
            ASSERT_TRUE(destination.block.gapsIntact());
          }
}

TEST(DeinterlaceEdgeDetect, FollowsDiagonals) {
  // A line falling to the right: 200 at column 1 above and column 3 below; the rebuilt pixel at column 2
  // continues it rather than averaging 10 and 100.
  uint8_t source[2][5] = {{10, 200, 10, 60, 10}, {10, 10, 100, 200, 10}}, out[5] = {};
  ASSERT_EQ(oxaiDeinterlaceEdgeDetect_8u_C1R(&source[0][0], 5, out, 5, AreaSize{5, 1}, 1, 0), StatusOk);
  EXPECT_EQ(out[2], 200);
  EXPECT_EQ(out[0], 10);  // border columns copy the source row of the same index
  // Equal differences everywhere: the vertical average.
  uint8_t flat[2][3] = {{4, 9, 4}, {0, 5, 0}}, middle[3] = {};
  ASSERT_EQ(oxaiDeinterlaceEdgeDetect_8u_C1R(&flat[0][0], 3, middle, 3, AreaSize{3, 1}, 1, 0), StatusOk);
  EXPECT_EQ(middle[1], 7);
}

TEST(DeinterlaceEdgeDetect, Refusals) {
  uint8_t bytes[16] = {};
  EXPECT_EQ(oxaiDeinterlaceEdgeDetect_8u_C1R(nullptr, 4, bytes, 4, AreaSize{4, 1}, 1, 1), StatusNullPointer);
  EXPECT_EQ(oxaiDeinterlaceEdgeDetect_8u_C1R(bytes, 4, nullptr, 4, AreaSize{0, 1}, 1, 1), StatusNullPointer);
  EXPECT_EQ(oxaiDeinterlaceEdgeDetect_8u_C1R(bytes, 4, bytes + 8, 4, AreaSize{0, 1}, 1, 1), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiDeinterlaceEdgeDetect_8u_C1R(bytes, 4, bytes + 8, 4, AreaSize{4, 0}, 1, 1), StatusSizeNotAllowed);
}

}  // namespace
}  // namespace oxavc::test
