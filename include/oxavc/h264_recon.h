/** @file
 *  H.264 intra prediction and reconstruction.
 *
 *  Blocks are predicted and reconstructed in place in the caller's plane. Coefficient blocks are in
 *  raster order of their matrices (entry 4i + j or 8i + j: vertical frequency i, horizontal j), the
 *  scan already undone. Nothing needs alignment. The 8-bit prediction entries take an IntraAvailFlags
 *  word: 1 the row above, 2 the column to the left, 32 the sample above-left, 64 the samples
 *  above-right are available (set = may be read); other bits are ignored. A neighbour not marked
 *  available is never read. */
#ifndef OXAVC_H264_RECON_H
#define OXAVC_H264_RECON_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @name Intra prediction of one 8-bit block
 *  Writes the intra prediction of a 4x4 luma (H.264 8.3.1.2), 16x16 luma (8.3.3) or 8x8 chroma block
 *  of 4:2:0 (8.3.4) over the block at @p pSrcDst, from the neighbours around it in the same plane:
 *  the row above (4x4: and the four samples above-right), the column to the left and the sample
 *  above-left, each read only where @p availability marks it available. Writes exactly the block.
 *  4x4 modes are Intra4x4PredMode 0..8; 16x16 modes Intra16x16PredMode (0 vertical, 1 horizontal,
 *  2 DC, 3 plane); chroma modes intra_chroma_pred_mode (0 DC, 1 horizontal, 2 vertical, 3 plane).
 *
 *  4x4: missing samples above-right repeat the last sample above; DC uses the sides present (128
 *  with neither); a missing row above, column or corner that another mode reads is replaced by
 *  128 and the block is predicted from it with the mode's formula, which the call reports with
 *  ::StatusIntraFallback. With the row above missing and the above-right present, modes 3 and 7 use
 *  128 for the row above and the real samples above-right. The 16x16 and chroma forms never
 *  substitute: DC uses what is present (128 with neither side), the other modes refuse.
 *  @param pSrcDst the block's top-left sample  @param srcDstStep row step in bytes (may be negative,
 *  except for chroma)  @param mode the prediction mode  @param availability IntraAvailFlags
 *  @retval StatusOk the block is predicted
 *  @retval StatusIntraFallback (4x4) the block is predicted with 128 for a missing neighbour
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @retval StatusStepTooSmall (chroma) @p srcDstStep is below 8; tested before the mode
 *  @retval StatusParamOutOfBounds the mode is outside its range (unsigned compare)
 *  @retval StatusIntraNeighbourMissing (16x16, chroma) vertical without the row above, horizontal
 *  without the left column, plane without either or the corner
 *  On an error nothing is written.
 *  @{ */
OXAVC_API PrimStatus oxaiPredictIntra_4x4_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t mode,
                                                       int32_t availability);
OXAVC_API PrimStatus oxaiPredictIntra_16x16_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t mode,
                                                         int32_t availability);
OXAVC_API PrimStatus oxaiPredictIntraChroma8x8_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t mode,
                                                            int32_t availability);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
