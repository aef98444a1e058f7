// MPEG-4 quarter-sample copies against the model, in reference areas cut to their exact footprint.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "models/mpeg4_motion.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using CopyQP = PrimStatus(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
const struct {
  const char* name;
  CopyQP* copy;
  int w, h;
} kCopies[] = {{"16x16", oxaiCopy16x16QP_MPEG4_8u_C1R, 16, 16},
               {"16x8", oxaiCopy16x8QP_MPEG4_8u_C1R, 16, 8},
               {"8x8", oxaiCopy8x8QP_MPEG4_8u_C1R, 8, 8}};

TEST(CopyQP, MatchesModel) {
  Random random(143);
  int n = 0;
  for (const auto& c : kCopies)
    for (int position = 0; position < 16; ++position)
      for (int rounding = 0; rounding < 4; ++rounding)
        for (Fill fill : kAllFills) {
          const Layout& layout = kLayouts[n++ % 4];
          // Bits above the position are ignored, as are those above the rounding bit.
          const int acc = position + 16 * (n % 3);
          SCOPED_TRACE(::testing::Message() << c.name << " position " << position << " acc " << acc << " rounding "
                                            << rounding << ", " << describe(layout) << ", " << nameOf(fill));
          // Exactly the area the position may read: an extra column or row only with its fraction.
          GuardedBlock source = blockFor(layout, c.w + (position & 3 ? 1 : 0), c.h + (position >> 2 ? 1 : 0));
          GuardedBlock destination = blockFor(kLayouts[n % 4], c.w, c.h);
          random.fill<uint8_t>(source, fill);
          destination.poison();
          ASSERT_EQ(c.copy(source.origin(), source.step(), destination.origin(), destination.step(), acc, rounding),
                    StatusOk);
          std::vector<uint8_t> expected(std::size_t(c.w) * c.h);
          model::copyQP(source.origin(), source.step(), expected.data(), c.w, c.w, c.h, position, rounding);
          ASSERT_TRUE(sameSamples(expected, destination.bytes(), c.w));
          ASSERT_TRUE(destination.gapsIntact());
        }
}

TEST(CopyQP, Examples) {
  // A flat area stays flat at every position and rounding.
  uint8_t flat[17 * 17], out[16 * 16];
  std::memset(flat, 201, sizeof flat);
  for (const auto& c : kCopies)
    for (int acc = 0; acc < 16; ++acc)
      for (int rounding = 0; rounding < 2; ++rounding) {
        SCOPED_TRACE(::testing::Message() << c.name << " acc " << acc << " rounding " << rounding);
        ASSERT_EQ(c.copy(flat, 17, out, 16, acc, rounding), StatusOk);
        for (int y = 0; y < c.h; ++y)
          for (int x = 0; x < c.w; ++x) ASSERT_EQ(out[y * 16 + x], 201);
      }
  // One sample of 16 next to either end of a row: the mirrored filter weighs it 23 at that end,
  // (23 * 16 + 16) >> 5 = 12 rounding up and (23 * 16 + 15) >> 5 = 11 down.
  for (const int column : {1, 7}) {
    uint8_t area[9 * 8] = {};
    for (int y = 0; y < 8; ++y) area[y * 9 + column] = 16;
    for (int rounding = 0; rounding < 2; ++rounding) {
      ASSERT_EQ(oxaiCopy8x8QP_MPEG4_8u_C1R(area, 9, out, 8, 2, rounding), StatusOk);
      EXPECT_EQ(out[column == 1 ? 0 : 7], 12 - rounding) << "column " << column;
    }
  }
  // The 16x8 copy mirrors at its own row 8, so its last rows differ from those of the 16x16 copy.
  Random random(8);
  std::vector<uint8_t> area(17 * 17);
  for (uint8_t& v : area) v = uint8_t(random.between(0, 255));
  uint8_t tall[16 * 16], short_[16 * 8];
  ASSERT_EQ(oxaiCopy16x16QP_MPEG4_8u_C1R(area.data(), 17, tall, 16, 8, 0), StatusOk);
  ASSERT_EQ(oxaiCopy16x8QP_MPEG4_8u_C1R(area.data(), 17, short_, 16, 8, 0), StatusOk);
  EXPECT_EQ(std::memcmp(tall, short_, 16 * 4), 0);
  EXPECT_NE(std::memcmp(tall + 16 * 7, short_ + 16 * 7, 16), 0);
}

TEST(CopyQP, Statuses) {
  uint8_t area[17 * 17] = {};
  GuardedBlock destination(16, 16, 16);
  destination.setReadOnly(true);
  for (const auto& c : kCopies) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.copy(nullptr, 17, destination.origin(), 16, 5, 0), StatusNullPointer);
    EXPECT_EQ(c.copy(area, 17, nullptr, 16, 5, 0), StatusNullPointer);
  }
}

}  // namespace
}  // namespace oxavc::test
