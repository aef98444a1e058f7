// Quarter-sample interpolation of one block per call, from an InterpParams_VC1 record.
#include "frame/export.h"
#include "vc1/interpolate.h"

namespace oxavc {
namespace {

PrimStatus interpolateBicubic(const InterpParams_VC1* params) {
  if (params == nullptr || anyNull(params->pSrc, params->pDst)) return StatusNullPointer;
  return bicubicInterpolate(params->pSrc, params->srcStep, params->pDst, params->dstStep, params->dx, params->dy,
                            params->blockSize, params->roundControl);
}

template <int Pitch>
PrimStatus interpolateBilinear(const InterpParams_VC1* params) {
  if (params == nullptr || anyNull(params->pSrc, params->pDst)) return StatusNullPointer;
  return bilinearInterpolate<Pitch>(params->pSrc, params->srcStep, params->pDst, params->dstStep, params->dx,
                                    params->dy, params->blockSize, params->roundControl);
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateQPBicubic_VC1_8u_C1R, interpolateBicubic)
OXAVC_EXPORT(oxaiInterpolateQPBilinear_VC1_8u_C1R, interpolateBilinear<1>)
OXAVC_EXPORT(oxaiInterpolateQPBilinear_VC1_8u_C2R, interpolateBilinear<2>)

}  // namespace oxavc
