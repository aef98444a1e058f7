// Variances and means: of an 8x8 block, of a 16x16 block (256 times the variance), and of the
// difference of a source from a half-sample prediction, per 8x8 block.
#include "common/halfpel.h"
#include "frame/export.h"
#include "me/squares.h"

namespace oxavc {
namespace {

// The squares of the bytes of a register added in pairs into 32-bit lanes.
inline Vec addByteSquares(Vec sum, Vec bytes) {
  const Vec zero = _mm_setzero_si128();
  const Vec low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
  return _mm_add_epi32(sum, _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high)));
}

// The variance of 64 values from their sum and sum of squares, in single precision in the thread's
// rounding mode, step by step as stated: the square of the mean is rounded before the subtraction, so
// the result may exceed the exact floor by one. No integer shortcut gives the same values.
inline i32 singlePrecisionVariance(i32 sum, i64 squares) {
  float mean = float(sum) / 64.0f;
  mean = mean * mean;
  float variance = float(squares) / 64.0f;
  variance = variance - mean;
  return i32(variance);
}

void ownVarSum8x8_8u(const u8* src, i32 srcStep, i32* variance, i32* sum) {
  const Rows<const u8> rows{src, srcStep};
  // The columns' sums stay in words (8 * 255 at most); the squares are paired into 32-bit lanes.
  const Vec zero = _mm_setzero_si128();
  Vec columns = zero, squares = zero;
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y) {
    const Vec words = _mm_unpacklo_epi8(load<8>(rows[y]), zero);
    columns = _mm_add_epi16(columns, words);
    squares = _mm_add_epi32(squares, _mm_madd_epi16(words, words));
  }
  // One horizontal sum for both: lanes 0, 1 the squares' halves, 2, 3 the columns' halves.
  const Vec halves = _mm_hadd_epi32(squares, _mm_madd_epi16(columns, _mm_set1_epi16(1)));
  const Vec totals = _mm_add_epi32(halves, _mm_shuffle_epi32(halves, 0xB1));
  *sum = _mm_cvtsi128_si32(_mm_unpackhi_epi64(totals, totals));
  // singlePrecisionVariance in the lanes, where the totals are (both below 2^24, so converted exactly):
  // the same single-precision steps, without moving the totals to general registers and back.
  const __m128 scaled = _mm_mul_ps(_mm_cvtepi32_ps(totals), _mm_set1_ps(1.0f / 64.0f));
  const __m128 meanSquared = _mm_mul_ps(scaled, scaled);
  *variance = _mm_cvttss_si32(_mm_sub_ss(scaled, _mm_movehl_ps(meanSquared, meanSquared)));
}

// Signed 16-bit values: the sum is exact in 32 bits (pmaddwd pairs reach 65536, 64 values 2^21); a
// pair of squares reaches 2^31, so the pmaddwd lanes are read as unsigned and widened to 64 bits.
void ownVarSum8x8_16s(const i16* src, i32 srcStep, i32* variance, i32* sum) {
  const Rows<const i16> rows{src, srcStep};
  const Vec zero = _mm_setzero_si128();
  const Vec low = _mm_set_epi32(0, -1, 0, -1);
  Vec sums = zero, even = zero, odd = zero;
  for (int y = 0; y < 8; ++y) {
    const Vec v = load<16>(rows[y]);
    sums = _mm_add_epi32(sums, _mm_madd_epi16(v, _mm_set1_epi16(1)));
    const Vec pairs = _mm_madd_epi16(v, v);
    even = _mm_add_epi64(even, _mm_and_si128(pairs, low));
    odd = _mm_add_epi64(odd, _mm_srli_epi64(pairs, 32));
  }
  const Vec squares = _mm_add_epi64(even, odd);
  i64 halves[2];
  std::memcpy(halves, &squares, sizeof halves);
  *sum = sumI32(sums);
  *variance = singlePrecisionVariance(*sum, halves[0] + halves[1]);
}

// 256 times the variance of 256 bytes: Sx2 - floor(Sx^2 / 256). Sx^2 reaches 65280^2, past the
// signed 32-bit range, so it is formed in 64 bits.
void ownVariance16x16(const u8* src, i32 srcStep, i32* result) {
  const Rows<const u8> rows{src, srcStep};
  Vec sums = _mm_setzero_si128(), squares = _mm_setzero_si128();
#pragma GCC unroll 4
  for (int y = 0; y < 16; ++y) {
    const Vec v = load<16>(rows[y]);
    sums = _mm_add_epi32(sums, sadBytes(v, _mm_setzero_si128()));
    squares = addByteSquares(squares, v);
  }
  const u64 sum = u32(sumHalves(sums));
  *result = i32(u32(sumI32(squares)) - u32(sum * sum >> 8));
}

// The difference of the source from the prediction at P, per 8x8 block: psadbw of the prediction
// against zero gives the prediction sums of a block pair, and the squares of the differences are
// paired in 32-bit lanes. The caller's source sums are trusted and the arithmetic on them wraps;
// NarrowMean squares the low 16 bits of the mean (the 16x16 form), otherwise the square wraps in 32 bits.
template <int H, HalfPel P, bool NarrowMean>
void ownVarMeanDiff(const u8* src, i32 srcStep, const u8* ref, i32 refStep, const i32* srcSums, i32* variances,
                    i32* means) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  const Vec zero = _mm_setzero_si128();
  // A pair of blocks at a time, so that its sums stay in registers.
  for (int pair = 0; pair < H / 8; ++pair) {
    Vec predictionSums = zero, squares[2] = {zero, zero};
    predictRows<16, 8, P>(Rows<const u8>{reference[8 * pair], refStep}, [&](int y, int, Vec prediction) {
      const Vec s = load<16>(source[8 * pair + y]);
      predictionSums = _mm_add_epi32(predictionSums, sadBytes(prediction, zero));
      squares[0] = _mm_add_epi32(squares[0], squaredDifferencePairs(_mm_unpacklo_epi8(s, prediction)));
      squares[1] = _mm_add_epi32(squares[1], squaredDifferencePairs(_mm_unpackhi_epi8(s, prediction)));
    });
    const i32 predicted[2] = {_mm_cvtsi128_si32(predictionSums), _mm_cvtsi128_si32(_mm_srli_si128(predictionSums, 8))};
    i32 mean[2];
    for (int k = 0; k < 2; ++k) {
      mean[k] = i32(u32(srcSums[2 * pair + k]) - u32(predicted[k])) / 8;
      means[2 * pair + k] = mean[k];
    }
    for (int k = 0; k < 2; ++k) {
      const i64 ssd = sumI32(squares[k]);
      const i64 m2 = NarrowMean ? i64(wrap16(mean[k])) * wrap16(mean[k]) : wrapMul32(mean[k], mean[k]);
      variances[2 * pair + k] = ssd > m2 ? i32((ssd - m2) / 64) : 0;
    }
  }
}

template <int H, bool NarrowMean>
constexpr void (*VarMeanDiffKernels[4])(const u8*, i32, const u8*, i32, const i32*, i32*, i32*) = {
    ownVarMeanDiff<H, mcPredPosition(0), NarrowMean>, ownVarMeanDiff<H, mcPredPosition(1), NarrowMean>,
    ownVarMeanDiff<H, mcPredPosition(2), NarrowMean>, ownVarMeanDiff<H, mcPredPosition(3), NarrowMean>};

template <class Sample, void (*Kernel)(const Sample*, i32, i32*, i32*)>
[[gnu::flatten]] PrimStatus varSum8x8(const Sample* src, i32 srcStep, i32* variance, i32* sum) {
  if (anyNull(src, variance, sum)) return StatusNullPointer;
  Kernel(src, srcStep, variance, sum);
  return StatusOk;
}

[[gnu::flatten]] PrimStatus variance16x16(const u8* src, i32 srcStep, i32* result) {
  if (anyNull(src, result)) return StatusNullPointer;
  ownVariance16x16(src, srcStep, result);
  return StatusOk;
}

// The 16x16 form takes the four codes exactly and refuses any other; the 16x8 form masks its code.
template <int H>
PrimStatus varMeanDiff(const u8* src, i32 srcStep, const u8* ref, i32 refStep, const i32* srcSums, i32* variances,
                       i32* means, i32 mcType) {
  if (anyNull(src, ref, srcSums, variances, means)) return StatusNullPointer;
  if (H == 16 && (mcType & ~12) != 0) return StatusArgNotAllowed;
  VarMeanDiffKernels<H, H == 16>[mcPredSlot(mcType)](src, srcStep, ref, refStep, srcSums, variances, means);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiVarMean8x8_8u32s_C1R, (varSum8x8<u8, ownVarSum8x8_8u>))
OXAVC_EXPORT(oxaiVarSum8x8_8u32s_C1R, (varSum8x8<u8, ownVarSum8x8_8u>))
OXAVC_EXPORT(oxaiVarMean8x8_16s32s_C1R, (varSum8x8<i16, ownVarSum8x8_16s>))
OXAVC_EXPORT(oxaiVarSum8x8_16s32s_C1R, (varSum8x8<i16, ownVarSum8x8_16s>))
OXAVC_EXPORT(oxaiVariance16x16_8u32s, variance16x16)
OXAVC_EXPORT(oxaiVarMeanDiff16x16_8u32s_C1R, varMeanDiff<16>)
OXAVC_EXPORT(oxaiVarMeanDiff16x8_8u32s_C1R, varMeanDiff<8>)

}  // namespace oxavc
