// The mosquito-noise denoiser against its model.
#include <gtest/gtest.h>

#include "oxavc.h"
#include "pictures.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

// Pictures with sharp edges and ringing around them, and a previous frame that partly moved.
void fillRinging(Random& random, GuardedBlock& picture) {
  // Tiles are 19 columns by 17 rows, so their edges fall at changing offsets within blocks of 8 or
  // 16 pixels. Ringing covers the first five columns and first four rows of each tile. At x = 20,
  // y = 0 the base is 200 and the ring applies, giving 195 to 205.
  for (int y = 0; y < picture.rows(); ++y)
    for (int x = 0; x < picture.rowBytes(); ++x) {
      // Wide flat tiles with ringing of a few levels, a sharp edge between them.
      const int base = (x / 19 + y / 17) % 2 ? 200 : 40, ring = (x % 19 < 5 || y % 17 < 4) ? random.between(-5, 5) : 0;
      picture.row(y)[x] = uint8_t(std::clamp(base + ring, 0, 255));
    }
}

// Flat tiles crossed by a thin bright line every sixteen columns: blocks with both edges and flat pixels.
// The previous frame is a little darker off the lines, so that flat pixels change slightly.
void fillLines(GuardedBlock& current, GuardedBlock& previous) {
  // The loops follow the size of the current block, so the previous block must be at least as
  // large.
  for (int y = 0; y < current.rows(); ++y)
    for (int x = 0; x < current.rowBytes(); ++x) {
      const bool line = x % 16 == 5;
      current.row(y)[x] = uint8_t(line ? 200 : 100);
      previous.row(y)[x] = uint8_t(line ? 200 : 98);
    }
}

TEST(FilterDenoiseMosquito, MatchesModel) {
  Random random(101);
  bool anyFiltered = false;  // the cases must reach the kernels
  const struct {
    int W, H, x, y, w, h;
  } cases[] = {{20, 20, 0, 0, 20, 20}, {20, 20, 0, 0, 16, 20}, {40, 30, 1, 2, 30, 20}, {40, 30, 2, 3, 27, 25},
               {64, 48, 5, 4, 55, 41}, {33, 33, 0, 1, 33, 32}, {50, 44, 2, 2, 48, 42}};
  for (const auto& c : cases)
    for (int trial = 0; trial < 7; ++trial) {
      SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << " region " << c.x << "," << c.y << " " << c.w << "x"
                                        << c.h << " trial " << trial);
      Picture previous(c.W, c.H, 2, false), current(c.W, c.H, 2, false, 0, Edge::Start), destination(c.W, c.H, 3, true);
      fillRinging(random, current.block);
      previous.block.setBytes(current.block.bytes());
      // The number of draws falls with the trial: a 20x20 picture gets 200 in trial 0 and 66 in
      // trial 4. The previous frame is derived before the two special trials below, so in trial 5
      // it still holds the tiles while the current frame becomes noise; trial 6 overwrites both
      // frames.
      for (int i = 0; i < c.W * c.H / (trial + 2); ++i)
        previous.block.row(random.between(0, c.H - 1))[random.between(0, c.W - 1)] = uint8_t(random.between(0, 255));
      if (trial == 5) random.fill<uint8_t>(current.block, Fill::Uniform);
      if (trial == 6) fillLines(current.block, previous.block);
      DenoiseMosquitoState* state = nullptr;
      // The state is made for the size of the region, not of the picture, and the filter call must
      // pass a region of that same size.
      ASSERT_EQ(oxaiFilterDenoiseMosquitoInitAlloc_8u_C1(&state, AreaSize{c.w, c.h}), StatusOk);
      const uint8_t* const frames[2] = {previous.origin(), current.origin()};
      const AreaRect region{c.x, c.y, c.w, c.h};
      GuardedBlock expected(c.W, c.H, c.W);
      // The expected picture starts with the destination's own content, so pixels the model leaves
      // alone are compared too.
      expected.setBytes(destination.block.bytes());
      const bool filters = model::mosquito(previous.origin(), current.origin(), current.step(), expected.origin(), c.W,
                                           c.W, c.H, c.x, c.y, c.w, c.h);
      // The model reads both frames at one step.
      ASSERT_EQ(previous.step(), current.step());
      // The model's result also decides the status: when it reports that nothing can be filtered,
      // the entry must answer that the region is too small.
      ASSERT_EQ(oxaiFilterDenoiseMosquito_8u_C1R(frames, current.step(), destination.origin(), destination.step(),
                                                 AreaSize{c.W, c.H}, &region, state),
                filters ? StatusOk : StatusRegionTooSmall);
      ASSERT_TRUE(sameSamples(expected.bytes(), destination.block.bytes(), c.W));
      ASSERT_TRUE(destination.block.gapsIntact());
      EXPECT_EQ(oxaiFilterDenoiseMosquitoFree_8u_C1(state), StatusOk);
      // The flag gathers over all cases and trials. If every output merely equalled its current
      // frame inside the region, the check after the loops would fail.
      for (int y = c.y; y < c.y + c.h; ++y)
        for (int x = c.x; x < c.x + c.w; ++x) anyFiltered |= destination.block.row(y)[x] != current.block.row(y)[x];
    }
  EXPECT_TRUE(anyFiltered);
}

TEST(FilterDenoiseMosquito, Refusals) {
  std::vector<uint8_t> picture(64 * 48, 9), out(64 * 48, kPoison);
  const uint8_t* const frames[2] = {picture.data(), picture.data()};
  DenoiseMosquitoState* state = nullptr;
  ASSERT_EQ(oxaiFilterDenoiseMosquitoInitAlloc_8u_C1(&state, AreaSize{64, 48}), StatusOk);
  // The first region lies inside the picture but is 8 rows shorter than the state's size. The
  // second has the right size but starts at column 1, so it ends at column 65 of 64.
  const AreaRect shorter{0, 0, 64, 40}, outside{1, 0, 64, 48}, all{0, 0, 64, 48};
  EXPECT_EQ(oxaiFilterDenoiseMosquito_8u_C1R(frames, 64, out.data(), 64, AreaSize{64, 48}, &shorter, state),
            StatusSizeNotAllowed);
  EXPECT_EQ(oxaiFilterDenoiseMosquito_8u_C1R(frames, 64, out.data(), 64, AreaSize{64, 48}, &outside, state),
            StatusSizeNotAllowed);
  EXPECT_EQ(oxaiFilterDenoiseMosquito_8u_C1R(frames, 64, out.data(), 64, AreaSize{64, 48}, nullptr, state),
            StatusNullPointer);
  EXPECT_EQ(oxaiFilterDenoiseMosquito_8u_C1R(frames, 64, out.data(), 64, AreaSize{64, 48}, &all, nullptr),
            StatusNullPointer);
  for (uint8_t byte : out) ASSERT_EQ(byte, kPoison);
  EXPECT_EQ(oxaiFilterDenoiseMosquitoFree_8u_C1(state), StatusOk);
  DenoiseMosquitoState* small = nullptr;
  // A state for 11 columns can be created; the refusal comes only when filtering. The region
  // matches this state and fits the picture, so its small size is the only reason left.
  ASSERT_EQ(oxaiFilterDenoiseMosquitoInitAlloc_8u_C1(&small, AreaSize{11, 20}), StatusOk);
  const AreaRect narrow{0, 0, 11, 20};
  EXPECT_EQ(oxaiFilterDenoiseMosquito_8u_C1R(frames, 64, out.data(), 64, AreaSize{64, 48}, &narrow, small),
            StatusRegionTooSmall);
  EXPECT_EQ(oxaiFilterDenoiseMosquitoFree_8u_C1(small), StatusOk);
  EXPECT_EQ(oxaiFilterDenoiseMosquitoInitAlloc_8u_C1(nullptr, AreaSize{8, 8}), StatusNullPointer);
  // The state was freed above, so the variable serves here only as a place for the result.
  EXPECT_EQ(oxaiFilterDenoiseMosquitoInitAlloc_8u_C1(&state, AreaSize{0, 8}), StatusSizeNotAllowed);
  // Each side fits in a 32-bit int, but their product is close to 2 to the power 62, so positive
  // sides alone do not make a size acceptable.
  EXPECT_EQ(oxaiFilterDenoiseMosquitoInitAlloc_8u_C1(&state, AreaSize{0x7FFFFFF0, 0x7FFFFFF0}), StatusSizeNotAllowed);
  // Unlike free() in C, which ignores a null pointer, this call must report one.
  EXPECT_EQ(oxaiFilterDenoiseMosquitoFree_8u_C1(nullptr), StatusNullPointer);
}

}  // namespace
}  // namespace oxavc::test
