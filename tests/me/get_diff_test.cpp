// Prediction differences, against the model, in guarded blocks; and the identities with the copies,
// the subtraction and the residual add.
#include <gtest/gtest.h>

#include <vector>

#include "models/me_blocks.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using OneReference = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, int16_t*, int32_t, int16_t*, int32_t,
                                int32_t, int32_t);
using TwoReferences = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t,
                                 int32_t, int16_t*, int32_t, int32_t);
using OneReferenceC2 = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, int16_t*, int32_t, int16_t*,
                                  int32_t, int32_t, int32_t);
using TwoReferencesC2 = PrimStatus(const uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t,
                                   int32_t, int16_t*, int32_t, int16_t*, int32_t, int32_t);

// One member of the family: one of the four functions, the bytes of a row, the rows, the channels.
struct Member {
  // Exactly one of the four function pointers is set in each table row, and that pointer decides
  // which signature check uses.
  const char* name;
  OneReference* one;
  TwoReferences* two;
  OneReferenceC2* oneC2;
  TwoReferencesC2* twoC2;
  // For the two-channel members, bytes counts interleaved samples: 16 bytes are 8 pairs and give 8
  // values in each of the two output planes.
  int bytes, height, channels;
};
constexpr Member kMembers[] = {{"GetDiff16x16", oxaiGetDiff16x16_8u16s_C1, nullptr, nullptr, nullptr, 16, 16, 1},
                               {"GetDiff16x8", oxaiGetDiff16x8_8u16s_C1, nullptr, nullptr, nullptr, 16, 8, 1},
                               {"GetDiff8x16", oxaiGetDiff8x16_8u16s_C1, nullptr, nullptr, nullptr, 8, 16, 1},
                               {"GetDiff8x8", oxaiGetDiff8x8_8u16s_C1, nullptr, nullptr, nullptr, 8, 8, 1},
                               {"GetDiff8x4", oxaiGetDiff8x4_8u16s_C1, nullptr, nullptr, nullptr, 8, 4, 1},
                               {"GetDiff16x16B", nullptr, oxaiGetDiff16x16B_8u16s_C1, nullptr, nullptr, 16, 16, 1},
                               {"GetDiff16x8B", nullptr, oxaiGetDiff16x8B_8u16s_C1, nullptr, nullptr, 16, 8, 1},
                               {"GetDiff8x16B", nullptr, oxaiGetDiff8x16B_8u16s_C1, nullptr, nullptr, 8, 16, 1},
                               {"GetDiff8x8B", nullptr, oxaiGetDiff8x8B_8u16s_C1, nullptr, nullptr, 8, 8, 1},
                               {"GetDiff8x4B", nullptr, oxaiGetDiff8x4B_8u16s_C1, nullptr, nullptr, 8, 4, 1},
                               {"GetDiff8x8_C2P2", nullptr, nullptr, oxaiGetDiff8x8_8u16s_C2P2, nullptr, 16, 8, 2},
                               {"GetDiff8x4_C2P2", nullptr, nullptr, oxaiGetDiff8x4_8u16s_C2P2, nullptr, 16, 4, 2},
                               {"GetDiff8x8B_C2P2", nullptr, nullptr, nullptr, oxaiGetDiff8x8B_8u16s_C2P2, 16, 8, 2},
                               {"GetDiff8x4B_C2P2", nullptr, nullptr, nullptr, oxaiGetDiff8x4B_8u16s_C2P2, 16, 4, 2}};

// These are the members that take a backward reference as well.
bool bidirectional(const Member& m) { return m.two || m.twoC2; }

// Flags 0 and 1, their aliases by the low 16 bits, and flags that only the 16-bit lane rule defines.
constexpr int kFlags[] = {0, 1, 65536, 65537, 2, -1, -32768};

// One call of a member against the model: references exactly as large as their positions read, outputs
// in guarded blocks whose gaps must stay poisoned.
void check(const Member& m, int forwardType, int backwardType, int flag, bool withPrediction, const Layout& layout,
           Fill fill, Random& random) {
  SCOPED_TRACE(::testing::Message() << m.name << " mcType " << forwardType << "/" << backwardType << " flag " << flag
                                    << (withPrediction ? " with prediction, " : ", ") << describe(layout) << ", "
                                    << nameOf(fill));
  // Gives the layout k entries further on, wrapping after the fourth, so that the blocks of one
  // call do not all share a layout.
  const auto next = [&](int k) -> const Layout& { return kLayouts[(&layout - kLayouts + k) % 4]; };
  // Output values in one row of one plane: 16 / 2 = 8 for the two-channel members, otherwise the
  // same as the bytes.
  const int values = m.bytes / m.channels;
  GuardedBlock current = blockFor(layout, m.bytes, m.height);
  // Half a sample to the right means the next sample of the same channel, so interleaved data
  // needs two more bytes and not one: 16 + 2 * 1 = 18.
  GuardedBlock forward =
      blockFor(next(1), m.bytes + m.channels * model::mcDx(forwardType), m.height + model::mcDy(forwardType));
  GuardedBlock backward =
      blockFor(next(2), m.bytes + m.channels * model::mcDx(backwardType), m.height + model::mcDy(backwardType));
  // Each difference takes two bytes, hence 2 * values for a row of a plane.
  GuardedBlock first = blockFor(next(3), 2 * values, m.height), second = blockFor(next(2), 2 * values, m.height);
  GuardedBlock prediction = blockFor(next(1), 2 * m.bytes, m.height);
  for (const GuardedBlock* block : {&current, &forward, &backward}) random.fill<uint8_t>(*block, fill);
  // The outputs are poisoned before the call, including those this member does not use.
  for (GuardedBlock* block : {&first, &second, &prediction}) block->poison();

  // A null prediction pointer is a valid request for the differences alone. Its step is passed all
  // the same.
  int16_t* const predicted = withPrediction ? prediction.as<int16_t>() : nullptr;
  PrimStatus status = StatusOk;
  // The order of the tests does not matter, since one pointer is set; the last branch relies on
  // that and calls twoC2 without a test.
  if (m.one)
    status = m.one(current.origin(), current.step(), forward.origin(), forward.step(), first.as<int16_t>(),
                   first.step(), predicted, prediction.step(), forwardType, flag);
  else if (m.two)
    status = m.two(current.origin(), current.step(), forward.origin(), forward.step(), forwardType, backward.origin(),
                   backward.step(), backwardType, first.as<int16_t>(), first.step(), flag);
  else if (m.oneC2)
    status = m.oneC2(current.origin(), current.step(), forward.origin(), forward.step(), first.as<int16_t>(),
                     first.step(), second.as<int16_t>(), second.step(), forwardType, flag);
  else
    status = m.twoC2(current.origin(), current.step(), forward.origin(), forward.step(), forwardType, backward.origin(),
                     backward.step(), backwardType, first.as<int16_t>(), first.step(), second.as<int16_t>(),
                     second.step(), flag);
  ASSERT_EQ(status, StatusOk);

  // The expected blocks have no gaps, so their steps equal their row widths.
  GuardedBlock expectedFirst(2 * values, m.height, 2 * values), expectedSecond(2 * values, m.height, 2 * values);
  GuardedBlock expectedPrediction(2 * m.bytes, m.height, 2 * m.bytes);
  // The model takes an array of planes, one for each channel. With a single channel the second one
  // is passed too but never compared.
  int16_t* const planes[2] = {expectedFirst.as<int16_t>(), expectedSecond.as<int16_t>()};
  const int steps[2] = {2 * values, 2 * values};
  // Both references are described in every case, but the backward one reaches the model only for
  // the members that use it; a null pointer there means one reference.
  const model::DiffReference f{forward.origin(), forward.step(), forwardType},
      b{backward.origin(), backward.step(), backwardType};
  model::getDiff(current.origin(), current.step(), f, bidirectional(m) ? &b : nullptr, planes, steps,
                 withPrediction ? expectedPrediction.as<int16_t>() : nullptr, 2 * m.bytes, m.bytes, m.height,
                 m.channels, flag);
  ASSERT_TRUE(sameSamples(expectedFirst.bytes(), first.bytes(), 2 * values));
  ASSERT_TRUE(first.gapsIntact());
  // A single-channel call never receives the second block, so there is nothing to compare.
  if (m.channels == 2) {
    ASSERT_TRUE(sameSamples(expectedSecond.bytes(), second.bytes(), 2 * values));
    ASSERT_TRUE(second.gapsIntact());
  }
  if (withPrediction) {
    ASSERT_TRUE(sameSamples(expectedPrediction.bytes(), prediction.bytes(), 2 * m.bytes));
  }
  // Checked whether or not a prediction was asked for.
  ASSERT_TRUE(prediction.gapsIntact());
}

// Every position (codes outside 0..15 masked) and flag; the B forms every pair of positions. Flags 0
// and 1 run every layout and fill, the others one of each.
TEST(PredictionDifference, MatchesModel) {
  Random random(51);
  for (const Member& m : kMembers)
    for (int flag : kFlags)
      for (const Layout& layout : kLayouts)
        for (Fill fill : kAllFills) {
          // The flags other than 0 and 1 run only with the uniform fill and the third layout,
          // which keeps the number of combinations down.
          if ((flag != 0 && flag != 1) && (fill != Fill::Uniform || &layout != &kLayouts[2])) continue;
          if (bidirectional(m)) {
            // The 16 pairs combine four forward with four backward positions. Forward codes are 3,
            // 7, 11 and 15, with the two low bits set to show that they are ignored. Backward
            // codes are -16, -12, -8 and -4, which mask to 0, 4, 8 and 12.
            for (int pair = 0; pair < 16; ++pair)
              check(m, (pair % 4) * 4 + 3, (pair / 4) * 4 - 16, flag, false, layout, fill, random);
          } else {
            // The last two codes are aliases: 7 must act as 4, and -1, masked to 15, as 12.
            for (int type : {0, 4, 8, 12, 7, -1}) {
              check(m, type, 0, flag, false, layout, fill, random);
              // Only the members with one reference and one channel have a prediction output, so
              // only they run a second time with it.
              if (m.one) check(m, type, 0, flag, true, layout, fill, random);
            }
          }
        }
}

// GetDiff is the subtraction of the half-sample copy, its magnitudes sum to the SAD, and the residual
// add of the same prediction undoes it; McPredType and HalfPelAcc name the same positions in other
// orders.
TEST(PredictionDifference, IdentitiesWithCopySubAndAdd) {
  Random random(52);
  // The index is mcType / 4 and the value is the acc for the same position. Only the two middle
  // entries are swapped, so mixing up the orders would confuse vertical and horizontal.
  constexpr int kAccOf[4] = {0, 2, 1, 3};  // McPredType slot: whole, vertical, horizontal, both
  // The reference has 17 by 17 samples, so the position that is half in both directions can still
  // read its extra column and row.
  std::vector<uint8_t> current(16 * 16), reference(17 * 17), copy(16 * 16), restored(8 * 8);
  std::vector<int16_t> difference(16 * 16), subtracted(16 * 16);
  for (int trial = 0; trial < 8; ++trial) {
    random.fill(current.data(), current.size(), Fill::Uniform);
    random.fill(reference.data(), reference.size(), kAllFills[trial % 3]);
    for (int slot = 0; slot < 4; ++slot)
      for (int flag : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "trial " << trial << " mcType " << 4 * slot << " flag " << flag);
        // The difference step is 32 bytes for 16 values. No prediction is wanted, so its pointer
        // is null and its step 0.
        ASSERT_EQ(oxaiGetDiff16x16_8u16s_C1(current.data(), 16, reference.data(), 17, difference.data(), 32, nullptr, 0,
                                            4 * slot, flag),
                  StatusOk);
        ASSERT_EQ(oxaiCopy16x16HP_8u_C1R(reference.data(), 17, copy.data(), 16, kAccOf[slot], flag), StatusOk);
        // The copy gives the prediction that GetDiff forms internally, and the flag is passed to
        // it as the rounding. Subtracting it separately must give the same values.
        ASSERT_EQ(oxaiSub16x16_8u16s_C1R(current.data(), 16, copy.data(), 16, subtracted.data(), 32), StatusOk);
        ASSERT_TRUE(sameSamples(subtracted, difference, 16));
        if (flag == 0) {  // the SAD's positions round up
          // The comparison is limited to flag 0, since with flag 1 the half-sample predictions
          // round down and the sums would differ.
          int32_t sad = -1, sum = 0;
          ASSERT_EQ(oxaiSAD16x16_8u32s(current.data(), 16, reference.data(), 17, &sad, 4 * slot), StatusOk);
          for (int16_t d : difference) sum += d < 0 ? -d : d;
          EXPECT_EQ(sum, sad);
        }

        // The first 64 values of the difference array are used again, now with a step of 16 bytes.
        // The 16x16 result has already been compared.
        ASSERT_EQ(oxaiGetDiff8x8_8u16s_C1(current.data(), 16, reference.data(), 17, difference.data(), 16, nullptr, 0,
                                          4 * slot, flag),
                  StatusOk);
        // The prediction plus (current - prediction) is the current sample, which lies in 0 to
        // 255, so the clamp changes nothing and the block is restored exactly. This holds only if
        // both calls use the same position and rounding.
        ASSERT_EQ(oxaiAdd8x8HP_16s8u_C1RS(difference.data(), 16, reference.data(), 17, restored.data(), 8, kAccOf[slot],
                                          flag),
                  StatusOk);
        // The restored block has a step of 8 and the current one of 16, so they are compared by
        // coordinates.
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x) ASSERT_EQ(restored[8 * y + x], current[16 * y + x]) << x << ", " << y;
      }
  }
}

// The standard cases: rounding of each position, the final average rounding up whatever the flag, and
// the full range of a difference.
TEST(PredictionDifference, Examples) {
  // Vertically, 1 and 2 give (1 + 2 + 1) >> 1 = 2 with flag 0 and 3 >> 1 = 1 with flag 1. Over
  // four samples the sum 6 gives (6 + 2) >> 2 = 2 or (6 + 1) >> 2 = 1. Flag 2 must give 1 from 1
  // and 2, so it is not reduced to its lowest bit, which would give 2. At a whole position the
  // flag has no effect.
  const struct {
    uint8_t topLeft, topRight, bottomLeft, bottomRight;
    int mcType, flag, expected;
  } cases[] = {{1, 1, 2, 2, 4, 0, 2},  {1, 1, 2, 2, 4, 1, 1}, {1, 1, 2, 2, 12, 0, 2},         {1, 1, 2, 2, 12, 1, 1},
               {0, 1, 0, 0, 12, 0, 0}, {1, 2, 1, 2, 8, 2, 1}, {255, 255, 255, 255, 0, 7, 255}};
  for (const auto& c : cases) {
    // With a current block of zeros the difference is the negated prediction, so one expected
    // value checks both outputs.
    std::vector<uint8_t> reference(9 * 9), zero(64, 0);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x)
        reference[9 * y + x] = y % 2 ? (x % 2 ? c.bottomRight : c.bottomLeft) : (x % 2 ? c.topRight : c.topLeft);
    std::vector<int16_t> difference(64), prediction(64);
    ASSERT_EQ(oxaiGetDiff8x8_8u16s_C1(zero.data(), 8, reference.data(), 9, difference.data(), 16, prediction.data(), 16,
                                      c.mcType, c.flag),
              StatusOk);
    EXPECT_EQ(prediction[0], c.expected) << "mcType " << c.mcType << " flag " << c.flag;
    EXPECT_EQ(difference[0], -c.expected);
  }
  // Forward vertical over 1 and 2 (1 rounding down), backward whole 2: (1 + 2 + 1) >> 1 = 2.
  std::vector<uint8_t> forward(16 * 17), backward(16 * 16, 2), current(16 * 16, 0);
  // The forward block has 17 rows, one more than the result, because a vertical position also
  // reads the row below. Its rows alternate between 1 and 2.
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 16; ++x) forward[16 * y + x] = uint8_t(1 + y % 2);
  std::vector<int16_t> difference(16 * 16);
  // With flag 0 the forward prediction is 2 and the final average (2 + 2 + 1) >> 1 = 2; with flag
  // 1 it is 1 and the average is still 2. The current sample is 0, hence -2 for both.
  for (int flag : {0, 1}) {
    ASSERT_EQ(oxaiGetDiff16x16B_8u16s_C1(current.data(), 16, forward.data(), 16, 4, backward.data(), 16, 0,
                                         difference.data(), 32, flag),
              StatusOk);
    EXPECT_EQ(difference[0], -2) << "flag " << flag;
  }
}

// This size takes neither a position code nor a flag, so it has its own test and the plain
// subtraction serves as its model.
TEST(PredictionDifference, WholeSampleFourByFour) {
  Random random(53);
  for (const Layout& layout : kLayouts) {
    GuardedBlock current = blockFor(layout, 4, 4), reference = blockFor(kLayouts[(&layout - kLayouts + 1) % 4], 4, 4);
    // Four differences of two bytes make a row of 8.
    GuardedBlock difference = blockFor(kLayouts[(&layout - kLayouts + 2) % 4], 8, 4);
    random.fill<uint8_t>(current, Fill::Extremes);
    random.fill<uint8_t>(reference, Fill::Uniform);
    difference.poison();
    ASSERT_EQ(oxaiGetDiff4x4_8u16s_C1(current.origin(), current.step(), reference.origin(), reference.step(),
                                      difference.as<int16_t>(), difference.step()),
              StatusOk);
    GuardedBlock expected(8, 4, 8);
    model::sub(current.origin(), current.step(), reference.origin(), reference.step(), expected.as<int16_t>(), 8, 4, 4);
    ASSERT_TRUE(sameSamples(expected.bytes(), difference.bytes(), 8)) << describe(layout);
    ASSERT_TRUE(difference.gapsIntact());
  }
}

TEST(PredictionDifference, NullPointersWriteNothing) {
  // The source has 18 * 17 bytes, so the steps of 17 and 18 used below stay inside it. Both
  // outputs hold the same marker pattern.
  std::vector<uint8_t> s(18 * 17, 1);
  std::vector<int16_t> d(512, int16_t(0x5A5A)), e(512, int16_t(0x5A5A));
  const uint8_t* b = s.data();
  int16_t *p = d.data(), *q = e.data();
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    // Each branch passes one null pointer at a time. The prediction pointer is left out on
    // purpose, because null is a valid value for it.
    if (m.one) {
      EXPECT_EQ(m.one(nullptr, 16, b, 17, p, 32, q, 32, 0, 0), StatusNullPointer);
      EXPECT_EQ(m.one(b, 16, nullptr, 17, p, 32, q, 32, 0, 0), StatusNullPointer);
      EXPECT_EQ(m.one(b, 16, b, 17, nullptr, 32, q, 32, 0, 0), StatusNullPointer);
    } else if (m.two) {
      EXPECT_EQ(m.two(nullptr, 16, b, 17, 0, b, 17, 0, p, 32, 0), StatusNullPointer);
      EXPECT_EQ(m.two(b, 16, nullptr, 17, 0, b, 17, 0, p, 32, 0), StatusNullPointer);
      EXPECT_EQ(m.two(b, 16, b, 17, 0, nullptr, 17, 0, p, 32, 0), StatusNullPointer);
      EXPECT_EQ(m.two(b, 16, b, 17, 0, b, 17, 0, nullptr, 32, 0), StatusNullPointer);
    } else if (m.oneC2) {
      // The reference step is 18 here, the width of a row of 8 pairs plus the extra pair for a
      // horizontal half-sample.
      EXPECT_EQ(m.oneC2(nullptr, 16, b, 18, p, 16, q, 16, 0, 0), StatusNullPointer);
      EXPECT_EQ(m.oneC2(b, 16, nullptr, 18, p, 16, q, 16, 0, 0), StatusNullPointer);
      EXPECT_EQ(m.oneC2(b, 16, b, 18, nullptr, 16, q, 16, 0, 0), StatusNullPointer);
      // Unlike the prediction, the second difference plane is required, so null is refused there
      // as well.
      EXPECT_EQ(m.oneC2(b, 16, b, 18, p, 16, nullptr, 16, 0, 0), StatusNullPointer);
    } else {
      EXPECT_EQ(m.twoC2(nullptr, 16, b, 18, 0, b, 18, 0, p, 16, q, 16, 0), StatusNullPointer);
      EXPECT_EQ(m.twoC2(b, 16, b, 18, 0, nullptr, 18, 0, p, 16, q, 16, 0), StatusNullPointer);
      EXPECT_EQ(m.twoC2(b, 16, b, 18, 0, b, 18, 0, p, 16, nullptr, 16, 0), StatusNullPointer);
    }
  }
  // This function is not in kMembers, because its signature fits none of the four pointers, so it
  // is called separately.
  EXPECT_EQ(oxaiGetDiff4x4_8u16s_C1(b, 4, b, 4, nullptr, 8), StatusNullPointer);
  EXPECT_EQ(oxaiGetDiff4x4_8u16s_C1(b, 4, nullptr, 4, p, 8), StatusNullPointer);
  // All the refused calls shared these two arrays, so one pass over each shows whether any of them
  // wrote a value.
  for (int16_t value : d) ASSERT_EQ(value, int16_t(0x5A5A));
  for (int16_t value : e) ASSERT_EQ(value, int16_t(0x5A5A));
}

}  // namespace
}  // namespace oxavc::test
