// H.263 edge filters against the model on guarded areas holding exactly the samples they may touch,
// worked examples and statuses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "models/mpeg4_filters.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// The kind sets how many samples and lines a filter covers and whether QP plays a part; areaFor,
// modelLine and run all branch on it.
enum class Kind { Boundary, Deblock16, Deblock8 };
// The flag vertical describes the edge, not the direction of filtering: across a vertical edge the
// samples of a line lie next to each other in one row.
struct EdgeFilter {
  const char* name;
  Kind kind;
  bool vertical;
};
constexpr EdgeFilter kFilters[] = {
    {"BlockBoundaryHorEdge", Kind::Boundary, false},    {"BlockBoundaryVerEdge", Kind::Boundary, true},
    {"Deblocking16x16HorEdge", Kind::Deblock16, false}, {"Deblocking16x16VerEdge", Kind::Deblock16, true},
    {"Deblocking8x8HorEdge", Kind::Deblock8, false},    {"Deblocking8x8VerEdge", Kind::Deblock8, true}};

// Gives the six filters one signature. The pointer p must address the first sample after the edge,
// and qp is dropped for the kinds whose functions don't take it.
PrimStatus run(const EdgeFilter& f, uint8_t* p, int step, int qp) {
  switch (f.kind) {
    case Kind::Boundary:
      return f.vertical ? oxaiFilterBlockBoundaryVerEdge_H263_8u_C1IR(p, step)
                        : oxaiFilterBlockBoundaryHorEdge_H263_8u_C1IR(p, step);
    case Kind::Deblock16:
      return f.vertical ? oxaiFilterDeblocking16x16VerEdge_H263_8u_C1IR(p, step)
                        : oxaiFilterDeblocking16x16HorEdge_H263_8u_C1IR(p, step);
    // Only Deblock8 arrives here; a new kind without its own case would silently run the 8x8
    // filters.
    default:
      return f.vertical ? oxaiFilterDeblocking8x8VerEdge_H263_8u_C1IR(p, step, qp)
                        : oxaiFilterDeblocking8x8HorEdge_H263_8u_C1IR(p, step, qp);
  }
}

// The area a filter may touch: reach samples across the edge (2 or 4) by the lines (8 or 16). Returns
// the pointer to the first sample after the edge, and the sample of line l at offset k (0..reach - 1).
struct Area {
  GuardedBlock block;
  int reach, lines;
  bool vertical;
  uint8_t* edge() const { return vertical ? block.row(0) + reach / 2 : block.row(reach / 2); }
  // Swapping the indices for horizontal edges lets the tests handle both directions with the same
  // loops over line and k.
  uint8_t& at(int line, int k) const { return vertical ? block.row(line)[k] : block.row(k)[line]; }
};

Area areaFor(const EdgeFilter& f, const Layout& layout) {
  // Boundary filters get 2 samples by 16 lines, 16x16 deblocking 4 by 16 and 8x8 deblocking 4 by
  // 8. A larger area would hide accesses beyond the samples a filter may touch.
  const int reach = f.kind == Kind::Boundary ? 2 : 4, lines = f.kind == Kind::Deblock8 ? 8 : 16;
  return f.vertical ? Area{blockFor(layout, reach, lines), reach, lines, true}
                    : Area{blockFor(layout, lines, reach), reach, lines, false};
}

void modelLine(const EdgeFilter& f, std::array<uint8_t, 4>& s, int qp) {
  // The boundary filter uses just the first two entries; the other two stay as they are and are
  // not compared, since reach is 2.
  if (f.kind == Kind::Boundary) return model::blockBoundaryH263(s[0], s[1]);
  // Strength 0 stands for an unlimited correction here: the step from 0 to 255 in the examples is
  // smoothed by the 16x16 filter but left alone by the 8x8 one, even at QP 31.
  model::deblockH263(s[0], s[1], s[2], s[3], f.kind == Kind::Deblock8 ? model::strengthH263(qp) : 0);
}

TEST(DeblockH263, MatchesModel) {
  Random random(165);
  for (const EdgeFilter& f : kFilters)
    for (const Layout& layout : kLayouts)
      for (Fill fill : kAllFills)
        for (int n = 0; n < 6; ++n) {
          // Gives QP 1, 12, 23, 3, 14 and 25. The remainder plus 1 stays within 1..31, the range
          // the 8x8 filters accept.
          const int qp = 1 + (n * 11) % 31;
          SCOPED_TRACE(::testing::Message()
                       << f.name << ", " << describe(layout) << ", " << nameOf(fill) << " QP " << qp);
          Area area = areaFor(f, layout);
          random.fill<uint8_t>(area.block, fill);
          std::vector<std::array<uint8_t, 4>> expected(area.lines);
          // The filters work in place, so the samples must be copied and the expected lines
          // computed before the call below overwrites them.
          for (int l = 0; l < area.lines; ++l) {
            for (int k = 0; k < area.reach; ++k) expected[l][k] = area.at(l, k);
            modelLine(f, expected[l], qp);
          }
          ASSERT_EQ(run(f, area.edge(), area.block.step(), qp), StatusOk);
          for (int l = 0; l < area.lines; ++l)
            for (int k = 0; k < area.reach; ++k)
              ASSERT_EQ(area.at(l, k), expected[l][k]) << "line " << l << " sample " << k;
          ASSERT_TRUE(area.block.gapsIntact());
        }
}

TEST(DeblockH263, Examples) {
  // In the first case A - 4B + 4C - D = 100 - 400 + 480 - 120 = 60, and 60 / 8 truncates to d = 7.
  // The inner samples become 107 and 113, and the outer ones move by half of d, to 103 and 117. At
  // QP 10 the strength reduces the inner change to 3, and at QP 1 nothing is left of it.
  const struct {
    Kind kind;
    int qp;
    std::array<uint8_t, 4> in, out;
  } cases[] = {
      {Kind::Deblock16, 0, {100, 100, 120, 120}, {103, 107, 113, 117}},
      {Kind::Deblock8, 10, {100, 100, 120, 120}, {101, 103, 117, 119}},
      {Kind::Deblock8, 1, {100, 100, 120, 120}, {100, 100, 120, 120}},
      {Kind::Deblock8, 31, {100, 100, 120, 120}, {103, 107, 113, 117}},
      {Kind::Deblock16, 0, {0, 0, 255, 255}, {47, 95, 160, 208}},
      {Kind::Deblock8, 31, {0, 0, 255, 255}, {0, 0, 255, 255}},
      {Kind::Deblock16, 0, {77, 77, 77, 77}, {77, 77, 77, 77}},
      // A - 4B + 4C - D = -15: d truncates toward zero to -1, not -2.
      {Kind::Deblock16, 0, {1, 4, 0, 0}, {1, 3, 1, 0}},
      {Kind::Deblock8, 31, {1, 4, 0, 0}, {1, 3, 1, 0}},
  };
  for (const auto& c : cases)
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (vertical ? "vertical" : "horizontal") << " QP " << c.qp << " line "
                                        << +c.in[0] << " " << +c.in[1] << " " << +c.in[2] << " " << +c.in[3]);
      uint8_t area[16 * 16];
      // Sixteen lines are filled for both kinds, although the 8x8 filters use the first eight.
      for (int l = 0; l < 16; ++l)
        for (int k = 0; k < 4; ++k) area[vertical ? l * 16 + k : k * 16 + l] = c.in[k];
      // The edge lies before the third sample: column 2 for a vertical edge, or row 2, at 2 * 16 =
      // 32, for a horizontal one.
      uint8_t* edge = vertical ? area + 2 : area + 32;
      const EdgeFilter f{"", c.kind, vertical};
      ASSERT_EQ(run(f, edge, 16, c.qp), StatusOk);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(area[vertical ? 3 * 16 + k : k * 16 + 3], c.out[k]) << "sample " << k;
    }
  // The table above has no boundary case, so the model is checked directly. Each sample moves a
  // quarter of the difference of 20 toward the other, giving 105 and 115.
  uint8_t line[2] = {100, 120};
  model::blockBoundaryH263(line[0], line[1]);
  EXPECT_EQ(line[0], 105);
  EXPECT_EQ(line[1], 115);
}

TEST(DeblockH263, Statuses) {
  uint8_t area[64];
  std::memset(area, 0x3A, sizeof area);
  for (const EdgeFilter& f : kFilters) {
    SCOPED_TRACE(f.name);
    // QP is 0 here as well, so for the 8x8 filters this also fixes the order of the checks: the
    // null pointer is reported before the bad quantiser.
    EXPECT_EQ(run(f, nullptr, 8, 0), StatusNullPointer);
    if (f.kind == Kind::Deblock8) {
      EXPECT_EQ(run(f, area + 16, 8, 0), StatusBadQuantiser);
      EXPECT_EQ(run(f, area + 16, 8, 32), StatusBadQuantiser);
    }
  }
  // A refused QP must leave the samples alone. One check after the loop is enough because the area
  // is never refilled.
  for (uint8_t v : area) EXPECT_EQ(v, 0x3A);
}

}  // namespace
}  // namespace oxavc::test
