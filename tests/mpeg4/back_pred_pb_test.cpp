// H.263 PB-frame backward prediction against the model for odd and even sizes, worked examples and
// statuses.
#include <gtest/gtest.h>

#include <vector>

#include "models/mpeg4_motion.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

TEST(AddBackPredPB, MatchesModel) {
  Random random(160);
  // Widths on and around 8, 16 and 32 mix full groups of samples with leftovers, down to a single
  // sample.
  const AreaSize sizes[] = {{1, 1}, {5, 3}, {7, 2}, {8, 8}, {9, 5}, {16, 16}, {17, 4}, {31, 1}, {46, 3}};
  int n = 0;
  for (const AreaSize size : sizes)
    for (int acc = 0; acc < 4; ++acc)
      for (Fill fill : kAllFills) {
        // The source takes one layout and the block the next in turn, so the two never share one
        // within a case.
        const Layout& layout = kLayouts[n++ % 4];
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << " acc " << acc << ", "
                                          << describe(layout) << ", " << nameOf(fill));
        // The source holds exactly what the position reads.
        GuardedBlock source = blockFor(layout, size.width + (acc & 1), size.height + (acc >> 1));
        GuardedBlock block = blockFor(kLayouts[n % 4], size.width, size.height);
        random.fill<uint8_t>(source, fill);
        // Poisoning comes before the fill, which would otherwise be lost; the last check of the
        // loop relies on the gaps being untouched since.
        block.poison();
        random.fill<uint8_t>(block, fill);
        // The block is input as well as output, so its samples are copied before the call. The
        // copy is packed, hence the step of size.width for the model.
        std::vector<uint8_t> expected = block.bytes();
        model::addBackPredPB(source.origin(), source.step(), size.width, size.height, expected.data(), size.width, acc);
        ASSERT_EQ(
            oxaiAddBackPredPB_H263_8u_C1R(source.origin(), source.step(), size, block.origin(), block.step(), acc),
            StatusOk);
        ASSERT_TRUE(sameSamples(expected, block.bytes(), size.width));
        ASSERT_TRUE(block.gapsIntact());
      }
}

TEST(AddBackPredPB, Examples) {
  // Whole-sample 103 into 100 truncates to 101.
  uint8_t source[4] = {103}, block[4] = {100};
  // (100 + 103) >> 1 is 203 >> 1, which drops the half.
  ASSERT_EQ(oxaiAddBackPredPB_H263_8u_C1R(source, 2, {1, 1}, block, 2, 0), StatusOk);
  EXPECT_EQ(block[0], 101);
  // Both halves of 10, 11 over 12, 12 give (45 + 2) >> 2 = 11; with 20 forward, 15.
  const uint8_t area[4] = {10, 11, 12, 12};
  block[0] = 20;
  // The second average truncates as well: (20 + 11) >> 1 = 15.
  ASSERT_EQ(oxaiAddBackPredPB_H263_8u_C1R(area, 2, {1, 1}, block, 2, 3), StatusOk);
  EXPECT_EQ(block[0], 15);
}

TEST(AddBackPredPB, Statuses) {
  uint8_t source[64] = {};
  GuardedBlock block(8, 4, 8);
  // With the block read-only, a refused call that writes to it faults instead of passing
  // unnoticed.
  block.setReadOnly(true);
  uint8_t* to = block.origin();
  const struct {
    const uint8_t* source;
    uint8_t* block;
    AreaSize size;
    int acc;
    PrimStatus status;
  } cases[] = {
      {nullptr, to, {4, 4}, 0, StatusNullPointer},   {source, nullptr, {4, 4}, 0, StatusNullPointer},
      {source, to, {0, 4}, 0, StatusSizeNotAllowed}, {source, to, {4, -1}, 0, StatusSizeNotAllowed},
      {source, to, {0, 4}, 9, StatusSizeNotAllowed}, {source, to, {4, 4}, -1, StatusArgNotAllowed},
      {source, to, {4, 4}, 4, StatusArgNotAllowed},
  };
  // The case with width 0 and acc 9 is wrong twice and fixes the order of the checks: the size is
  // reported before the position.
  for (const auto& c : cases)
    EXPECT_EQ(oxaiAddBackPredPB_H263_8u_C1R(c.source, 8, c.size, c.block, 8, c.acc), c.status)
        << c.size.width << "x" << c.size.height << " acc " << c.acc;
}

}  // namespace
}  // namespace oxavc::test
