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
// product is c * (16 / QP), rounded once. For the caller's reciprocals the upper clamp comes before
// the conversion, so that no value leaves the range (a NaN becomes 2047, and a value below the
// 32-bit range -32768 after the pack); the lower one after the saturating pack. Bounded says that
// the reciprocals are the default ones, at most 1/8: |x| is then at most 32768 * 16 / 8 and needs
// only the clamp of the words.
template <bool Bounded>
Vec quantiseFloat(Vec c, __m128 scale, const float* reciprocals) {
  const auto half = [&](Vec shifted, int at) {
    const __m128 x = _mm_mul_ps(_mm_mul_ps(_mm_cvtepi32_ps(shifted), scale), _mm_loadu_ps(reciprocals + at));
    return _mm_cvttps_epi32(Bounded ? x : _mm_min_ps(x, _mm_set1_ps(2047.0f)));
  };
  const Vec zero = _mm_setzero_si128();
  Vec levels = _mm_packs_epi32(half(_mm_unpacklo_epi16(zero, c), 0), half(_mm_unpackhi_epi16(zero, c), 4));
  if constexpr (Bounded) levels = _mm_min_epi16(levels, _mm_set1_epi16(2047));
  return _mm_max_epi16(levels, _mm_set1_epi16(-2047));
}

// 16 / QP * 2^-16 for the scales up to 255, each the single-precision quotient, sparing a division
// (and its latency) per block.
constexpr std::array<float, 256> kFloatScales = [] {
  std::array<float, 256> scales{};
  for (int qp = 1; qp < 256; ++qp) scales[std::size_t(qp)] = 16.0f / float(qp) * 0x1p-16f;
  return scales;
}();

template <bool Intra, bool Bounded>
void quantiseWeighted(i16* block, i32 qp, const float* reciprocals, i32* count) {
  const float factor = u32(qp) < kFloatScales.size() ? kFloatScales[std::size_t(qp)] : 16.0f / float(qp) * 0x1p-16f;
  const __m128 scale = _mm_set1_ps(factor);
  Block8 rows;
  for (int y = 0; y < 8; ++y) {
    const Vec c = load<16>(block + 8 * y);
    rows[y] = quantiseFloat<Bounded>(c, scale, reciprocals + 8 * y);
    if (Intra && y == 0) rows[0] = keepDc(rows[0], c);
    store<16>(block + 8 * y, rows[y]);
  }
  *count = nonZeroCount(rows, Intra);
}

PrimStatus quantiseIntra(i16* block, i32 qp, const float* reciprocals, i32* count) {
  if (anyNull(block, count)) return StatusNullPointer;
  if (qp == 0) return StatusZeroDivisor;
  if (reciprocals) quantiseWeighted<true, false>(block, qp, reciprocals, count);
  else quantiseWeighted<true, true>(block, qp, kDefaultIntraReciprocals.data(), count);
  return StatusOk;
}

// Without weights: sign(c) * min((min(|c|, 32767) * r) >> 16, 2047), r = (QP / 2 + 65536) / QP, which
// for QP 2 and above is at most 32768 and so a 16-bit unsigned multiplier. The multipliers of the
// scales up to 255 come from a table, sparing a division per block.
constexpr i32 kTabledScales = 256;
constexpr std::array<u16, kTabledScales> kFlatReciprocals = [] {
  std::array<u16, kTabledScales> r{};
  for (i32 qp = 2; qp < kTabledScales; ++qp) r[std::size_t(qp)] = u16((qp / 2 + 65536) / qp);
  return r;
}();
void quantiseFlat(i16* block, i32 qp, i32* count) {
  const u16 r = qp < kTabledScales ? kFlatReciprocals[std::size_t(qp)] : u16((qp / 2 + 65536) / qp);
  const Vec reciprocal = _mm_set1_epi16(i16(r));
  Block8 rows;
  for (int y = 0; y < 8; ++y) {
    const Vec c = load<16>(block + 8 * y);
    // max(c, 0 - c) with a saturating negation is min(|c|, 32767).
    const Vec magnitude = _mm_max_epi16(c, _mm_subs_epi16(_mm_setzero_si128(), c));
    const Vec level = _mm_min_epi16(_mm_mulhi_epu16(magnitude, reciprocal), _mm_set1_epi16(2047));
    rows[y] = _mm_sign_epi16(level, c);
    store<16>(block + 8 * y, rows[y]);
  }
  *count = nonZeroCount(rows, false);
}

// QP 1 leaves the block as it is; only the count is due.
void countOnly(const i16* block, i32* count) {
  Block8 rows;
  loadBlock(block, rows);
  *count = nonZeroCount(rows, false);
}

PrimStatus quantiseNonIntra(i16* block, i32 qp, const float* reciprocals, i32* count) {
  if (anyNull(block, count)) return StatusNullPointer;
  if (qp == 0) return StatusZeroDivisor;
  if (reciprocals) quantiseWeighted<false, false>(block, qp, reciprocals, count);
  else if (qp < 2) countOnly(block, count);
  else quantiseFlat(block, qp, count);
  return StatusOk;
}

// The inverse quantisers work in sign and magnitude: a magnitude m <= 32768 (an unsigned word) times a
// step q is formed as its low word and its high word, and the high word, below 32768 for any such
// factors, only tells that the product reaches 65536. The value is then min((m q + add) >> 4, 2048),
// the magnitude of a saturated result.
Vec scaledMagnitude(Vec m, Vec q, Vec add) {
  const Vec sum = _mm_adds_epu16(_mm_mullo_epi16(m, q), add);  // saturates at 65535, already too large
  const Vec beyond = _mm_cmpgt_epi16(_mm_mulhi_epu16(m, q), _mm_setzero_si128());
  return _mm_min_epi16(_mm_srli_epi16(_mm_or_si128(sum, beyond), 4), _mm_set1_epi16(2048));
}

// A magnitude of at most 2048 with the sign of s, saturated to -2048..2047; 0 where s is 0.
Vec signedLevel(Vec magnitude, Vec s) { return _mm_min_epi16(_mm_sign_epi16(magnitude, s), _mm_set1_epi16(2047)); }

// c * W as words, saturated. The saturation changes no result: a product beyond 16 bits, times any
// QP but 0, is beyond the range either way, and the 16-bit bound lies on the same side of it
// (32767 |QP| / 16 and -32768 |QP| / 16 both saturate). Negate forms -(c * W) instead, exactly in 32
// bits, for a QP below 0.
template <bool Negate>
Vec weighted(Vec c, Vec weights) {
  const Vec lo = _mm_mullo_epi16(c, weights), hi = _mm_mulhi_epi16(c, weights);
  Vec low = _mm_unpacklo_epi16(lo, hi), high = _mm_unpackhi_epi16(lo, hi);
  if constexpr (Negate) {
    low = _mm_sub_epi32(_mm_setzero_si128(), low);
    high = _mm_sub_epi32(_mm_setzero_si128(), high);
  }
  return _mm_packs_epi32(low, high);
}

// Intra: (c * W * QP) / 16 truncated toward zero, saturated, as sign(c W) * (|c W| |QP|) >> 4 with
// the sign of QP taken into c W.
template <bool Negate>
Vec dequantiseIntra(Vec c, Vec weights, Vec scale) {
  const Vec cw = weighted<Negate>(c, weights);
  return signedLevel(scaledMagnitude(_mm_abs_epi16(cw), scale, _mm_setzero_si128()), cw);
}

// Non-intra: sign(c) * ((|c| * q + (q >> 1)) >> 4), saturated, with q = W * QP. This is
// (2c + sign(c)) * W * QP / 32 truncated toward zero (13818-2 7.4.2.3). A zero c keeps its 0 through
// the sign, whatever the half step adds.
Vec dequantiseNonIntra(Vec c, Vec q) {
  return signedLevel(scaledMagnitude(_mm_abs_epi16(c), q, _mm_srli_epi16(q, 1)), c);
}

// W * QP clamped to 0..65535, as unsigned words: the low word of the product where the high one is
// 0, else 65535 above and 0 below.
Vec stepOf(Vec weights, Vec qp) {
  const Vec high = _mm_mulhi_epi16(weights, qp);
  const Vec above = _mm_or_si128(_mm_mullo_epi16(weights, qp), _mm_cmpgt_epi16(high, _mm_setzero_si128()));
  return _mm_andnot_si128(_mm_srai_epi16(high, 15), above);
}

// Mismatch control (13818-2 7.4.4): the sum of the block, formed as saturating column sums (rows in
// order, then column j onto column j + 4), decides; an even sum toggles the lowest bit of
// coefficient 63. Returns that toggle, the word to XOR onto the last row: the parity of the four
// column sums collects in lane 7.
template <int Rows>
Vec mismatchToggle(const Block8& rows) {
  Vec sums = rows[0];
  for (int y = 1; y < Rows; ++y) sums = _mm_adds_epi16(sums, rows[y]);
  sums = _mm_adds_epi16(sums, _mm_slli_si128(sums, 8));
  const Vec parity = _mm_xor_si128(sums, _mm_slli_si128(sums, 4));
  return _mm_andnot_si128(_mm_xor_si128(parity, _mm_slli_si128(parity, 2)), _mm_slli_si128(_mm_cvtsi32_si128(1), 14));
}

// Dequantises the rows of a block with `row(c, y)` and applies the mismatch control. All reads
// come before the first store. A lower half of zeros, as most coded blocks have, dequantises to
// zeros and adds nothing to the sum, so it is neither formed nor stored: only the toggle may change
// its last row. Intra keeps the DC.
template <bool Intra, class Row>
[[gnu::always_inline]] inline void dequantiseRows(i16* block, Row row) {
  Block8 rows;
  loadBlock(block, rows);
  const Vec dc = rows[0];
  const auto dequantise = [&](int count) {
    for (int y = 0; y < count; ++y) rows[y] = row(rows[y], y);
    if constexpr (Intra) rows[0] = keepDc(rows[0], dc);
  };
  if (allZero(_mm_or_si128(_mm_or_si128(rows[4], rows[5]), _mm_or_si128(rows[6], rows[7])))) {
    dequantise(4);
    const Vec toggle = mismatchToggle<4>(rows);
    for (int y = 0; y < 4; ++y) store<16>(block + 8 * y, rows[y]);
    store<16>(block + 56, toggle);
    return;
  }
  dequantise(8);
  rows[7] = _mm_xor_si128(rows[7], mismatchToggle<8>(rows));
  storeBlock(block, rows);
}

i16 saturatedQp(i32 qp) { return i16(clampTo(qp, -32768, 32767)); }

template <bool Negate>
void dequantiseIntraRows(i16* block, Vec scale, const i16* weights) {
  dequantiseRows<true>(block,
                       [&](Vec c, int y) { return dequantiseIntra<Negate>(c, load<16>(weights + 8 * y), scale); });
}

PrimStatus dequantiseIntraBlock(i16* block, i32 qp, const i16* weights) {
  if (anyNull(block, weights)) return StatusNullPointer;
  // |QP| as an unsigned word, saturated to 32768 on either side: any c W but 0 times 32768 is beyond
  // the range, as it is times any larger |QP|. (32767 would not do: -1 x 32767 / 16 is -2047.)
  const i32 scale = clampTo(qp, -32768, 32768);
  const Vec magnitude = _mm_set1_epi16(i16(u16(scale < 0 ? -scale : scale)));
  if (scale < 0) dequantiseIntraRows<true>(block, magnitude, weights);
  else dequantiseIntraRows<false>(block, magnitude, weights);
  return StatusOk;
}

PrimStatus dequantiseNonIntraBlock(i16* block, i32 qp, const i16* weights) {
  if (anyNull(block)) return StatusNullPointer;
  const Vec scale = _mm_set1_epi16(saturatedQp(qp));
  if (weights) {
    dequantiseRows<false>(
        block, [&](Vec c, int y) { return dequantiseNonIntra(c, stepOf(load<16>(weights + 8 * y), scale)); });
  } else {
    const Vec step = stepOf(_mm_set1_epi16(16), scale);
    dequantiseRows<false>(block, [&](Vec c, int) { return dequantiseNonIntra(c, step); });
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiQuantIntra_MPEG2_16s_C1I, quantiseIntra)
OXAVC_EXPORT(oxaiQuant_MPEG2_16s_C1I, quantiseNonIntra)
OXAVC_EXPORT(oxaiQuantInvIntra_MPEG2_16s_C1I, dequantiseIntraBlock)
OXAVC_EXPORT(oxaiQuantInv_MPEG2_16s_C1I, dequantiseNonIntraBlock)

}  // namespace oxavc
