// Motion compensation, every export against the model, in guarded blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include "models/mc.h"
#include "oxavc.h"
#include "support/compare.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using One = PrimStatus(const uint8_t*, int32_t, const int16_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
using Two = PrimStatus(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, const int16_t*, int32_t,
                       uint8_t*, int32_t, int32_t);
using OnePlanes = PrimStatus(const uint8_t*, int32_t, const int16_t*, const int16_t*, int32_t, uint8_t*, int32_t,
                             int32_t, int32_t);
using TwoPlanes = PrimStatus(const uint8_t*, int32_t, int32_t, const uint8_t*, int32_t, int32_t, const int16_t*,
                             const int16_t*, int32_t, uint8_t*, int32_t, int32_t);

// One row of the test table. The name doubles as the lookup key for the rounding examples, width
// and height are in destination bytes and rows, and pitch is the distance in bytes from a sample
// to its right-hand neighbour, 2 where U and V are interleaved.
struct Export {
  const char* name;
  // The order of the alternatives carries meaning, because the two predicates below work on the
  // index: odd means two references, 2 and above means a residual split into two planes. A new
  // signature must keep that pattern.
  std::variant<One*, Two*, OnePlanes*, TwoPlanes*> function;
  int width, height, pitch;
  model::Rounding rounding;

  bool twoReferences() const { return function.index() % 2 == 1; }
  bool planes() const { return function.index() >= 2; }
};

using model::Rounding;
// The function pointer's type selects the variant alternative, so no entry states its own call
// form. The _P2 entries give 16 as width although each residual plane holds 8 values a row, since
// U and V end up interleaved in the destination.
const Export kExports[] = {
    {"MC16x16", oxaiMC16x16_8u_C1, 16, 16, 1, Rounding::LowBit},
    {"MC16x8", oxaiMC16x8_8u_C1, 16, 8, 1, Rounding::LowBit},
    {"MC16x8UV", oxaiMC16x8UV_8u_C1, 16, 8, 2, Rounding::LowBit},
    {"MC16x4", oxaiMC16x4_8u_C1, 16, 4, 2, Rounding::LowBit},
    {"MC8x16", oxaiMC8x16_8u_C1, 8, 16, 1, Rounding::LowBit},
    {"MC8x8", oxaiMC8x8_8u_C1, 8, 8, 1, Rounding::LowBit},
    {"MC8x4", oxaiMC8x4_8u_C1, 8, 4, 1, Rounding::LowBit},
    {"MC16x16B", oxaiMC16x16B_8u_C1, 16, 16, 1, Rounding::LowBit},
    {"MC16x8B", oxaiMC16x8B_8u_C1, 16, 8, 1, Rounding::LowBit},
    {"MC16x8BUV", oxaiMC16x8BUV_8u_C1, 16, 8, 2, Rounding::LowBit},
    {"MC16x4B", oxaiMC16x4B_8u_C1, 16, 4, 2, Rounding::LowBit},
    {"MC8x16B", oxaiMC8x16B_8u_C1, 8, 16, 1, Rounding::LowBit},
    {"MC8x8B", oxaiMC8x8B_8u_C1, 8, 8, 1, Rounding::LowBit},
    {"MC8x4B", oxaiMC8x4B_8u_C1, 8, 4, 1, Rounding::LowBit},
    {"MC4x8", oxaiMC4x8_8u_C1, 4, 8, 1, Rounding::Number},
    {"MC4x4", oxaiMC4x4_8u_C1, 4, 4, 1, Rounding::Number},
    {"MC4x2", oxaiMC4x2_8u_C1, 4, 2, 1, Rounding::Number},
    {"MC2x4", oxaiMC2x4_8u_C1, 2, 4, 1, Rounding::Number},
    {"MC2x2", oxaiMC2x2_8u_C1, 2, 2, 1, Rounding::Number},
    {"MC4x8B", oxaiMC4x8B_8u_C1, 4, 8, 1, Rounding::Number},
    {"MC4x4B", oxaiMC4x4B_8u_C1, 4, 4, 1, Rounding::Number},
    {"MC4x2B", oxaiMC4x2B_8u_C1, 4, 2, 1, Rounding::Number},
    {"MC2x4B", oxaiMC2x4B_8u_C1, 2, 4, 1, Rounding::Number},
    {"MC2x2B", oxaiMC2x2B_8u_C1, 2, 2, 1, Rounding::Number},
    {"MC8x8_P2", oxaiMC8x8_16s8u_P2C2R, 16, 8, 2, Rounding::PlanesRule},
    {"MC8x4_P2", oxaiMC8x4_16s8u_P2C2R, 16, 4, 2, Rounding::PlanesRule},
    {"MC8x8B_P2", oxaiMC8x8B_16s8u_P2C2R, 16, 8, 2, Rounding::PlanesRule},
    {"MC8x4B_P2", oxaiMC8x4B_16s8u_P2C2R, 16, 4, 2, Rounding::PlanesRule},
};

// Everything a call takes; the one-reference forms ignore the backward fields.
struct Call {
  const uint8_t *refF = nullptr, *refB = nullptr;
  // Steps are in bytes, for the 16-bit residual too, and may be negative or odd.
  int32_t stepF = 0, stepB = 0, typeF = 0, typeB = 0;
  const int16_t *residual = nullptr, *residualV = nullptr;
  int32_t residualStep = 0;
  uint8_t* dst = nullptr;
  int32_t dstStep = 0, roundFlag = 0;
};

// Calls the export through whichever of the four signatures it holds. The visitor has one overload
// for each alternative, so adding a signature to the variant without an overload here fails to
// compile.
PrimStatus run(const Export& e, const Call& c) {
  struct {
    const Call& c;
    // The order of arguments differs between the forms: with one reference the type comes after
    // the destination step, with two each type directly follows its own reference's step.
    PrimStatus operator()(One* f) const {
      return f(c.refF, c.stepF, c.residual, c.residualStep, c.dst, c.dstStep, c.typeF, c.roundFlag);
    }
    PrimStatus operator()(Two* f) const {
      return f(c.refF, c.stepF, c.typeF, c.refB, c.stepB, c.typeB, c.residual, c.residualStep, c.dst, c.dstStep,
               c.roundFlag);
    }
    PrimStatus operator()(OnePlanes* f) const {
      return f(c.refF, c.stepF, c.residual, c.residualV, c.residualStep, c.dst, c.dstStep, c.typeF, c.roundFlag);
    }
    PrimStatus operator()(TwoPlanes* f) const {
      return f(c.refF, c.stepF, c.typeF, c.refB, c.stepB, c.typeB, c.residual, c.residualV, c.residualStep, c.dst,
               c.dstStep, c.roundFlag);
    }
  } visit{c};
  return std::visit(visit, e.function);
}

// Mostly values near the clamps, now and then the extremes of 16 bits.
int16_t residualValue(Random& random, Fill fill) {
  switch (fill) {
    case Fill::Uniform: return int16_t(random.between(-32768, 32767));
    case Fill::Extremes: return int16_t(random.between(0, 1) ? 32767 : -32768);
    case Fill::Smooth:
      // Nonzero draws pick the small range, so large values turn up in roughly one sample of
      // eight. The small ones added to a prediction of 0 to 255 land on both sides of each clamp.
      return int16_t(random.between(0, 7) ? random.between(-300, 300) : random.between(0, 1) ? 16384 : -16385);
  }
  return 0;
}

// Fills a block row by row with 16-bit values; rowBytes counts bytes, hence the division by two.
void fillResidual(Random& random, const GuardedBlock& block, Fill fill) {
  for (int y = 0; y < block.rows(); ++y)
    for (int x = 0; x < block.rowBytes() / 2; ++x) {
      const int16_t value = residualValue(random, fill);
      // Copied bytewise because an odd step leaves some rows misaligned for int16_t, where a
      // direct store would be undefined.
      std::memcpy(block.row(y) + 2 * x, &value, 2);
    }
}

int16_t valueAt(const GuardedBlock& block, int x, int y) {
  int16_t value;
  std::memcpy(&value, block.row(y) + 2 * x, 2);
  return value;
}

// A block for a layout, made in place where a call takes it or not.
void emplaceFor(std::optional<GuardedBlock>& block, const Layout& layout, int rowBytes, int rows) {
  // The step covers the row plus its padding and turns negative for a block stored bottom row
  // first: 16 bytes with padding 3 give 19, or -19 upwards.
  const int step = rowBytes + layout.padding;
  block.emplace(rowBytes, rows, layout.upwards ? -step : step, layout.edge);
}

// A reference block of exactly the samples that its type reads, so one byte more would fault.
GuardedBlock referenceFor(const Export& e, int type, const Layout& layout) {
  // Bit 8 of the type reads the right-hand neighbour, pitch bytes further on, and bit 4 reads the
  // row below. For MC16x8UV, type 12 needs 18 bytes by 9 rows, while type 0 needs 16 by 8.
  return blockFor(layout, e.width + (type & 8 ? e.pitch : 0), e.height + (type & 4 ? 1 : 0));
}

// Type codes with other bits set, which must not count.
constexpr int kNoise[] = {0, 1, 2, 3, 16, -16, 1 << 30};
// Covers both values of the low bit, the value 2 that the plane exports treat specially, and large
// and extreme numbers for the small blocks, where the flag enters the arithmetic as a number.
constexpr int kFlags[] = {0, 1, 2, 3, -1, -2, 1000, -1000, INT_MAX, INT_MIN};

// Every export, every type (and pair of types), every flag, the residual's extremes, odd and negative
// steps and both guard edges.
TEST(MotionCompensation, MatchesModel) {
  Random random(5);
  int round = 0;
  for (const Export& e : kExports)
    for (int typeF = 0; typeF < 16; typeF += 4)
      for (int typeB = 0; typeB < (e.twoReferences() ? 16 : 1); typeB += 4)
        for (int flag : kFlags) {
          // One counter drives layouts, fills and noise through the moduli 4, 3 and 7. These share
          // no factor, so their combinations repeat only after 84 rounds.
          ++round;
          const Layout& layout = kLayouts[round % 4];
          const Fill fill = kAllFills[round % 3];
          // None of the noise values has bit 4 or 8 set, so OR-ing them in leaves the meaningful
          // part of the type unchanged. The reference blocks are sized from the plain type.
          const int codeF = typeF | kNoise[round % 7], codeB = typeB | kNoise[(round + 3) % 7];
          SCOPED_TRACE(::testing::Message() << e.name << " types " << codeF << ", " << codeB << " flag " << flag << ", "
                                            << describe(layout) << ", " << nameOf(fill));
          GuardedBlock refF = referenceFor(e, typeF, layout);
          std::optional<GuardedBlock> refB;
          if (e.twoReferences())
            emplaceFor(refB, kLayouts[(round + 1) % 4], e.width + (typeB & 8 ? e.pitch : 0),
                       e.height + (typeB & 4 ? 1 : 0));
          // Both residual planes take this same layout because a call passes a single residual
          // step for the two of them. The references, residual and destination otherwise use
          // different layout entries in each round.
          const Layout& residualLayout = kLayouts[(round + 2) % 4];
          GuardedBlock residual = blockFor(residualLayout, e.planes() ? 16 : 2 * e.width, e.height);
          std::optional<GuardedBlock> residualV;
          if (e.planes()) emplaceFor(residualV, residualLayout, 16, e.height);
          GuardedBlock dst = blockFor(kLayouts[(round + 3) % 4], e.width, e.height);
          // Must come before the call, so that the gap check at the end can tell whether anything
          // was written between the rows.
          dst.poison();
          random.fill<uint8_t>(refF, fill);
          if (refB) random.fill<uint8_t>(*refB, fill);
          fillResidual(random, residual, fill);
          if (residualV) fillResidual(random, *residualV, fill);

          Call call{refF.origin(),
                    refB ? refB->origin() : nullptr,
                    refF.step(),
                    refB ? refB->step() : 0,
                    codeF,
                    codeB,
                    residual.as<int16_t>(),
                    residualV ? residualV->as<int16_t>() : nullptr,
                    residual.step(),
                    dst.origin(),
                    dst.step(),
                    flag};
          ASSERT_EQ(run(e, call), StatusOk);

          const model::Reference forward{refF.origin(), refF.step(), codeF};
          const model::Reference backward{refB ? refB->origin() : nullptr, refB ? refB->step() : 0, codeB};
          // Presents two planes to the model as one interleaved row: even x comes from U and odd x
          // from V, so x = 5 reads V at index 2.
          const auto value = [&](int x, int y) -> int32_t {
            if (!e.planes()) return valueAt(residual, x, y);
            return valueAt(x % 2 ? *residualV : residual, x / 2, y);
          };
          GuardedBlock expected(e.width, e.height, e.width);
          model::mc(e.width, e.height, e.pitch, e.rounding, forward, refB ? &backward : nullptr, value,
                    expected.origin(), e.width, flag);
          ASSERT_TRUE(sameSamples(expected.bytes(), dst.bytes(), e.width));
          ASSERT_TRUE(dst.gapsIntact());
        }
}

// Worked examples of the rounding rules: every reference sample pattern is repeated over the block,
// so every destination byte shows the case.
TEST(MotionCompensation, RoundingExamples) {
  // In the small-block rows the numbers fit a flag subtracted before dividing: 255 twice, type 4,
  // flag 1000 and residual 300 give (510 + 1 - 1000) / 2 = -244 after truncation, and -244 + 300 =
  // 56. In the first rows only the low bit counts: 0 and 1 average to 1 with flag 0 and to 0 with
  // flag 1.
  const struct {
    const char* name;
    uint8_t topLeft, topRight, bottomLeft, bottomRight;  // of each 2x2 cell of the references
    // A typeB of -1 marks a case with one reference; it is replaced by 0 when the call is built.
    int typeF, typeB, flag, residual, expected;
  } cases[] = {
      {"MC16x16", 0, 0, 1, 1, 4, -1, 0, 0, 1},
      {"MC16x16", 0, 0, 1, 1, 4, -1, 1, 0, 0},
      {"MC16x16", 2, 0, 0, 0, 12, -1, 0, 0, 1},
      {"MC16x16", 2, 0, 0, 0, 12, -1, 1, 0, 0},
      {"MC8x8", 1, 1, 1, 0, 12, -1, 1, 0, 1},
      {"MC8x8", 1, 1, 0, 0, 12, -1, 2, 0, 1},
      {"MC16x16", 1, 1, 1, 1, 0, -1, 0, 32767, 255},
      {"MC16x16", 255, 255, 255, 255, 0, -1, 0, -32768, 0},
      {"MC8x8", 200, 200, 200, 200, 0, -1, 0, 56, 255},
      {"MC8x8", 200, 200, 200, 200, 0, -1, 0, -201, 0},
      // The average of two predictions rounds up whatever the flag; each prediction is rounded first.
      {"MC16x16B", 0, 0, 1, 1, 4, 0, 1, 0, 0},
      {"MC8x8B", 0, 0, 1, 1, 4, 0, 0, 0, 1},
      // U/V planes: flag 2 rounds a both-halves prediction down and a vertical one up.
      {"MC8x8_P2", 1, 0, 1, 0, 12, -1, 2, 0, 0},
      {"MC8x8_P2", 0, 0, 1, 1, 4, -1, 2, 0, 1},
      // Small blocks: the flag is a number, the quotient rounds toward zero and is not clamped.
      {"MC4x4", 0, 0, 0, 0, 4, -1, 2, 1, 1},
      {"MC4x4", 0, 0, 0, 0, 12, -1, 6, 0, 0},
      {"MC2x2", 0, 0, 0, 0, 12, -1, 3, 1, 1},
      {"MC4x2", 255, 255, 255, 255, 8, -1, -1, -1, 255},
      {"MC4x4", 255, 255, 255, 255, 4, -1, 1000, 300, 56},
      {"MC4x4B", 0, 0, 0, 0, 4, 4, 3, 2, 1},
      {"MC2x4B", 255, 255, 255, 255, 8, 8, -1, -1, 255},
      {"MC4x8B", 0, 0, 0, 0, 4, 4, INT_MAX, -32768, 255},
      {"MC4x8", 0, 0, 0, 0, 4, -1, INT_MAX, -32768, 0},
      {"MC2x2B", 3, 3, 3, 3, 0, 0, 12345, 0, 3},
  };
  for (const auto& c : cases) {
    // The result is dereferenced directly, so a case name has to match an entry of kExports
    // exactly.
    const Export& e = *std::find_if(std::begin(kExports), std::end(kExports),
                                    [&](const Export& x) { return std::strcmp(x.name, c.name) == 0; });
    SCOPED_TRACE(::testing::Message() << c.name << " types " << c.typeF << ", " << c.typeB << " flag " << c.flag);
    // Large enough for the biggest read: 16 bytes plus a pitch of 2, and 16 rows plus one.
    uint8_t reference[18 * 17];
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 18; ++x) {
        // Columns alternate in units of pitch. With pitch 2, bytes 0 and 1 are left and bytes 2
        // and 3 are right, so a U sample and its right-hand U neighbour see the two different
        // values.
        const bool right = x / e.pitch % 2 != 0;
        reference[18 * y + x] = y % 2 ? (right ? c.bottomRight : c.bottomLeft) : (right ? c.topRight : c.topLeft);
      }
    // All values are equal, so the same array can serve as both planes and for any residual step.
    std::vector<int16_t> residual(16 * 16, int16_t(c.residual));
    uint8_t dst[16 * 16];
    // Both-halves and vertical forward references see the pattern from row 0, the others from row 1.
    Call call{reference,
              reference,
              18,
              18,
              c.typeF,
              c.typeB < 0 ? 0 : c.typeB,
              residual.data(),
              residual.data(),
              e.planes() ? 16 : 2 * e.width,
              dst,
              e.width,
              c.flag};
    ASSERT_EQ(run(e, call), StatusOk);
    // The first byte is computed from the cell at the top left of the reference, which is the one
    // the expected values are worked out for.
    EXPECT_EQ(dst[0], c.expected);
  }
}

// Identity: a U/V-plane block is the interleaved one-plane block with its residual interleaved.
TEST(MotionCompensation, PlanesMatchInterleaved) {
  Random random(9);
  uint8_t reference[18 * 9 + 1];  // the backward block starts one byte on
  random.fill(reference, sizeof reference, Fill::Uniform);
  int16_t u[8 * 8], v[8 * 8], interleaved[16 * 8];
  // Plane index i goes to 2i for U and 2i + 1 for V. The interleaved rows are therefore 32 bytes
  // apart, against 16 in each plane.
  for (int i = 0; i < 64; ++i) {
    u[i] = int16_t(random.between(-300, 300)), v[i] = int16_t(random.between(-300, 300));
    interleaved[2 * i] = u[i], interleaved[2 * i + 1] = v[i];
  }
  for (int typeF = 0; typeF < 16; typeF += 4)
    for (int typeB = 0; typeB < 16; typeB += 4)
      for (int flag : {0, 1}) {
        uint8_t planes[16 * 8], plane[16 * 8];
        ASSERT_EQ(oxaiMC8x8B_16s8u_P2C2R(reference, 18, typeF, reference + 1, 18, typeB, u, v, 16, planes, 16, flag),
                  StatusOk);
        ASSERT_EQ(oxaiMC16x8BUV_8u_C1(reference, 18, typeF, reference + 1, 18, typeB, interleaved, 32, plane, 16, flag),
                  StatusOk);
        ASSERT_EQ(std::memcmp(planes, plane, sizeof plane), 0)
            << "types " << typeF << ", " << typeB << " flag " << flag;
        // The one-reference pair does not depend on typeB, so it runs only once for each forward
        // type and flag.
        if (typeB) continue;
        ASSERT_EQ(oxaiMC8x8_16s8u_P2C2R(reference, 18, u, v, 16, planes, 16, typeF, flag), StatusOk);
        ASSERT_EQ(oxaiMC16x8UV_8u_C1(reference, 18, interleaved, 32, plane, 16, typeF, flag), StatusOk);
        ASSERT_EQ(std::memcmp(planes, plane, sizeof plane), 0) << "type " << typeF << " flag " << flag;
      }
}

// A whole-sample reference may be the destination itself, with the same step.
TEST(MotionCompensation, WholeSampleInPlace) {
  for (const Export& e : kExports) {
    if (e.twoReferences() || e.planes()) continue;
    uint8_t picture[16 * 16];
    // Refilled for each export, since the previous call has overwritten its block.
    for (int i = 0; i < 256; ++i) picture[i] = uint8_t(i);
    const std::vector<int16_t> residual(16 * 16, 3);
    ASSERT_EQ(run(e, Call{picture, nullptr, 16, 0, 0, 0, residual.data(), nullptr, 2 * e.width, picture, 16, 1}),
              StatusOk);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(picture[16 * y + x], x < e.width && y < e.height ? std::min(16 * y + x + 3, 255) : 16 * y + x)
            << e.name;
  }
}

// Each tested pointer alone null: the status, and nothing written.
TEST(MotionCompensation, NullPointersWriteNothing) {
  uint8_t reference[18 * 17] = {};
  const std::vector<int16_t> residual(16 * 16, 0);
  uint8_t dst[16 * 16];
  std::memset(dst, kPoison, sizeof dst);
  for (const Export& e : kExports) {
    // Type 12 in both directions is the largest read and fits the 18 by 17 reference, so the null
    // pointer is the only thing wrong with each call.
    const Call valid{reference, reference, 18, 18, 12, 12, residual.data(), residual.data(), 32, dst, 16, 0};
    std::vector<Call> calls(5, valid);
    calls[0].refF = nullptr, calls[1].residual = nullptr, calls[2].dst = nullptr;
    if (e.twoReferences()) calls[3].refB = nullptr;
    if (e.planes()) calls[4].residualV = nullptr;
    for (std::size_t i = 0; i < calls.size(); ++i) {
      // A slot that does not apply still holds the fully valid call, which would succeed and write
      // to dst, so it has to be skipped.
      if ((i == 3 && !e.twoReferences()) || (i == 4 && !e.planes())) continue;
      EXPECT_EQ(run(e, calls[i]), StatusNullPointer) << e.name << " pointer " << i;
    }
  }
  // The destination is poisoned once and checked once, so this covers every call of every export
  // together.
  for (uint8_t byte : dst) ASSERT_EQ(byte, kPoison);
}

}  // namespace
}  // namespace oxavc::test
