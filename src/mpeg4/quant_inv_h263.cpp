// H.263 inverse quantisation in place (H.263 6.2.1, Annex I.3, Annex T.5), eight coefficients at a time
// on 16-bit lanes: products keep their low 16 bits and the rounding offset saturates.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Rewrites the groups of eight whose first index is at most last (0..63): c * 2QP, then the offset
// with the sign of c, then the clip unless Unclipped.
void dequantiseGroups(i16* block, i32 last, i32 QP, i16 offset, bool clip) {
  const Vec scale = _mm_set1_epi16(i16(2 * QP)), rounding = _mm_set1_epi16(offset);
  const Vec low = clip ? _mm_set1_epi16(-2048) : _mm_set1_epi16(-32768);
  const Vec high = clip ? _mm_set1_epi16(2047) : _mm_set1_epi16(32767);
  for (int i = 0; i <= last; i += 8) {
    const Vec c = load<16>(block + i);
    const Vec r = _mm_adds_epi16(_mm_mullo_epi16(c, scale), _mm_sign_epi16(rounding, c));
    store<16>(block + i, _mm_max_epi16(_mm_min_epi16(r, high), low));
  }
}

// A last index above 63 reads as 63, so that no group beyond the block is touched.
i32 lastGroupIndex(i32 lastIndex) { return lastIndex > 63 ? 63 : lastIndex; }

constexpr i16 roundingOffset(i32 QP) { return i16((QP - 1) | 1); }

PrimStatus checks(const i16* pSrcDst, i32 lastIndex, i32 QP) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  if (lastIndex < 0) return StatusParamOutOfBounds;
  return StatusOk;
}

PrimStatus quantInvInter(i16* pSrcDst, i32 lastIndex, i32 QP, i32 modQuant) {
  if (const PrimStatus status = checks(pSrcDst, lastIndex, QP)) return status;
  dequantiseGroups(pSrcDst, lastGroupIndex(lastIndex), QP, roundingOffset(QP), !modQuant);
  return StatusOk;
}

PrimStatus quantInvIntra(i16* pSrcDst, i32 lastIndex, i32 QP, i32 advIntra, i32 modQuant) {
  if (const PrimStatus status = checks(pSrcDst, lastIndex, QP)) return status;
  const i32 last = lastGroupIndex(lastIndex);
  // Annex I.3: 2 QP c for every coefficient, the DC included, with no offset and no clip.
  if (advIntra) {
    dequantiseGroups(pSrcDst, last, QP, 0, false);
    return StatusOk;
  }
  const i16 dc = pSrcDst[0];
  if (last > 0) dequantiseGroups(pSrcDst, last, QP, roundingOffset(QP), !modQuant);
  pSrcDst[0] = wrap16(8 * dc);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiQuantInvInter_H263_16s_C1I, quantInvInter)
OXAVC_EXPORT(oxaiQuantInvIntra_H263_16s_C1I, quantInvIntra)

}  // namespace oxavc
