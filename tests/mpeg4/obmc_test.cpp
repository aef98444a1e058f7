// Overlapped block motion compensation against the model, the footprint of far-flung vectors against
// guard pages, the identity with the plain copies, and statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "models/mpeg4_motion.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Obmc = PrimStatus(const uint8_t*, int32_t, uint8_t*, int32_t, const MvPair16*, const MvPair16*, const MvPair16*,
                        const MvPair16*, const MvPair16*, int32_t);
using Copy = PrimStatus(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
const struct Form {
  const char* name;
  Obmc* obmc;
  Copy* copy;  // the same prediction with one vector
  int n;
  bool quarter;
} kForms[] = {{"8x8HP", oxaiOBMC8x8HP_MPEG4_8u_C1R, oxaiCopy8x8HP_8u_C1R, 8, false},
              {"16x16HP", oxaiOBMC16x16HP_MPEG4_8u_C1R, oxaiCopy16x16HP_8u_C1R, 16, false},
              {"8x8QP", oxaiOBMC8x8QP_MPEG4_8u_C1R, oxaiCopy8x8QP_MPEG4_8u_C1R, 8, true}};

// Vectors in the order current, left, right, above, below.
using Vectors = std::array<MvPair16, 5>;

PrimStatus run(const Form& f, const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, const Vectors& v,
               int rounding) {
  return f.obmc(src, srcStep, dst, dstStep, &v[0], &v[1], &v[2], &v[3], &v[4], rounding);
}

std::vector<uint8_t> modelOf(const Form& f, const uint8_t* src, int srcStep, const Vectors& v, int rounding) {
  model::Vector mv[5];
  for (int k = 0; k < 5; ++k) mv[k] = {v[k].x, v[k].y};
  std::vector<uint8_t> out(std::size_t(f.n) * f.n);
  model::obmc(src, srcStep, out.data(), f.n, f.n, mv, f.quarter, rounding);
  return out;
}

TEST(Obmc, MatchesModel) {
  Random random(144);
  constexpr int kSize = 64, kAt = 24;  // the block at (24, 24); vectors reach 8 samples and a fraction
  std::vector<uint8_t> plane(kSize * kSize);
  int n = 0;
  for (const Form& f : kForms)
    for (Fill fill : kAllFills)
      for (int round = 0; round < 16; ++round, ++n) {
        for (int y = 0; y < kSize; ++y)
          for (int x = 0; x < kSize; ++x) plane[y * kSize + x] = uint8_t(random.sample(fill, 8, x, y));
        const int reach = f.quarter ? 35 : 17;
        Vectors v;
        v[0] = {int16_t(random.between(-reach, reach)), int16_t(random.between(-reach, reach))};
        // About half of the neighbours move with the block.
        for (int k = 1; k < 5; ++k)
          v[k] = random.between(0, 1)
                     ? v[0]
                     : MvPair16{int16_t(random.between(-reach, reach)), int16_t(random.between(-reach, reach))};
        if (round == 0) v = {v[0], v[0], v[0], v[0], v[0]};
        const int rounding = round % 4;
        SCOPED_TRACE(::testing::Message()
                     << f.name << ", " << nameOf(fill) << " round " << round << " rounding " << rounding << ", vectors "
                     << v[0].x << "," << v[0].y << " " << v[1].x << "," << v[1].y << " " << v[2].x << "," << v[2].y
                     << " " << v[3].x << "," << v[3].y << " " << v[4].x << "," << v[4].y);
        const uint8_t* src = plane.data() + kAt * kSize + kAt;
        GuardedBlock destination = blockFor(kLayouts[n % 4], f.n, f.n);
        destination.poison();
        ASSERT_EQ(run(f, src, kSize, destination.origin(), destination.step(), v, rounding), StatusOk);
        ASSERT_TRUE(sameSamples(modelOf(f, src, kSize, v, rounding), destination.bytes(), f.n));
        ASSERT_TRUE(destination.gapsIntact());
      }
}

// Neighbours flung up-left and down-right with fractions: the reference plane is cut to the union of
// what the predictions may read, its first and last bytes next to guard pages.
TEST(Obmc, ReadsOnlyTheFootprint) {
  Random random(1440);
  for (const Form& f : kForms)
    for (const Layout& layout : kLayouts) {
      SCOPED_TRACE(::testing::Message() << f.name << ", " << describe(layout));
      const int unit = f.quarter ? 4 : 2, fraction = f.quarter ? 3 : 1, reach = 5;
      const int16_t far = int16_t(reach * unit + fraction), near = int16_t(-reach * unit);
      // Above and left reach rows and columns -reach; below and right reach n - 1 + reach + 1. The
      // quarter-sample form reads whole blocks at each vector, the half-sample forms only the halves.
      const Vectors v = {MvPair16{1, 1}, MvPair16{near, 0}, MvPair16{far, 0}, MvPair16{0, near}, MvPair16{far, far}};
      const int side = f.n + 2 * reach + 1;
      GuardedBlock plane = blockFor(layout, side, side);
      random.fill<uint8_t>(plane, Fill::Uniform);
      const uint8_t* src = plane.row(reach) + reach;
      GuardedBlock destination(f.n, f.n, f.n);
      ASSERT_EQ(run(f, src, plane.step(), destination.origin(), f.n, v, 0), StatusOk);
      // The model predicts whole blocks: it runs on a copy with room around it.
      const int margin = 2 * f.n, wide = side + 2 * margin;
      std::vector<uint8_t> copy(std::size_t(wide) * wide);
      for (int y = 0; y < side; ++y) std::memcpy(&copy[(y + margin) * wide + margin], plane.row(y), side);
      ASSERT_TRUE(sameSamples(modelOf(f, &copy[(margin + reach) * wide + margin + reach], wide, v, 0),
                              destination.bytes(), f.n));
    }
}

TEST(Obmc, EqualVectorsGiveTheCopy) {
  Random random(7);
  std::vector<uint8_t> plane(48 * 48);
  for (uint8_t& p : plane) p = uint8_t(random.between(0, 255));
  for (const Form& f : kForms)
    for (const MvPair16 mv : {MvPair16{0, 0}, MvPair16{-1, -1}, MvPair16{-3, 5}, MvPair16{6, -7}})
      for (int rounding = 0; rounding < 2; ++rounding) {
        SCOPED_TRACE(::testing::Message() << f.name << " vector " << mv.x << "," << mv.y << " rounding " << rounding);
        const uint8_t* src = plane.data() + 16 * 48 + 16;
        uint8_t out[256], expected[256];
        ASSERT_EQ(run(f, src, 48, out, 16, {mv, mv, mv, mv, mv}, rounding), StatusOk);
        const int shift = f.quarter ? 2 : 1, mask = f.quarter ? 3 : 1;
        ASSERT_EQ(f.copy(src + (mv.y >> shift) * 48 + (mv.x >> shift), 48, expected, 16,
                         (mv.x & mask) + (f.quarter ? 4 : 2) * (mv.y & mask), rounding),
                  StatusOk);
        for (int y = 0; y < f.n; ++y) ASSERT_EQ(std::memcmp(out + 16 * y, expected + 16 * y, f.n), 0) << "row " << y;
      }
}

TEST(Obmc, Examples) {
  // Corner weights 4, 2, 2: a plane of 40 with a column of 200 at x = -6 (only the left vector, (-12, 0)
  // half samples, sees it at column 0) gives (4 * 40 + 2 * 40 + 2 * 200 + 4) >> 3 = 80 at the corner.
  std::vector<uint8_t> plane(32 * 32, 40);
  for (int y = 0; y < 32; ++y) plane[y * 32 + 10] = 200;
  const Vectors v = {MvPair16{0, 0}, MvPair16{-12, 0}, MvPair16{0, 0}, MvPair16{0, 0}, MvPair16{0, 0}};
  uint8_t out[64];
  ASSERT_EQ(run(kForms[0], plane.data() + 8 * 32 + 16, 32, out, 8, v, 0), StatusOk);
  EXPECT_EQ(out[0], 80);
  EXPECT_EQ(out[7 * 8], 80);
  EXPECT_EQ(out[1 * 8], 80);      // row 1, column 0: weights 5, 1, 2
  EXPECT_EQ(out[2 * 8 + 2], 40);  // column 2 sees no 200 in the left prediction
}

TEST(Obmc, Statuses) {
  uint8_t plane[48 * 48] = {};
  GuardedBlock destination(16, 16, 16);
  destination.setReadOnly(true);
  const MvPair16 mv{};
  const MvPair16* p = &mv;
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.name);
    const uint8_t* src = plane + 16 * 48 + 16;
    uint8_t* dst = destination.origin();
    EXPECT_EQ(f.obmc(nullptr, 48, dst, 16, p, p, p, p, p, 0), StatusNullPointer);
    EXPECT_EQ(f.obmc(src, 48, nullptr, 16, p, p, p, p, p, 0), StatusNullPointer);
    for (int k = 0; k < 5; ++k) {
      const MvPair16* v[5] = {p, p, p, p, p};
      v[k] = nullptr;
      EXPECT_EQ(f.obmc(src, 48, dst, 16, v[0], v[1], v[2], v[3], v[4], 0), StatusNullPointer) << "vector " << k;
    }
  }
}

}  // namespace
}  // namespace oxavc::test
