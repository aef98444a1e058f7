// MPEG-4 forward quantisation in place with a forward record: the H.263 method or the weighting matrix,
// in integers with 16-bit reciprocals up to bit depth 8 and in single precision above it (no FMA: every
// product and sum is rounded as written), and the intra DC by dc_scaler.
#include <bit>

#include "frame/export.h"
#include "mpeg4/quant_h263.h"
#include "mpeg4/quant_spec_mpeg4.h"

namespace oxavc {
namespace {

constexpr i16 kLevelLimit = 2047;

// Packs eight truncated levels with 16-bit saturation, clamps them to -2047..2047, stores them and
// counts the zeros.
inline Vec storeLevels(i16* at, Vec low, Vec high, Vec zeros) {
  const Vec level = _mm_max_epi16(_mm_min_epi16(_mm_packs_epi32(low, high), _mm_set1_epi16(kLevelLimit)),
                                  _mm_set1_epi16(-kLevelLimit));
  store<16>(at, level);
  return _mm_sub_epi16(zeros, _mm_cmpeq_epi16(level, Vec{}));
}

inline i32 nonZeros(Vec zeros) { return 64 - sumI32(_mm_madd_epi16(zeros, _mm_set1_epi16(1))); }

// Above bit depth 8: level = trunc(form(c as float, i)), form giving the single-precision value.
template <class Form>
i32 quantiseFloat(i16* block, Form form) {
  Vec zeros{};
  for (int i = 0; i < 64; i += 8) {
    const Vec c = load<16>(block + i);
    const Vec sign = _mm_srai_epi16(c, 15);
    const __m128 c0 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(c, sign)), c1 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(c, sign));
    zeros = storeLevels(block + i, _mm_cvttps_epi32(form(c0, i)), _mm_cvttps_epi32(form(c1, i + 4)), zeros);
  }
  return nonZeros(zeros);
}

// Up to bit depth 8 with a matrix: a = 16 |c| + w2 on 16 bits, q1 = (a Rw >> 16) + k on 16 bits,
// level = sign(c) min((q1 R[QP]) >> 16, 2047).
i32 quantiseMatrix(i16* block, const QuantFwdState_MPEG4& record, i32 QP, i16 k) {
  const Vec reciprocal = _mm_set1_epi16(i16(kQuantRecipTable[QP])), offset = _mm_set1_epi16(k);
  Vec zeros{};
  for (int i = 0; i < 64; i += 8) {
    const Vec c = load<16>(block + i);
    const Vec a = _mm_add_epi16(_mm_slli_epi16(_mm_abs_epi16(c), 4), load<16>(record.weightTerm + i));
    const Vec q1 = _mm_add_epi16(_mm_mulhi_epu16(a, load<16>(record.recipTable.integer + i)), offset);
    const Vec level = _mm_sign_epi16(_mm_min_epi16(_mm_mulhi_epu16(q1, reciprocal), _mm_set1_epi16(kLevelLimit)), c);
    store<16>(block + i, level);
    zeros = _mm_sub_epi16(zeros, _mm_cmpeq_epi16(level, Vec{}));
  }
  return nonZeros(zeros);
}

PrimStatus checks(const i16* pSrcDst, const void* pSpec, const i32* pCount, i32 QP, u32 tag,
                  const QuantFwdState_MPEG4*& record) {
  if (anyNull(pSrcDst, pSpec, pCount)) return StatusNullPointer;
  record = recordIn<const QuantFwdState_MPEG4>(pSpec);
  if (record->tag != tag) return StatusTagMismatch;
  if (record->bitDepth < 4 || record->bitDepth > 12 || QP < 1 || QP > largestQP(record->bitDepth))
    return StatusBadQuantiser;
  return StatusOk;
}

// The single-precision factors of the wide bit depths: 0.5000001 / QP, 8.00001 / QP (both divided in
// double precision, then rounded), 8 / QP in single precision, and 0.501.
float factorOver(u64 numeratorBits, i32 QP) { return float(std::bit_cast<double>(numeratorBits) / double(QP)); }
constexpr u64 kHalfBits = 0x3FE0000035AFE535, kEightBits = 0x402000014F8B588E;
constexpr u32 kRoundingBits = 0x3F004189;

i32 quantiseAC(i16* block, const QuantFwdState_MPEG4& record, i32 QP, bool intra) {
  const bool wide = record.bitDepth > 8;
  if (!record.matrixFlag && !wide) {
    constexpr i16 kNoLimit = 32767;
    return quantiseBlock<false>(block, QP, {intra ? i16(0) : i16(QP >> 1), 0, kNoLimit});
  }
  if (!wide) return quantiseMatrix(block, record, QP, intra ? i16((3 * QP + 2) >> 2) : i16(0));
  if (!record.matrixFlag) {
    const __m128 f1 = _mm_set1_ps(factorOver(kHalfBits, QP));
    const __m128 h = _mm_set1_ps(intra ? 0.0f : float(QP >> 1));
    // t = c - h for positive c, c + h otherwise: exact in single precision.
    return quantiseFloat(block, [&](__m128 c, int) {
      const __m128 positive = _mm_cmpgt_ps(c, _mm_setzero_ps());
      const __m128 t =
          _mm_add_ps(c, _mm_or_ps(_mm_and_ps(positive, _mm_sub_ps(_mm_setzero_ps(), h)), _mm_andnot_ps(positive, h)));
      return _mm_mul_ps(t, f1);
    });
  }
  const float* reciprocals = record.recipTable.real;
  if (!intra) {
    const __m128 f8 = _mm_set1_ps(factorOver(kEightBits, QP));
    return quantiseFloat(block,
                         [&](__m128 c, int i) { return _mm_mul_ps(_mm_mul_ps(c, f8), _mm_loadu_ps(reciprocals + i)); });
  }
  const __m128 g8 = _mm_set1_ps(8.0f / float(QP)), k = _mm_set1_ps(std::bit_cast<float>(kRoundingBits));
  return quantiseFloat(block, [&](__m128 c, int i) {
    const __m128 x = _mm_mul_ps(_mm_mul_ps(c, g8), _mm_loadu_ps(reciprocals + i));
    const __m128 negative = _mm_cmplt_ps(c, _mm_setzero_ps());
    return _mm_add_ps(x, _mm_xor_ps(k, _mm_and_ps(negative, _mm_set1_ps(-0.0f))));
  });
}

PrimStatus quantInter(i16* pSrcDst, const void* pSpec, i32 QP, i32* pCount) {
  const QuantFwdState_MPEG4* record = nullptr;
  if (const PrimStatus status = checks(pSrcDst, pSpec, pCount, QP, kTagQuantInter, record)) return status;
  *pCount = quantiseAC(pSrcDst, *record, QP, false);
  return StatusOk;
}

PrimStatus quantIntra(i16* pSrcDst, const void* pSpec, i32 QP, i32* pCount, i32 blockType) {
  const QuantFwdState_MPEG4* record = nullptr;
  if (const PrimStatus status = checks(pSrcDst, pSpec, pCount, QP, kTagQuantIntra, record)) return status;
  const i32 dc = pSrcDst[0];
  pSrcDst[0] = 0;
  const i32 count = quantiseAC(pSrcDst, *record, QP, true);
  // The DC by dc_scaler s: 0 below (s + 1) / 2, else (|dc| + s / 2) / s with the sign of dc.
  const i32 s = dcScaler(QP, blockType != 0), magnitude = dc < 0 ? -dc : dc;
  const i32 level = magnitude < (s + 1) >> 1 ? 0 : std::min((magnitude + (s >> 1)) / s, i32(kLevelLimit));
  pSrcDst[0] = i16(dc < 0 ? -level : level);
  *pCount = count + (level != 0);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiQuantInter_MPEG4_16s_C1I, quantInter)
OXAVC_EXPORT(oxaiQuantIntra_MPEG4_16s_C1I, quantIntra)

}  // namespace oxavc
