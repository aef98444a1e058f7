// H.263 reference picture resampling against the model: sizes up and down, warps that reach outside
// the reference, every fill mode, accuracy and rounding, in guarded planes; worked examples, statuses.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "models/resample_h263.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// A reference picture and a result picture of 4:2:0 planes.
struct Picture {
  AreaSize size;
  std::array<GuardedBlock, 3> planes;
  // Plane 0 has the full size and planes 1 and 2 half of it each way, so callers pass even sizes.
  Picture(AreaSize s, const Layout& layout)
      : size(s),
        planes{blockFor(layout, s.width, s.height), blockFor(layout, s.width / 2, s.height / 2),
               blockFor(layout, s.width / 2, s.height / 2)} {}
};

// The defaults describe a call without warp that repeats edge samples outside the reference, so a
// test sets only what it varies.
struct Call {
  std::array<int16_t, 8> params{};
  int accuracy = 1, rounding = 0, fillMode = 3;
  std::array<int32_t, 3> colour{0, 0, 0};
};

// The colour is a separate argument, so that a test can pass null even though the call holds a
// colour array.
PrimStatus run(const Picture& from, Picture& to, const Call& c, const int32_t* colour) {
  // Poisoning first keeps the result of an earlier run into the same picture from passing as this
  // one's. The gaps between rows are checked after the call, whatever its status.
  for (GuardedBlock& p : to.planes) p.poison();
  const PrimStatus status = oxaiResample_H263_8u_P3R(
      from.planes[0].origin(), from.planes[0].step(), from.size, from.planes[1].origin(), from.planes[1].step(),
      from.planes[2].origin(), from.planes[2].step(), to.planes[0].origin(), to.planes[0].step(), to.size,
      to.planes[1].origin(), to.planes[1].step(), to.planes[2].origin(), to.planes[2].step(), c.params.data(),
      c.accuracy, c.rounding, c.fillMode, colour);
  for (GuardedBlock& p : to.planes) EXPECT_TRUE(p.gapsIntact());
  return status;
}

// The model's three planes, packed.
std::array<std::vector<uint8_t>, 3> modelOf(const Picture& from, AreaSize to, const Call& c) {
  std::array<std::vector<uint8_t>, 3> out;
  // A fill of -1 means that there is no fixed colour, so the model repeats the edge instead. Modes
  // other than 0, 1 and 2 leave it so.
  int fill[3] = {-1, -1, -1};
  if (c.fillMode == 1) fill[0] = 16, fill[1] = fill[2] = 128;
  if (c.fillMode == 2) fill[0] = fill[1] = fill[2] = 128;
  // In mode 0 a negative first colour also selects edge repetition, for all three planes.
  // Otherwise each colour is clamped: {20, -5, 300} becomes {20, 0, 255}.
  if (c.fillMode == 0 && c.colour[0] >= 0)
    for (int k = 0; k < 3; ++k) fill[k] = std::clamp(c.colour[k], 0, 255);
  model::ResamplePlane planes[3];
  for (int k = 0; k < 3; ++k) {
    const int w = k ? to.width / 2 : to.width, h = k ? to.height / 2 : to.height;
    out[k].resize(std::size_t(w * h));
    // The output step equals the width, so the model's rows lie end to end, ready for comparison
    // with the bytes of the result plane.
    planes[k] = {from.planes[k].origin(),
                 from.planes[k].step(),
                 from.planes[k].rowBytes(),
                 from.planes[k].rows(),
                 out[k].data(),
                 w,
                 fill[k]};
  }
  model::resampleH263(planes, to.width, to.height, c.params.data(), c.accuracy, c.rounding);
  return out;
}

TEST(ResampleH263, MatchesModel) {
  const struct {
    AreaSize from, to;
  } sizes[] = {{{16, 16}, {16, 16}}, {{32, 32}, {16, 16}}, {{16, 12}, {20, 8}},  {{6, 4}, {10, 14}},
               {{8, 8}, {4, 4}},     {{96, 80}, {48, 40}}, {{40, 32}, {96, 64}}, {{64, 48}, {40, 36}}};
  Random random(163);
  int n = 0;
  for (const auto& size : sizes)
    for (const Layout& layout : kLayouts)
      for (int reach : {2, 12, 90})
        for (int fillMode : {0, 1, 2, 3}) {
          Call c;
          // Small reaches stay near the reference, while 90 goes well past the smaller pictures
          // and brings in the fill.
          for (int16_t& v : c.params) v = int16_t(random.between(-reach, reach));
          // Six cases in a row go through the six pairs of accuracy 0..2 and rounding 0..1.
          c.accuracy = n % 3, c.rounding = (n / 3) % 2, c.fillMode = fillMode;
          // Drawing from -20 to 300 goes past both ends of a sample, so the clamping and the
          // negative first colour of mode 0 are both met.
          c.colour = {random.between(-20, 300), random.between(-20, 300), random.between(-20, 300)};
          ++n;
          SCOPED_TRACE(::testing::Message()
                       << size.from.width << "x" << size.from.height << " to " << size.to.width << "x" << size.to.height
                       << ", " << describe(layout) << ", reach " << reach << ", fill " << fillMode << " colour "
                       << c.colour[0] << ", accuracy " << c.accuracy << ", rounding " << c.rounding);
          // The result takes the layout after the reference's, so the two pictures differ in
          // layout. The subtraction works only because layout refers to the array element; a copy
          // would break it.
          Picture from(size.from, layout), to(size.to, kLayouts[(&layout - kLayouts + 1) % 4]);
          for (GuardedBlock& p : from.planes) random.fill<uint8_t>(p, Fill::Smooth);
          ASSERT_EQ(run(from, to, c, c.colour.data()), StatusOk);
          const auto expected = modelOf(from, size.to, c);
          for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(sameSamples(expected[std::size_t(k)], to.planes[std::size_t(k)].bytes(),
                                    to.planes[std::size_t(k)].rowBytes()))
                << "plane " << k;
        }
}

TEST(ResampleH263, Examples) {
  Random random(1630);
  Picture from({16, 16}, kLayouts[0]), to({16, 16}, kLayouts[1]);
  for (GuardedBlock& p : from.planes) random.fill<uint8_t>(p, Fill::Uniform);
  // No warp between equal sizes reproduces the reference.
  for (int accuracy : {0, 1})
    for (int rounding : {0, 1})
      for (int fillMode : {0, 1, 3}) {
        Call c;
        c.accuracy = accuracy, c.rounding = rounding, c.fillMode = fillMode;
        ASSERT_EQ(run(from, to, c, c.colour.data()), StatusOk);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(to.planes[std::size_t(k)].bytes(), from.planes[std::size_t(k)].bytes());
      }
  // 32 samples to the right: everything is outside.
  Call far;
  // At accuracy 1 the parameter counts half samples, so 64 moves 32 samples, twice the picture's
  // width. Mode 1 then fills luma with 16 and chroma with 128, and needs no colour pointer.
  far.params[0] = 64, far.fillMode = 1;
  ASSERT_EQ(run(from, to, far, nullptr), StatusOk);
  for (int k = 0; k < 3; ++k)
    for (uint8_t v : to.planes[std::size_t(k)].bytes()) ASSERT_EQ(v, k ? 128 : 16);
  // Mode 7 is accepted and repeats the edge: with everything off to the right, a whole row takes
  // the last sample of its reference row.
  far.fillMode = 7;
  ASSERT_EQ(run(from, to, far, nullptr), StatusOk);
  for (int k = 0; k < 3; ++k) {
    const GuardedBlock &in = from.planes[std::size_t(k)], &out = to.planes[std::size_t(k)];
    for (int y = 0; y < out.rows(); ++y)
      for (int x = 0; x < out.rowBytes(); ++x) ASSERT_EQ(out.row(y)[x], in.row(y)[in.rowBytes() - 1]);
  }
  // Half a sample to the right at 1/16 accuracy, replicated: the average of neighbours.
  Call half;
  half.params[0] = 1;
  for (int rounding : {0, 1}) {
    half.rounding = rounding;
    ASSERT_EQ(run(from, to, half, nullptr), StatusOk);
    const GuardedBlock &in = from.planes[0], &out = to.planes[0];
    // Neighbours 10 and 13 give 23 >> 1 = 11 with rounding 0 and 24 >> 1 = 12 with rounding 1. In
    // the last column both samples are the same one, so the result is that sample with either
    // rounding.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(out.row(y)[x], (in.row(y)[x] + in.row(y)[std::min(x + 1, 15)] + (x < 15 ? rounding : 1)) >> 1)
            << x << ", " << y;
  }
}

TEST(ResampleH263, Statuses) {
  Picture from({8, 8}, kLayouts[0]), to({8, 8}, kLayouts[0]);
  // The result planes are read-only during the calls, so a refused call that wrote a sample would
  // fault instead of going unnoticed.
  for (GuardedBlock& p : to.planes) p.setReadOnly(true);
  const int16_t params[8] = {};
  const int32_t colour[3] = {};
  // The pointers come as three reference planes, three result planes and the warp parameters; the
  // steps of 8 and 4 fit the 8x8 pictures.
  const auto call = [&](std::array<const void*, 7> pointers, AreaSize fromSize, AreaSize toSize, int fillMode,
                        const int32_t* fill) {
    return oxaiResample_H263_8u_P3R(
        static_cast<const uint8_t*>(pointers[0]), 8, fromSize, static_cast<const uint8_t*>(pointers[1]), 4,
        static_cast<const uint8_t*>(pointers[2]), 4, static_cast<uint8_t*>(const_cast<void*>(pointers[3])), 8, toSize,
        static_cast<uint8_t*>(const_cast<void*>(pointers[4])), 4, static_cast<uint8_t*>(const_cast<void*>(pointers[5])),
        4, static_cast<const int16_t*>(pointers[6]), 1, 0, fillMode, fill);
  };
  const std::array<const void*, 7> all = {from.planes[0].origin(),
                                          from.planes[1].origin(),
                                          from.planes[2].origin(),
                                          to.planes[0].origin(),
                                          to.planes[1].origin(),
                                          to.planes[2].origin(),
                                          params};
  // One pointer is null at a time. Mode 3 is used, so the refusal can't come from the colour.
  for (std::size_t k = 0; k < all.size(); ++k) {
    auto some = all;
    some[k] = nullptr;
    EXPECT_EQ(call(some, {8, 8}, {8, 8}, 3, colour), StatusNullPointer) << "pointer " << k;
  }
  // The sizes are too narrow, odd in width, odd in height, empty and too wide. The calls also lack
  // the colour that mode 0 needs, so the size must be checked before it; with good sizes the same
  // lack is reported as a null pointer.
  for (const AreaSize bad : {AreaSize{2, 4}, {3, 4}, {6, 5}, {4, 0}, {1 << 17, 4}}) {
    EXPECT_EQ(call(all, bad, {8, 8}, 0, nullptr), StatusSizeNotAllowed) << bad.width << "x" << bad.height;
    EXPECT_EQ(call(all, {8, 8}, bad, 0, nullptr), StatusSizeNotAllowed) << bad.width << "x" << bad.height;
  }
  EXPECT_EQ(call(all, {8, 8}, {8, 8}, 0, nullptr), StatusNullPointer);
  for (GuardedBlock& p : to.planes) p.setReadOnly(false);
}

}  // namespace
}  // namespace oxavc::test
