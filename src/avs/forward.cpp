// AVS forward transform and quantisation of one 8x8 block of residuals (the arithmetic is in
// avs/forward.h, which the intra mode decision shares).
#include "avs/forward.h"

#include "frame/export.h"

namespace oxavc::avs {
namespace {

PrimStatus transformQuant8x8Fwd(const i16* pSrc, i16* pDst, u32* pCount, u32 qp, u32 intra) {
  if (anyNull(pSrc, pDst, pCount)) return StatusNullPointer;
  if (qp > 63) return StatusArgNotAllowed;
  ownTransformQuant8x8Fwd_AVS(pSrc, pDst, pCount, qp, intra);
  return StatusOk;
}

}  // namespace
}  // namespace oxavc::avs

OXAVC_EXPORT(oxaiTransformQuant8x8Fwd_AVS_16s_C1, oxavc::avs::transformQuant8x8Fwd)
