// Intra prediction of one 8-bit block in place: 4x4 and 16x16 luma, 8x8 chroma of 4:2:0.
#include "frame/export.h"
#include "h264/recon/intra_predict.h"

namespace oxavc::h264 {
namespace {

// The 4x4 kernels with the entry's status, so that the entry ends in a jump to one. The entries and
// kernels of this file are aligned to a cache line: as short as they are, they were measured up to a
// sixth slower when a change elsewhere in the library moved them off one.
template <int Mode>
[[gnu::aligned(64)]] PrimStatus predict4x4Status(Rows<u8> block, u32 avail) {
  return predictIntra4x4<Mode>(block, avail) ? StatusIntraFallback : StatusOk;
}
using PredictStatus = PrimStatus(Rows<u8>, u32);
constexpr PredictStatus* kPredict4x4Status[9] = {predict4x4Status<0>, predict4x4Status<1>, predict4x4Status<2>,
                                                 predict4x4Status<3>, predict4x4Status<4>, predict4x4Status<5>,
                                                 predict4x4Status<6>, predict4x4Status<7>, predict4x4Status<8>};

[[gnu::aligned(64)]] PrimStatus predict4x4Entry(u8* pSrcDst, i32 srcDstStep, i32 mode, i32 availability) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(mode) > 8) return StatusParamOutOfBounds;
  const u32 avail = u32(availability) & (kAvailTop | kAvailLeft | kAvailCorner | kAvailTopRight);
  return kPredict4x4Status[mode](Rows<u8>{pSrcDst, srcDstStep}, avail);
}

// A whole-block mode's kernel with the entry's status: the neighbours that the mode reads (the top
// row, the left column, or both and the corner for plane) must be present; `predict(top, left)`.
constexpr u32 wholeNeeds(bool vertical, bool horizontal, bool plane) {
  return vertical ? kAvailTop : horizontal ? kAvailLeft : plane ? kAvailTop | kAvailLeft | kAvailCorner : 0;
}
template <u32 Needs, class Predict>
PrimStatus predictPresent(u32 avail, Predict predict) {
  if ((avail & Needs) != Needs) return StatusIntraNeighbourMissing;
  predict(bool(avail & kAvailTop), bool(avail & kAvailLeft));
  return StatusOk;
}

template <int Mode>
[[gnu::aligned(64)]] PrimStatus predictChromaStatus(Rows<u8> block, u32 avail) {
  return predictPresent<wholeNeeds(Mode == kChromaVertical, Mode == kChromaHorizontal, Mode == kChromaPlane)>(
      avail, [&](bool, bool) {
        // Top in bit 0, the left in bits 1 and 2, as one word: the case of every neighbour is one test.
        predictChromaPlaneMode<Mode>(block, ChromaEdges{(avail & kAvailTop) | (avail & kAvailLeft) * 3});
      });
}
constexpr PredictStatus* kPredictChromaStatus[4] = {predictChromaStatus<0>, predictChromaStatus<1>,
                                                    predictChromaStatus<2>, predictChromaStatus<3>};

[[gnu::aligned(64)]] PrimStatus predictChromaEntry(u8* pSrcDst, i32 srcDstStep, i32 mode, i32 availability) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (srcDstStep < 8) return StatusStepTooSmall;
  if (u32(mode) > 3) return StatusParamOutOfBounds;
  return kPredictChromaStatus[mode](Rows<u8>{pSrcDst, srcDstStep}, u32(availability));
}

template <int Mode>
[[gnu::aligned(64)]] PrimStatus predict16x16Status(Rows<u8> block, u32 avail) {
  return predictPresent<wholeNeeds(Mode == kWholeVertical, Mode == kWholeHorizontal, Mode == kWholePlane)>(
      avail,
      [&](bool top, bool left) { predictIntra16x16Mode<Mode>(block, (top ? 0 : kNoTop) | (left ? 0 : kNoLeft)); });
}
constexpr PredictStatus* kPredict16x16Status[4] = {predict16x16Status<0>, predict16x16Status<1>, predict16x16Status<2>,
                                                   predict16x16Status<3>};

[[gnu::aligned(64)]] PrimStatus predict16x16Entry(u8* pSrcDst, i32 srcDstStep, i32 mode, i32 availability) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  if (u32(mode) > 3) return StatusParamOutOfBounds;
  return kPredict16x16Status[mode](Rows<u8>{pSrcDst, srcDstStep}, u32(availability));
}

}  // namespace

OXAVC_EXPORT(oxaiPredictIntra_4x4_H264_8u_C1IR, predict4x4Entry)
OXAVC_EXPORT(oxaiPredictIntra_16x16_H264_8u_C1IR, predict16x16Entry)
OXAVC_EXPORT(oxaiPredictIntraChroma8x8_H264_8u_C1IR, predictChromaEntry)

}  // namespace oxavc::h264
