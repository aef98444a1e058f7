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
// conforming levels do, one pmaddwd of (c, sign) with (LS, 0) forms each product; otherwise
// mulLow32ByPair does, exact and wrapping for any level, with LS taken as unsigned, or the signed
// products where a factor is negative, which no stream gives. The short form is stored before the
// test, which then only decides whether the half is written again from the levels kept in registers:
// stores behind the test's branch would wait for it to resolve, and with them the caller's stores.
template <bool Left>
void scaleLevels8x8(i32* levels, const i16* levelScale, u32 qpPer) {
  const ScaleStep& step = kScaleSteps8x8[qpPer];
  const Vec shift = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&step.shift));
  const auto finish = [&](Vec p) {
    if constexpr (Left) return _mm_sll_epi32(p, shift);
    else return _mm_sra_epi32(_mm_add_epi32(p, load<16>(step.rounding)), shift);
  };
#pragma GCC unroll 2
  for (int h = 0; h < 64; h += 32) {
    Vec c[8], magnitudes = _mm_setzero_si128();
    for (int k = 0; k < 8; ++k) c[k] = load<16>(levels + h + 4 * k);
    const Vec zero = _mm_setzero_si128();
    for (int k = 0; k < 8; k += 2) {
      const Vec ls = load<16>(levelScale + h + 4 * k);
      store<16>(levels + h + 4 * k, finish(_mm_madd_epi16(c[k], _mm_unpacklo_epi16(ls, zero))));
      store<16>(levels + h + 4 * k + 4, finish(_mm_madd_epi16(c[k + 1], _mm_unpackhi_epi16(ls, zero))));
      magnitudes = orPackedMagnitudes(magnitudes, c[k], c[k + 1]);
    }
    if (allBelow<14>(magnitudes)) [[likely]]
      continue;
    if (anyNegative16(levelScale + h, 32)) {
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
// sat16(pred + r), then 0..high (at most 16383, in every 16-bit lane of `top`, so 16-bit min and max
// serve), two rows a register.
template <class Scale>
[[gnu::always_inline]] inline void ownReconstruct4x4High(Rows<const u16> pred, i32* coeffs, const i32* dc,
                                                         Rows<u16> dst, Vec top, Scale scale) {
  Vec r[4] = {scale(0), scale(1), scale(2), scale(3)};
  if (dc) r[0] = _mm_or_si128(_mm_andnot_si128(_mm_setr_epi32(-1, 0, 0, 0), r[0]), _mm_cvtsi32_si128(*dc));
  inverseTransform32(r);
  for (int i = 0; i < 4; ++i) store<16>(coeffs + 4 * i, r[i]);
  const Vec zero = _mm_setzero_si128();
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
void ownReconstruct4x4HighScaled(Rows<const u16> pred, i32* coeffs, const i32* dc, Rows<u16> dst, Vec top,
                                 const i16* ls, Vec rounding, Vec shift) {
  const Vec f01 = load<16>(ls), f23 = load<16>(ls + 8);
  const Vec factor[4] = {_mm_unpacklo_epi16(f01, f01), _mm_unpackhi_epi16(f01, f01), _mm_unpacklo_epi16(f23, f23),
                         _mm_unpackhi_epi16(f23, f23)};
  ownReconstruct4x4High(pred, coeffs, dc, dst, top, [&](int i) {
    const Vec p = mulLow32ByPair(load<16>(coeffs + 4 * i), factor[i]);
    if constexpr (Left) return _mm_sll_epi32(p, shift);
    else return _mm_sra_epi32(_mm_add_epi32(p, rounding), shift);
  });
}

// A negative LevelScale, which no scaling list gives: the signed products.
[[gnu::cold, gnu::noinline]] void ownReconstruct4x4HighSigned(Rows<const u16> pred, i32* coeffs, const i32* dc,
                                                              Rows<u16> dst, Vec top, const i16* ls,
                                                              const ScaleTerms32& terms) {
  ownReconstruct4x4High(pred, coeffs, dc, dst, top,
                        [&](int i) { return scale32(load<16>(coeffs + 4 * i), widen16(ls + 4 * i), terms); });
}

// The 32-bit forms at qP `qp` (8.5.12.1): every LevelScale taken as unsigned, or the signed products
// where one is negative.
[[gnu::always_inline]] inline void ownReconstruct4x4High32(Rows<const u16> pred, i32* coeffs, const i32* dc,
                                                           Rows<u16> dst, Vec top, const i16* ls, int qp) {
  const ScaleTerms32 terms = scaleTerms32For4x4(qp);
  if (anyNegative16(ls, 16)) ownReconstruct4x4HighSigned(pred, coeffs, dc, dst, top, ls, terms);
  else if (qp < 24)
    ownReconstruct4x4HighScaled<false>(pred, coeffs, dc, dst, top, ls, terms.rounding, terms.shiftRight);
  else ownReconstruct4x4HighScaled<true>(pred, coeffs, dc, dst, top, ls, terms.rounding, terms.shiftLeft);
}

// The 4x4 transform of 8.5.12.2 on values that are all multiples of 4, as c x LS << qP / 6 - 4 is
// from qP 36: then every >> 1 of both passes is exact, and the 2-D transform is the linear map
// 2^(shift - 2) x (A y A'), with y = c x LS and A the integer matrix of rows (2, 2, 2, 1),
// (2, 1, -2, -2), (2, -1, -2, 2), (2, -2, 2, -1). Its stages run in 16-bit lanes, exact modulo 2^16,
// up to the last, a pmaddwd by F = 2^(shift - 2), at most 32 up to shift 7 (qP 71), whose sums are
// 32 bits wide: the stages before it give the standard's values wherever their own values fit 16
// bits. The 32 of the final (x + 32) >> 6 enters as 32 / F on y at position 0, which reaches every x
// once.

// The factors of the last stage and the rounding by qP (36..71): one load each in place of the
// moves that form them.
struct ShortSteps {
  alignas(16) i16 factor[8];    // (F, F), (F, F), (F, -F), (F, -F)
  alignas(16) i16 rounding[8];  // 32 / F where position 0 reaches e and f of its row
};
inline constexpr auto kShortSteps = [] {
  std::array<ShortSteps, 72> steps{};
  for (int qp = 36; qp < 72; ++qp) {
    const i16 f = i16(1 << (qp / 6 - 6)), r = i16(32 / f);
    steps[std::size_t(qp)] = {{f, f, f, f, f, i16(-f), f, i16(-f)}, {r, 0, r}};
  }
  return steps;
}();

// The largest sample, 2^depth - 1, in every 16-bit lane, by bit depth (9..14).
inline constexpr auto kTopByDepth = [] {
  std::array<std::array<i16, 8>, 15> tops{};
  for (int depth = 9; depth < 15; ++depth) tops[std::size_t(depth)].fill(i16(sampleMax(depth)));
  return tops;
}();

// The doubling of the even inputs of both passes folded into the factors: 4 where row and column are
// even, 2 where one of them is, 1 where neither is, rows 0 and 1 then 2 and 3.
alignas(16) inline constexpr i16 kEvenDoubled[8] = {4, 2, 4, 2, 2, 1, 2, 1};

// The bound of each sum of |c| x LS over a pair of positions in two rows, 0 and 2 or 1 and 3: two
// such sums make a pair of rows, whose 4 x 2 x 4091 + 32 fits 16 bits.
constexpr i32 kShortLane = 4091;

// The block in 16-bit lanes where |c| x LS sums to at most kShortLane in each lane of four positions
// (rows 0 and 2 or 1 and 3, columns 0 and 1 or 2 and 3), as pmaddwd of c with LS given c's sign forms
// them, and every LS lies within 0..8191: a level saturated to 16 bits fails it unless its factor is
// 0, whose product is 0 either way, and no scaled value, at most 4091 << 7, wraps in the standard's
// 32 bits. False, with nothing written, for any other block.
//
// The map is linear, so its passes run in any order; this one bounds every 16-bit value by 4 times
// the larger sum of |c| x LS over rows 0 and 2 or rows 1 and 3. The levels stay rows, (0 | 1) and
// (2 | 3) in two registers. The first half of the row pass runs across each row: with y's even
// inputs doubled, (y2, y3, y0, y1) plus (y0, 2 y1, -y2, -2 y3) is (e, h, f, g). The column pass runs
// between the registers, from rows (z0 | z1) and (z2 | z3): (E | H) = (z0 + z2 | 2 z1 + z3) and
// (F | G) = (z0 - z2 | z1 - 2 z3); the rows are E + H, F + G, F - G and E - H. The second half of the
// row pass, (e + h, f + g, f - g, e - h) of a row, is a pmaddwd of its pairs (e, h), (f, g), (f, g),
// (e, h); it is linear too, so that each half, E or H, takes its own, and their sum and difference
// are the rows, in 32 bits.
inline bool reconstruct4x4HighShort(Rows<const u16> pred, i32* coeffs, Rows<u16> dst, Vec top, const i16* ls,
                                    const ShortSteps& steps) {
  const Vec ls01 = load<16>(ls), ls23 = load<16>(ls + 8);
  const Vec c01 = _mm_packs_epi32(load<16>(coeffs), load<16>(coeffs + 4));
  const Vec c23 = _mm_packs_epi32(load<16>(coeffs + 8), load<16>(coeffs + 12));
  // A bit of 13 to 15 set in a factor carries its or past 0x7fff.
  const Vec over = _mm_adds_epu16(_mm_or_si128(ls01, ls23), _mm_set1_epi16(0x6000));
  const Vec lanes =
      _mm_add_epi32(_mm_madd_epi16(c01, _mm_sign_epi16(ls01, c01)), _mm_madd_epi16(c23, _mm_sign_epi16(ls23, c23)));
  if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi32(lanes, _mm_set1_epi32(kShortLane)), over)) & 0xaaaa) return false;
  const Vec doubled = load<16>(kEvenDoubled), odd = _mm_setr_epi16(1, 2, -1, -2, 1, 2, -1, -2);
  const Vec y01 = _mm_mullo_epi16(c01, _mm_mullo_epi16(ls01, doubled));
  const Vec y23 = _mm_mullo_epi16(c23, _mm_mullo_epi16(ls23, doubled));
  const Vec z01 =
      _mm_add_epi16(_mm_add_epi16(_mm_shuffle_epi32(y01, 0xb1), _mm_mullo_epi16(y01, odd)), load<16>(steps.rounding));
  const Vec z23 = _mm_add_epi16(_mm_shuffle_epi32(y23, 0xb1), _mm_mullo_epi16(y23, odd));
  const Vec upperDoubled = _mm_setr_epi16(1, 1, 1, 1, 2, 2, 2, 2);
  const Vec halves[2] = {_mm_add_epi16(_mm_mullo_epi16(z01, upperDoubled), z23),
                         _mm_sub_epi16(z01, _mm_mullo_epi16(z23, upperDoubled))};
  const Vec factor = load<16>(steps.factor);
  Vec r[4];
  for (int k = 0; k < 2; ++k) {
    const Vec a = _mm_madd_epi16(_mm_shuffle_epi32(halves[k], 0x14), factor);
    const Vec b = _mm_madd_epi16(_mm_shuffle_epi32(halves[k], 0xbe), factor);
    r[k] = _mm_srai_epi32(_mm_add_epi32(a, b), 6);
    r[3 - k] = _mm_srai_epi32(_mm_sub_epi32(a, b), 6);
  }
  for (int i = 0; i < 4; ++i) store<16>(coeffs + 4 * i, r[i]);
  // The residual fits a signed word, so that r + 32768 lies within 0..65535: p plus it, saturated at
  // 65535, less 32768, saturated at 0, is p + r clipped to 0..32767.
  const Vec bias = inRegister(_mm_set1_epi16(i16(-32768)));
  for (int i = 0; i < 4; i += 2) {
    const Vec sum = _mm_adds_epu16(loadRows<8>(pred, i), _mm_xor_si128(_mm_packs_epi32(r[i], r[i + 1]), bias));
    storeRows<8>(dst, i, _mm_min_epi16(_mm_subs_epu16(sum, bias), top));
  }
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
  ownReconstruct4x4High32(pred, pSrcDst, pDC, dst, _mm_set1_epi16(i16(high)), ls, QP);
  return StatusOk;
}

// A coded block of qP 36..71 without a separate DC that the 16-bit lanes do not take: the general
// body's 32-bit forms, reached with all that they need in registers, the arguments in the entry's
// places. `top` is high in every 16-bit lane.
[[gnu::noinline]] PrimStatus reconstruct4x4HighWide(const u16* pPred, i32 predStep, i32* coeffs, const i16* ls,
                                                    u16* pDst, i32 dstStep, Vec top, i32 qp) {
  ownReconstruct4x4High32(Rows<const u16>{pPred, predStep}, coeffs, nullptr, Rows<u16>{pDst, dstStep}, top, ls, qp);
  return StatusOk;
}

// The entry: a coded block without a separate DC, of qP 36..71, goes to the 16-bit kernel where it
// can and to the 32-bit forms where not; every other call to the general body. Each test hands the
// general body what it leaves known (it reads bit 0 of acFlag alone), so that no argument outlives
// its own test in a register: the fast path saves none.
PrimStatus transformQuantInvAddPred4x4_32s(const u16* pPred, i32 predStep, i32* pSrcDst, const i32* pDC, u16* pDst,
                                           i32 dstStep, i32 QP, i32 acFlag, i32 bitDepth, const i16* pLevelScale) {
  if (!(acFlag & 1)) [[unlikely]]
    return transformQuantInvAddPred4x4_32sGeneral(pPred, predStep, pSrcDst, pDC, pDst, dstStep, QP, 0, bitDepth,
                                                  pLevelScale);
  if (pDC) [[unlikely]]
    return transformQuantInvAddPred4x4_32sGeneral(pPred, predStep, pSrcDst, pDC, pDst, dstStep, QP, 1, bitDepth,
                                                  pLevelScale);
  if (!pPred || !pSrcDst || !pDst || !pLevelScale || u32(QP) - 36u > 35u || u32(bitDepth) - 9u > 5u) [[unlikely]]
    return transformQuantInvAddPred4x4_32sGeneral(pPred, predStep, pSrcDst, nullptr, pDst, dstStep, QP, 1, bitDepth,
                                                  pLevelScale);
  const Vec top = load<16>(kTopByDepth[std::size_t(bitDepth)].data());
  if (!reconstruct4x4HighShort(Rows<const u16>{pPred, predStep}, pSrcDst, Rows<u16>{pDst, dstStep}, top, pLevelScale,
                               kShortSteps[std::size_t(QP)])) [[unlikely]]
    return reconstruct4x4HighWide(pPred, predStep, pSrcDst, pLevelScale, pDst, dstStep, top, QP);
  return StatusOk;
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
  inverse8x8Saturating16<Grouping::Paired>(r);
  addRows8x8<true>(pred, dst, r);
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
