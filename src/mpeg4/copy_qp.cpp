// MPEG-4 quarter-sample block copies: the checks and exports; the kernels are in copy_qp.h.
#include "mpeg4/copy_qp.h"

#include "frame/export.h"

namespace oxavc {
namespace {

template <int W, int H>
PrimStatus copyQP(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, i32 acc, i32 rounding) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  copyQPKernel<W, H>(acc, rounding)(pSrc, srcStep, pDst, dstStep);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiCopy16x16QP_MPEG4_8u_C1R, (copyQP<16, 16>))
OXAVC_EXPORT(oxaiCopy16x8QP_MPEG4_8u_C1R, (copyQP<16, 8>))
OXAVC_EXPORT(oxaiCopy8x8QP_MPEG4_8u_C1R, (copyQP<8, 8>))

}  // namespace oxavc
