// MPEG-4 deblocking against the model on guarded areas holding exactly the ten samples of each line,
// worked examples of both modes and statuses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "models/deblock_mpeg4.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

PrimStatus run(bool vertical, uint8_t* p, int step, int qp, int thr1, int thr2) {
  return vertical ? oxaiFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(p, step, qp, thr1, thr2)
                  : oxaiFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(p, step, qp, thr1, thr2);
}

// The ten samples of 8 lines: 10 rows of 8 columns for a horizontal edge, 8 rows of 10 for a vertical one.
struct Area {
  GuardedBlock block;
  bool vertical;
  uint8_t* edge() const { return vertical ? block.row(0) + 5 : block.row(5); }
  uint8_t& at(int line, int k) const { return vertical ? block.row(line)[k] : block.row(k)[line]; }
};

Area areaFor(bool vertical, const Layout& layout) {
  return {vertical ? blockFor(layout, 10, 8) : blockFor(layout, 8, 10), vertical};
}

// Lines that reach both modes: a level with noise of a few steps, and a step at the edge.
void fillLines(const Area& area, Random& random, int spread) {
  for (int l = 0; l < 8; ++l) {
    const int level = random.between(0, 255), jump = random.between(-spread, spread);
    const int noise = random.between(0, 3) == 0 ? 255 : random.between(0, spread / 4 + 1);
    for (int k = 0; k < 10; ++k)
      area.at(l, k) = uint8_t(std::clamp(level + (k >= 5 ? jump : 0) + random.between(-noise, noise), 0, 255));
  }
}

TEST(DeblockMpeg4, MatchesModel) {
  const struct {
    int qp, thr1, thr2;
  } settings[] = {{1, 2, 6},  {4, 2, 6},  {10, 2, 6},   {31, 2, 6},    {12, 0, 9},   {20, 8, 3},
                  {8, -3, 1}, {8, -3, 0}, {16, 255, 9}, {16, 300, 10}, {31, 60, -4}, {6, 1, 12}};
  Random random(166);
  for (bool vertical : {false, true})
    for (const Layout& layout : kLayouts)
      for (const auto& s : settings)
        for (int spread : {4, 16, 64, 255})
          for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(::testing::Message()
                         << (vertical ? "vertical, " : "horizontal, ") << describe(layout) << ", QP " << s.qp
                         << " THR1 " << s.thr1 << " THR2 " << s.thr2 << ", spread " << spread << " #" << n);
            Area area = areaFor(vertical, layout);
            fillLines(area, random, spread);
            std::array<std::array<uint8_t, 10>, 8> expected;
            for (int l = 0; l < 8; ++l) {
              for (int k = 0; k < 10; ++k) expected[l][k] = area.at(l, k);
              model::deblockMpeg4(expected[l].data(), s.qp, s.thr1, s.thr2);
            }
            ASSERT_EQ(run(vertical, area.edge(), area.block.step(), s.qp, s.thr1, s.thr2), StatusOk);
            for (int l = 0; l < 8; ++l)
              for (int k = 0; k < 10; ++k) ASSERT_EQ(area.at(l, k), expected[l][k]) << "line " << l << " sample " << k;
            ASSERT_TRUE(area.block.gapsIntact());
          }
}

TEST(DeblockMpeg4, Examples) {
  using Line = std::array<uint8_t, 10>;
  const struct {
    int qp, thr1, thr2;
    Line in, out;
  } cases[] = {
      // DC-offset mode: eq_cnt 8, range 10 below 2 QP.
      {10, 2, 6, {50, 50, 50, 50, 50, 60, 60, 60, 60, 60}, {50, 51, 51, 53, 54, 56, 58, 59, 59, 60}},
      // x0 too far from x1: the line goes on with x1, and x0 is only read.
      {10, 2, 6, {200, 50, 50, 50, 50, 60, 60, 60, 60, 60}, {200, 51, 51, 53, 54, 56, 58, 59, 59, 60}},
      // Default mode: a0 10, a1 = a2 = -1, d = -6.
      {20, 2, 6, {10, 20, 30, 40, 50, 90, 100, 110, 120, 130}, {10, 20, 30, 40, 56, 84, 100, 110, 120, 130}},
      {10, 2, 6, {10, 20, 30, 40, 50, 90, 100, 110, 120, 130}, {10, 20, 30, 40, 50, 90, 100, 110, 120, 130}},
      // Flat but too wide a range for the DC-offset mode: unchanged.
      {5, 2, 6, {50, 50, 50, 50, 50, 60, 60, 60, 60, 60}, {50, 50, 50, 50, 50, 60, 60, 60, 60, 60}},
  };
  for (const auto& c : cases)
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (vertical ? "vertical" : "horizontal") << " QP " << c.qp << " x0 "
                                        << +c.in[0] << " x5 " << +c.in[5]);
      Area area = areaFor(vertical, kLayouts[0]);
      for (int l = 0; l < 8; ++l)
        for (int k = 0; k < 10; ++k) area.at(l, k) = c.in[k];
      ASSERT_EQ(run(vertical, area.edge(), area.block.step(), c.qp, c.thr1, c.thr2), StatusOk);
      for (int l = 0; l < 8; ++l)
        for (int k = 0; k < 10; ++k) ASSERT_EQ(area.at(l, k), c.out[k]) << "line " << l << " sample " << k;
    }
  for (const auto& [v, rounded] : {std::pair{4, 1}, {-4, -1}, {3, 0}, {-12, -2}, {-11, -1}})
    EXPECT_EQ(model::roundedEighth(v), rounded) << v;
}

TEST(DeblockMpeg4, Statuses) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    EXPECT_EQ(run(vertical, nullptr, 16, 0, 2, 6), StatusNullPointer);
    Area area = areaFor(vertical, kLayouts[1]);
    area.block.poison();
    area.block.setReadOnly(true);
    for (int qp : {0, 32, -1}) EXPECT_EQ(run(vertical, area.edge(), area.block.step(), qp, 2, 6), StatusBadQuantiser);
    area.block.setReadOnly(false);
  }
}

}  // namespace
}  // namespace oxavc::test
