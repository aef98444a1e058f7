// H.264 forward transforms and quantisers against the scalar model.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "models/h264_coding.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Values = std::vector<long long>;
using model::Arith;

// Maps raster index to scan position, the inverse of a scan order list: entry 4 (row 1, column 0)
// is 2, entry 8 is 3. The quantisers and summarise() look up the position of coefficient k as
// scanPos[k].
constexpr int16_t kZigzag4x4Pos[16] = {0, 1, 5, 6, 2, 4, 7, 12, 3, 8, 11, 13, 9, 10, 14, 15};

// Random blocks: residuals of 8-bit samples, full 16-bit values, or extremes only.
Values draw(Random& random, int count, int kind, int bits = 16) {
  // Computed in 64 bits so that bits = 32 works: top is then 2147483647 and -top - 1 is the lowest
  // int32_t. With the default 16 the range is -32768 to 32767. Kind 0 ignores bits and stays
  // within ±255.
  const int top = int((1LL << (bits - 1)) - 1);
  Values v(static_cast<std::size_t>(count));
  for (auto& x : v) {
    x = kind == 0   ? random.between(-255, 255)
        : kind == 1 ? random.between(-top - 1, top)
                    : (random.between(0, 1) ? top : -top - 1);
    // Forces about a quarter of the small residuals to zero, so that blocks of kind 0 also have
    // zero coefficients among the others.
    if (kind == 0 && random.between(0, 3) == 0) x = 0;
  }
  return v;
}
// Narrows model values to the element type of the call under test. The values must already fit T,
// which holds when draw() was given no more bits than T has.
template <class T>
std::vector<T> as(const Values& v) {
  return std::vector<T>(v.begin(), v.end());
}
// Widens what a call wrote to long long, so that it compares directly with the model's Values.
template <class T>
Values values(const T* p, int count) {
  return Values(p, p + count);
}

// The expected count and last position of levels; `negate` says whether the count is negated.
struct Summary {
  int count, last;
};
// The last position is the largest scanPos among non-zero levels, not the last index in raster
// order. Levels 3, 0, -1 followed by zeros give count 2 and, with the zigzag table, last 5; with
// negate the count is -2. An all-zero block gives 0 and 0, the same last as a lone level at
// position 0.
Summary summarise(const Values& levels, const int16_t* scanPos, bool negate) {
  int count = 0, last = 0;
  for (std::size_t k = 0; k < levels.size(); ++k)
    if (levels[k]) ++count, last = std::max<int>(last, scanPos[k]);
  return {negate ? -count : count, last};
}

// Quantises coefficient by coefficient with its own multiplier, so scale needs at least as many
// entries as y. f is the rounding offset added before the shift by s; saturate chooses whether the
// model clips the level.
Values quantised(const Values& y, const std::vector<int>& scale, long long f, int s, bool saturate) {
  Values out(y.size());
  for (std::size_t k = 0; k < y.size(); ++k) out[k] = model::quantise(y[k], scale[k], f, s, saturate);
  return out;
}

// Depends only on qp % 6. The other part of the QP, qp / 6, enters through the shift s that each
// test computes, so the two must be derived from the same QP.
std::vector<int> builtIn4x4(int qp) {
  std::vector<int> s(16);
  for (int k = 0; k < 16; ++k) s[k] = model::quantMF4x4(qp % 6, k);
  return s;
}
// Shuffles the identity from the top down, swapping entry k with one at or below it. The result is
// a permutation, so no two coefficients share a position and the expected last identifies one
// coefficient.
std::vector<int16_t> scanPositions(Random& random, int count) {
  std::vector<int16_t> p(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) p[std::size_t(k)] = int16_t(k);
  for (int k = count - 1; k > 0; --k) std::swap(p[std::size_t(k)], p[std::size_t(random.between(0, k))]);
  return p;
}

// What an in-place form with the level limit leaves: levels for each group of eight up to the first
// whose magnitude exceeds 2063, the input from there on; and whether it stopped.
std::pair<Values, bool> limited(const Values& levels, const Values& input) {
  // Starts from the input, so a group that is not copied keeps its old contents. A level of 2064
  // at index 9 leaves levels in 0 to 7 and input in 8 to 15; one at index 3 leaves the whole block
  // as input. Works on sixteen values.
  Values out = input;
  for (int g = 0; g < 2; ++g) {
    const auto first = levels.begin() + 8 * g;
    if (std::any_of(first, first + 8, [](long long v) { return std::abs(v) > 2063; })) return {out, true};
    std::copy_n(first, 8, out.begin() + 8 * g);
  }
  return {out, false};
}

// Runs three forms of the 4x4 transform side by side. They differ in what happens when sums
// outgrow the type, so each is compared with the model under its own arithmetic: exact, saturating
// at 16 bits or wrapping at 32.
TEST(ForwardTransform, FourByFourFormsMatchModel) {
  Random random(3);
  for (int round = 0; round < 300; ++round) {
    const int kind = round % 3;
    SCOPED_TRACE(::testing::Message() << "round " << round);
    // 8-bit samples from a plane, rows in either direction.
    GuardedBlock plane(4, 4, round % 2 ? -7 : 5, round % 4 < 2 ? Edge::Start : Edge::End);
    random.fill<uint8_t>(plane, kind == 2 ? Fill::Extremes : Fill::Uniform);
    Values samples;
    // Collects the samples through row(), so the model sees rows in logical order whichever sign
    // the step has.
    for (int r = 0; r < 4; ++r) samples.insert(samples.end(), plane.row(r), plane.row(r) + 4);
    int16_t out16[16];
    ASSERT_EQ(oxaiTransformPrediction_H264_8u16s_C1(plane.origin(), plane.step(), out16), StatusOk);
    // Exact arithmetic is enough here: the transform's gain is at most 6 x 6 = 36, and 36 x 255 =
    // 9180 fits int16_t.
    EXPECT_EQ(values(out16, 16), model::forward4x4(samples, Arith::Exact));

    const Values x = draw(random, 16, kind);
    const auto x16 = as<int16_t>(x);
    ASSERT_EQ(oxaiTransformResidual4x4Fwd_H264_16s_C1(x16.data(), out16), StatusOk);
    EXPECT_EQ(values(out16, 16), model::forward4x4(x, Arith::Sat16));
    auto x32 = as<int32_t>(draw(random, 16, kind, 32));
    // Copies the input before the call, since the transform below overwrites x32 with its result.
    const Values wide(x32.begin(), x32.end());
    ASSERT_EQ(oxaiTransformResidual4x4Fwd_H264_32s_C1(x32.data(), x32.data()), StatusOk);  // in place
    EXPECT_EQ(values(x32.data(), 16), model::forward4x4(wide, Arith::Wrap32));
  }
  // Saturation of the row stage: (0, 20000, -20000, 0) in row 0.
  const int16_t row[16] = {0, 20000, -20000, 0};
  int16_t out[16];
  ASSERT_EQ(oxaiTransformResidual4x4Fwd_H264_16s_C1(row, out), StatusOk);
  // The row stage forms 20000 - -20000 = 40000, clipped to 32767, and puts it in column 1; column
  // 3 gets minus twice that, clipped to -32768. The column stage then spreads row 0 over all four
  // rows, and where it doubles a value, as in row 1, the sum clips again.
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(out[4 * r + 1], 32767);
    EXPECT_EQ(out[4 * r + 3], -32768);
  }
}

// Compares the widening form, the 16-bit form and the in-place form on the same block. The 16-bit
// ones saturate, so both must equal one model result, while the 32-bit output must be exact even
// for full-range input.
TEST(ForwardTransform, EightByEightFormsMatchModel) {
  Random random(4);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const Values x = draw(random, 64, round % 3);
    auto x16 = as<int16_t>(x);
    int32_t out32[64];
    int16_t out16[64];
    ASSERT_EQ(oxaiTransformFwdLuma8x8_H264_16s32s_C1(x16.data(), out32), StatusOk);
    EXPECT_EQ(values(out32, 64), model::forward8x8(x, Arith::Exact));
    ASSERT_EQ(oxaiTransformFwdLuma8x8_H264_16s_C1(x16.data(), out16), StatusOk);
    EXPECT_EQ(values(out16, 64), model::forward8x8(x, Arith::Sat16));
    // Must come after the two calls above, because it replaces x16, which they read as their
    // input.
    ASSERT_EQ(oxaiTransformLuma8x8Fwd_H264_16s_C1I(x16.data()), StatusOk);
    EXPECT_EQ(values(x16.data(), 64), model::forward8x8(x, Arith::Sat16));
  }
}

// The transform-quantisers of 4x4 residuals: all QPs, both roundings, built-in and caller scales.
TEST(ForwardQuant, TransformQuant4x4MatchesModel) {
  Random random(5);
  for (int round = 0; round < 600; ++round) {
    // 176 rounds cover every QP from 0 to 87 with both roundings. As 176 % 3 is 2, the three
    // passes that 600 rounds complete give each pairing all three kinds of input.
    const int qp = round % 88, intra = round / 88 % 2, kind = round % 3;
    const bool listed = round % 5 == 0;
    SCOPED_TRACE(::testing::Message() << "QP " << qp << " intra " << intra << " listed " << listed << " kind " << kind);
    const Values x = draw(random, 16, kind);
    const auto x16 = as<int16_t>(x);
    std::vector<uint16_t> list(16);
    // Multipliers stay at or below 32767 although the list type is unsigned.
    for (auto& v : list) v = uint16_t(random.between(0, 32767));
    const auto scanPos = scanPositions(random, 16);
    std::vector<int> scale = builtIn4x4(qp);
    if (listed) scale.assign(list.begin(), list.end());
    // A caller's scale carries four fewer bits than the built-in multiplier: a flat weight of 16
    // makes 819 out of 13107. The shift therefore starts at 11 and not 15, and both gain one bit
    // for every six QP steps.
    const int s = (listed ? 11 : 15) + qp / 6;
    // The rounding offset is a third of the quantiser step for intra and a sixth otherwise. At QP
    // 0 with the built-in scale, s is 15 and f is 10922 or 5461.
    const long long f = (1LL << s) / (intra ? 3 : 6);
    // 99 is out of reach for a 4x4 block, where the count is at most 16 and the last position at
    // most 15, so a value that a call fails to write shows up.
    int32_t count = 99, last = 99;
    // The 16-bit form accepts QP 0 to 51 only, while the 32-bit form below runs for all 88 values.
    if (qp <= 51) {
      int16_t out[16];
      ASSERT_EQ(oxaiTransformQuantFwd4x4_H264_16s_C1(x16.data(), out, uint32_t(qp), &count, intra, scanPos.data(),
                                                     &last, listed ? list.data() : nullptr),
                StatusOk);
      const Values expected = quantised(model::forward4x4(x, Arith::SatSums16), scale, f, s, true);
      EXPECT_EQ(values(out, 16), expected);
      // This form returns the count negated when the DC level is non-zero, so a caller can read
      // both facts from one number. Three levels including DC give -3; three without it give 3.
      const Summary sum = summarise(expected, scanPos.data(), expected[0] != 0);
      EXPECT_EQ(count, sum.count);
      EXPECT_EQ(last, sum.last);
    }
    int32_t out32[16];
    ASSERT_EQ(oxaiTransformQuantFwd4x4_H264_16s32s_C1(x16.data(), out32, uint32_t(qp), &count, intra, scanPos.data(),
                                                      &last, listed ? list.data() : nullptr),
              StatusOk);
    // The 32-bit form neither clips the transform sums nor the levels, so it can differ from the
    // 16-bit form on the same input.
    Values expected = quantised(model::forward4x4(x, Arith::Exact), scale, f, s, false);
    for (auto& v : expected) v = int32_t(uint32_t(v));
    EXPECT_EQ(values(out32, 16), expected);
    const Summary sum = summarise(expected, scanPos.data(), expected[0] != 0);
    EXPECT_EQ(count, sum.count);
    EXPECT_EQ(last, sum.last);
  }
}

// The in-place form wraps, and stops at a level above 2063 group by group.
TEST(ForwardQuant, InPlaceTransformQuantStopsAtLimit) {
  Random random(6);
  for (int round = 0; round < 400; ++round) {
    // Takes the values 0, 1 and 2 to show that any non-zero flag selects the intra offset, not
    // just 1.
    const int qp = round % 52, intra = round % 3;
    SCOPED_TRACE(::testing::Message() << "QP " << qp << " round " << round);
    const Values x = draw(random, 16, round % 2);
    auto block = as<int16_t>(x);
    const auto scanPos = scanPositions(random, 16);
    int8_t count = 99;
    uint8_t last = 99;
    const PrimStatus status =
        oxaiTransformQuantResidual_H264_16s_C1I(block.data(), qp, &count, uint8_t(intra), scanPos.data(), &last);
    const Values y = model::forward4x4(x, Arith::Wrap16);
    const int s = 15 + qp / 6;
    const Values levels = quantised(y, builtIn4x4(qp), (1LL << s) / (intra ? 3 : 6), s, true);
    // The fallback is y, not x: the transform has already been done in place, so groups left
    // unquantised hold transformed coefficients.
    const auto [expected, stopped] = limited(levels, y);
    EXPECT_EQ(status, stopped ? StatusLevelOverflow : StatusOk);
    EXPECT_EQ(values(block.data(), 16), expected);
    if (stopped) {
      // After a stop neither output is written, so the 99s set before the call must still be
      // there.
      EXPECT_EQ(count, 99);
      EXPECT_EQ(last, 99);
    } else {
      const Summary sum = summarise(levels, scanPos.data(), levels[0] != 0);
      EXPECT_EQ(count, sum.count);
      EXPECT_EQ(last, sum.last);
    }
  }
  // H.264 worked values: flat 320 at QP 0 gives 2048; flat 325 gives 2080 and overflows.
  for (const int v : {320, 325}) {
    std::vector<int16_t> block(16, int16_t(v));
    int8_t count = 0;
    uint8_t last = 0;
    const PrimStatus status = oxaiTransformQuantResidual_H264_16s_C1I(block.data(), 0, &count, 1, kZigzag4x4Pos, &last);
    EXPECT_EQ(status, v == 320 ? StatusOk : StatusLevelOverflow);
    // A flat block of v has DC 16 x v. For 320, (5120 x 13107 + 10922) >> 15 = 2048, within the
    // limit of 2063. For 325, 5200 gives 2080, so the first group is left alone and the
    // coefficient 5200 remains.
    EXPECT_EQ(block[0], v == 320 ? 2048 : 5200);
  }
}

// Covers quantisation without a transform: the drawn values are the coefficients themselves. These
// forms report a plain count, never negated for DC, unlike the transform-quantisers above.
TEST(ForwardQuant, Quantize4x4MatchesModel) {
  Random random(7);
  for (int round = 0; round < 600; ++round) {
    const int qp = round % 88, intra = round / 88 % 2;
    const bool listed = round % 4 == 0;
    SCOPED_TRACE(::testing::Message() << "QP " << qp << " intra " << intra << " listed " << listed);
    const Values x = draw(random, 16, round % 3);
    // 22 bits go well past the 16-bit range yet keep levels in int32_t: the largest, at QP 0 with
    // a caller's scale, is about 2^21 x 2^15 >> 11 = 2^25.
    const Values x32Values = draw(random, 16, round % 3, 22);
    std::vector<int32_t> list(16);
    for (auto& v : list) v = random.between(0, 32767);
    // The same multipliers in the 16-bit type that one form takes; the limit of 32767 lets them
    // convert unchanged.
    const std::vector<int16_t> list16(list.begin(), list.end());
    const auto scanPos = scanPositions(random, 16);
    std::vector<int> scale = builtIn4x4(qp);
    if (listed) scale.assign(list.begin(), list.end());
    const int s = (listed ? 11 : 15) + qp / 6;
    const long long f = (1LL << s) / (intra ? 3 : 6);
    int32_t count = 99, last = 99;
    // Captures count and last by reference, so it checks what the most recent call wrote. Call it
    // before the next quantiser overwrites them.
    auto expectSummary = [&](const Values& levels) {
      const Summary sum = summarise(levels, scanPos.data(), false);
      EXPECT_EQ(count, sum.count);
      EXPECT_EQ(last, sum.last);
    };
    if (qp <= 51) {
      auto block = as<int16_t>(x);
      // Source and destination are the same block, which also tests in-place use.
      ASSERT_EQ(oxaiQuantizeResidual4x4Fwd_H264_16s_C1(block.data(), block.data(), &count, &last,
                                                       listed ? list16.data() : nullptr, scanPos.data(), qp, intra),
                StatusOk);
      const Values expected = quantised(x, scale, f, s, true);
      EXPECT_EQ(values(block.data(), 16), expected);
      expectSummary(expected);
      // This form has no built-in multiplier to fall back on and refuses a null scale, so it is
      // run only with a list.
      if (listed) {
        int16_t out[16];
        ASSERT_EQ(oxaiQuantizeResidual4x4Fwd_H264_16s32s_C1(as<int16_t>(x).data(), out, &count, &last, list.data(),
                                                            scanPos.data(), qp, intra),
                  StatusOk);
        Values wrapped = quantised(x, scale, f, s, false);
        for (auto& v : wrapped) v = int16_t(uint16_t(v));
        EXPECT_EQ(values(out, 16), wrapped);
        // Count and last come from the full level, before it is cut to 16 bits. A level of 65536
        // is stored as 0 but still counts as non-zero, so summarising the wrapped values would
        // give a different answer.
        expectSummary(quantised(x, scale, f, s, false));
      }
    }
    auto block32 = as<int32_t>(x32Values);
    ASSERT_EQ(oxaiQuantizeResidual4x4Fwd_H264_32s_C1(block32.data(), block32.data(), &count, &last,
                                                     listed ? list.data() : nullptr, scanPos.data(), qp, intra),
              StatusOk);
    const Values expected = quantised(x32Values, scale, f, s, false);
    EXPECT_EQ(values(block32.data(), 16), expected);
    expectSummary(expected);
  }
  // 14-bit data: a DC of 262128 x 13107 needs more than 32 bits.
  int32_t big[16] = {262128}, count = 0, last = 0;
  ASSERT_EQ(oxaiQuantizeResidual4x4Fwd_H264_32s_C1(big, big, &count, &last, nullptr, kZigzag4x4Pos, 0, 1), StatusOk);
  // 262128 is 16 x 16383, the DC of a flat 14-bit block. The product 3435711696 is beyond int32_t,
  // so it must be formed in 64 bits; the level is 104849.
  EXPECT_EQ(big[0], (262128LL * 13107 + (1 << 15) / 3) >> 15);
}

// The 8x8 quantisers take QP / 6 directly, and the caller's list has to carry the part that
// depends on QP % 6. There is no built-in multiplier.
TEST(ForwardQuant, Quant8x8MatchesModel) {
  Random random(8);
  for (int round = 0; round < 300; ++round) {
    const int q6 = round % 15, intra = round / 15 % 2;
    SCOPED_TRACE(::testing::Message() << "QPdiv6 " << q6 << " intra " << intra);
    const Values x = draw(random, 64, round % 3), x32 = draw(random, 64, round % 3, 22);
    std::vector<int16_t> list(64);
    for (auto& v : list) v = int16_t(random.between(0, 32767));
    const std::vector<int> scale(list.begin(), list.end());
    const auto scanPos = scanPositions(random, 64);
    const int s = 12 + q6;
    // 682 / 2048 and 342 / 2048 approximate a third and a sixth. At q6 = 0, s is 12 and f is 1364
    // for intra, against an exact 4096 / 3 = 1365, so these offsets cannot be replaced by a
    // division.
    const long long f = (intra ? 682LL : 342LL) << (q6 + 1);
    int32_t count = 99, last = 99;
    // 8 is 51 / 6, the largest quotient the 16-bit form accepts; the 32-bit form goes on to 14.
    if (q6 <= 8) {
      auto block = as<int16_t>(x);
      ASSERT_EQ(oxaiQuantLuma8x8_H264_16s_C1(block.data(), block.data(), q6, intra, scanPos.data(), list.data(), &count,
                                             &last),
                StatusOk);
      Values clipped = x;
      // The 16-bit form treats -32768 as -32767, its magnitude being limited to int16_t. Draws of
      // kind 2 hit this often.
      for (auto& v : clipped) v = std::max(v, -32767LL);
      const Values expected = quantised(clipped, scale, f, s, true);
      EXPECT_EQ(values(block.data(), 64), expected);
      const Summary sum = summarise(expected, scanPos.data(), expected[0] != 0);
      EXPECT_EQ(count, sum.count);
      EXPECT_EQ(last, sum.last);
    }
    auto block32 = as<int32_t>(x32);
    ASSERT_EQ(oxaiQuantLuma8x8_H264_32s_C1(block32.data(), block32.data(), q6, intra, scanPos.data(), list.data(),
                                           &count, &last),
              StatusOk);
    const Values expected = quantised(x32, scale, f, s, false);
    EXPECT_EQ(values(block32.data(), 64), expected);
    const Summary sum = summarise(expected, scanPos.data(), expected[0] != 0);
    EXPECT_EQ(count, sum.count);
    EXPECT_EQ(last, sum.last);
  }
}

// Checks two tables made from weights: the level scale, which is a product, and the quantiser
// scale, which is a truncated quotient. The first part uses known numbers, the second relations
// that must hold for each QP % 6.
TEST(ForwardQuant, ScaleLevels) {
  // Flat weights at QP % 6 = 0, and the weights 255, 1 and 0 at position 0.
  for (const int w0 : {16, 255, 1, 0}) {
    SCOPED_TRACE(w0);
    // The 8x8 list has rows 11 bytes apart, so a generator that ignored the step would still read
    // 16s here; the second part tests rows with distinct weights.
    std::vector<uint8_t> list4(16, 16), list8(8 * 11, 16);
    list4[0] = uint8_t(w0), list8[0] = uint8_t(w0);
    int16_t level4[16], level8[64], quant8[64];
    uint16_t quant4[16];
    ASSERT_EQ(oxaiGenScaleLevel4x4_H264_8u16s_C1(list4.data(), level4, quant4, 0), StatusOk);
    ASSERT_EQ(oxaiGenScaleLevel8x8_H264_8u16s_D2(list8.data(), 11, level8, quant8, 0), StatusOk);
    EXPECT_EQ(level4[0], 10 * w0);
    // A zero weight cannot be divided by: the 4x4 form then yields 1 and the 8x8 form 2. Otherwise
    // the quotient is truncated, as in 13107 / 255 = 51.
    EXPECT_EQ(quant4[0], w0 ? 13107 / w0 : 1);
    EXPECT_EQ(level8[0], 20 * w0);
    EXPECT_EQ(quant8[0], w0 ? 13107 / w0 : 2);
    // Positions 1 to 5 at weight 16: normAdjust 13, 10, 13, 13, 16 gives 208, 160, 208, 208, 256.
    // The multipliers 8066, 13107 and 5243 over 16 truncate to 504, 819 and 327.
    EXPECT_EQ(std::vector<int>(level4 + 1, level4 + 6), (std::vector<int>{208, 160, 208, 208, 256}));
    EXPECT_EQ(std::vector<int>(quant4 + 1, quant4 + 6), (std::vector<int>{504, 819, 504, 504, 327}));
    EXPECT_EQ(level8[9], 288);
    EXPECT_EQ(level8[18], 512);
    EXPECT_EQ(std::vector<int>({quant8[1], quant8[2], quant8[9], quant8[18]}),
              (std::vector<int>{763, 1048, 714, 1310}));
  }
  // Every QP % 6 and weight: LevelScale = normAdjust x w, quantScale = floor(MF / w); rows upwards.
  for (int m = 0; m < 6; ++m) {
    std::vector<uint8_t> list(64);
    // Yields weights from 1 to 255 and never 0, so the divisions in the expectations are defined.
    for (int k = 0; k < 64; ++k) list[std::size_t(k)] = uint8_t(1 + (k * 37 + m * 11) % 255);
    int16_t level[16], level8[64], quant8[64];
    uint16_t quant[16];
    ASSERT_EQ(oxaiGenScaleLevel4x4_H264_8u16s_C1(list.data(), level, quant, uint32_t(m)), StatusOk);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(quant[k], model::quantMF4x4(m, k) / list[std::size_t(k)]) << k;
    // Weight 1 gives normAdjust and the multiplier themselves; rows read upwards.
    const std::vector<uint8_t> ones(64, 1);
    int16_t norm8[64], mf8[64];
    ASSERT_EQ(oxaiGenScaleLevel8x8_H264_8u16s_D2(ones.data(), 8, norm8, mf8, m), StatusOk);
    // Starts at the last row and steps back by 8, so output row 0 comes from list entries 56 to
    // 63.
    ASSERT_EQ(oxaiGenScaleLevel8x8_H264_8u16s_D2(list.data() + 56, -8, level8, quant8, m), StatusOk);
    for (int k = 0; k < 64; ++k) {
      // Undoes the upward reading: k = 0 takes entry 56 and k = 9, in the second row, takes entry
      // 49.
      const int w = list[std::size_t(56 - 8 * (k / 8) + k % 8)];
      EXPECT_EQ(level8[k], norm8[k] * w) << k;
      EXPECT_EQ(quant8[k], mf8[k] / w) << k;
    }
  }
}

// Takes the DC quantisers through 2x2, 2x4 and 4x4 blocks. Each has a block that receives levels
// and a second buffer for transformed values; with the transform switched off, the second buffer
// is the input and the block's old contents do not matter.
TEST(ForwardQuant, DcFormsMatchModel) {
  Random random(9);
  for (int round = 0; round < 400; ++round) {
    const int intra = round % 2, kind = round % 3;
    const bool transform = round % 5 != 0, listed = round % 4 == 0;
    SCOPED_TRACE(::testing::Message() << "round " << round << " transform " << transform << " listed " << listed);
    const int16_t dcScale = int16_t(random.between(1, 32767));
    // 2x2: the byte-count form (wrapping), and the 16s and 32s forms.
    {
      // Chroma QPs run from 0 to 39 for the 16-bit forms, which refuse 40.
      const int qp = random.between(0, 39);
      const Values c = draw(random, 4, kind);
      auto block = as<int16_t>(c);
      // t starts with unrelated values: with the transform they must be overwritten, and without
      // it they are what gets quantised.
      std::vector<int16_t> given = as<int16_t>(draw(random, 4, kind)), t = given;
      const Values source = transform ? c : Values(given.begin(), given.end());
      int8_t count8 = 0;
      const PrimStatus status = oxaiTransformQuantChromaDC_H264_16s_C1I(block.data(), t.data(), qp, &count8,
                                                                        uint8_t(intra * 7), uint8_t(transform));
      const Values tf = transform ? model::hadamard2x2(c, Arith::Wrap16) : source;
      // DC shifts by one bit more than the 4x4 coefficients, 16 where those use 15.
      const int s = 16 + qp / 6;
      const Values levels =
          quantised(tf, std::vector<int>(4, model::quantMF4x4(qp % 6, 0)), (1LL << s) / (intra ? 3 : 6), s, true);
      EXPECT_EQ(values(t.data(), 4), tf);
      EXPECT_EQ(values(block.data(), 4), levels);
      // Only the count is used, so the 4x4 zigzag table merely supplies positions for summarise()
      // to read.
      EXPECT_EQ(count8, summarise(levels, kZigzag4x4Pos, levels[0] != 0).count);
      // The limit changes only the status here. All four levels and the count are still written,
      // unlike the forms that stop group by group.
      EXPECT_EQ(status, std::any_of(levels.begin(), levels.end(), [](long long v) { return std::abs(v) > 2063; })
                            ? StatusLevelOverflow
                            : StatusOk);

      // The call above overwrote both buffers, so they are restored before the next form runs on
      // the same input.
      block = as<int16_t>(c), t = given;
      int32_t count = 0;
      ASSERT_EQ(oxaiTransformQuantFwdChromaDC2x2_H264_16s_C1I(block.data(), t.data(), qp, &count, intra, transform,
                                                              listed ? &dcScale : nullptr),
                StatusOk);
      const Values tf16 = transform ? model::hadamard2x2(c, Arith::Sat16) : source;
      const int s2 = (listed ? 12 : 16) + qp / 6;
      const Values levels16 = quantised(tf16, std::vector<int>(4, listed ? dcScale : model::quantMF4x4(qp % 6, 0)),
                                        (1LL << s2) / (intra ? 3 : 6), s2, true);
      EXPECT_EQ(values(block.data(), 4), levels16);
      EXPECT_EQ(count, summarise(levels16, kZigzag4x4Pos, levels16[0] != 0).count);
    }
    // 2x4 (4:2:2): QP + 3, fixed offsets.
    {
      const int qp = random.between(0, 39);
      const Values c = draw(random, 8, kind);
      auto block = as<int16_t>(c);
      std::vector<int16_t> t = as<int16_t>(draw(random, 8, kind));
      const Values given(t.begin(), t.end());
      int32_t count = 0;
      ASSERT_EQ(oxaiTransformQuantFwdChromaDC2x4_H264_16s_C1I(block.data(), t.data(), qp, &count, intra, transform,
                                                              listed ? &dcScale : nullptr),
                StatusOk);
      const Values tf = transform ? model::chroma422Dc(c, Arith::Sat16, Arith::Wrap16) : given;
      // The 4:2:2 DC is quantised at QP + 3, which must enter both the quotient and the remainder:
      // QP 3 acts as 6, giving s = 17 and the multiplier for remainder 0.
      const int s = (listed ? 12 : 16) + (qp + 3) / 6;
      const Values levels = quantised(tf, std::vector<int>(8, listed ? dcScale : model::quantMF4x4((qp + 3) % 6, 0)),
                                      (intra ? 682LL : 342LL) << (s - 11), s, true);
      EXPECT_EQ(values(t.data(), 8), tf);
      EXPECT_EQ(values(block.data(), 8), levels);
      EXPECT_EQ(count, summarise(levels, kZigzag4x4Pos, levels[0] != 0).count);

      const Values c32 = draw(random, 8, kind, 24);
      auto block32 = as<int32_t>(c32);
      std::vector<int32_t> t32(8);
      // The 32-bit chroma forms accept QP up to 75.
      const int qp32 = random.between(0, 75);
      ASSERT_EQ(
          oxaiTransformQuantFwdChromaDC2x4_H264_32s_C1I(block32.data(), t32.data(), qp32, &count, intra, 1, nullptr),
          StatusOk);
      const Values tf32 = model::chroma422Dc(c32, Arith::Exact, Arith::Wrap32);
      const int s32 = 16 + (qp32 + 3) / 6;
      EXPECT_EQ(values(block32.data(), 8), quantised(tf32, std::vector<int>(8, model::quantMF4x4((qp32 + 3) % 6, 0)),
                                                     (intra ? 682LL : 342LL) << (s32 - 11), s32, false));
      auto block2 = as<int32_t>(Values(c32.begin(), c32.begin() + 4));
      ASSERT_EQ(
          oxaiTransformQuantFwdChromaDC2x2_H264_32s_C1I(block2.data(), t32.data(), qp32, &count, intra, 1, nullptr),
          StatusOk);
      const int s22 = 16 + qp32 / 6;
      EXPECT_EQ(
          values(block2.data(), 4),
          quantised(model::hadamard2x2(Values(c32.begin(), c32.begin() + 4), Arith::Exact),
                    std::vector<int>(4, model::quantMF4x4(qp32 % 6, 0)), (1LL << s22) / (intra ? 3 : 6), s22, false));
      // Without the transform the values given in pTransformed are quantised: the ones just made give
      // the same levels.
      std::vector<int32_t> again(4, 7);
      // The 7s in again must be ignored. t32 has to hold the output of the 2x2 call just above, so
      // no call that writes t32 may be placed between the two.
      ASSERT_EQ(
          oxaiTransformQuantFwdChromaDC2x2_H264_32s_C1I(again.data(), t32.data(), qp32, &count, intra, 0, nullptr),
          StatusOk);
      EXPECT_EQ(again, std::vector<int32_t>(block2.begin(), block2.end()));
    }
    // 4x4 luma DC.
    {
      const int qp = random.between(0, 51);
      // Kind 1 is replaced by kind 0, so the luma DC blocks are either small residuals or
      // extremes.
      const Values c = draw(random, 16, kind == 1 ? 0 : kind);
      auto block = as<int16_t>(c);
      std::vector<int16_t> t(16);
      const auto scanPos = scanPositions(random, 16);
      int32_t count = 0, last = 0;
      ASSERT_EQ(oxaiTransformQuantFwdLumaDC4x4_H264_16s_C1I(block.data(), t.data(), qp, &count, 1, scanPos.data(),
                                                            &last, listed ? &dcScale : nullptr),
                StatusOk);
      const Values tf = model::lumaDc(c, Arith::Wrap16);
      const int s = (listed ? 12 : 16) + qp / 6;
      // The offset depends on where the multiplier comes from. With a caller's scale at s = 12 it
      // is 682 << 1 = 1364, whereas the division would give 1365; the built-in case at s = 16 uses
      // 21845.
      const long long f = listed ? 682LL << (s - 11) : (1LL << s) / 3;
      Values levels = quantised(tf, std::vector<int>(16, listed ? dcScale : model::quantMF4x4(qp % 6, 0)), f, s, false);
      // Levels that do not fit are cut to their low 16 bits here, not clipped, so the model runs
      // without saturation first.
      for (auto& v : levels) v = int16_t(uint16_t(v));
      EXPECT_EQ(values(t.data(), 16), tf);
      EXPECT_EQ(values(block.data(), 16), levels);
      // The sign follows the transformed DC, not its level. At QP 0 with the built-in scale a DC
      // of 1 gives (13107 + 21845) >> 16 = 0, yet the count is still negated.
      const Summary sum = summarise(levels, scanPos.data(), tf[0] != 0);
      EXPECT_EQ(count, sum.count);
      EXPECT_EQ(last, sum.last);

      auto wide = as<int32_t>(c);
      std::vector<int32_t> t32(16);
      // Adding 36 moves the QP range to 36 to 87, up to the highest value that the 32-bit form
      // accepts.
      ASSERT_EQ(oxaiTransformQuantFwdLumaDC4x4_H264_32s_C1I(wide.data(), t32.data(), qp + 36, &count, 1, scanPos.data(),
                                                            &last, listed ? &dcScale : nullptr),
                StatusOk);
      const int s32 = (listed ? 12 : 16) + (qp + 36) / 6;
      const long long f32 = listed ? 682LL << (s32 - 11) : (1LL << s32) / 3;
      const Values tf32 = model::lumaDc(c, Arith::Exact);
      const Values levels32 = quantised(
          tf32, std::vector<int>(16, listed ? dcScale : model::quantMF4x4((qp + 36) % 6, 0)), f32, s32, false);
      EXPECT_EQ(values(wide.data(), 16), levels32);
      EXPECT_EQ(count, summarise(levels32, scanPos.data(), tf32[0] != 0).count);
      // Without the transform, both forms quantise the transformed block that they are given.
      block.assign(16, 7), wide.assign(16, 7);
      // Relies on t and t32 still holding the transforms from the calls above. The 7s in the
      // blocks must not affect the levels, and t must come back unchanged.
      ASSERT_EQ(oxaiTransformQuantFwdLumaDC4x4_H264_16s_C1I(block.data(), t.data(), qp, &count, 0, scanPos.data(),
                                                            &last, listed ? &dcScale : nullptr),
                StatusOk);
      EXPECT_EQ(values(block.data(), 16), levels);
      EXPECT_EQ(values(t.data(), 16), tf);
      ASSERT_EQ(oxaiTransformQuantFwdLumaDC4x4_H264_32s_C1I(wide.data(), t32.data(), qp + 36, &count, 0, scanPos.data(),
                                                            &last, listed ? &dcScale : nullptr),
                StatusOk);
      EXPECT_EQ(values(wide.data(), 16), levels32);

      // The byte form, built-in multiplier, stopping above 2063.
      block = as<int16_t>(c);
      int8_t count8 = 99;
      uint8_t last8 = 99;
      const PrimStatus status =
          oxaiTransformQuantLumaDC_H264_16s_C1I(block.data(), t.data(), qp, &count8, 1, scanPos.data(), &last8);
      const int s8 = 16 + qp / 6;
      const Values byteLevels =
          quantised(tf, std::vector<int>(16, model::quantMF4x4(qp % 6, 0)), (1LL << s8) / 3, s8, true);
      // Here the fallback is c, the untransformed input: the block is not used for the transform,
      // so groups that are not quantised keep their original values.
      const auto [expected, stopped] = limited(byteLevels, c);
      EXPECT_EQ(status, stopped ? StatusLevelOverflow : StatusOk);
      EXPECT_EQ(values(block.data(), 16), expected);
      if (!stopped) {
        // Unlike the 16-bit form above, the byte form takes its sign from the DC level, so a DC
        // that quantises to 0 leaves the count positive.
        const Summary s8sum = summarise(byteLevels, scanPos.data(), byteLevels[0] != 0);
        EXPECT_EQ(count8, s8sum.count);
        EXPECT_EQ(last8, s8sum.last);
      }
    }
  }
}

// Refusals: every null pointer and out-of-range quantiser, with nothing written.
TEST(ForwardQuant, RefusalsWriteNothing) {
  // The output buffers b, d and u start as zeros and the scalars at 7. All calls below share them,
  // so a write by any one of them that changes a value is caught at the end.
  int16_t a[64] = {1, 2, 3}, b[64] = {};
  int32_t c[64] = {1, 2, 3}, d[64] = {}, n = 7, l = 7, s32[16] = {1};
  int8_t n8 = 7;
  uint8_t l8 = 7, list[64] = {16};
  uint16_t u[64] = {};
  const int16_t* scan = kZigzag4x4Pos;
  // The calls run while this array is initialised, in row order; the loop afterwards only compares
  // stored statuses. QP rows use the first value past the range, such as 52 or 88 for luma and 40
  // or 76 for chroma. The 8x8 quantisers and scale generator answer StatusBadQuantiser where the
  // others answer StatusParamOutOfBounds.
  const struct {
    const char* name;
    PrimStatus status, expected;
  } cases[] = {
      {"TransformPrediction", oxaiTransformPrediction_H264_8u16s_C1(nullptr, 4, b), StatusNullPointer},
      {"Residual16s", oxaiTransformResidual4x4Fwd_H264_16s_C1(a, nullptr), StatusNullPointer},
      {"Residual32s", oxaiTransformResidual4x4Fwd_H264_32s_C1(nullptr, d), StatusNullPointer},
      {"TQ4x4 QP", oxaiTransformQuantFwd4x4_H264_16s_C1(a, b, 52, &n, 1, scan, &l, nullptr), StatusParamOutOfBounds},
      {"TQ4x4 scan", oxaiTransformQuantFwd4x4_H264_16s_C1(a, b, 5, &n, 1, nullptr, &l, nullptr), StatusNullPointer},
      {"TQ4x4 32 QP", oxaiTransformQuantFwd4x4_H264_16s32s_C1(a, d, 88, &n, 1, scan, &l, nullptr),
       StatusParamOutOfBounds},
      {"TQResidual QP", oxaiTransformQuantResidual_H264_16s_C1I(b, -1, &n8, 1, scan, &l8), StatusParamOutOfBounds},
      {"TQResidual last", oxaiTransformQuantResidual_H264_16s_C1I(b, 1, &n8, 1, scan, nullptr), StatusNullPointer},
      {"Quantize16 QP", oxaiQuantizeResidual4x4Fwd_H264_16s_C1(a, b, &n, &l, nullptr, scan, 52, 0),
       StatusParamOutOfBounds},
      {"Quantize16s32s scale", oxaiQuantizeResidual4x4Fwd_H264_16s32s_C1(a, b, &n, &l, nullptr, scan, 5, 0),
       StatusNullPointer},
      {"Quantize32 QP", oxaiQuantizeResidual4x4Fwd_H264_32s_C1(c, d, &n, &l, s32, scan, 88, 0), StatusParamOutOfBounds},
      {"Quantize32 count", oxaiQuantizeResidual4x4Fwd_H264_32s_C1(c, d, nullptr, &l, s32, scan, 8, 0),
       StatusNullPointer},
      {"8x8 16s32s", oxaiTransformFwdLuma8x8_H264_16s32s_C1(a, nullptr), StatusNullPointer},
      {"8x8 16s", oxaiTransformFwdLuma8x8_H264_16s_C1(nullptr, b), StatusNullPointer},
      {"8x8 in place", oxaiTransformLuma8x8Fwd_H264_16s_C1I(nullptr), StatusNullPointer},
      {"Quant8x8 16 QP", oxaiQuantLuma8x8_H264_16s_C1(a, b, 9, 1, a, a, &n, &l), StatusBadQuantiser},
      {"Quant8x8 32 QP", oxaiQuantLuma8x8_H264_32s_C1(c, d, 15, 1, a, a, &n, &l), StatusBadQuantiser},
      {"Quant8x8 scale", oxaiQuantLuma8x8_H264_16s_C1(a, b, 1, 1, a, nullptr, &n, &l), StatusNullPointer},
      {"Gen4x4 m", oxaiGenScaleLevel4x4_H264_8u16s_C1(list, b, u, 6), StatusParamOutOfBounds},
      {"Gen8x8 m", oxaiGenScaleLevel8x8_H264_8u16s_D2(list, 8, b, b, -1), StatusBadQuantiser},
      {"Gen8x8 null", oxaiGenScaleLevel8x8_H264_8u16s_D2(list, 8, nullptr, b, 1), StatusNullPointer},
      {"ChromaDC QP", oxaiTransformQuantChromaDC_H264_16s_C1I(b, b, 40, &n8, 1, 1), StatusParamOutOfBounds},
      {"ChromaDC2x2 QP", oxaiTransformQuantFwdChromaDC2x2_H264_16s_C1I(b, b, 40, &n, 1, 1, nullptr),
       StatusParamOutOfBounds},
      {"ChromaDC2x2 32 QP", oxaiTransformQuantFwdChromaDC2x2_H264_32s_C1I(d, d, 76, &n, 1, 1, nullptr),
       StatusParamOutOfBounds},
      {"ChromaDC2x4 null", oxaiTransformQuantFwdChromaDC2x4_H264_16s_C1I(b, nullptr, 1, &n, 1, 1, nullptr),
       StatusNullPointer},
      {"ChromaDC2x4 32 QP", oxaiTransformQuantFwdChromaDC2x4_H264_32s_C1I(d, d, 76, &n, 1, 1, nullptr),
       StatusParamOutOfBounds},
      {"LumaDC QP", oxaiTransformQuantLumaDC_H264_16s_C1I(b, b, 52, &n8, 1, scan, &l8), StatusParamOutOfBounds},
      {"LumaDC4x4 QP", oxaiTransformQuantFwdLumaDC4x4_H264_16s_C1I(b, b, 52, &n, 1, scan, &l, nullptr),
       StatusParamOutOfBounds},
      {"LumaDC4x4 32 QP", oxaiTransformQuantFwdLumaDC4x4_H264_32s_C1I(d, d, 88, &n, 1, scan, &l, nullptr),
       StatusParamOutOfBounds},
      {"LumaDC4x4 last", oxaiTransformQuantFwdLumaDC4x4_H264_32s_C1I(d, d, 8, &n, 1, scan, nullptr, nullptr),
       StatusNullPointer},
      // Each form's pointer test, which no other row reaches.
      {"TQ4x4 32 count", oxaiTransformQuantFwd4x4_H264_16s32s_C1(a, d, 5, nullptr, 1, scan, &l, nullptr),
       StatusNullPointer},
      {"Quantize16 last", oxaiQuantizeResidual4x4Fwd_H264_16s_C1(a, b, &n, nullptr, nullptr, scan, 5, 0),
       StatusNullPointer},
      {"Quantize16s32s QP", oxaiQuantizeResidual4x4Fwd_H264_16s32s_C1(a, b, &n, &l, s32, scan, 52, 0),
       StatusParamOutOfBounds},
      {"Quant8x8 32 scan", oxaiQuantLuma8x8_H264_32s_C1(c, d, 1, 1, nullptr, a, &n, &l), StatusNullPointer},
      {"Gen4x4 null", oxaiGenScaleLevel4x4_H264_8u16s_C1(list, nullptr, u, 1), StatusNullPointer},
      {"ChromaDC null", oxaiTransformQuantChromaDC_H264_16s_C1I(b, nullptr, 1, &n8, 1, 1), StatusNullPointer},
      {"ChromaDC2x2 null", oxaiTransformQuantFwdChromaDC2x2_H264_16s_C1I(b, b, 1, nullptr, 1, 1, nullptr),
       StatusNullPointer},
      {"LumaDC null", oxaiTransformQuantLumaDC_H264_16s_C1I(b, b, 1, &n8, 1, nullptr, &l8), StatusNullPointer},
      {"LumaDC4x4 16 null", oxaiTransformQuantFwdLumaDC4x4_H264_16s_C1I(b, nullptr, 1, &n, 1, scan, &l, nullptr),
       StatusNullPointer},
  };
  // The row name goes into the message because a pair of status codes alone would not tell which
  // call failed.
  for (const auto& k : cases) EXPECT_EQ(k.status, k.expected) << k.name;
  EXPECT_TRUE(std::all_of(b, b + 64, [](int16_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(d, d + 64, [](int32_t v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(u, u + 64, [](uint16_t v) { return v == 0; }));
  // Counts and last positions must be untouched too, including in rows where only the QP is wrong
  // and each pointer is valid.
  EXPECT_EQ(n, 7);
  EXPECT_EQ(l, 7);
  EXPECT_EQ(n8, 7);
  EXPECT_EQ(l8, 7);
}

}  // namespace
}  // namespace oxavc::test
