// Interpolate-average: a block averaged in place with the prediction of a source at a HalfPelAcc.
#include "frame/export.h"
#include "me/average.h"

namespace oxavc {
namespace {

using AverageKernel = void(const u8*, i32, const u8*, i32, u8*, i32);

// Eight slots by halfPelSlot(HalfPelAcc, RoundDownFlag). The rounding acts inside the prediction
// only; the final average rounds up whatever the flag, as the standards' bidirectional averages do.
template <int W, int H>
constexpr auto InterpolateAverageKernels = kernelTable<8, halfPelKey>([]<HalfPel P>() -> AverageKernel* {
  return ownAverage_8u<W, H, P>;
});

template <int W, int H>
PrimStatus interpolateAverage(const u8* source, i32 sourceStep, u8* block, i32 blockStep, i32 halfPelAcc,
                              i32 roundDownFlag) {
  if (anyNull(source, block)) return StatusNullPointer;
  InterpolateAverageKernels<W, H>[halfPelSlot(halfPelAcc, roundDownFlag)](source, sourceStep, block, blockStep, block,
                                                                          blockStep);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateAverage16x16_8u_C1IR, (interpolateAverage<16, 16>))
OXAVC_EXPORT(oxaiInterpolateAverage16x8_8u_C1IR, (interpolateAverage<16, 8>))
OXAVC_EXPORT(oxaiInterpolateAverage8x8_8u_C1IR, (interpolateAverage<8, 8>))
OXAVC_EXPORT(oxaiInterpolateAverage8x4_8u_C1IR, (interpolateAverage<8, 4>))

}  // namespace oxavc
