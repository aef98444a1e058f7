// AVS deblocking against the line model, in guarded planes that hold exactly what a call may read,
// with the worked lines of the standard's arithmetic, the strength pairings and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "models/avs.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Filter = PrimStatus (*)(const DeblockParams8u*);

struct Form {
  const char* name;
  Filter filter;
  bool luma, horizontal;
  int size() const { return luma ? 16 : 8; }
};
constexpr Form kForms[] = {{"luma Hor", oxaiFilterDeblockingLuma_HorEdge_AVS_8u_C1IR, true, true},
                           {"luma Ver", oxaiFilterDeblockingLuma_VerEdge_AVS_8u_C1IR, true, false},
                           {"chroma Hor", oxaiFilterDeblockingChroma_HorEdge_AVS_8u_C1IR, false, true},
                           {"chroma Ver", oxaiFilterDeblockingChroma_VerEdge_AVS_8u_C1IR, false, false}};

// The block and the three rows above it (Hor) or columns left of it (Ver), and nothing more.
struct Plane {
  GuardedBlock block;
  const Form& form;
  // Rows `padding` bytes apart, running upwards in memory for a negative padding.
  Plane(const Form& f, int padding = 0, Edge edge = Edge::End)
      : block(width(f), f.size() + (f.horizontal ? 3 : 0), padding >= 0 ? width(f) + padding : padding - width(f),
              edge),
        form(f) {}
  static int width(const Form& f) { return f.size() + (f.horizontal ? 0 : 3); }
  uint8_t* origin() const { return block.origin() + (form.horizontal ? 3 * std::ptrdiff_t(block.step()) : 3); }
};

// Every byte of the plane as the model filters it.
std::vector<uint8_t> expected(const Plane& plane, const std::array<uint8_t, 2>& alpha,
                              const std::array<uint8_t, 2>& beta, const std::array<uint8_t, 2>& clip,
                              const std::array<uint8_t, 4>& bs) {
  const Form& f = plane.form;
  std::vector<uint8_t> bytes = plane.block.bytes();
  const int width = plane.block.rowBytes(), left = f.horizontal ? 0 : 3, top = f.horizontal ? 3 : 0;
  const int lines = f.size();
  for (int edge = 0; edge < (f.luma ? 2 : 1); ++edge) {
    const auto byteOf = [&](int half) {
      if (f.luma) return f.horizontal ? bs[2 * edge + half] : bs[edge + 2 * half];
      return f.horizontal ? bs[half] : bs[2 * half];
    };
    const bool strong = byteOf(0) == 2 && byteOf(1) == 2;
    for (int line = 0; line < lines; ++line) {
      const uint8_t strength = byteOf(line / (lines / 2));
      if (f.luma ? strength == 0 : int8_t(strength) <= 0) continue;
      const auto at = [&](int k) -> uint8_t& {
        const int x = f.horizontal ? line : 8 * edge + k, y = f.horizontal ? 8 * edge + k : line;
        return bytes[(y + top) * width + x + left];
      };
      int p[3] = {at(-1), at(-2), at(-3)}, q[3] = {at(0), at(1), at(2)};
      model::avs::filterLine(p, q, alpha[edge], beta[edge], clip[edge], strong, f.luma);
      for (int k = 0; k < 3; ++k) at(-1 - k) = uint8_t(p[k]), at(k) = uint8_t(q[k]);
    }
  }
  return bytes;
}

// Blocks of 8x8 at a level each with a little noise, so that many lines pass their decision.
void fillBlocks(GuardedBlock& block, Random& random, int base, int jump, int noise) {
  std::vector<uint8_t> bytes(std::size_t(block.rowBytes()) * block.rows());
  std::vector<int> levels(64);
  for (int& level : levels) level = base + random.between(-jump, jump);
  for (int y = 0; y < block.rows(); ++y)
    for (int x = 0; x < block.rowBytes(); ++x)
      bytes[y * block.rowBytes() + x] =
          uint8_t(std::clamp(levels[(y + 5) / 8 * 8 + (x + 5) / 8] + random.between(-noise, noise), 0, 255));
  block.setBytes(bytes);
}

TEST(AvsDeblocking, MatchesModel) {
  constexpr uint8_t kStrengths[] = {0, 1, 2, 2, 2, 3, 127, 128, 255};
  Random random{11};
  for (const Form& form : kForms)
    for (int padding : {0, 5, -3})
      for (int trial = 0; trial < 60; ++trial) {
        Plane plane(form, padding, trial % 2 ? Edge::Start : Edge::End);
        const bool harsh = trial % 3 == 0;
        plane.block.poison();
        fillBlocks(plane.block, random, harsh ? 255 * (trial % 2) : 128, harsh ? 40 : 6, harsh ? 12 : 3);
        std::array<uint8_t, 2> alpha, beta, clip;
        std::array<uint8_t, 4> bs;
        for (int e = 0; e < 2; ++e) {
          alpha[e] = uint8_t(trial % 7 == 6 ? random.between(0, 255) : random.between(0, 64));
          beta[e] = uint8_t(trial % 7 == 6 ? random.between(0, 255) : random.between(0, 27));
          clip[e] = uint8_t(random.between(0, 9));
        }
        for (uint8_t& b : bs) b = kStrengths[random.between(0, 8)];
        if (trial % 4 == 0) bs = {2, 2, 2, 2};
        SCOPED_TRACE(::testing::Message() << form.name << " step " << plane.block.step() << " trial " << trial << " bS "
                                          << +bs[0] << " " << +bs[1] << " " << +bs[2] << " " << +bs[3]);
        const std::vector<uint8_t> want = expected(plane, alpha, beta, clip, bs);
        const DeblockParams8u params = {plane.origin(), plane.block.step(), alpha.data(),
                                        beta.data(),    clip.data(),        bs.data()};
        ASSERT_EQ(form.filter(&params), StatusOk);
        EXPECT_TRUE(sameSamples(want, plane.block.bytes(), plane.block.rowBytes()));
        EXPECT_TRUE(plane.block.gapsIntact());
        EXPECT_EQ(params.pThresholds, clip.data());
        EXPECT_EQ(params.pBS, bs.data());
      }
}

// The standard's arithmetic on worked lines, p2 p1 p0 q0 q1 q2, across every line of the external edge.
TEST(AvsDeblocking, WorkedLines) {
  const struct {
    bool luma;
    uint8_t alpha, beta, clip, bs;
    std::array<int, 6> before, after;
  } cases[] = {
      {true, 16, 8, 4, 1, {58, 56, 60, 72, 74, 75}, {58, 57, 62, 70, 74, 75}},
      {true, 16, 8, 0, 1, {58, 56, 60, 72, 74, 75}, {58, 56, 60, 72, 74, 75}},
      {true, 20, 5, 9, 2, {60, 62, 64, 70, 67, 68}, {60, 65, 65, 68, 67, 68}},
      {true, 20, 5, 9, 2, {40, 62, 60, 66, 67, 68}, {40, 62, 63, 65, 65, 68}},
      {false, 16, 8, 4, 1, {58, 56, 60, 72, 74, 75}, {58, 56, 62, 70, 74, 75}},
      {false, 20, 5, 9, 2, {60, 62, 64, 70, 67, 68}, {60, 62, 65, 68, 67, 68}},
      {false, 20, 5, 9, 2, {40, 62, 60, 66, 67, 68}, {40, 62, 63, 65, 67, 68}},
      // |p0 - q0| equal to alpha, and beta 0, leave the line.
      {true, 12, 8, 4, 1, {58, 56, 60, 72, 74, 75}, {58, 56, 60, 72, 74, 75}},
      {false, 16, 0, 4, 2, {60, 62, 64, 70, 67, 68}, {60, 62, 64, 70, 67, 68}},
  };
  for (const Form& form : kForms)
    for (const auto& c : cases) {
      if (c.luma != form.luma) continue;
      SCOPED_TRACE(::testing::Message() << form.name << " alpha " << +c.alpha << " beta " << +c.beta << " first "
                                        << c.before[0] << " bS " << +c.bs);
      Plane plane(form);
      std::vector<uint8_t> bytes = plane.block.bytes(), want;
      const int width = plane.block.rowBytes();
      const auto fill = [&](std::vector<uint8_t>& to, const std::array<int, 6>& line) {
        for (int i = 0; i < form.size(); ++i)
          for (int k = 0; k < 6; ++k) {
            const int along = k, across = i;  // k = 0 is p2, three before the edge
            const int x = form.horizontal ? across : along, y = form.horizontal ? along : across;
            to[y * width + x] = uint8_t(line[k]);
          }
      };
      std::fill(bytes.begin(), bytes.end(), uint8_t(0));
      want = bytes;
      fill(bytes, c.before);
      fill(want, c.after);
      // The internal luma edge sees a flat area of 0 on both sides, which it leaves.
      for (int i = 0; i < form.size(); ++i)
        for (int k = 6; k < (form.horizontal ? plane.block.rows() : width); ++k) {
          const int x = form.horizontal ? i : k, y = form.horizontal ? k : i;
          bytes[y * width + x] = want[y * width + x] = 0;
        }
      plane.block.setBytes(bytes);
      const uint8_t alpha[2] = {c.alpha, 0}, beta[2] = {c.beta, 0}, clip[2] = {c.clip, 0};
      const uint8_t bs[4] = {c.bs, c.bs, c.bs, c.bs};
      const DeblockParams8u params = {plane.origin(), plane.block.step(), alpha, beta, clip, bs};
      ASSERT_EQ(form.filter(&params), StatusOk);
      EXPECT_TRUE(sameSamples(want, plane.block.bytes(), width));
    }
}

// Refusals and skipped edges touch nothing: a null anywhere, and strengths of 0 on the external edge,
// where the plane then holds only the block itself (the rows or columns before it fault).
TEST(AvsDeblocking, RefusalsAndSkippedEdgesTouchNothing) {
  const uint8_t values[2] = {64, 64}, zeros[4] = {0, 0, 0, 0};
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    Plane plane(form);
    plane.block.setReadOnly(true);
    uint8_t* origin = plane.origin();
    const int step = plane.block.step();
    const DeblockParams8u cases[] = {{nullptr, step, values, values, values, zeros},
                                     {origin, step, nullptr, values, values, zeros},
                                     {origin, step, values, nullptr, values, zeros},
                                     {origin, step, values, values, nullptr, zeros},
                                     {origin, step, values, values, values, nullptr}};
    EXPECT_EQ(form.filter(nullptr), StatusNullPointer);
    for (const auto& params : cases) EXPECT_EQ(form.filter(&params), StatusNullPointer);
    const DeblockParams8u none = {origin, step, values, values, values, zeros};
    EXPECT_EQ(form.filter(&none), StatusOk);
    plane.block.setReadOnly(false);

    // Only the internal luma edge: the block alone, against the guard.
    if (form.luma) {
      GuardedBlock alone(16, 16, 16, Edge::Start);
      std::vector<uint8_t> bytes(256);
      for (int i = 0; i < 256; ++i) bytes[i] = uint8_t(i % 16 < 8 ? 100 : 104);
      if (form.horizontal)
        for (int i = 0; i < 256; ++i) bytes[i] = uint8_t(i / 16 < 8 ? 100 : 104);
      alone.setBytes(bytes);
      const uint8_t internal[4] = {0, 1, 0, 1}, internalHor[4] = {0, 0, 1, 1};
      const DeblockParams8u params = {alone.origin(), 16,     values,
                                      values,         values, form.horizontal ? internalHor : internal};
      EXPECT_EQ(form.filter(&params), StatusOk);
      EXPECT_NE(alone.bytes(), bytes);
    }
  }
}

}  // namespace
}  // namespace oxavc::test
