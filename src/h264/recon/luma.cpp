// 8-bit luma macroblock reconstruction in place: inter residuals (4x4 and 8x8, flat or scaled, with
// transform bypass) and the intra forms (Intra_4x4, Intra_8x8, Intra_16x16; whole and half
// macroblocks), which predict and add block by block in decoding order.
#include "frame/export.h"
#include "h264/recon/blocks.h"
#include "h264/recon/dc.h"
#include "h264/recon/intra_predict.h"

namespace oxavc::h264 {
namespace {

inline Rows<u8> block4x4(Rows<u8> mb, int k) { return Rows<u8>{mb[kBlockY[k]] + kBlockX[k], mb.step}; }
inline Rows<u8> block8x8(Rows<u8> mb, int b) { return Rows<u8>{mb[8 * (b >> 1)] + 8 * (b & 1), mb.step}; }
inline Rows<const u8> in(Rows<u8> rows) { return Rows<const u8>{rows.base, rows.step}; }

// The predictors by mode (0..8), inlined into the walks so that their state stays in registers.
[[gnu::always_inline]] inline u32 predict4x4(Rows<u8> block, u32 mode, u32 avail) {
  switch (mode) {
    case 0: return predictIntra4x4<0>(block, avail);
    case 1: return predictIntra4x4<1>(block, avail);
    case 2: return predictIntra4x4<2>(block, avail);
    case 3: return predictIntra4x4<3>(block, avail);
    case 4: return predictIntra4x4<4>(block, avail);
    case 5: return predictIntra4x4<5>(block, avail);
    case 6: return predictIntra4x4<6>(block, avail);
    case 7: return predictIntra4x4<7>(block, avail);
    default: return predictIntra4x4<8>(block, avail);
  }
}
// An 8x8 block's filtered references and prediction, one function for each mode: the references
// and the rows of a direction take most registers, which the walk's own state would otherwise spill.
// With the top, the left and the corner present, as inside a picture, the filter has nothing to mend.
template <int Mode>
[[gnu::noinline]] void filterAndPredict8x8(Rows<u8> block, u32 avail) {
  withGroupsPresent<kAvailTop | kAvailLeft | kAvailCorner>(
      avail, [&](u32 a) __attribute__((always_inline)) {
        ownPredictIntra8x8Mode<Mode>(block, a, filterRef8x8<Mode>(in(block), a));
      });
}
constexpr void (*kFilterAndPredict8x8[9])(Rows<u8>, u32) = {
    filterAndPredict8x8<0>, filterAndPredict8x8<1>, filterAndPredict8x8<2>,
    filterAndPredict8x8<3>, filterAndPredict8x8<4>, filterAndPredict8x8<5>,
    filterAndPredict8x8<6>, filterAndPredict8x8<7>, filterAndPredict8x8<8>};

// ---------------------------------------------------------------------------------------------
// Inter residuals.

// Walks the coded 4x4 blocks in horizontal pairs: `pair(k, coefficients)` for coded neighbours k and
// k + 1, `single(k, coefficients)` for a lone one; returns the cursor behind what they took.
template <class Pair, class Single>
i16* walkPairs(u32 coded, i16* cursor, Pair pair, Single single) {
  // Only the pairs with levels: bit k (k even) of `pairs` says that block k or k + 1 has them.
  for (u32 pairs = (coded | coded >> 1) & 0x5555; pairs; pairs &= pairs - 1) {
    const int k = __builtin_ctz(pairs);
    const u32 bits = coded >> k & 3;
    if (bits == 3 && pair(k, cursor)) {
      cursor += 32;
      continue;
    }
    for (int b = k; b < k + 2; ++b)
      if (bits >> (b - k) & 1) single(b, cursor), cursor += 16;
  }
  return cursor;
}

PrimStatus interFlat(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, u32 codedBlockMask, i32 QP) {
  if (anyNull(ppCoeff, pSrcDst) || !*ppCoeff) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  const u32 coded = codedBlockMask >> 1 & 0xffff;
  if (!coded) return StatusOk;
  const Rows<u8> mb{pSrcDst, srcDstStep};
  *ppCoeff = walkPairs(
      coded, *ppCoeff,
      [&](int k, const i16* c) {
        ownReconstructBlock4x4Flat<2, false>(in(block4x4(mb, k)), block4x4(mb, k), c, nullptr, QP);
        return true;
      },
      [&](int k, const i16* c) {
        ownReconstructBlock4x4Flat<1, false>(in(block4x4(mb, k)), block4x4(mb, k), c, nullptr, QP);
      });
  return StatusOk;
}

PrimStatus inter4x4(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, u32 codedBlockMask, i32 QP, const i16* pLevelScale,
                    u8 bypass) {
  if (anyNull(ppCoeff, pSrcDst) || !*ppCoeff || !pLevelScale) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  const u32 coded = codedBlockMask >> 1 & 0xffff;
  if (!coded) return StatusOk;
  const Rows<u8> mb{pSrcDst, srcDstStep};
  const ScaleTerms terms = scaleTerms4x4(QP);
  const bool bypassed = bypass && QP == 0;
  *ppCoeff = walkPairs(
      coded, *ppCoeff,
      [&](int k, i16* c) {
        if (!bypassed)
          ownReconstructBlocks4x4Scaled<2>(in(block4x4(mb, k)), c, pLevelScale, nullptr, block4x4(mb, k), terms);
        return !bypassed;
      },
      [&](int k, i16* c) {
        const Rows<u8> block = block4x4(mb, k);
        if (bypassed) ownAddResidual4x4(in(block), block, c);
        else ownReconstructBlocks4x4Scaled<1>(in(block), c, pLevelScale, nullptr, block, terms);
      });
  return StatusOk;
}

PrimStatus inter8x8(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, u32 codedBlockMask, i32 QP, const i16* pLevelScale,
                    u8 bypass) {
  if (anyNull(ppCoeff, pSrcDst) || !*ppCoeff || !pLevelScale) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  if (!(codedBlockMask & 0xffff)) return StatusOk;
  const Rows<u8> mb{pSrcDst, srcDstStep};
  const ScaleTerms terms = scaleTerms8x8(QP);
  i16* cursor = *ppCoeff;
  for (u32 coded = codedBlockMask & 15; coded; coded &= coded - 1) {
    const Rows<u8> block = block8x8(mb, __builtin_ctz(coded));
    if (bypass && QP == 0) ownAddResidualBypass8x8(block, cursor);
    else if (QP < 36) ownReconstructBlock8x8Scaled<true>(block, cursor, pLevelScale, terms);
    else ownReconstructBlock8x8Scaled<false>(block, cursor, pLevelScale, terms);
    cursor += 64;
  }
  *ppCoeff = cursor;
  return StatusOk;
}

// ---------------------------------------------------------------------------------------------
// Intra_4x4: predict and add block by block. `residual(block, coefficients)` adds one coded block.
// A mode outside 0..8 at block k, where the form tests modes as it goes, ends the call with blocks
// 0..k-1 written and the cursor unmoved.

// Forms that have tested every mode beforehand pass Checked false.
template <bool Checked = true, class Residual>
PrimStatus intra4x4Blocks(i16** ppCoeff, Rows<u8> mb, const i32* modes, u32 coded, int blocks, u32 edges,
                          Residual residual) {
  i16* cursor = *ppCoeff;
  u32 fallback = 0;
  const u8* avail = kAvail4x4ByEdges[edgeIndex(edges)].data();
  for (int k = 0; k < blocks; ++k) {
    if (Checked && u32(modes[k]) > 8) return StatusParamOutOfBounds;
    const Rows<u8> block = block4x4(mb, k);
    fallback |= predict4x4(block, u32(modes[k]), avail[k]);
    if (coded >> k & 1) {
      residual(block, cursor);
      cursor += 16;
    }
  }
  *ppCoeff = cursor;
  return fallback ? StatusIntraFallback : StatusOk;
}

// The scaled forms' residual: transform bypass adds the coefficients as they are (coefficient 0
// is its own DC), else LevelScale dequantisation; neither accumulates along rows or columns.
auto scaledResidual4x4(const i16* pLevelScale, i32 QP, u8 bypass) {
  return [pLevelScale, terms = scaleTerms4x4(QP), bypassed = bypass && QP == 0](Rows<u8> block, i16* coeffs) {
    if (bypassed) ownAddResidualBypass4x4(in(block), coeffs, coeffs, block, true);
    else ownReconstructBlocks4x4Scaled<1>(in(block), coeffs, pLevelScale, nullptr, block, terms);
  };
}

PrimStatus intraFlat(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, const i32* pModes, u32 codedBlockMask, u32 QP,
                     u8 edgeFlags) {
  if (anyNull(ppCoeff, pSrcDst, pModes) || !*ppCoeff) return StatusNullPointer;
  if (QP > 51) return StatusParamOutOfBounds;
  if (anyModeAbove(pModes, 16, 8)) return StatusParamOutOfBounds;
  return intra4x4Blocks<false>(ppCoeff, Rows<u8>{pSrcDst, srcDstStep}, pModes, codedBlockMask >> 1, 16, edgeFlags,
                               [qp = int(QP)](Rows<u8> block, i16* coeffs) {
                                 ownReconstructBlock4x4Flat<1, false>(in(block), block, coeffs, nullptr, qp);
                               });
}

PrimStatus intraHalfFlat(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, const i32* pModes, u32 codedBlockMask, u32 QP,
                         u8 edgeFlags) {
  if (anyNull(ppCoeff, pSrcDst, pModes) || !*ppCoeff) return StatusNullPointer;
  if (srcDstStep < 1) return StatusStepTooSmall;
  if (QP > 51) return StatusParamOutOfBounds;
  return intra4x4Blocks(ppCoeff, Rows<u8>{pSrcDst, srcDstStep}, pModes, codedBlockMask, 8, edgeFlags,
                        [qp = int(QP)](Rows<u8> block, i16* coeffs) {
                          ownDequantTransformAddFlat4x4(in(block), coeffs, nullptr, block, qp, true);
                        });
}

PrimStatus intraHalf4x4(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, const i32* pModes, u32 codedBlockMask, u32 QP,
                        u8 edgeFlags, const i16* pLevelScale, u8 bypassFlag) {
  if (anyNull(ppCoeff, pSrcDst, pModes) || !*ppCoeff || !pLevelScale) return StatusNullPointer;
  if (QP > 51) return StatusParamOutOfBounds;
  if (anyModeAbove(pModes, 8, 8)) return StatusParamOutOfBounds;
  return intra4x4Blocks<false>(ppCoeff, Rows<u8>{pSrcDst, srcDstStep}, pModes, codedBlockMask, 8, edgeFlags,
                               scaledResidual4x4(pLevelScale, i32(QP), bypassFlag));
}

PrimStatus intra4x4(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, const i32* pPredModes, u32 codedBlockMask, i32 QP,
                    u8 edgeFlags, const i16* pLevelScale, u8 bypass) {
  if (anyNull(ppCoeff, pSrcDst, pPredModes) || !*ppCoeff || !pLevelScale) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  return intra4x4Blocks(ppCoeff, Rows<u8>{pSrcDst, srcDstStep}, pPredModes, codedBlockMask >> 1, 16, edgeFlags,
                        scaledResidual4x4(pLevelScale, QP, bypass));
}

// ---------------------------------------------------------------------------------------------
// Intra_8x8: filtered references, prediction and the 8x8 residual, block by block.

PrimStatus intra8x8Blocks(i16** ppCoeff, Rows<u8> mb, const i32* modes, u32 coded, int blocks, u32 edges, i32 QP,
                          const i16* pLevelScale, u8 bypass) {
  const ScaleTerms terms = scaleTerms8x8(QP);
  i16* cursor = *ppCoeff;
  const u8* availability = kAvail8x8ByEdges[edgeIndex(edges)].data();
  for (int b = 0; b < blocks; ++b) {
    if (u32(modes[b]) > 8) return StatusParamOutOfBounds;
    const Rows<u8> block = block8x8(mb, b);
    const u32 avail = availability[b];
    kFilterAndPredict8x8[u32(modes[b])](block, avail);
    if (coded >> b & 1) {
      if (bypass && QP == 0) ownAddResidualBypass8x8(block, cursor);
      else if (QP < 36) ownReconstructBlock8x8Scaled<true>(block, cursor, pLevelScale, terms);
      else ownReconstructBlock8x8Scaled<false>(block, cursor, pLevelScale, terms);
      cursor += 64;
    }
  }
  *ppCoeff = cursor;
  return StatusOk;
}

PrimStatus intra8x8(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, const i32* pPredModes, u32 codedBlockMask, i32 QP,
                    u8 edgeFlags, const i16* pLevelScale, u8 bypass) {
  if (anyNull(ppCoeff, pSrcDst, pPredModes) || !*ppCoeff || !pLevelScale) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  return intra8x8Blocks(ppCoeff, Rows<u8>{pSrcDst, srcDstStep}, pPredModes, codedBlockMask, 4, edgeFlags, QP,
                        pLevelScale, bypass);
}

PrimStatus intraHalf8x8(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, const i32* pModes, u32 codedBlockMask, u32 QP,
                        u8 edgeFlags, const i16* pLevelScale, u8 bypassFlag) {
  if (anyNull(ppCoeff, pSrcDst, pModes) || !*ppCoeff || !pLevelScale) return StatusNullPointer;
  if (QP > 51) return StatusParamOutOfBounds;
  return intra8x8Blocks(ppCoeff, Rows<u8>{pSrcDst, srcDstStep}, pModes, codedBlockMask, 2, edgeFlags, i32(QP),
                        pLevelScale, bypassFlag);
}

// ---------------------------------------------------------------------------------------------
// Intra_16x16: the whole prediction first, then the DC block and the sixteen residuals.

// The mode tests of both forms: a mode needing a missing neighbour, or beyond 3.
PrimStatus check16x16Mode(u32 mode, u32 edges) {
  if (mode > 3) return StatusParamOutOfBounds;
  return kNeeds16x16[mode] & edges ? StatusIntraNeighbourMissing : StatusOk;
}

// The sixteen residuals after the DC block, in horizontal pairs: `pair(block, coefficients, dc)` for
// two coded neighbours, `single(block, coefficients, dc)` for a lone one, the DC-only add for the
// others; returns the cursor behind what they took.
template <class Pair, class Single>
i16* residual16x16(Rows<u8> mb, u32 ac, i16* cursor, const i16* dc, Pair pair, Single single) {
  if (!ac) {
    addDcOnly16x16(mb, dc);
    return cursor;
  }
  for (int k = 0; k < 16; k += 2) {
    const Rows<u8> left = block4x4(mb, k), right = block4x4(mb, k + 1);
    const i16* pairDc = dc + kRaster[k];
    switch (ac >> k & 3) {
      case 3:
        pair(left, cursor, pairDc);
        cursor += 32;
        break;
      case 1:
        single(left, cursor, pairDc);
        addDcOnly<1>(in(right), right, pairDc[1], pairDc[1]);
        cursor += 16;
        break;
      case 2:
        addDcOnly<1>(in(left), left, pairDc[0], pairDc[0]);
        single(right, cursor, pairDc + 1);
        cursor += 16;
        break;
      default: addDcOnly<2>(in(left), left, pairDc[0], pairDc[1]);
    }
  }
  return cursor;
}

PrimStatus intra16x16Flat(i16** ppCoeff, u8* pSrcDst, i32 srcDstStep, i32 predMode16x16, u32 codedBlockMask, i32 QP,
                          u8 edgeFlags) {
  if (anyNull(ppCoeff, pSrcDst) || !*ppCoeff) return StatusNullPointer;
  if (u32(QP) > 51) return StatusParamOutOfBounds;
  if (const PrimStatus status = check16x16Mode(u32(predMode16x16), edgeFlags)) return status;
  const Rows<u8> mb{pSrcDst, srcDstStep};
  predictIntra16x16(mb, predMode16x16, edgeFlags);
  if (!(codedBlockMask & 0x1ffff)) return StatusOk;
  i16* cursor = *ppCoeff;
  alignas(16) i16 zeros[16] = {};
  const i16* dc = zeros;
  if (codedBlockMask & 1) {
    int scale, shift;
    lumaDcFlatTerms(QP, scale, shift);
    ownTransformDequantLumaDc(cursor, scale, shift, shift, 0);
    dc = cursor;
    cursor += 16;
  }
  *ppCoeff = residual16x16(
      mb, codedBlockMask >> 1 & 0xffff, cursor, dc,
      [QP](Rows<u8> b, const i16* c, const i16* d) { ownReconstructBlock4x4Flat<2, true>(in(b), b, c, d, QP); },
      [QP](Rows<u8> b, const i16* c, const i16* d) { ownReconstructBlock4x4Flat<1, true>(in(b), b, c, d, QP); });
  return StatusOk;
}

PrimStatus intra16x16Scaled(i16** ppCoeffs, u8* pSrcDst, i32 srcDstStep, u32 mode, u32 codedBlockMask, u32 QP,
                            u8 edgeFlags, const i16* pLevelScale, u8 bypassFlag) {
  if (anyNull(ppCoeffs, pSrcDst) || !*ppCoeffs || !pLevelScale) return StatusNullPointer;
  if (QP > 51) return StatusParamOutOfBounds;
  if (const PrimStatus status = check16x16Mode(mode, edgeFlags)) return status;
  const Rows<u8> mb{pSrcDst, srcDstStep};
  predictIntra16x16(mb, int(mode), edgeFlags);
  if (!(codedBlockMask & 0x1ffff)) return StatusOk;
  const bool bypassed = bypassFlag && QP == 0;
  i16* cursor = *ppCoeffs;
  alignas(16) i16 zeros[16] = {};
  const i16* dc = zeros;
  if (codedBlockMask & 1) {
    if (!bypassed) {
      int rounding, shiftRight, shiftLeft;
      lumaDcScaledTerms(int(QP), rounding, shiftRight, shiftLeft);
      ownTransformDequantLumaDc(cursor, pLevelScale[0], rounding, shiftRight, shiftLeft);
    }
    dc = cursor;
    cursor += 16;
  }
  if (!bypassed) {
    const ScaleTerms terms = scaleTerms4x4(int(QP));
    *ppCoeffs = residual16x16(
        mb, codedBlockMask >> 1 & 0xffff, cursor, dc,
        [&](Rows<u8> b, i16* c, const i16* d) { ownReconstructBlocks4x4Scaled<2>(in(b), c, pLevelScale, d, b, terms); },
        [&](Rows<u8> b, i16* c, const i16* d) {
          ownReconstructBlocks4x4Scaled<1>(in(b), c, pLevelScale, d, b, terms);
        });
    return StatusOk;
  }
  for (int k = 0; k < 16; ++k) {
    const Rows<u8> block = block4x4(mb, k);
    const bool coded = codedBlockMask >> (k + 1) & 1;
    ownAddResidualBypass4x4(in(block), coded ? cursor : nullptr, dc + kRaster[k], block, coded);
    if (coded) cursor += 16;
  }
  *ppCoeffs = cursor;
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiReconstructLumaInterMB_H264_16s8u_C1R, interFlat)
OXAVC_EXPORT(oxaiReconstructLumaInter4x4MB_H264_16s8u_C1R, inter4x4)
OXAVC_EXPORT(oxaiReconstructLumaInter8x8MB_H264_16s8u_C1R, inter8x8)
OXAVC_EXPORT(oxaiReconstructLumaIntraMB_H264_16s8u_C1R, intraFlat)
OXAVC_EXPORT(oxaiReconstructLumaIntraHalfMB_H264_16s8u_C1R, intraHalfFlat)
OXAVC_EXPORT(oxaiReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R, intraHalf4x4)
OXAVC_EXPORT(oxaiReconstructLumaIntra4x4MB_H264_16s8u_C1R, intra4x4)
OXAVC_EXPORT(oxaiReconstructLumaIntra8x8MB_H264_16s8u_C1R, intra8x8)
OXAVC_EXPORT(oxaiReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R, intraHalf8x8)
OXAVC_EXPORT(oxaiReconstructLumaIntra16x16MB_H264_16s8u_C1R, intra16x16Flat)
OXAVC_EXPORT(oxaiReconstructLumaIntra_16x16MB_H264_16s8u_C1R, intra16x16Scaled)

}  // namespace oxavc::h264
