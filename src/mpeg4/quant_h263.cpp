// H.263 forward quantisation in place (H.263 Annex I.2, and the quantisers that go with the inverse
// quantisation of 6.2.1): a dead zone for inter blocks, plain division for intra AC coefficients with
// the 8-bit intra DC, and rounding in advanced intra mode. Division by 2 QP is a multiplication by a
// 16-bit reciprocal, whose rounding is part of the results.
#include "mpeg4/quant_h263.h"
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// How one quantiser forms the magnitude it divides: less a dead zone, plus a rounding offset.
struct Rule {
  i16 deadZone;
  i16 offset;
  i16 limit;  // the largest level magnitude
};

// Quantises the 64 coefficients and returns how many of them are non-zero. The magnitude of -32768 is
// 32768 as an unsigned lane; with Rounding, the sum with the offset saturates at 32767.
template <bool Rounding>
i32 quantiseBlock(i16* block, i32 QP, Rule rule) {
  // At QP 1 the reciprocal 32768 halves: trunc(c / 2).
  const Vec reciprocal = _mm_set1_epi16(i16(QP == 1 ? 32768 : kQuantRecipTable[QP]));
  const Vec deadZone = _mm_set1_epi16(rule.deadZone), offset = _mm_set1_epi16(rule.offset);
  const Vec limit = _mm_set1_epi16(rule.limit), top = _mm_set1_epi16(32767);
  // Magnitudes of two groups pack into bytes without losing a non-zero; the zero bytes count down.
  Vec zeros{}, magnitudes[2];
  for (int i = 0; i < 64; i += 8) {
    const Vec c = load<16>(block + i);
    Vec t = _mm_subs_epu16(_mm_abs_epi16(c), deadZone);
    if constexpr (Rounding) {
      t = _mm_adds_epu16(t, offset);
      t = _mm_subs_epu16(t, _mm_subs_epu16(t, top));
    }
    const Vec magnitude = _mm_min_epi16(_mm_mulhi_epu16(t, reciprocal), limit);
    magnitudes[i / 8 % 2] = magnitude;
    if (i / 8 % 2) zeros = _mm_sub_epi8(zeros, _mm_cmpeq_epi8(_mm_packus_epi16(magnitudes[0], magnitudes[1]), Vec{}));
    store<16>(block + i, _mm_sign_epi16(magnitude, c));
  }
  return 64 - sumHalves(sadBytes(zeros, Vec{}));
}

constexpr i16 kNoLimit = 32767;

PrimStatus quantInter(i16* pSrcDst, i32 QP, i32* pCount, i32 modQuant) {
  if (anyNull(pSrcDst, pCount)) return StatusNullPointer;
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  // From QP 8 up no coefficient of -2048..2047 gives more than 127.
  *pCount = quantiseBlock<false>(pSrcDst, QP, {i16(QP >> 1), 0, QP < 8 && !modQuant ? i16(127) : kNoLimit});
  return StatusOk;
}

PrimStatus quantIntra(i16* pSrcDst, i32 QP, i32* pCount, i32 advIntra, i32 modQuant) {
  if (anyNull(pSrcDst, pCount)) return StatusNullPointer;
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  if (advIntra) {
    *pCount = quantiseBlock<true>(pSrcDst, QP, {0, i16((3 * QP) >> 2), modQuant ? kNoLimit : i16(127)});
    return StatusOk;
  }
  const i32 dc = pSrcDst[0];
  const i32 count = quantiseBlock<false>(pSrcDst, QP, {0, 0, QP < 8 && !modQuant ? i16(127) : kNoLimit});
  const i32 dcLevel = (dc + 4) >> 3;
  // INTRADC codes 1..254 (H.263 Table 15); the DC always counts.
  *pCount = count - (pSrcDst[0] != 0) + 1;
  pSrcDst[0] = i16(clampTo(dcLevel, 1, 254));
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiQuantInter_H263_16s_C1I, quantInter)
OXAVC_EXPORT(oxaiQuantIntra_H263_16s_C1I, quantIntra)

}  // namespace oxavc
