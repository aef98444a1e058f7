// Stand-alone dequantisation and inverse transforms of one block: flat 4x4 with and without a
// prediction, the SP/SI 4x4 block, 8x8 dequantisation, LevelScale 4x4 with a prediction, the bare 4x4
// inverse transforms and 8x8 transforms with a prediction.
#include "frame/export.h"
#include "h264/recon/residual.h"
#include "h264/recon/residual_high.h"

namespace oxavc::h264 {
namespace {

// ---------------------------------------------------------------------------------------------
// Scalar forms: the in-place flat residual and the SP/SI block are rare (one call per block of an
// SP slice or of a decoder that keeps residuals), and their 16-bit wrapping with a widened last
// stage is plainest as scalar code.

PrimStatus dequantTransformResidualAndAdd(const u8* pPred, i16* pSrcDst, const i16* pDC, u8* pDst, i32 predStep,
                                          i32 dstStep, i32 QP, i32 hasAC) {
  if (anyNull(pPred, pDst)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  if (!pSrcDst && (!pDC || hasAC)) return StatusNullPointer;
  ownDequantTransformAddFlat4x4(Rows<const u8>{pPred, predStep}, pSrcDst, pDC, Rows<u8>{pDst, dstStep}, QP, hasAC != 0);
  return StatusOk;
}

PrimStatus dequantTransformResidual(i16* pSrcDst, i32 srcDstStep, const i16* pDC, i32 hasAC, i32 QP) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  if (srcDstStep < 8) return StatusStepTooSmall;
  const std::ptrdiff_t pitch = srcDstStep / 2;
  const auto& factors = kFlatDequant4x4[std::size_t(QP)];
  const i32 dc = pDC ? *pDC : wrap16(pSrcDst[0] * factors[0]);
  i32 r[16];
  if (hasAC) {
    i32 d[16];
    for (int k = 0; k < 16; ++k) d[k] = k ? wrap16(pSrcDst[k / 4 * pitch + k % 4] * factors[std::size_t(k)]) : dc;
    inverse4x4Wrapped<false>(d, r);
  } else {
    for (i32& v : r) v = dcOnlyResidual(dc);
  }
  for (int k = 0; k < 16; ++k) pSrcDst[k / 4 * pitch + k % 4] = i16(r[k]);
  return StatusOk;
}

// LevelScale2 of 8.6.1 (QuantMF4x4) by QS % 6 and position class, and the SP position factor A.
constexpr i32 kSpRequant[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                                  {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};
constexpr i32 kSpFactor[3] = {16, 25, 20};

// SP and SI blocks (8.6.1). For SI and switching SP the level is dequantised with QS and added to
// the prediction before requantisation, which departs from 8.6.2 where the rounding falls apart.
PrimStatus dequantTransformResidualSpSi(i16* pSrcDst, const i16* pPredCoeffs, const i16* pDC, i32 hasAC, i32 QP, i32 QS,
                                        i32 isSwitching) {
  if (anyNull(pSrcDst, pPredCoeffs)) return StatusNullPointer;
  if (u32(QS) > 51 || (!isSwitching && u32(QP) > 51)) return StatusParamOutOfBounds;
  const i32 q = isSwitching ? QS : QP;
  i32 w[16];
  for (int k = 0; k < 16; ++k) {
    if (k == 0 && pDC) {
      w[0] = *pDC;
      continue;
    }
    const int cls = class4x4(k);
    i32 s = pPredCoeffs[k];
    if (k == 0 || hasAC)
      s = wrapAdd32(s,
                    wrapMul32(pSrcDst[k] * kSpFactor[cls], i32(u32(kNormAdjust4x4ByClass[q % 6][cls]) << q / 6)) >> 6);
    const u32 magnitude = s < 0 ? 0u - u32(s) : u32(s);
    const i32 level = i32((magnitude * u32(kSpRequant[QS % 6][cls]) + (u32(1) << (14 + QS / 6))) >> (15 + QS / 6));
    w[k] = wrap16(wrapMul32(s < 0 ? -level : level, i32(u32(kNormAdjust4x4ByClass[QS % 6][cls]) << QS / 6)));
  }
  i32 r[16];
  inverse4x4Wrapped<true>(w, r);
  for (int k = 0; k < 16; ++k) pSrcDst[k] = i16(clampTo(r[k], 0, 255));
  return StatusOk;
}

// ---------------------------------------------------------------------------------------------
// 8x8 dequantisation (8.5.13.1) of 32-bit and 16-bit levels.

// The terms of the 8.5.13.1 rule for each qpPer (0..14): the rounding in every 32-bit lane and the
// count of the shift, to the right below 6 and to the left from 6, one load each in place of the
// moves that build them.
struct ScaleStep {
  alignas(16) i32 rounding[4];
  i64 shift;  // the count as psrad and pslld read it, 64 bits
};
inline constexpr auto kScaleSteps8x8 = [] {
  std::array<ScaleStep, 15> steps{};
  for (int q = 0; q < 15; ++q) {
    const i32 r = q < 6 ? 1 << (5 - q) : 0;
    steps[std::size_t(q)] = {{r, r, r, r}, q < 6 ? 6 - q : q - 6};
  }
  return steps;
}();

// ((c x LS + rounding) >> shift) for Left false, (c x LS) << shift for Left true, of the 64 levels in
// place, half a block at a time: where every level of the half lies within -16383..16383, as
// conforming levels do, one pmaddwd of (c, sign) with (LS, 0) forms each product from the levels as
// loaded for the test; otherwise mulLow32ByPair does, exact and wrapping for any level, with LS taken as
// unsigned, or the signed products where a factor is negative, which no stream gives.
template <bool Left>
void scaleLevels8x8(i32* levels, const i16* levelScale, u32 qpPer) {
  const ScaleStep& step = kScaleSteps8x8[qpPer];
  const Vec shift = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&step.shift));
  const auto finish = [&](Vec p) {
    if constexpr (Left) return _mm_sll_epi32(p, shift);
    else return _mm_sra_epi32(_mm_add_epi32(p, load<16>(step.rounding)), shift);
  };
  for (int h = 0; h < 64; h += 32) {
    Vec c[8], magnitudes = _mm_setzero_si128();
    for (int k = 0; k < 8; k += 2) {
      c[k] = load<16>(levels + h + 4 * k), c[k + 1] = load<16>(levels + h + 4 * k + 4);
      magnitudes = orPackedMagnitudes(magnitudes, c[k], c[k + 1]);
    }
    if (allBelow14Bits(magnitudes)) [[likely]] {
      const Vec zero = _mm_setzero_si128();
      for (int k = 0; k < 8; k += 2) {
        const Vec ls = load<16>(levelScale + h + 4 * k);
        store<16>(levels + h + 4 * k, finish(_mm_madd_epi16(c[k], _mm_unpacklo_epi16(ls, zero))));
        store<16>(levels + h + 4 * k + 4, finish(_mm_madd_epi16(c[k + 1], _mm_unpackhi_epi16(ls, zero))));
      }
    } else if (anyNegative16(levelScale + h, 32)) {
      const ScaleTerms32 t = scaleTerms32For8x8(int(6 * qpPer));
      for (int k = 0; k < 8; ++k) store<16>(levels + h + 4 * k, scale32(c[k], widen16(levelScale + h + 4 * k), t));
    } else {
      for (int k = 0; k < 8; k += 2) {
        const Vec ls = load<16>(levelScale + h + 4 * k);
        store<16>(levels + h + 4 * k, finish(mulLow32ByPair(c[k], _mm_unpacklo_epi16(ls, ls))));
        store<16>(levels + h + 4 * k + 4, finish(mulLow32ByPair(c[k + 1], _mm_unpackhi_epi16(ls, ls))));
      }
    }
  }
}

void ownQuantInvLuma8x8_32s(i32* levels, u32 qpPer, const i16* levelScale) {
  if (qpPer < 6) scaleLevels8x8<false>(levels, levelScale, qpPer);
  else scaleLevels8x8<true>(levels, levelScale, qpPer);
}

void ownQuantLuma8x8Inv_16s(i16* levels, u32 qpPer, const i16* levelScale) {
  if (qpPer < 6) {
    const ScaleTerms t = scaleTerms(1 << (5 - qpPer), int(6 - qpPer), 0);
    for (int k = 0; k < 64; k += 8)
      store<16>(levels + k, scaleRow<Narrow::Clamp>(load<16>(levels + k), load<16>(levelScale + k), t));
  } else {
    const Vec shift = _mm_cvtsi32_si128(int(qpPer - 6));
    for (int k = 0; k < 64; k += 8)
      store<16>(levels + k, _mm_sll_epi16(_mm_mullo_epi16(load<16>(levels + k), load<16>(levelScale + k)), shift));
  }
}

PrimStatus quantInvLuma8x8_32s(i32* pSrcDst, i32 qpPer, const i16* pLevelScale) {
  if (anyNull(pSrcDst, pLevelScale)) return StatusNullPointer;
  if (u32(qpPer) > 14) return StatusBadQuantiser;
  ownQuantInvLuma8x8_32s(pSrcDst, u32(qpPer), pLevelScale);
  return StatusOk;
}

PrimStatus quantLuma8x8Inv_16s(i16* pSrcDst, i32 qpPer, const i16* pLevelScale) {
  if (anyNull(pSrcDst, pLevelScale)) return StatusNullPointer;
  if (u32(qpPer) > 8) return StatusBadQuantiser;
  ownQuantLuma8x8Inv_16s(pSrcDst, u32(qpPer), pLevelScale);
  return StatusOk;
}

// ---------------------------------------------------------------------------------------------
// LevelScale 4x4 with a prediction.

PrimStatus transformQuantInvAddPred4x4_16s(const u8* pPred, i32 predStep, i16* pSrcDst, const i16* pDC, u8* pDst,
                                           i32 dstStep, i32 QP, i32 acFlag, const i16* pLevelScale) {
  if (anyNull(pPred, pDst, pSrcDst)) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  const i16* ls = pLevelScale ? pLevelScale : kFlatLevelScale4x4[std::size_t(QP % 6)].data();
  const Rows<const u8> pred{pPred, predStep};
  const Rows<u8> dst{pDst, dstStep};
  if (!(acFlag & 1)) {
    // The DC-only path scales exactly; the residual keeps its low 16 bits.
    i64 dc = pDC ? *pDC : i64(pSrcDst[0]) * ls[0];
    if (!pDC) dc = QP < 24 ? (dc + (1 << (3 - QP / 6))) >> (4 - QP / 6) : dc * (i64(1) << (QP / 6 - 4));
    const i16 r = wrap16(i32((dc + 32) >> 6));
    const Vec residual = _mm_set1_epi16(r);
    const Rows4 rows = {residual, residual, residual, residual};
    addToPrediction<1>(pred, dst, rows);
    return StatusOk;
  }
  Packed4x4 b = loadPacked(pSrcDst);
  // Below QP 30 there is no left shift and clamping before it is the same.
  if (QP < 30) dequantScaled<Narrow::Clamp>(b, ls, scaleTerms4x4(QP));
  else dequantScaled<Narrow::ShiftClamp>(b, ls, scaleTerms4x4(QP));
  if (pDC) setDc(b, *pDC);
  inverseTransform<Rounding::After>(b);
  storePacked(pSrcDst, b);
  addToPrediction(pred, dst, b);
  return StatusOk;
}

// The transform path of the 32-bit LevelScale 4x4 block: `scale(i)` gives the scaled row i; position
// 0 replaced by *dc where given, the residual written over the levels and added to the prediction:
// sat16(pred + r), then 0..high (at most 16383, so 16-bit min and max serve), two rows a register.
template <class Scale>
[[gnu::always_inline]] inline void ownReconstruct4x4High(Rows<const u16> pred, i32* coeffs, const i32* dc,
                                                         Rows<u16> dst, i32 high, Scale scale) {
  Vec r[4] = {scale(0), scale(1), scale(2), scale(3)};
  if (dc) r[0] = _mm_or_si128(_mm_andnot_si128(_mm_setr_epi32(-1, 0, 0, 0), r[0]), _mm_cvtsi32_si128(*dc));
  inverseTransform32(r);
  for (int i = 0; i < 4; ++i) store<16>(coeffs + 4 * i, r[i]);
  const Vec top = _mm_set1_epi16(i16(high)), zero = _mm_setzero_si128();
  for (int i = 0; i < 4; i += 2) {
    const Vec p = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(load<8>(pred[i])), reinterpret_cast<const double*>(pred[i + 1])));
    const Vec sum = _mm_packs_epi32(_mm_add_epi32(_mm_unpacklo_epi16(p, zero), r[i]),
                                    _mm_add_epi32(_mm_unpackhi_epi16(p, zero), r[i + 1]));
    const Vec v = _mm_min_epi16(_mm_max_epi16(sum, zero), top);
    store<8>(dst[i], v);
    _mm_storeh_pd(reinterpret_cast<double*>(dst[i + 1]), _mm_castsi128_pd(v));
  }
}

// Every LevelScale taken as unsigned (mulLow32ByPair), then rounded and shifted right (Left false)
// or shifted left.
template <bool Left>
void ownReconstruct4x4HighScaled(Rows<const u16> pred, i32* coeffs, const i32* dc, Rows<u16> dst, i32 high,
                                 const i16* ls, Vec rounding, Vec shift) {
  const Vec f01 = load<16>(ls), f23 = load<16>(ls + 8);
  const Vec factor[4] = {_mm_unpacklo_epi16(f01, f01), _mm_unpackhi_epi16(f01, f01), _mm_unpacklo_epi16(f23, f23),
                         _mm_unpackhi_epi16(f23, f23)};
  ownReconstruct4x4High(pred, coeffs, dc, dst, high, [&](int i) {
    const Vec p = mulLow32ByPair(load<16>(coeffs + 4 * i), factor[i]);
    if constexpr (Left) return _mm_sll_epi32(p, shift);
    else return _mm_sra_epi32(_mm_add_epi32(p, rounding), shift);
  });
}

// A negative LevelScale, which no scaling list gives: the signed products.
[[gnu::cold, gnu::noinline]] void ownReconstruct4x4HighSigned(Rows<const u16> pred, i32* coeffs, const i32* dc,
                                                              Rows<u16> dst, i32 high, const i16* ls, int qp) {
  const ScaleTerms32 terms = scaleTerms32For4x4(qp);
  ownReconstruct4x4High(pred, coeffs, dc, dst, high,
                        [&](int i) { return scale32(load<16>(coeffs + 4 * i), widen16(ls + 4 * i), terms); });
}

// The 4x4 transform of 8.5.12.2 on values that are all multiples of 4, as c x LS << qP / 6 - 4 is
// from qP 36: then every >> 1 of both passes is exact, and the 2-D transform is the linear map
// 2^(shift - 2) x (A y A'), with y = c x LS and A the integer matrix of rows (2, 2, 2, 1),
// (2, 1, -2, -2), (2, -1, -2, 2), (2, -2, 2, -1). In 16-bit lanes that map is exact modulo 2^16 in
// any order of its adds, so that where its results fit 16 bits, which |A y A'| <= 4 sum |y| bounds,
// it gives the standard's values; the last step, (2^(shift - 2) x + 32) >> 6, is one pmulhrsw by
// 2^(shift + 7), at most 2^14 up to shift 7 (qP 71).

// The 16-bit factors of the pmulhrsw by qP (36..71), and the clipping bound of the biased sums,
// high - 32768, by bit depth (9..14): one load each in place of the moves that form them.
inline constexpr auto kRoundingByQp = [] {
  std::array<std::array<i16, 8>, 72> factors{};
  for (int qp = 36; qp < 72; ++qp) factors[std::size_t(qp)].fill(i16(1 << (qp / 6 + 3)));
  return factors;
}();
inline constexpr auto kBiasedTopByDepth = [] {
  std::array<std::array<i16, 8>, 15> tops{};
  for (int depth = 9; depth < 15; ++depth) tops[std::size_t(depth)].fill(i16(sampleMax(depth) - 32768));
  return tops;
}();

// The doubling of the even inputs of both passes folded into the factors: 4 where row and column are
// even, 2 where one of them is, 1 where neither is, rows 0 and 1 then 2 and 3.
alignas(16) inline constexpr i16 kEvenDoubled[8] = {4, 2, 4, 2, 2, 1, 2, 1};

// The block in 16-bit lanes where the sum of |c| x LS is at most 8191, so that 4 sum |y| fits 16 bits
// and no scaled value, at most 8191 << 7, wraps in the standard's 32 bits. The sum is taken as pmaddwd
// of c with LS given c's sign: a level saturated to 16 bits fails it unless its factor is 0, whose
// product is 0 either way. Every LS must lie within 0..8191. False, with nothing written, for any
// other block.
//
// The levels stay rows, (0 | 1) and (2 | 3) in two registers. The column pass runs between them: from
// (y0 | y1) and (y2 | y3), doubled where even, e = y0 + y2, f = y0 - y2, h = 2 y1 + y3, g = y1 - 2 y3,
// then rows (e + h | f + g) and (e - h | f - g), that is rows (0 | 1) and (3 | 2). The row pass runs
// across each row: the pairs swapped, (y2, y3, y0, y1), plus (y0, 2 y1, -y2, -2 y3) give (e, h, f, g)
// in one register; two shuffles of it, one negated in its upper half, sum to the row in order.
inline bool reconstruct4x4HighShort(Rows<const u16> pred, i32* coeffs, Rows<u16> dst, Vec biasedTop, Vec ls01, Vec ls23,
                                    Vec rounding) {
  const Vec c01 = _mm_packs_epi32(load<16>(coeffs), load<16>(coeffs + 4));
  const Vec c23 = _mm_packs_epi32(load<16>(coeffs + 8), load<16>(coeffs + 12));
  // Each pair of products is below 2^29 (LS below 2^13), so that the sum of all eight fits 32 bits.
  Vec sums =
      _mm_add_epi32(_mm_madd_epi16(c01, _mm_sign_epi16(ls01, c01)), _mm_madd_epi16(c23, _mm_sign_epi16(ls23, c23)));
  sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, 0x4e));
  sums = _mm_add_epi32(sums, _mm_shuffle_epi32(sums, 0xb1));
  if (u32(_mm_cvtsi128_si32(sums)) > 8191) return false;
  const Vec doubled = load<16>(kEvenDoubled);
  const Vec y01 = _mm_mullo_epi16(c01, _mm_mullo_epi16(ls01, doubled));
  const Vec y23 = _mm_mullo_epi16(c23, _mm_mullo_epi16(ls23, doubled));
  const Vec upper = _mm_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1);
  const Vec eh = _mm_add_epi16(_mm_add_epi16(y01, y23), _mm_and_si128(y01, upper));
  const Vec fg = _mm_sub_epi16(_mm_sub_epi16(y01, y23), _mm_and_si128(y23, upper));
  const Vec ef = _mm_unpacklo_epi64(eh, fg), hg = _mm_unpackhi_epi64(eh, fg);
  Vec rows[2] = {_mm_add_epi16(ef, hg), _mm_sub_epi16(ef, hg)};
  const Vec odd = _mm_setr_epi16(1, 2, -1, -2, 1, 2, -1, -2), negateUpper = _mm_setr_epi16(1, 1, -1, -1, 1, 1, -1, -1);
  const Vec evenTerms = _mm_setr_epi8(0, 1, 4, 5, 4, 5, 0, 1, 8, 9, 12, 13, 12, 13, 8, 9);
  const Vec oddTerms = _mm_setr_epi8(2, 3, 6, 7, 6, 7, 2, 3, 10, 11, 14, 15, 14, 15, 10, 11);
  for (Vec& x : rows) {
    const Vec z = _mm_add_epi16(_mm_shuffle_epi32(x, 0xb1), _mm_mullo_epi16(x, odd));
    x = _mm_mulhrs_epi16(
        _mm_add_epi16(_mm_shuffle_epi8(z, evenTerms), _mm_sign_epi16(_mm_shuffle_epi8(z, oddTerms), negateUpper)),
        rounding);
  }
  const Vec r01 = rows[0], r32 = rows[1];
  store<16>(coeffs, _mm_srai_epi32(_mm_unpacklo_epi16(r01, r01), 16));
  store<16>(coeffs + 4, _mm_srai_epi32(_mm_unpackhi_epi16(r01, r01), 16));
  store<16>(coeffs + 8, _mm_srai_epi32(_mm_unpackhi_epi16(r32, r32), 16));
  store<16>(coeffs + 12, _mm_srai_epi32(_mm_unpacklo_epi16(r32, r32), 16));
  // The residual lies within +-2^14: the sum, saturated in biased 16-bit lanes, is clipped to 0..high.
  const Vec p01 =
      _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(load<8>(pred[0])), reinterpret_cast<const double*>(pred[1])));
  const Vec p32 =
      _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(load<8>(pred[3])), reinterpret_cast<const double*>(pred[2])));
  const Vec bias = _mm_set1_epi16(i16(-32768));
  const Vec v01 = _mm_xor_si128(_mm_min_epi16(_mm_adds_epi16(_mm_xor_si128(p01, bias), r01), biasedTop), bias);
  const Vec v32 = _mm_xor_si128(_mm_min_epi16(_mm_adds_epi16(_mm_xor_si128(p32, bias), r32), biasedTop), bias);
  store<8>(dst[0], v01);
  _mm_storeh_pd(reinterpret_cast<double*>(dst[1]), _mm_castsi128_pd(v01));
  store<8>(dst[3], v32);
  _mm_storeh_pd(reinterpret_cast<double*>(dst[2]), _mm_castsi128_pd(v32));
  return true;
}

// Every other call: the tests in the entry's order, the DC-only path and the 32-bit forms.
[[gnu::noinline]] PrimStatus transformQuantInvAddPred4x4_32sGeneral(const u16* pPred, i32 predStep, i32* pSrcDst,
                                                                    const i32* pDC, u16* pDst, i32 dstStep, i32 QP,
                                                                    i32 acFlag, i32 bitDepth, const i16* pLevelScale) {
  if (anyNull(pPred, pSrcDst, pDst)) return StatusNullPointer;
  if (u32(QP) > 87 || bitDepth < 9 || bitDepth > 14) return StatusParamOutOfBounds;
  const i16* ls = pLevelScale ? pLevelScale : kFlatLevelScale4x4[std::size_t(QP % 6)].data();
  const Rows<const u16> pred{pPred, predStep};
  const Rows<u16> dst{pDst, dstStep};
  const i32 high = sampleMax(bitDepth);
  if (!(acFlag & 1)) {
    const i32 dc = pDC ? *pDC
                       : _mm_cvtsi128_si32(
                             scale32(_mm_cvtsi32_si128(pSrcDst[0]), _mm_cvtsi32_si128(ls[0]), scaleTerms32For4x4(QP)));
    const i64 r = (i64(dc) + 32) >> 6;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) dst[y][x] = u16(clampTo<i64>(pred[y][x] + r, 0, high));
    return StatusOk;
  }
  if (anyNegative16(ls, 16)) {
    ownReconstruct4x4HighSigned(pred, pSrcDst, pDC, dst, high, ls, QP);
  } else if (QP < 24) {
    ownReconstruct4x4HighScaled<false>(pred, pSrcDst, pDC, dst, high, ls, _mm_set1_epi32(1 << (3 - QP / 6)),
                                       _mm_cvtsi32_si128(4 - QP / 6));
  } else {
    ownReconstruct4x4HighScaled<true>(pred, pSrcDst, pDC, dst, high, ls, _mm_setzero_si128(),
                                      _mm_cvtsi32_si128(QP / 6 - 4));
  }
  return StatusOk;
}

// The entry: a coded block without a separate DC, of qP 36..71, with a scaling list whose factors all
// lie within 0..8191, goes to the 16-bit kernel where it can; every other call to the general body.
PrimStatus transformQuantInvAddPred4x4_32s(const u16* pPred, i32 predStep, i32* pSrcDst, const i32* pDC, u16* pDst,
                                           i32 dstStep, i32 QP, i32 acFlag, i32 bitDepth, const i16* pLevelScale) {
  if (pPred && pSrcDst && pDst && pLevelScale && !pDC && (acFlag & 1) && u32(QP - 36) < 36 && u32(bitDepth - 9) < 6) {
    const Vec ls01 = load<16>(pLevelScale), ls23 = load<16>(pLevelScale + 8);
    // A bit of 13 to 15 set in a factor carries its or past 0x7fff.
    const Vec over = _mm_adds_epu16(_mm_or_si128(ls01, ls23), _mm_set1_epi16(0x6000));
    if (!(_mm_movemask_epi8(over) & 0xaaaa) &&
        reconstruct4x4HighShort(Rows<const u16>{pPred, predStep}, pSrcDst, Rows<u16>{pDst, dstStep},
                                load<16>(kBiasedTopByDepth[std::size_t(bitDepth)].data()), ls01, ls23,
                                load<16>(kRoundingByQp[std::size_t(QP)].data())))
      return StatusOk;
  }
  return transformQuantInvAddPred4x4_32sGeneral(pPred, predStep, pSrcDst, pDC, pDst, dstStep, QP, acFlag, bitDepth,
                                                pLevelScale);
}

PrimStatus transformResidual4x4Inv_16s(const i16* pSrc, i16* pDst) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  Packed4x4 b = loadPacked(pSrc);
  inverseTransform(b);
  storePacked(pDst, b);
  return StatusOk;
}

PrimStatus transformResidual4x4Inv_32s(const i32* pSrc, i32* pDst) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  Vec r[4];
  for (int i = 0; i < 4; ++i) r[i] = load<16>(pSrc + 4 * i);
  inverseTransform32(r);
  for (int i = 0; i < 4; ++i) store<16>(pDst + 4 * i, r[i]);
  return StatusOk;
}

// ---------------------------------------------------------------------------------------------
// 8x8 transforms with a prediction. The rounding and the prediction meet in sat16(64 pred + 32 + h)
// >> 6, clipped; that equals clip(pred + ((h + 32) >> 6)) for every h (a sum that saturates clips to
// the same end either way), which costs less.

void ownTransformLuma8x8InvAddPred(Rows<const u8> pred, const i16* coeffs, Rows<u8> dst) {
  Vec r[8];
  for (int i = 0; i < 8; ++i) r[i] = load<16>(coeffs + 8 * i);
  inverse8x8_16<Saturate16, Grouping::Paired>(r);
  const Vec zero = _mm_setzero_si128();
  for (int i = 0; i < 8; i += 2) {
    const Vec p0 = _mm_unpacklo_epi8(load<8>(pred[i]), zero), p1 = _mm_unpacklo_epi8(load<8>(pred[i + 1]), zero);
    const Vec v0 = _mm_adds_epi16(p0, roundResidual8x8(r[i])), v1 = _mm_adds_epi16(p1, roundResidual8x8(r[i + 1]));
    storeRowPair(dst, i, _mm_packus_epi16(v0, v1));
  }
}

PrimStatus transformLuma8x8InvAddPred(const u8* pPred, i32 predStep, const i16* pSrc, u8* pDst, i32 dstStep) {
  if (anyNull(pPred, pSrc, pDst)) return StatusNullPointer;
  ownTransformLuma8x8InvAddPred(Rows<const u8>{pPred, predStep}, pSrc, Rows<u8>{pDst, dstStep});
  return StatusOk;
}

PrimStatus transformInvAddPredLuma8x8_32s16u(const u16* pPred, i32 predStep, i32* pSrcDst, u16* pDst, i32 dstStep,
                                             i32 bitDepth) {
  if (anyNull(pPred, pSrcDst, pDst)) return StatusNullPointer;
  Vec half[2][8];
  for (int i = 0; i < 8; ++i) half[0][i] = load<16>(pSrcDst + 8 * i), half[1][i] = load<16>(pSrcDst + 8 * i + 4);
  inverse8x8_32(half);
  const Rows<const u16> pred{pPred, predStep};
  const Rows<u16> dst{pDst, dstStep};
  const Vec high = _mm_set1_epi32(sampleMax(bitDepth)), largest = _mm_set1_epi32(65535), rounding = _mm_set1_epi32(32);
  for (int i = 0; i < 8; ++i) {
    store<16>(pSrcDst + 8 * i, half[0][i]);
    store<16>(pSrcDst + 8 * i + 4, half[1][i]);
    const Vec p = load<16>(pred[i]), zero = _mm_setzero_si128();
    Vec v[2];
    for (int h = 0; h < 2; ++h) {
      const Vec samples = _mm_slli_epi32(h ? _mm_unpackhi_epi16(p, zero) : _mm_unpacklo_epi16(p, zero), 6);
      const Vec sum = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(half[h][i], rounding), samples), 6);
      const Vec clipped = clamp32(sum, high);
      v[h] = select(_mm_cmpgt_epi32(clipped, largest), largest, clipped);
    }
    store<16>(dst[i], packU16(v[0], v[1]));
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDequantTransformResidualAndAdd_H264_16s_C1I, dequantTransformResidualAndAdd)
OXAVC_EXPORT(oxaiDequantTransformResidual_H264_16s_C1I, dequantTransformResidual)
OXAVC_EXPORT(oxaiDequantTransformResidual_SISP_H264_16s_C1I, dequantTransformResidualSpSi)
OXAVC_EXPORT(oxaiQuantInvLuma8x8_H264_32s_C1I, quantInvLuma8x8_32s)
OXAVC_EXPORT(oxaiQuantLuma8x8Inv_H264_16s_C1I, quantLuma8x8Inv_16s)
OXAVC_EXPORT(oxaiTransformQuantInvAddPred4x4_H264_16s_C1IR, transformQuantInvAddPred4x4_16s)
OXAVC_EXPORT(oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR, transformQuantInvAddPred4x4_32s)
OXAVC_EXPORT(oxaiTransformResidual4x4Inv_H264_16s_C1, transformResidual4x4Inv_16s)
OXAVC_EXPORT(oxaiTransformResidual4x4Inv_H264_32s_C1, transformResidual4x4Inv_32s)
OXAVC_EXPORT(oxaiTransformLuma8x8InvAddPred_H264_16s8u_C1R, transformLuma8x8InvAddPred)
OXAVC_EXPORT(oxaiTransformInvAddPredLuma8x8_H264_32s16u_C1R, transformInvAddPredLuma8x8_32s16u)

}  // namespace oxavc::h264
