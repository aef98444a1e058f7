// Intra prediction of one 8-bit block in place: 4x4 and 16x16 luma, 8x8 chroma of 4:2:0.
#include "frame/export.h"
#include "h264/recon/intra_predict.h"

namespace oxavc::h264 {
namespace {

// IntraAvailFlags as the edgeFlags of a whole block.
constexpr u32 edgesOf(u32 avail) {
  return (avail & kAvailTop ? 0 : kNoTop) | (avail & kAvailLeft ? 0 : kNoLeft) | (avail & kAvailCorner ? 0 : kNoCorner);
}

// The 4x4 kernels with the entry's status, so that the entry ends in a jump to one.
template <int Mode>
PrimStatus predict4x4Status(Rows<u8> block, u32 avail) {
  return ownPredictIntra4x4<Mode>(block, avail) ? StatusIntraFallback : StatusOk;
}
using Predict4x4Status = PrimStatus(Rows<u8>, u32);
constexpr Predict4x4Status* kPredict4x4Status[9] = {predict4x4Status<0>, predict4x4Status<1>, predict4x4Status<2>,
                                                    predict4x4Status<3>, predict4x4Status<4>, predict4x4Status<5>,
                                                    predict4x4Status<6>, predict4x4Status<7>, predict4x4Status<8>};

PrimStatus predict4x4Entry(u8* pSrcDst, i32 srcDstStep, i32 mode, i32 availability) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(mode) > 8) return StatusParamOutOfBounds;
  const u32 avail = u32(availability) & (kAvailTop | kAvailLeft | kAvailCorner | kAvailTopRight);
  return kPredict4x4Status[mode](Rows<u8>{pSrcDst, srcDstStep}, avail);
}

PrimStatus predict16x16Entry(u8* pSrcDst, i32 srcDstStep, i32 mode, i32 availability) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(mode) > 3) return StatusParamOutOfBounds;
  const u32 edges = edgesOf(u32(availability));
  if (kNeeds16x16[mode] & edges) return StatusIntraNeighbourMissing;
  predictIntra16x16(Rows<u8>{pSrcDst, srcDstStep}, mode, edges);
  return StatusOk;
}

PrimStatus predictChromaEntry(u8* pSrcDst, i32 srcDstStep, i32 mode, i32 availability) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (srcDstStep < 8) return StatusStepTooSmall;
  if (u32(mode) > 3) return StatusParamOutOfBounds;
  const u32 edges = edgesOf(u32(availability));
  if (kNeedsChroma[mode] & edges) return StatusIntraNeighbourMissing;
  predictChromaPlane(Rows<u8>{pSrcDst, srcDstStep}, mode, chromaEdges(edges, edges));
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiPredictIntra_4x4_H264_8u_C1IR, predict4x4Entry)
OXAVC_EXPORT(oxaiPredictIntra_16x16_H264_8u_C1IR, predict16x16Entry)
OXAVC_EXPORT(oxaiPredictIntraChroma8x8_H264_8u_C1IR, predictChromaEntry)

}  // namespace oxavc::h264
