// Quarter-sample interpolation of one block per call, from an InterpParams_VC1 record.
#include "vc1/interpolate.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// KernelFor(blockSize, dx, dy, roundControl) chooses the filter's kernel, null for a size it does not serve.
template <InterpKernel* (*KernelFor)(AreaSize, i32, i32, i32)>
PrimStatus interpolate(const InterpParams_VC1* params) {
  if (params == nullptr || anyNull(params->pSrc, params->pDst)) return StatusNullPointer;
  InterpKernel* kernel = KernelFor(params->blockSize, params->dx, params->dy, params->roundControl);
  if (kernel == nullptr) return StatusSizeNotAllowed;
  kernel(params->pSrc, params->srcStep, params->pDst, params->dstStep, params->roundControl);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateQPBicubic_VC1_8u_C1R, interpolate<bicubicKernelFor>)
OXAVC_EXPORT(oxaiInterpolateQPBilinear_VC1_8u_C1R, interpolate<bilinearKernelFor<1>>)
OXAVC_EXPORT(oxaiInterpolateQPBilinear_VC1_8u_C2R, interpolate<bilinearKernelFor<2>>)

}  // namespace oxavc
