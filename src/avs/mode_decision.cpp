// AVS intra mode decision for an encoder: each candidate mode whose neighbours exist predicts the
// block in the reconstructed picture, the sum of absolute differences against the source picks the
// first best, and the chosen residual is transformed, quantised and, where any level is nonzero,
// reconstructed as the decoder will, so that the next block sees the decoder's samples.
//
// The difference of each candidate goes into the coefficient slot as the SAD is taken; when the
// chosen mode is the last candidate tried, its prediction and difference are already in place.
#include "avs/forward.h"
#include "avs/intra.h"
#include "frame/export.h"
#include "me/sub.h"

namespace oxavc::avs {
namespace {

constexpr i32 kSlotStep = 16;  // bytes between the difference rows of a slot

// The SAD of the source block against a prediction, the difference into the slot.
u32 subSad(const u8* src, i32 srcStep, const u8* dst, i32 dstStep, i16* slot) {
  i32 sad;
  ownSub_8u16s<8, 8, true>(src, srcStep, dst, dstStep, slot, kSlotStep, &sad);
  return u32(sad);
}

// Transform-quantises the difference in the slot into `levels` and reconstructs the block when any
// level is nonzero; true then.
bool codeBlock(const i16* slot, i16* levels, u8* dst, i32 dstStep, u32 qp) {
  u32 count;
  ownTransformQuant8x8Fwd_AVS(slot, levels, &count, qp, 1);
  if (count != 0) ownReconstructBlock8x8_AVS(levels, dst, dstStep, count, qp);
  return count != 0;
}

PrimStatus disassembleLumaIntra(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, i16** ppCoeff, u32* pModes,
                                u32* pCbp, u32 qp, u32 edgeFlags) {
  if (anyNull(pSrc, pDst, ppCoeff) || anyNull(*ppCoeff, pModes, pCbp)) return StatusNullPointer;
  if (qp > 63) return StatusParamOutOfBounds;
  i16* slot = *ppCoeff;
  u32 coded = 0;
  for (int k = 0; k < 4; ++k) {
    const u8* src = pSrc + (k & 1) * 8 + std::ptrdiff_t(k >> 1) * 8 * srcStep;
    u8* dst = lumaBlock(pDst, dstStep, k);
    const u32 flags = lumaBlockFlags(edgeFlags, k);
    u32 best = ~0u, chosen = 2, last = 8;
    for (u32 m = 0; m < 5; ++m) {
      if (!kLumaPredictors[m](dst, dstStep, flags)) continue;
      const u32 sad = subSad(src, srcStep, dst, dstStep, slot);
      if (sad < best) best = sad, chosen = m;
      last = m;
    }
    pModes[k] = chosen;
    if (chosen != last) {
      kLumaPredictors[chosen](dst, dstStep, flags);
      subSad(src, srcStep, dst, dstStep, slot);
    }
    if (codeBlock(slot, slot, dst, dstStep, qp)) {
      coded |= 1u << k;
      slot += 64;
    }
  }
  if (coded) *ppCoeff = slot;
  *pCbp = coded;
  return StatusOk;
}

PrimStatus disassembleChromaIntra(const u8* const* ppSrc, i32 srcStep, u8* const* ppDst, i32 dstStep, i16** ppCoeff,
                                  u32* pMode, u32* pCbp, u32 qp, u32 edgeFlags) {
  if (anyNull(ppSrc, ppDst) || anyNull(ppSrc[0], ppSrc[1], ppDst[0], ppDst[1]) || anyNull(ppCoeff) ||
      anyNull(*ppCoeff, pMode, pCbp))
    return StatusNullPointer;
  if (qp > 51) return StatusParamOutOfBounds;
  i16* const slot = *ppCoeff;
  const u32 flags = chromaBlockFlags(edgeFlags);
  u32 best = ~0u, chosen = 0, last = 8;
  for (u32 m = 0; m < 4; ++m) {
    kChromaPredictors[m](ppDst[0], dstStep, flags);
    if (!kChromaPredictors[m](ppDst[1], dstStep, flags)) continue;
    const u32 sad =
        subSad(ppSrc[0], srcStep, ppDst[0], dstStep, slot) + subSad(ppSrc[1], srcStep, ppDst[1], dstStep, slot + 64);
    if (sad < best) best = sad, chosen = m;
    last = m;
  }
  *pMode = chosen;
  if (chosen != last)
    for (int c = 0; c < 2; ++c) {
      kChromaPredictors[chosen](ppDst[c], dstStep, flags);
      subSad(ppSrc[c], srcStep, ppDst[c], dstStep, slot + 64 * c);
    }
  // U in place; V moves up into the first slot when U is not coded.
  const bool u = codeBlock(slot, slot, ppDst[0], dstStep, qp);
  i16* const vLevels = u ? slot + 64 : slot;
  const bool v = codeBlock(slot + 64, vLevels, ppDst[1], dstStep, qp);
  const u32 coded = u32(u) | u32(v) << 1;
  if (coded) *ppCoeff = v ? vLevels + 64 : slot + 64;
  *pCbp = coded;
  return StatusOk;
}

}  // namespace
}  // namespace oxavc::avs

OXAVC_EXPORT(oxaiDisassembleLumaIntra_AVS_16s8u_C1R, oxavc::avs::disassembleLumaIntra)
OXAVC_EXPORT(oxaiDisassembleChroma420Intra_AVS_16s8u_C1R, oxavc::avs::disassembleChromaIntra)
