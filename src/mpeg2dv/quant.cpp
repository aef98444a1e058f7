// MPEG-2 quantisation: forward quantisers for an encoder and the inverse ones with mismatch control
// (ISO/IEC 13818-2 7.4), eight coefficients at a time.
//
// The inverse quantisers form every product exactly and saturate the result to -2048..2047
// (13818-2 7.4.3) before the mismatch control (7.4.4). A product is formed in 32-bit lanes from 16-bit
// factors; a factor that does not fit 16 bits is saturated first, which changes no result, because any
// such product is far beyond the range and saturates either way.
#include <array>

#include "common/simd.h"
#include "frame/export.h"
#include "mpeg2dv/block_words.h"

namespace oxavc {
namespace {

#include "mpeg2dv/tables/matrices.inc"

// 1/W of the default intra matrix (13818-2 6.3.11), rounded to six decimals as encoders expect.
alignas(16) constexpr std::array<float, 64> kDefaultIntraReciprocals = [] {
  std::array<float, 64> reciprocals{};
  for (int k = 0; k < 64; ++k) {
    const i64 millionths = (2'000'000 / kDefaultIntraMatrix[k] + 1) / 2;  // 10^6 / W, rounded
    reciprocals[std::size_t(k)] = float(double(millionths) / 1e6);
  }
  return reciprocals;
}();

using Block8 = Vec[8];

void loadBlock(const i16* block, Block8& rows) {
  for (int y = 0; y < 8; ++y) rows[y] = load<16>(block + 8 * y);
}
void storeBlock(i16* block, const Block8& rows) {
  for (int y = 0; y < 8; ++y) store<16>(block + 8 * y, rows[y]);
}

// Lane 0 of row 0 is the intra DC, which the intra quantisers keep.
Vec keepDc(Vec quantised, Vec original) { return select(_mm_cvtsi32_si128(0xFFFF), original, quantised); }

// The number of non-zero words of the rows, less the DC where it does not count.
i32 nonZeroCount(const Block8& rows, bool skipDc) {
  return ownNonZeroWords8x8(rows) - (skipDc && _mm_extract_epi16(rows[0], 0) != 0);
}

// x = (c * 16 / QP) * m in single precision, truncated toward zero within -2047..2047. The words
// enter as c * 2^16 and the scale as 16 / QP * 2^-16: scaling by powers of two is exact, so the first
// product is c * (16 / QP), rounded once. The upper clamp comes before the conversion, so that no
// value leaves the range (a NaN becomes 2047, and a value below the 32-bit range -32768 after the
// pack); the lower one after the saturating pack.
Vec quantiseFloat(Vec c, __m128 scale, const float* reciprocals) {
  const __m128 most = _mm_set1_ps(2047.0f);
  const auto half = [&](Vec shifted, int at) {
    const __m128 x = _mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(shifted), scale), _mm_loadu_ps(reciprocals + at));
    return _mm_cvttps_epi32(_mm_min_ps(x, most));
  };
  const Vec zero = _mm_setzero_si128();
  const Vec levels = _mm_packs_epi32(half(_mm_unpacklo_epi16(zero, c), 0), half(_mm_unpackhi_epi16(zero, c), 4));
  return _mm_max_epi16(levels, _mm_set1_epi16(-2047));
}

template <bool Intra>
PrimStatus quantiseWeighted(i16* block, i32 qp, const float* reciprocals, i32* count) {
  const __m128 scale = _mm_set1_ps(16.0f / float(qp) * 0x1p-16f);
  Block8 rows;
  loadBlock(block, rows);
  const Vec dc = rows[0];
  for (int y = 0; y < 8; ++y) rows[y] = quantiseFloat(rows[y], scale, reciprocals + 8 * y);
  if constexpr (Intra) rows[0] = keepDc(rows[0], dc);
  storeBlock(block, rows);
  *count = nonZeroCount(rows, Intra);
  return StatusOk;
}

PrimStatus quantiseIntra(i16* block, i32 qp, const float* reciprocals, i32* count) {
  if (anyNull(block, count)) return StatusNullPointer;
  if (qp == 0) return StatusZeroDivisor;
  return quantiseWeighted<true>(block, qp, reciprocals ? reciprocals : kDefaultIntraReciprocals.data(), count);
}

// Without weights: sign(c) * min((min(|c|, 32767) * r) >> 16, 2047), r = (QP / 2 + 65536) / QP, which
// is at most 32768 and so a 16-bit unsigned multiplier. QP below 2 leaves the block as it is. The
// multipliers of the scales up to 255 come from a table, sparing a division per block.
constexpr i32 kTabledScales = 256;
constexpr std::array<u16, kTabledScales> kFlatReciprocals = [] {
  std::array<u16, kTabledScales> r{};
  for (i32 qp = 2; qp < kTabledScales; ++qp) r[std::size_t(qp)] = u16((qp / 2 + 65536) / qp);
  return r;
}();
PrimStatus quantiseFlat(i16* block, i32 qp, i32* count) {
  Block8 rows;
  loadBlock(block, rows);
  if (qp >= 2) {
    const u16 r = qp < kTabledScales ? kFlatReciprocals[std::size_t(qp)] : u16((qp / 2 + 65536) / qp);
    const Vec reciprocal = _mm_set1_epi16(i16(r));
    for (Vec& row : rows) {
      // max(c, 0 - c) with a saturating negation is min(|c|, 32767).
      const Vec magnitude = _mm_max_epi16(row, _mm_subs_epi16(_mm_setzero_si128(), row));
      const Vec level = _mm_min_epi16(_mm_mulhi_epu16(magnitude, reciprocal), _mm_set1_epi16(2047));
      row = _mm_sign_epi16(level, row);
    }
    storeBlock(block, rows);
  }
  *count = nonZeroCount(rows, false);
  return StatusOk;
}

PrimStatus quantiseNonIntra(i16* block, i32 qp, const float* reciprocals, i32* count) {
  if (anyNull(block, count)) return StatusNullPointer;
  if (qp == 0) return StatusZeroDivisor;
  if (reciprocals) return quantiseWeighted<false>(block, qp, reciprocals, count);
  return quantiseFlat(block, qp, count);
}

// The exact products a * b of 16-bit lanes, as two vectors of 32-bit lanes.
struct Products {
  Vec low, high;
};
Products multiply(Vec a, Vec b) {
  const Vec lo = _mm_mullo_epi16(a, b), hi = _mm_mulhi_epi16(a, b);
  return {_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi)};
}

Vec saturate2048(Vec words) { return _mm_max_epi16(_mm_min_epi16(words, _mm_set1_epi16(2047)), _mm_set1_epi16(-2048)); }

i16 saturatedQp(i32 qp) { return i16(clampTo(qp, -32768, 32767)); }

// Intra: (c * QP * W + (c < 0 ? 15 : 0)) >> 4, saturated.
Vec dequantiseIntra(Vec c, Vec weights, Vec qp) {
  const Products cw = multiply(c, weights);
  const Products p = multiply(_mm_packs_epi32(cw.low, cw.high), qp);
  const Vec bias = _mm_and_si128(_mm_srai_epi16(c, 15), _mm_set1_epi16(15));
  const Vec biasLow = _mm_unpacklo_epi16(bias, _mm_setzero_si128());
  const Vec biasHigh = _mm_unpackhi_epi16(bias, _mm_setzero_si128());
  return saturate2048(_mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(p.low, biasLow), 4),
                                      _mm_srai_epi32(_mm_add_epi32(p.high, biasHigh), 4)));
}

// Non-intra: sign(c) * ((|c| * q + (q >> 1)) >> 4), saturated, with q = W * QP. This is
// (2c + sign(c)) * W * QP / 32 truncated toward zero (13818-2 7.4.2.3). A q below 0 or above 65535
// lies outside the standard and counts as 0 or 65535.
Vec dequantiseNonIntra(Vec c, Vec q) {
  const Vec magnitude = _mm_abs_epi16(c);
  const Vec lo = _mm_mullo_epi16(magnitude, q), hi = _mm_mulhi_epu16(magnitude, q);
  const Vec half = _mm_andnot_si128(_mm_cmpeq_epi16(c, _mm_setzero_si128()), _mm_srli_epi16(q, 1));
  const Vec zero = _mm_setzero_si128();
  const Vec low = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpacklo_epi16(half, zero));
  const Vec high = _mm_add_epi32(_mm_unpackhi_epi16(lo, hi), _mm_unpackhi_epi16(half, zero));
  const Vec level =
      _mm_min_epi16(_mm_packs_epi32(_mm_srli_epi32(low, 4), _mm_srli_epi32(high, 4)), _mm_set1_epi16(2048));
  return _mm_min_epi16(_mm_sign_epi16(level, c), _mm_set1_epi16(2047));
}

// W * QP clamped to 0..65535, as unsigned 16-bit lanes.
Vec stepOf(Vec weights, Vec qp) {
  const Products q = multiply(weights, qp);
  const Vec offset = _mm_set1_epi32(32768);
  const Vec shifted = _mm_packs_epi32(_mm_sub_epi32(q.low, offset), _mm_sub_epi32(q.high, offset));
  return _mm_xor_si128(shifted, _mm_set1_epi16(i16(0x8000)));
}

// Mismatch control (13818-2 7.4.4): the sum of the block, formed as saturating column sums (rows in
// order, then column j + 4 onto column j), decides; an even sum toggles the lowest bit of
// coefficient 63.
void mismatchControl(Block8& rows) {
  Vec sums = rows[0];
  for (int y = 1; y < 8; ++y) sums = _mm_adds_epi16(sums, rows[y]);
  sums = _mm_adds_epi16(sums, _mm_srli_si128(sums, 8));
  const Vec parity = _mm_xor_si128(sums, _mm_srli_si128(sums, 4));
  const bool even = ((_mm_cvtsi128_si32(parity) ^ (_mm_cvtsi128_si32(parity) >> 16)) & 1) == 0;
  if (even) rows[7] = _mm_xor_si128(rows[7], _mm_slli_si128(_mm_cvtsi32_si128(1), 14));
}

PrimStatus dequantiseIntraBlock(i16* block, i32 qp, const i16* weights) {
  if (anyNull(block, weights)) return StatusNullPointer;
  const Vec scale = _mm_set1_epi16(saturatedQp(qp));
  Block8 rows;
  loadBlock(block, rows);
  const Vec dc = rows[0];
  for (int y = 0; y < 8; ++y) rows[y] = dequantiseIntra(rows[y], load<16>(weights + 8 * y), scale);
  rows[0] = keepDc(rows[0], dc);
  mismatchControl(rows);
  storeBlock(block, rows);
  return StatusOk;
}

PrimStatus dequantiseNonIntraBlock(i16* block, i32 qp, const i16* weights) {
  if (anyNull(block)) return StatusNullPointer;
  const Vec scale = _mm_set1_epi16(saturatedQp(qp));
  Block8 rows;
  loadBlock(block, rows);
  if (weights) {
    for (int y = 0; y < 8; ++y) rows[y] = dequantiseNonIntra(rows[y], stepOf(load<16>(weights + 8 * y), scale));
  } else {
    const Vec step = stepOf(_mm_set1_epi16(16), scale);
    for (Vec& row : rows) row = dequantiseNonIntra(row, step);
  }
  mismatchControl(rows);
  storeBlock(block, rows);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiQuantIntra_MPEG2_16s_C1I, quantiseIntra)
OXAVC_EXPORT(oxaiQuant_MPEG2_16s_C1I, quantiseNonIntra)
OXAVC_EXPORT(oxaiQuantInvIntra_MPEG2_16s_C1I, dequantiseIntraBlock)
OXAVC_EXPORT(oxaiQuantInv_MPEG2_16s_C1I, dequantiseNonIntraBlock)

}  // namespace oxavc
