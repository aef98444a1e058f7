// Quarter-sample interpolation of one block per call, from an InterpParams_VC1 record.
#include "vc1/interpolate.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// KernelFor(blockSize, dx, dy, roundControl) chooses the filter's kernel, null for a size it does not serve.
template <InterpCall (*KernelFor)(AreaSize, i32, i32, i32)>
PrimStatus interpolate(const InterpParams_VC1* params) {
  if (params == nullptr || anyNull(params->pSrc, params->pDst)) return StatusNullPointer;
  const InterpCall call = KernelFor(params->blockSize, params->dx, params->dy, params->roundControl);
  if (call.kernel == nullptr) return StatusSizeNotAllowed;
  return call.kernel(params->pSrc, params->srcStep, params->pDst, params->dstStep, call.argument);
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateQPBicubic_VC1_8u_C1R, interpolate<bicubicKernelFor>)
OXAVC_EXPORT(oxaiInterpolateQPBilinear_VC1_8u_C1R, interpolate<bilinearKernelFor<1>>)
OXAVC_EXPORT(oxaiInterpolateQPBilinear_VC1_8u_C2R, interpolate<bilinearKernelFor<2>>)

}  // namespace oxavc
