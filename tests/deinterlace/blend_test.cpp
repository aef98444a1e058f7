// The blend deinterlacer and its state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "oxavc.h"
#include "pictures.h"
#include "support/compare.h"

namespace oxavc::test {
namespace {

// Tests a deinterlacer that blends by motion, with weights looked up in a 256-entry table kept in
// its state. Initialisation takes two thresholds and two weights, orders and limits them in the
// caller's arrays, and writes the table into memory that the caller supplies or the library
// allocates. The first tests read that memory directly and compare it with the model's line; the
// later ones run the one- and two-channel filters with such states and compare the pictures.
// Because initialisation changes its arguments, the loops over the constant states pass a copy and
// give the untouched values to the model.
struct Weights {
  int32_t thresholds[2];
  double weights[2];
};

// Lines of every kind: rising, falling, a step, flat, steeper than 1, clamped, beyond 16 bits, below
// zero over the whole table, starting above the top, flat below zero, and over the widest threshold span
// (which leaves an i32 difference), flat at half weight.
constexpr Weights kStates[] = {{{10, 20}, {0.0, 1.0}},       {{20, 10}, {1.0, 0.0}},
                               {{40, 40}, {0.0, 1.0}},       {{5, 200}, {0.5, 0.5}},
                               {{100, 101}, {0.0, 2.0}},     {{0, 0}, {0.0, 1.0}},
                               {{300, 300}, {0.0, 1.0}},     {{3, 250}, {-2.0, 1.5}},
                               {{246, 247}, {-143, -126.5}}, {{3, 4}, {-1000, -200}},
                               {{-1, 0}, {-400, -200}},      {{0, 255}, {0.0, 0.4}},
                               {{1000, 1001}, {0.0, 1.0}},   {{5, 200}, {1.5, 2.0}},
                               {{5, 200}, {-0.5, -0.5}},     {{INT32_MIN, INT32_MAX}, {0.0, 1.0}}};

// Both weights beyond one end, far: the line in fixed point leaves 64 bits unless the state holds it
// back, and whatever it holds, the limits must agree with its table, which Blend is held to here.
constexpr Weights kUnbounded[] = {{{18, 145}, {-1e18, -1e18}}, {{0, 18}, {1e18, 1e18}}};

// Reads the state's memory at fixed offsets, so a change to its layout breaks this test and also
// MatchesModel, which takes the table of the unbounded states from the same place.
TEST(DeinterlaceBlendState, TableFollowsTheLine) {
  for (const Weights& w : kStates) {
    Weights copy = w;
    // A 32-byte header and two tables of 256 16-bit entries make 32 + 512 + 512 = 1056 bytes; the
    // extra byte makes room for the shift by one.
    alignas(16) uint8_t memory[1056 + 1];
    DeinterlaceBlendState* state = nullptr;
    // The caller's block need not be aligned.
    ASSERT_EQ(oxaiDeinterlaceBlendInit_8u_C1(AreaSize{3, 3}, copy.thresholds, copy.weights, &state, memory + 1),
              StatusOk);
    // The state sits exactly where the caller's block begins, with no rounding up to an aligned
    // address.
    EXPECT_EQ(state, reinterpret_cast<DeinterlaceBlendState*>(memory + 1));
    // Both pairs come back in ascending order, as {20, 10} with {1.0, 0.0} shows.
    EXPECT_LE(copy.thresholds[0], copy.thresholds[1]);
    EXPECT_LE(copy.weights[0], copy.weights[1]);
    int expected[256];
    model::blendWeights(w.thresholds[0], w.thresholds[1], w.weights[0], w.weights[1], expected);
    for (int m = 0; m < 256; ++m) {
      // The block starts at an odd address, so the 16-bit entries are copied out with memcpy and
      // not read through a pointer.
      uint16_t weight, rest;
      std::memcpy(&weight, memory + 1 + 32 + 2 * m, 2);
      std::memcpy(&rest, memory + 1 + 32 + 512 + 2 * m, 2);
      ASSERT_EQ(weight, expected[m]) << "thresholds " << w.thresholds[0] << ", " << w.thresholds[1] << " m " << m;
      // The second table holds the complement, so the two factors for a motion value add up to
      // 256.
      ASSERT_EQ(rest, 256 - expected[m]);
    }
  }
  // A descending pair with known results: it must come back as thresholds 10, 20 and weights 0.0,
  // 1.0.
  Weights worked = {{20, 10}, {1.0, 0.0}};
  alignas(16) uint8_t memory[1056];
  DeinterlaceBlendState* state = nullptr;
  ASSERT_EQ(oxaiDeinterlaceBlendInit_8u_C2(AreaSize{3, 3}, worked.thresholds, worked.weights, &state, memory),
            StatusOk);
  EXPECT_EQ(worked.thresholds[0], 10);
  EXPECT_EQ(worked.weights[1], 1.0);
  uint16_t w10, w15, w19;
  // Entries are two bytes wide, so the offsets 20, 30 and 38 after the header belong to the motion
  // values 10, 15 and 19.
  std::memcpy(&w10, memory + 32 + 20, 2), std::memcpy(&w15, memory + 32 + 30, 2),
      std::memcpy(&w19, memory + 32 + 38, 2);
  // The line climbs 256 over 10 steps, 25.6 each, and the table does so in whole steps of 26: 4 +
  // 5 * 26 = 134 and 4 + 9 * 26 = 238. The entry at the lower threshold is therefore 4 and not 0.
  EXPECT_EQ(w10, 4);
  EXPECT_EQ(w15, 134);
  EXPECT_EQ(w19, 238);
  // Weights are limited in the caller's array too: -40000 becomes -32768 and NaN becomes 0.
  Weights wide = {{1, 2}, {-40000.0, NAN}};
  ASSERT_EQ(oxaiDeinterlaceBlendInit_8u_C1(AreaSize{3, 3}, wide.thresholds, wide.weights, &state, memory), StatusOk);
  EXPECT_EQ(wide.weights[0], -32768.0);
  EXPECT_EQ(wide.weights[1], 0.0);
}

// Covers who owns a state: one from InitAlloc is released with Free, while one built by Init lives
// in the caller's memory and Free must turn it down.
TEST(DeinterlaceBlendState, LifecycleAndRefusals) {
  int32_t size = 0;
  EXPECT_EQ(oxaiDeinterlaceBlendGetSize_8u_C1(&size), StatusOk);
  EXPECT_EQ(size, 1056);
  EXPECT_EQ(oxaiDeinterlaceBlendGetSize_8u_C2(nullptr), StatusNullPointer);
  Weights w = {{10, 20}, {0.0, 1.0}};
  DeinterlaceBlendState* state = nullptr;
  // Allocated through the C2 form and freed through the C1 form, so the two must agree on how a
  // state is allocated and marked.
  ASSERT_EQ(oxaiDeinterlaceBlendInitAlloc_8u_C2(AreaSize{3, 3}, w.thresholds, w.weights, &state), StatusOk);
  EXPECT_EQ(oxaiDeinterlaceBlendFree_8u_C1(state), StatusOk);
  alignas(16) uint8_t memory[1056];
  ASSERT_EQ(oxaiDeinterlaceBlendInit_8u_C1(AreaSize{3, 3}, w.thresholds, w.weights, &state, memory), StatusOk);
  // This state lies in the local array, so releasing it would hand the heap a stack address; Free
  // reports a tag mismatch instead.
  EXPECT_EQ(oxaiDeinterlaceBlendFree_8u_C2(state), StatusTagMismatch);
  EXPECT_EQ(oxaiDeinterlaceBlendFree_8u_C1(nullptr), StatusNullPointer);
  // The refused calls below receive &state, and this copy shows afterwards that none of them
  // replaced the pointer.
  DeinterlaceBlendState* untouched = state;
  // Given in descending order on purpose: an accepted call would swap the pair, so a first
  // threshold still at 20 proves that the refusals come before any write to the arguments.
  Weights reversed = {{20, 10}, {1.0, 0.0}};
  // Three is the smallest width and height accepted; this call has width 2 and the next one height
  // 2.
  EXPECT_EQ(oxaiDeinterlaceBlendInit_8u_C1(AreaSize{2, 3}, reversed.thresholds, reversed.weights, &state, memory),
            StatusSizeNotAllowed);
  EXPECT_EQ(oxaiDeinterlaceBlendInitAlloc_8u_C1(AreaSize{3, 2}, reversed.thresholds, reversed.weights, &state),
            StatusSizeNotAllowed);
  EXPECT_EQ(oxaiDeinterlaceBlendInit_8u_C1(AreaSize{3, 3}, nullptr, reversed.weights, &state, memory),
            StatusNullPointer);
  EXPECT_EQ(oxaiDeinterlaceBlendInit_8u_C1(AreaSize{3, 3}, reversed.thresholds, reversed.weights, &state, nullptr),
            StatusNullPointer);
  EXPECT_EQ(oxaiDeinterlaceBlendInitAlloc_8u_C1(AreaSize{3, 3}, reversed.thresholds, reversed.weights, nullptr),
            StatusNullPointer);
  EXPECT_EQ(state, untouched);
  EXPECT_EQ(reversed.thresholds[0], 20);
}

// Every state on both forms, every width around the vector size: the model, pixel by pixel, with the
// model's table or, for the unbounded states, the state's own.
TEST(DeinterlaceBlend, MatchesModel) {
  Random random(41);
  // The flag is true where the table is to be read from the state instead of computed by the
  // model.
  std::vector<std::pair<Weights, bool>> states;
  for (const Weights& w : kStates) states.push_back({w, false});
  for (const Weights& w : kUnbounded) states.push_back({w, true});
  for (const auto& [w, ownTable] : states)
    for (int pitch : {1, 2})
      for (int width : {3, 5, 8, 9, 10, 16, 17, 18, 19, 33})
        for (int height : {3, 4, 5, 6})
          for (int parity : {0, 1, 2})
            for (int motionRef : {0, 1, 3}) {
              SCOPED_TRACE(::testing::Message()
                           << "C" << pitch << " " << width << "x" << height << " parity " << parity << " motionRef "
                           << motionRef << " thresholds " << w.thresholds[0] << ", " << w.thresholds[1]);
              Weights copy = w;
              alignas(16) uint8_t memory[1056];
              DeinterlaceBlendState* state = nullptr;
              // The state is always made by the C1 form, yet it also drives the C2 filter below,
              // so both must share one layout.
              ASSERT_EQ(oxaiDeinterlaceBlendInit_8u_C1(AreaSize{width, height}, copy.thresholds, copy.weights, &state,
                                                       memory),
                        StatusOk);
              // Width counts pixels, and the two-channel form has two bytes in each, so pictures
              // and comparisons work in bytes.
              const int bytes = width * pitch;
              Picture previous(bytes, height, pitch == 1 ? 2 : 5, false),
                  current(bytes, height, pitch == 1 ? 2 : 3, false), next(bytes, height, pitch == 1 ? 2 : 7, true),
                  destination(bytes, height, 4, false);
              for (Picture* p : {&previous, &current, &next}) random.fill<uint8_t>(p->block, Fill::Smooth);
              // Motion in some places: the next frame differs by much or little.
              for (int i = 0; i < bytes * height / 3; ++i)
                next.block.row(random.between(0, height - 1))[random.between(0, bytes - 1)] =
                    uint8_t(random.between(0, 255));
              // Ties the flag to the size, so both values occur without another loop: 3x3 copies
              // the field and 3x4 does not.
              const bool copyField = (width + height) % 2 == 0;
              if (pitch == 1) {
                // One step for all three frames: the one-channel form shares it.
                Picture frames[] = {Picture(bytes, height, 2, false), Picture(bytes, height, 2, false),
                                    Picture(bytes, height, 2, false)};
                frames[0].block.setBytes(previous.block.bytes());
                frames[1].block.setBytes(current.block.bytes());
                frames[2].block.setBytes(next.block.bytes());
                const uint8_t* const planes[3] = {frames[0].origin(), frames[1].origin(), frames[2].origin()};
                // The planes are passed in the order previous, current, next.
                ASSERT_EQ(oxaiDeinterlaceBlend_8u_C1(planes, frames[0].step(), destination.origin(), destination.step(),
                                                     AreaSize{width, height}, motionRef, parity, copyField, state),
                          StatusOk);
              } else {
                ASSERT_EQ(
                    oxaiDeinterlaceBlend_8u_C2(previous.origin(), previous.step(), current.origin(), current.step(),
                                               next.origin(), next.step(), destination.origin(), destination.step(),
                                               AreaSize{width, height}, motionRef, parity, copyField, state),
                    StatusOk);
              }
              int table[256];
              if (!ownTable) model::blendWeights(w.thresholds[0], w.thresholds[1], w.weights[0], w.weights[1], table);
              // Entry m of the state's first table lies 2 * m bytes after the 32-byte header.
              for (int m = 0; ownTable && m < 256; ++m) {
                uint16_t weight;
                std::memcpy(&weight, memory + 32 + 2 * m, 2);
                table[m] = weight;
              }
              GuardedBlock expected(bytes, height, bytes + 4);
              expected.setBytes(destination.block.bytes());  // rows the call leaves alone stay as they are
              // The two forms read motionRef differently: C1 compares the whole value, C2 only its
              // lowest bit. With motionRef 3 and parity 1, C1 gets false and C2 gets true. Parity
              // counts by its lowest bit in both, so 2 acts as 0.
              const bool againstPrevious = pitch == 1 ? motionRef == (parity & 1) : (motionRef & 1) == (parity & 1);
              // The model reads the original pictures; in the one-channel case the filter got
              // copies with the same bytes, so the steps may differ while the samples agree.
              model::blend(
                  {previous.origin(), current.origin(), next.origin(), previous.step(), current.step(), next.step()},
                  expected.origin(), expected.step(), width, height, pitch, againstPrevious, parity & 1, copyField,
                  table);
              ASSERT_TRUE(sameSamples(expected.bytes(), destination.block.bytes(), bytes));
              ASSERT_TRUE(destination.block.gapsIntact());
            }
}

TEST(DeinterlaceBlend, Refusals) {
  alignas(16) uint8_t memory[1056];
  Weights w = {{10, 20}, {0.0, 1.0}};
  DeinterlaceBlendState* state = nullptr;
  ASSERT_EQ(oxaiDeinterlaceBlendInit_8u_C1(AreaSize{3, 3}, w.thresholds, w.weights, &state, memory), StatusOk);
  // Nine bytes hold a 3x3 picture of one channel. The two-channel calls below name step 6 on the
  // same buffers, which works only because they are refused before a sample is touched; an
  // accepted call would need larger ones.
  uint8_t frame[9] = {}, out[9];
  std::memset(out, kPoison, sizeof out);
  const uint8_t* const planes[3] = {frame, frame, frame};
  // The array itself is valid and only its middle entry is null, so the filter has to check the
  // entries as well.
  const uint8_t* const missing[3] = {frame, nullptr, frame};
  EXPECT_EQ(oxaiDeinterlaceBlend_8u_C1(planes, 3, out, 3, AreaSize{3, 3}, 0, 0, 1, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiDeinterlaceBlend_8u_C1(missing, 3, out, 3, AreaSize{3, 3}, 0, 0, 1, state), StatusNullPointer);
  EXPECT_EQ(oxaiDeinterlaceBlend_8u_C1(planes, 3, out, 3, AreaSize{2, 3}, 0, 0, 1, state), StatusSizeNotAllowed);
  EXPECT_EQ(oxaiDeinterlaceBlend_8u_C2(frame, 6, frame, 6, nullptr, 6, out, 6, AreaSize{3, 3}, 0, 0, 1, state),
            StatusNullPointer);
  EXPECT_EQ(oxaiDeinterlaceBlend_8u_C2(frame, 6, frame, 6, frame, 6, out, 6, AreaSize{3, 2}, 0, 0, 1, state),
            StatusSizeNotAllowed);
  // Checked once after all five calls, so a failure here does not tell which of them wrote.
  for (uint8_t byte : out) EXPECT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
