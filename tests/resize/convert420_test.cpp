// 4:2:2 to turned 4:2:0, interleaved and planar, against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "models/resize.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// Neither square nor multiples of a tile, odd sizes among them.
constexpr AreaSize kSizes[] = {{2, 2}, {3, 3}, {34, 18}, {37, 21}, {64, 40}, {18, 33}, {50, 16}};

// The step is the row's bytes plus the layout's padding, negated when the layout runs upwards, so
// 36-byte rows with padding p lie 36 + p apart in either direction. An optional is filled in place
// because the arrays of blocks are declared before the sizes of their planes are known.
void emplaceFor(std::optional<GuardedBlock>& block, const Layout& layout, int rowBytes, int rows) {
  const int step = rowBytes + layout.padding;
  block.emplace(rowBytes, rows, layout.upwards ? -step : step, layout.edge);
}

// The three destination planes of a size and turn, each exactly its area.
struct Planes420 {
  std::optional<GuardedBlock> plane[3];
  // Both sides are first rounded down to even, so halving them for chroma is exact. Rotations 1
  // and 2 swap the sides, 0 and 3 keep them: 37x21 counts as 36x20, and with rotation 1 gives luma
  // of 20 bytes by 36 rows and chroma of 10 by 18. Adding i to the round gives each plane its own
  // layout, so a mix-up of the steps or directions of two planes can show.
  Planes420(AreaSize size, int rotation, int round) {
    const int w = size.width / 2 * 2, h = size.height / 2 * 2;
    const bool quarter = rotation == 1 || rotation == 2;
    for (int i = 0; i < 3; ++i) {
      const int divisor = i ? 2 : 1;
      emplaceFor(plane[i], kLayouts[(round + i) % 4], (quarter ? h : w) / divisor, (quarter ? w : h) / divisor);
      plane[i]->poison();
    }
  }
  uint8_t* pointer(int i) const { return plane[i]->origin(); }
  int step(int i) const { return plane[i]->step(); }
};

TEST(Convert420, MatchesModel) {
  Random random(13);
  int round = 0;
  for (const AreaSize size : kSizes)
    for (int rotation = 0; rotation < 4; ++rotation)
      for (bool planar : {false, true}) {
        // Layouts repeat after 4 rounds and fills after 3, so a pairing of the two comes back only
        // after 12 rounds.
        ++round;
        const Layout& layout = kLayouts[round % 4];
        const Fill fill = kAllFills[round % 3];
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << " rotation " << rotation
                                          << (planar ? " planar, " : " interleaved, ") << describe(layout));
        // An odd last column or row takes no part in the conversion. The source blocks are made
        // for the even part only, so 37x21 has 36x20 pixels behind it and a read of column 36
        // leaves the row.
        const int w = size.width / 2 * 2, h = size.height / 2 * 2;
        // What the conversion reads, exactly.
        GuardedBlock packed = blockFor(layout, 2 * w, h);
        random.fill<uint8_t>(packed, fill);
        // Two pixels share four bytes in the order Cb, Y0, Cr, Y1. Here x counts pixels, while in
        // the two chroma readers it counts pairs: pixel 3 has its luma at byte 7, and its pair 1
        // has Cb at byte 4 and Cr at byte 6.
        const auto luma = [&](int x, int y) { return packed.row(y)[2 * x + 1]; };
        const auto cb = [&](int x, int y) { return packed.row(y)[4 * x]; };
        const auto cr = [&](int x, int y) { return packed.row(y)[4 * x + 2]; };
        std::optional<GuardedBlock> planes[3];
        // The planar source is ordered Cb, Y, Cr, so the full-width plane is the middle one,
        // whereas the destination is ordered Y, Cb, Cr. Chroma is halved across but keeps all h
        // rows, as 4:2:2 requires.
        emplaceFor(planes[0], kLayouts[(round + 1) % 4], w / 2, h);
        emplaceFor(planes[1], kLayouts[(round + 2) % 4], w, h);
        emplaceFor(planes[2], kLayouts[(round + 3) % 4], w / 2, h);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            planes[1]->row(y)[x] = luma(x, y);
            // A pair's chroma is stored once, at its even pixel. Both source forms thus hold the
            // same samples, and one expectation built from the packed readers serves for both.
            if (x % 2 == 0) planes[0]->row(y)[x / 2] = cb(x / 2, y), planes[2]->row(y)[x / 2] = cr(x / 2, y);
          }

        Planes420 dst(size, rotation, round);
        uint8_t* const pointers[3] = {dst.pointer(0), dst.pointer(1), dst.pointer(2)};
        const int32_t steps[3] = {dst.step(0), dst.step(1), dst.step(2)};
        const uint8_t* const sources[3] = {planes[0]->origin(), planes[1]->origin(), planes[2]->origin()};
        const int32_t sourceSteps[3] = {planes[0]->step(), planes[1]->step(), planes[2]->step()};
        const PrimStatus status =
            planar ? oxaiCbYCr422ToYCbCr420_Rotate_8u_P3R(sources, sourceSteps, size, pointers, steps, rotation)
                   : oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed.origin(), packed.step(), size, pointers, steps,
                                                            rotation);
        // The OR has its lowest bit set when either side is odd. That status is no refusal: the
        // even part must still be converted, which is why the planes are compared in this case
        // too. A 3x3 picture reports it and yields 2x2 luma.
        ASSERT_EQ(status, (size.width | size.height) % 2 ? StatusOddDimension : StatusOk);

        // The expected planes may use other layouts than the tested ones. This doesn't disturb the
        // comparison, since bytes() gathers the rows from the first to the last without their
        // gaps.
        Planes420 expected(size, rotation, 0);
        uint8_t* const expectedPointers[3] = {expected.pointer(0), expected.pointer(1), expected.pointer(2)};
        const int expectedSteps[3] = {expected.step(0), expected.step(1), expected.step(2)};
        model::to420(luma, cb, cr, size.width, size.height, expectedPointers, expectedSteps, rotation);
        for (int i = 0; i < 3; ++i) {
          SCOPED_TRACE(::testing::Message() << "plane " << i);
          ASSERT_TRUE(sameSamples(expected.plane[i]->bytes(), dst.plane[i]->bytes(), dst.plane[i]->rowBytes()));
          // Equal samples don't show a write past a row's end, so the poison between the rows is
          // checked separately.
          ASSERT_TRUE(dst.plane[i]->gapsIntact());
        }
      }
}

// A 4x2 picture turned counter-clockwise, and the chroma means.
TEST(Convert420, WorkedExamples) {
  // Cb, Y0, Cr, Y1 of two pixel pairs in each of two rows.
  const uint8_t packed[16] = {10, 1, 20, 2, 30, 3, 40, 4, 13, 5, 21, 6, 255, 7, 41, 8};
  // The turned luma is 2 wide and 4 high, and each chroma plane is 1 wide and 2 high, hence the
  // steps 2, 1, 1.
  uint8_t y[8] = {}, cb[2] = {}, cr[2] = {};
  uint8_t* const dst[3] = {y, cb, cr};
  const int32_t steps[3] = {2, 1, 1};
  ASSERT_EQ(oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 8, {4, 2}, dst, steps, 1), StatusOk);
  // Y(3, 0) at (0, 0), Y(0, 0) at (0, 3), Y(0, 1) at (1, 3).
  EXPECT_EQ(std::vector<uint8_t>(y, y + 8), (std::vector<uint8_t>{4, 8, 3, 7, 2, 6, 1, 5}));
  // Chroma (1, 0) at (0, 0): (30 + 255 + 1) >> 1 and (40 + 41 + 1) >> 1; chroma (0, 0) below it.
  EXPECT_EQ(std::vector<uint8_t>(cb, cb + 2), (std::vector<uint8_t>{143, 12}));
  // The lower chroma sample averages the left pair of both rows: (10 + 13 + 1) >> 1 = 12 for Cb
  // and (20 + 21 + 1) >> 1 = 21 for Cr. The added 1 rounds halves up.
  EXPECT_EQ(std::vector<uint8_t>(cr, cr + 2), (std::vector<uint8_t>{41, 21}));
}

// Identity: each turn is the unturned planes turned as arrays.
TEST(Convert420, TurnsTurnTheUnturnedPlanes) {
  Random random(23);
  // Both sides are even, so the status is plain StatusOk, but chroma is 34x21 and its turns have
  // an odd side.
  const int width = 68, height = 42;
  std::vector<uint8_t> packed(2 * width * height);
  random.fill(packed.data(), packed.size(), Fill::Uniform);
  std::vector<uint8_t> plain[3], turned[3];
  for (int i = 0; i < 3; ++i) plain[i].resize(width * height), turned[i].resize(width * height);
  // Chroma steps are half the luma step, so the luma step passed in must be even. With it equal to
  // the turned luma width, all three planes are stored without gaps.
  const auto run = [&](std::vector<uint8_t>* planes, int rotation, int lumaStep) {
    uint8_t* const dst[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
    const int32_t steps[3] = {lumaStep, lumaStep / 2, lumaStep / 2};
    return oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed.data(), 2 * width, {width, height}, dst, steps, rotation);
  };
  ASSERT_EQ(run(plain, 0, width), StatusOk);
  for (int rotation = 1; rotation < 4; ++rotation) {
    // Rotation 3 keeps the width across and the quarter turns put the height there. The buffers
    // can be reused between turns because each run fills the same number of samples again.
    const int step = rotation == 3 ? width : height;
    ASSERT_EQ(run(turned, rotation, step), StatusOk);
    for (int i = 0; i < 3; ++i) {
      const int w = i ? width / 2 : width, h = i ? height / 2 : height, s = i ? step / 2 : step;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int tx, ty;
          // The model supplies only the target position of sample (x, y) here; the sample values
          // come from the unturned run, so this check doesn't depend on the model's conversion.
          model::turn(rotation, x, y, w, h, tx, ty);
          ASSERT_EQ(turned[i][ty * s + tx], plain[i][y * (i ? width / 2 : width) + x])
              << "rotation " << rotation << " plane " << i << " at " << x << ", " << y;
        }
    }
  }
}

TEST(Convert420, RefusalsWriteNothing) {
  // The zero source differs from the poison, so a luma sample copied despite a refusal would be
  // noticed.
  uint8_t packed[64] = {};
  uint8_t y[16], cb[4], cr[4];
  std::memset(y, kPoison, sizeof y), std::memset(cb, kPoison, sizeof cb), std::memset(cr, kPoison, sizeof cr);
  uint8_t* const dst[3] = {y, cb, cr};
  // Only one plane is null here; the other two are valid and must stay unwritten as well.
  uint8_t* const missing[3] = {y, nullptr, cr};
  const int32_t steps[3] = {4, 2, 2};
  const uint8_t* const sources[3] = {packed, packed, packed};
  const uint8_t* const missingSource[3] = {packed, packed, nullptr};
  const int32_t sourceSteps[3] = {2, 4, 2};
  // The calls run while this table is initialised, all on the same destination, so the buffers
  // must be poisoned before it and can be examined once after it. Some rows fix the order of the
  // checks: {4, 1} with rotation 9 must report the size rather than the rotation, and {1, 5} is
  // refused for its size instead of being reported as odd.
  const struct {
    PrimStatus status, expected;
  } cases[] = {
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(nullptr, 8, {4, 4}, dst, steps, 0), StatusNullPointer},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 8, {4, 4}, nullptr, steps, 0), StatusNullPointer},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 8, {4, 4}, dst, nullptr, 0), StatusNullPointer},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 8, {4, 4}, missing, steps, 0), StatusNullPointer},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 8, {1, 5}, dst, steps, 0), StatusSizeNotAllowed},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 8, {4, 1}, dst, steps, 9), StatusSizeNotAllowed},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 8, {4, 4}, dst, steps, 4), StatusArgNotAllowed},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(packed, 8, {4, 4}, dst, steps, -1), StatusArgNotAllowed},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_P3R(nullptr, sourceSteps, {4, 4}, dst, steps, 0), StatusNullPointer},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_P3R(sources, nullptr, {4, 4}, dst, steps, 0), StatusNullPointer},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_P3R(sources, sourceSteps, {4, 4}, missing, steps, 0), StatusNullPointer},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_P3R(missingSource, sourceSteps, {4, 4}, dst, steps, 0), StatusNullPointer},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_P3R(sources, sourceSteps, {1, 4}, dst, steps, 0), StatusSizeNotAllowed},
      {oxaiCbYCr422ToYCbCr420_Rotate_8u_P3R(sources, sourceSteps, {4, 4}, dst, steps, 7), StatusArgNotAllowed},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].status, cases[i].expected) << "case " << i;
  for (uint8_t byte : y) ASSERT_EQ(byte, kPoison);
  for (uint8_t byte : cb) ASSERT_EQ(byte, kPoison);
  for (uint8_t byte : cr) ASSERT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
