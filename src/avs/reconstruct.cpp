// AVS macroblock reconstruction (AVS Part 2, 9.5 to 9.7): intra prediction of each 8x8 block where
// the macroblock is intra, then the residual of every coded block added in place. Coded blocks take
// the next 64 levels of the caller's coefficient stream in block order.
#include "avs/intra.h"
#include "avs/inverse.h"
#include "frame/export.h"

namespace oxavc::avs {
namespace {

// The levels of the blocks that a call consumes, and the counts by block number.
struct Residuals {
  i16* levels;
  const u32* counts;
  u32 coded, qp;

  // Adds block k's residual if it is coded.
  void add(int k, u8* block, i32 step) {
    if (!(coded >> k & 1)) return;
    ownReconstructBlock8x8_AVS(levels, block, step, counts[k], qp);
    levels += 64;
  }
};

// The checks that all four share, in order after the sample pointers: the coefficient pointer, the
// mode array, and the counts when a block is coded; then QP.
PrimStatus check(i16* const* levels, const void* modes, const u32* counts, u32 coded, u32 maximumQp, u32 qp) {
  if (anyNull(*levels, modes) || (coded != 0 && counts == nullptr)) return StatusNullPointer;
  return qp > maximumQp ? StatusParamOutOfBounds : StatusOk;
}

PrimStatus reconstructLumaInter(i16** ppSrc, u8* pSrcDst, i32 step, const u32* pNumCoeffs, u8 cbp, u32 qp) {
  if (anyNull(ppSrc, pSrcDst)) return StatusNullPointer;
  const u32 coded = cbp & 15u;
  if (const PrimStatus s = check(ppSrc, ppSrc, pNumCoeffs, coded, 63, qp)) return s;
  Residuals r{*ppSrc, pNumCoeffs, coded, qp};
  for (int k = 0; k < 4; ++k) r.add(k, lumaBlock(pSrcDst, step, k), step);
  *ppSrc = r.levels;
  return StatusOk;
}

// Blocks in the order U, V, U 8 rows lower, V 8 rows lower.
PrimStatus reconstructChromaInter(i16** ppSrc, u8* pU, u8* pV, i32 step, const u32* pNumCoeffs, u8 cbp, u32 qp) {
  if (anyNull(ppSrc, pU, pV)) return StatusNullPointer;
  const u32 coded = cbp & 15u;
  if (const PrimStatus s = check(ppSrc, ppSrc, pNumCoeffs, coded, 51, qp)) return s;
  Residuals r{*ppSrc, pNumCoeffs, coded, qp};
  for (int k = 0; k < 4; ++k) r.add(k, (k & 1 ? pV : pU) + std::ptrdiff_t(k >> 1) * 8 * step, step);
  *ppSrc = r.levels;
  return StatusOk;
}

PrimStatus reconstructLumaIntra(i16** ppSrc, u8* pSrcDst, i32 step, const u32* pModes, const u32* pNumCoeffs, u8 cbp,
                                u32 qp, u32 edgeFlags) {
  if (anyNull(ppSrc, pSrcDst)) return StatusNullPointer;
  const u32 coded = cbp & 15u;
  if (const PrimStatus s = check(ppSrc, pModes, pNumCoeffs, coded, 63, qp)) return s;
  Residuals r{*ppSrc, pNumCoeffs, coded, qp};
  int predicted = 1;
  for (int k = 0; k < 4; ++k) {
    u8* block = lumaBlock(pSrcDst, step, k);
    predicted &= kLumaPredictors[pModes[k] & 7](block, step, lumaBlockFlags(edgeFlags, k));
    r.add(k, block, step);
  }
  *ppSrc = r.levels;
  return predicted ? StatusOk : StatusIntraNeighbourMissing;
}

PrimStatus reconstructChromaIntra(i16** ppSrc, u8* pU, u8* pV, i32 step, u32 mode, const u32* pNumCoeffs, u8 cbp,
                                  u32 qp, u32 edgeFlags) {
  if (anyNull(ppSrc, pU, pV)) return StatusNullPointer;
  const u32 coded = cbp & 3u;
  if (const PrimStatus s = check(ppSrc, ppSrc, pNumCoeffs, coded, 51, qp)) return s;
  Residuals r{*ppSrc, pNumCoeffs, coded, qp};
  const IntraPredictor predict = kChromaPredictors[mode & 3];
  const u32 flags = chromaBlockFlags(edgeFlags);
  int predicted = predict(pU, step, flags);
  r.add(0, pU, step);
  predicted &= predict(pV, step, flags);
  r.add(1, pV, step);
  *ppSrc = r.levels;
  return predicted ? StatusOk : StatusIntraNeighbourMissing;
}

}  // namespace
}  // namespace oxavc::avs

OXAVC_EXPORT(oxaiReconstructLumaInter_AVS_16s8u_C1R, oxavc::avs::reconstructLumaInter)
OXAVC_EXPORT(oxaiReconstructChromaInter_AVS_16s8u_C1R, oxavc::avs::reconstructChromaInter)
OXAVC_EXPORT(oxaiReconstructLumaIntra_AVS_16s8u_C1R, oxavc::avs::reconstructLumaIntra)
OXAVC_EXPORT(oxaiReconstructChromaIntra_AVS_16s8u_C1R, oxavc::avs::reconstructChromaIntra)
