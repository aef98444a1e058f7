// H.263 forward quantisation in place (H.263 Annex I.2, and the quantisers that go with the inverse
// quantisation of 6.2.1): a dead zone for inter blocks, plain division for intra AC coefficients with
// the 8-bit intra DC, and rounding in advanced intra mode. Division by 2 QP is a multiplication by a
// 16-bit reciprocal, whose rounding is part of the results.
#include "mpeg4/quant_h263.h"
#include "frame/export.h"

namespace oxavc {
namespace {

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
