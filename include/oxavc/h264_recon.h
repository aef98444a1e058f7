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

/** One plane of a high bit depth macroblock reconstruction (luma, or one chroma component). */
typedef struct ReconstructHighParams_32s16u {
  int32_t** ppCoeff;          /**< the coefficient cursor: address of the pointer to the next coefficient */
  uint16_t* pSrcDst;          /**< sample (0, 0) of the macroblock (or component block), in place */
  int32_t srcDstStep;         /**< row step in samples */
  uint32_t cbp;               /**< coded-block bits (see each entry) */
  int32_t QP;                 /**< QP' of the plane, with the bit-depth offset 6 (bitDepth - 8) */
  const int16_t* pLevelScale; /**< LevelScale4x4 (16) or LevelScale8x8 (64) values of QP' % 6, raster order */
  uint32_t bypass;            /**< transform bypass when non-zero and QP' is 0 */
  int32_t bitDepth;           /**< bits per sample; results are clipped to 0..2^bitDepth - 1 */
} ReconstructHighParams_32s16u;

/** One 8-bit chroma component of a 4:2:2 macroblock reconstruction. */
typedef struct ReconstructHighParams_16s8u {
  int16_t** ppCoeff;          /**< the coefficient cursor */
  uint8_t* pSrcDst;           /**< sample (0, 0) of the component's 8x16 block, in place */
  int32_t srcDstStep;         /**< row step in bytes */
  uint32_t cbp;               /**< bit 0 DC block, bits 1..8 AC blocks 0..7 */
  int32_t QP;                 /**< the component's chroma QP, 0..39 */
  const int16_t* pLevelScale; /**< LevelScale4x4 values of QP % 6 */
  uint32_t bypass;            /**< transform bypass when non-zero and QP is 0 */
} ReconstructHighParams_16s8u;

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
 *  @param pSrcDst the block's top-left sample
 *  @param srcDstStep row step in bytes (may be negative,
 *  except for chroma)
 *  @param mode the prediction mode
 *  @param availability IntraAvailFlags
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

/** @name Flat 4x4 dequantisation and inverse transform of one block
 *  Main-profile dequantisation (8.5.12.1 with flat weights: c x normAdjust4x4(QP % 6) << QP / 6, the low
 *  16 bits kept) and the 4x4 inverse transform (8.5.12.2). The DC is *@p pDC when given (already
 *  dequantised), else coefficient 0 dequantised. Without AC every residual is (DC + 32) >> 6, formed
 *  without overflow.
 *
 *  oxaiDequantTransformResidualAndAdd_H264_16s_C1I reads the 4x4 prediction at @p pPred, writes
 *  clip(pred + residual, 0, 255) to @p pDst (prediction rows are all read first, so the two may be one
 *  block) and, with AC, the 16 residual values over @p pSrcDst; its transform saturates every 16-bit
 *  sum. Without AC and with @p pDC, @p pSrcDst is not read and may be null.
 *  oxaiDequantTransformResidual_H264_16s_C1I replaces the block, whose rows are @p srcDstStep bytes
 *  apart (row r at coefficient r x (srcDstStep / 2)), by its residual; its sums wrap in 16 bits.
 *  @retval StatusNullPointer @p pPred or @p pDst (then @p pSrcDst when it is read) is null
 *  @retval StatusParamOutOfBounds @p QP is outside 0..51 (unsigned compare)
 *  @retval StatusStepTooSmall @p srcDstStep is below 8 (tested after QP)
 *  On an error nothing is written.
 *  @{ */
OXAVC_API PrimStatus oxaiDequantTransformResidualAndAdd_H264_16s_C1I(const uint8_t* pPred, int16_t* pSrcDst,
                                                                     const int16_t* pDC, uint8_t* pDst,
                                                                     int32_t predStep, int32_t dstStep, int32_t QP,
                                                                     int32_t hasAC);
OXAVC_API PrimStatus oxaiDequantTransformResidual_H264_16s_C1I(int16_t* pSrcDst, int32_t srcDstStep, const int16_t* pDC,
                                                               int32_t hasAC, int32_t QP);
/** @} */

/** Reconstructs one 4x4 block of an SP or SI macroblock (8.6.1): levels and prediction meet in the
 *  transform domain and are requantised with @p QS.
 *  With q = @p QS when @p isSwitching is non-zero and @p QP otherwise, each coefficient is
 *  s = p + ((c x A x (normAdjust4x4(q % 6) << q / 6)) >> 6) (A 16, 25 or 20 by position class; products
 *  wrap modulo 2^32), or s = p for AC positions when @p hasAC is 0; coefficient 0 is *@p pDC instead
 *  where @p pDC is given (already dequantised, as from the SP chroma DC operation). s is requantised
 *  and dequantised with QS, inverse-transformed with 16-bit sums, and each sample clipped to 0..255.
 *  For SI and switching SP the level is added before the requantisation, which departs from 8.6.2
 *  where the rounding of the requantisation falls differently.
 *  @param pSrcDst the 16 levels in; the 16 samples (0..255) out, raster order
 *  @param pPredCoeffs the 16 unscaled coefficients of the forward core transform of the prediction
 *  @param pDC the dequantised DC coefficient, or null to take coefficient 0 from the levels
 *  @param hasAC 0 where the block has no AC levels
 *  @param QP the quantiser parameter of the levels, 0..51
 *  @param QS the requantisation parameter, 0..51
 *  @param isSwitching non-zero for SI and switching SP blocks, whose levels are dequantised with QS
 *  @retval StatusNullPointer @p pSrcDst or @p pPredCoeffs is null
 *  @retval StatusParamOutOfBounds @p QS is outside 0..51, or @p QP is while @p isSwitching is 0
 *  On an error nothing is written. */
OXAVC_API PrimStatus oxaiDequantTransformResidual_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pPredCoeffs,
                                                                    const int16_t* pDC, int32_t hasAC, int32_t QP,
                                                                    int32_t QS, int32_t isSwitching);

/** @name 8x8 dequantisation
 *  Scales 64 levels in place with LevelScale8x8 (8.5.13.1): with p = level x pLevelScale[k],
 *  (p + 2^(5 - qpPer)) >> (6 - qpPer) for @p qpPer below 6, else p << (qpPer - 6). The 32-bit form takes
 *  QP'/6 up to 14 and wraps modulo 2^32; the 16-bit form takes QP/6 up to 8, saturates rounded results to
 *  16 bits and keeps the low 16 bits of the product before a left shift.
 *  @param pSrcDst 64 levels in raster order, replaced by the scaled values
 *  @param qpPer QP / 6
 *  @param pLevelScale 64 LevelScale8x8 values for QP % 6
 *  @retval StatusNullPointer @p pSrcDst or @p pLevelScale is null
 *  @retval StatusBadQuantiser @p qpPer is above 14 (32-bit) or 8 (16-bit), unsigned compare
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInvLuma8x8_H264_32s_C1I(int32_t* pSrcDst, int32_t qpPer, const int16_t* pLevelScale);
OXAVC_API PrimStatus oxaiQuantLuma8x8Inv_H264_16s_C1I(int16_t* pSrcDst, int32_t qpPer, const int16_t* pLevelScale);
/** @} */

/** @name LevelScale 4x4 dequantisation, inverse transform and prediction add
 *  Scales the 16 coefficients with @p pLevelScale (or, when null, flat LevelScale4x4 of QP % 6) by
 *  8.5.12.1, puts *@p pDC (already dequantised) in place of coefficient 0 where given, inverse-
 *  transforms, writes the 16 residual values over @p pSrcDst and clip(pred + r) to @p pDst. Only bit 0
 *  of @p acFlag counts: clear, every sample gets (DC + 32) >> 6 (DC = *pDC or coefficient 0 scaled) and
 *  @p pSrcDst is not written. Steps are bytes; prediction rows are all read first.
 *  16s: 8-bit samples; the scaled values and every transform sum saturate to 16 bits; QP 0..51.
 *  32s: samples of @p bitDepth 9..14 bits in 16-bit storage; 32-bit arithmetic that wraps; QP' 0..87.
 *  @retval StatusNullPointer @p pPred, @p pDst or @p pSrcDst is null
 *  @retval StatusParamOutOfBounds QP above its bound (unsigned compare), or @p bitDepth outside 9..14
 *  On an error nothing is read or written.
 *  @{ */
OXAVC_API PrimStatus oxaiTransformQuantInvAddPred4x4_H264_16s_C1IR(const uint8_t* pPred, int32_t predStep,
                                                                   int16_t* pSrcDst, const int16_t* pDC, uint8_t* pDst,
                                                                   int32_t dstStep, int32_t QP, int32_t acFlag,
                                                                   const int16_t* pLevelScale);
OXAVC_API PrimStatus oxaiTransformQuantInvAddPred4x4_H264_32s_C1IR(const uint16_t* pPred, int32_t predStep,
                                                                   int32_t* pSrcDst, const int32_t* pDC, uint16_t* pDst,
                                                                   int32_t dstStep, int32_t QP, int32_t acFlag,
                                                                   int32_t bitDepth, const int16_t* pLevelScale);
/** @} */

/** @name 4x4 inverse transform of scaled coefficients
 *  Writes the residual (x + 32) >> 6 of 8.5.12.2 of the 16 values at @p pSrc to @p pDst (which may be
 *  @p pSrc). 16s: every sum saturates to 16 bits; 32s: 32-bit arithmetic that wraps.
 *  @retval StatusNullPointer @p pSrc or @p pDst is null
 *  @{ */
OXAVC_API PrimStatus oxaiTransformResidual4x4Inv_H264_16s_C1(const int16_t* pSrc, int16_t* pDst);
OXAVC_API PrimStatus oxaiTransformResidual4x4Inv_H264_32s_C1(const int32_t* pSrc, int32_t* pDst);
/** @} */

/** @name 8x8 inverse transform and prediction add
 *  Inverse-transforms 64 scaled coefficients (8.5.13.2) and writes clip(pred + ((x + 32) >> 6)), as
 *  (64 pred + 32 + x) >> 6, to @p pDst; each row of the prediction is read before the same row of the
 *  destination is written, so the two may be one block. Steps are bytes and may be negative.
 *  16s8u: every sum saturates to 16 bits; the coefficients are not written.
 *  32s16u: 32-bit arithmetic that wraps; the 64 unrounded transform values replace the coefficients;
 *  samples are clipped to 0..(1 << bitDepth) - 1 (the shift count taken modulo 32) and to 0..65535.
 *  @retval StatusNullPointer @p pPred, the coefficients or @p pDst is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiTransformLuma8x8InvAddPred_H264_16s8u_C1R(const uint8_t* pPred, int32_t predStep,
                                                                   const int16_t* pSrc, uint8_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiTransformInvAddPredLuma8x8_H264_32s16u_C1R(const uint16_t* pPred, int32_t predStep,
                                                                    int32_t* pSrcDst, uint16_t* pDst, int32_t dstStep,
                                                                    int32_t bitDepth);
/** @} */

/** @name Inverse DC transforms with dequantisation
 *  Replace a block of DC levels by the dequantised DC values of its 4x4 blocks, in the same order:
 *  Intra_16x16 luma (16 values, raster order of the 4x4 blocks; 8.5.10), 4:2:0 chroma (4 values; 8.5.11)
 *  and 4:2:2 chroma (8 values, 2 wide and 4 high in raster order; 8.5.11 with QP + 3, which the 2x4
 *  forms add themselves). Results equal the standard's dcY and dcC wherever nothing saturates or wraps.
 *
 *  TransformDequant forms: flat weights from QP 0..51. The luma form transforms exactly and keeps the
 *  low 16 bits of the result; the chroma form keeps the low 16 bits of each transformed value.
 *  TransformQuantInv forms: @p pLevelScale points to LevelScale4x4(q % 6, 0, 0) for the QP q they scale
 *  with, or is null for flat weights. 16s forms: 16-bit levels, QP 0..39 (chroma) or 0..51 (luma); the
 *  luma form saturates every transform sum, the 2x4 form saturates its row stage and wraps its column
 *  stage, results saturate to 16 bits where they are shifted right. 32s forms: 32-bit levels, QP' up to
 *  75 (chroma) or 87 (luma), 32-bit arithmetic that wraps.
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @retval StatusParamOutOfBounds QP above the form's bound (unsigned compare)
 *  On an error the block is unchanged.
 *  @{ */
OXAVC_API PrimStatus oxaiTransformDequantLumaDC_H264_16s_C1I(int16_t* pSrcDst, int32_t QP);
OXAVC_API PrimStatus oxaiTransformDequantChromaDC_H264_16s_C1I(int16_t* pSrcDst, int32_t QP);
OXAVC_API PrimStatus oxaiTransformQuantInvChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, int32_t QP,
                                                                   const int16_t* pLevelScale);
OXAVC_API PrimStatus oxaiTransformQuantInvChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, int32_t QP,
                                                                   const int16_t* pLevelScale);
OXAVC_API PrimStatus oxaiTransformQuantInvChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, int32_t QP,
                                                                   const int16_t* pLevelScale);
OXAVC_API PrimStatus oxaiTransformQuantInvChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, int32_t QP,
                                                                   const int16_t* pLevelScale);
OXAVC_API PrimStatus oxaiTransformQuantInvLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, int32_t QP,
                                                                 const int16_t* pLevelScale);
OXAVC_API PrimStatus oxaiTransformQuantInvLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, int32_t QP,
                                                                 const int16_t* pLevelScale);
/** @} */

/** The 4:2:0 chroma DC of an SP or SI macroblock (8.6.1, 8.6.2): the levels, dequantised with
 *  q = @p QS when @p switchFlag is non-zero and @p QP otherwise, are added to the 2x2-transformed DC of
 *  the prediction, requantised and dequantised with @p QS, and transformed; the four results, ready for
 *  the DC pointer of oxaiDequantTransformResidual_SISP_H264_16s_C1I, replace the levels. The sum is
 *  formed before requantising, which departs from 8.6.2 where the rounding falls differently.
 *  @param pSrcDst the 4 DC levels in, the 4 DC values out
 *  @param pDCPredict the 4 DC coefficients of
 *  the forward core transforms of the component's four prediction blocks, raster order
 *  @param QP the quantiser parameter of the levels, 0..51
 *  @param QS the requantisation parameter, 0..51
 *  @param switchFlag non-zero where the levels are dequantised with QS
 *  @retval StatusNullPointer @p pSrcDst (tested first) or @p pDCPredict is null
 *  @retval StatusParamOutOfBounds @p QS is above 51, or @p QP is while @p switchFlag is 0 (unsigned)
 *  On an error the block is unchanged. */
OXAVC_API PrimStatus oxaiTransformDequantChromaDC_SISP_H264_16s_C1I(int16_t* pSrcDst, const int16_t* pDCPredict,
                                                                    int32_t QP, int32_t QS, int32_t switchFlag);

/** @name Macroblock reconstruction: conventions
 *  The macroblock entries reconstruct one macroblock's luma (or one half: the upper or lower 16x8
 *  region, whose two 8x8 or eight 4x4 blocks the half forms number as blocks 0..7 of a whole one) in
 *  place: @p pSrcDst is its top-left sample and @p srcDstStep the row step in bytes. Coefficients are
 *  read through the cursor @p ppCoeff: each coded 4x4 block takes the next 16 values, each coded 8x8
 *  block 64, the Intra_16x16 DC block 16 (raster order of the 4x4 blocks; each AC block's value 0 is
 *  then not used, the block's DC taking its place), blocks taken in decoding
 *  order (4x4 block k at x = 8((k/4)%2) + 4(k%2), y = 8(k/8) + 4((k%4)/2)); uncoded blocks take nothing,
 *  and the cursor is left behind the last value read. Whole-macroblock 4x4 forms name block k by
 *  @p codedBlockMask bit k + 1 (bit 0: the Intra_16x16 DC block), half forms by bit k; 8x8 forms use
 *  bits 0..3 (halves 0..1).
 *
 *  Intra forms read the row above (up to 4 or 8 samples beyond the right edge), the column to the left
 *  and the sample above-left, each only where @p edgeFlags allows it: 1 left, 4 above, 16 above-left,
 *  32 above-right macroblock unavailable (set = unavailable; other bits ignored). They write only the
 *  macroblock (or half). QP is the luma QP, 0..51 (unsigned compare). @p pLevelScale holds the
 *  LevelScale4x4 (16) or LevelScale8x8 (64) values of QP % 6 in raster order; flat forms use the
 *  normAdjust values. Transform bypass applies when @p bypass is non-zero and QP is 0: the
 *  coefficients are added as they stand, without the accumulation along rows or columns of 8.5.15
 *  for vertical and horizontal prediction (a caller that needs it accumulates beforehand).
 *  Dequantised values and transform sums are held in 16 bits, saturating; for coefficients that a
 *  conforming stream can produce the results are the standard's. A block without AC coefficients adds
 *  (DC + 32) >> 6, formed without overflow.
 *
 *  Intra_4x4 modes needing a missing row above, column or corner predict from 128 in its place and the
 *  call ends with ::StatusIntraFallback; missing samples above-right repeat the last sample above.
 *  Intra_8x8 substitutes the same way (8.3.2.2.1 filtering only what is present) and never warns.
 *  Intra_16x16 refuses vertical without the row above, horizontal without the left column, plane without
 *  either or the corner, with ::StatusIntraNeighbourMissing.
 *
 *  Statuses, in the order tested: ::StatusNullPointer (@p ppCoeff, @p pSrcDst, the modes, *@p ppCoeff,
 *  then @p pLevelScale); ::StatusStepTooSmall (IntraHalfMB only: step below 1); ::StatusParamOutOfBounds
 *  (QP, then the modes); ::StatusIntraNeighbourMissing (16x16). All of these come before anything is
 *  written, except that Intra4x4MB, IntraHalfMB, Intra8x8MB and IntraHalf8x8MB test each mode when they
 *  reach its block: a mode outside 0..8 at block k returns ::StatusParamOutOfBounds with blocks 0..k-1
 *  written and the cursor unmoved. IntraMB and IntraHalf4x4MB test all their modes first.
 *
 *  Coefficients after the call: IntraHalfMB, IntraHalf4x4MB, Intra4x4MB, Inter4x4MB and the
 *  Intra_16x16 scaled form leave each coded 4x4 block's residual in place of its coefficients, except
 *  for bypassed blocks; the Intra_16x16 forms leave the dequantised DC values in the DC block; the
 *  others only read them.
 *  @{ */
/** Inter, flat dequantisation (Main profile), 4x4 blocks. */
OXAVC_API PrimStatus oxaiReconstructLumaInterMB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t srcDstStep,
                                                               uint32_t codedBlockMask, int32_t QP);
/** Inter, LevelScale4x4 dequantisation or bypass. */
OXAVC_API PrimStatus oxaiReconstructLumaInter4x4MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                  int32_t srcDstStep, uint32_t codedBlockMask,
                                                                  int32_t QP, const int16_t* pLevelScale,
                                                                  uint8_t bypass);
/** Inter, 8x8 blocks with LevelScale8x8 dequantisation or bypass. */
OXAVC_API PrimStatus oxaiReconstructLumaInter8x8MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                  int32_t srcDstStep, uint32_t codedBlockMask,
                                                                  int32_t QP, const int16_t* pLevelScale,
                                                                  uint8_t bypass);
/** Intra_4x4, flat dequantisation; @p pModes holds 16 Intra4x4PredMode values in decoding order. */
OXAVC_API PrimStatus oxaiReconstructLumaIntraMB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst, int32_t srcDstStep,
                                                               const int32_t* pModes, uint32_t codedBlockMask,
                                                               uint32_t QP, uint8_t edgeFlags);
/** Intra_4x4 half macroblock, flat dequantisation; 8 modes; @p srcDstStep at least 1. */
OXAVC_API PrimStatus oxaiReconstructLumaIntraHalfMB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                   int32_t srcDstStep, const int32_t* pModes,
                                                                   uint32_t codedBlockMask, uint32_t QP,
                                                                   uint8_t edgeFlags);
/** Intra_4x4 half macroblock, LevelScale4x4 dequantisation or bypass; 8 modes. */
OXAVC_API PrimStatus oxaiReconstructLumaIntraHalf4x4MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                      int32_t srcDstStep, const int32_t* pModes,
                                                                      uint32_t codedBlockMask, uint32_t QP,
                                                                      uint8_t edgeFlags, const int16_t* pLevelScale,
                                                                      uint8_t bypassFlag);
/** Intra_4x4, LevelScale4x4 dequantisation or bypass; 16 modes. */
OXAVC_API PrimStatus oxaiReconstructLumaIntra4x4MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                  int32_t srcDstStep, const int32_t* pPredModes,
                                                                  uint32_t codedBlockMask, int32_t QP,
                                                                  uint8_t edgeFlags, const int16_t* pLevelScale,
                                                                  uint8_t bypass);
/** Intra_8x8 (8.3.2.2), LevelScale8x8 dequantisation or bypass; 4 Intra8x8PredMode values. */
OXAVC_API PrimStatus oxaiReconstructLumaIntra8x8MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                  int32_t srcDstStep, const int32_t* pPredModes,
                                                                  uint32_t codedBlockMask, int32_t QP,
                                                                  uint8_t edgeFlags, const int16_t* pLevelScale,
                                                                  uint8_t bypass);
/** Intra_8x8 half macroblock; 2 modes; the step may be negative. */
OXAVC_API PrimStatus oxaiReconstructLumaIntraHalf8x8MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                      int32_t srcDstStep, const int32_t* pModes,
                                                                      uint32_t codedBlockMask, uint32_t QP,
                                                                      uint8_t edgeFlags, const int16_t* pLevelScale,
                                                                      uint8_t bypassFlag);
/** Intra_16x16, flat dequantisation; @p predMode16x16 is Intra16x16PredMode. */
OXAVC_API PrimStatus oxaiReconstructLumaIntra16x16MB_H264_16s8u_C1R(int16_t** ppCoeff, uint8_t* pSrcDst,
                                                                    int32_t srcDstStep, int32_t predMode16x16,
                                                                    uint32_t codedBlockMask, int32_t QP,
                                                                    uint8_t edgeFlags);
/** Intra_16x16, LevelScale4x4 dequantisation (entry 0 also scales the DC block) or bypass. */
OXAVC_API PrimStatus oxaiReconstructLumaIntra_16x16MB_H264_16s8u_C1R(int16_t** ppCoeffs, uint8_t* pSrcDst,
                                                                     int32_t srcDstStep, uint32_t mode,
                                                                     uint32_t codedBlockMask, uint32_t QP,
                                                                     uint8_t edgeFlags, const int16_t* pLevelScale,
                                                                     uint8_t bypassFlag);
/** @} */

/** @name 8-bit 4:2:0 chroma macroblock reconstruction
 *  Adds the chroma residual of one macroblock to the prediction in the caller's planes, in place;
 *  the intra forms first write the intra chroma prediction of both components (8.3.4). Two-plane
 *  forms (P2R) take the Cb and Cr 8x8 blocks at @p pSrcDstU and @p pSrcDstV with one step; interleaved
 *  forms (C2R) take one plane whose rows hold Cb in the even and Cr in the odd bytes (16 bytes by 8 rows).
 *  Steps are bytes.
 *
 *  @p codedBlockMask: bit 17 Cb DC, 18 Cr DC, 19..22 Cb AC blocks 0..3, 23..26 Cr AC blocks 0..3 (blocks
 *  in raster order of the component); other bits are ignored. The cursor reads, in this order, the Cb
 *  DC set (4 values), the Cr DC set, each coded Cb AC block (16; value 0 is not used, the block's DC
 *  taking its place), each coded Cr AC block. QPs are chroma
 *  QPs (after the QPc mapping), 0..39. The 4x4MB forms dequantise with one LevelScale4x4 row per
 *  component (entry 0 also scales its DC) and bypass the transform of a component when @p bypass is
 *  non-zero and that component's QP is 0 (its coefficients are then the residual; without AC blocks
 *  only the block's top-left sample gets its DC; no accumulation along rows or columns); the MB forms
 *  dequantise flat with one QP. A block without AC adds (DC + 32) >> 6, formed without overflow.
 *  Two-plane forms leave the dequantised DC values and each transformed block's residual in place of
 *  the coefficients; interleaved forms only read them.
 *
 *  Intra modes are intra_chroma_pred_mode (0 DC, 1 horizontal, 2 vertical, 3 plane). @p edgeFlags: 1 left,
 *  4 above, 16 above-left macroblock unavailable (other bits ignored). Split forms (Halfs and Halves,
 *  which are one operation under two names) take @p edgeFlagsLower, whose value 1 marks the left of rows
 *  4..7 unavailable (value 1 of @p edgeFlags then covers rows 0..3); they serve DC and vertical only.
 *
 *  Statuses, in the order tested: ::StatusNullPointer (@p ppCoeff, the planes, *@p ppCoeff, the
 *  LevelScale rows; the split 4x4MB form tests the rows before *ppCoeff); ::StatusParamOutOfBounds (a QP
 *  above 39, unsigned, Cb first; then a mode above 3 in the non-split intra forms); ::StatusStepTooSmall
 *  (interleaved MB forms: step below 1); ::StatusIntraNeighbourMissing (horizontal without the left,
 *  vertical without the row above, plane without either or the corner; in split forms also modes 1 and
 *  3). On any error nothing is written and the cursor does not move.
 *  @{ */
OXAVC_API PrimStatus oxaiReconstructChromaInter4x4MB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                    uint8_t* pSrcDstV, int32_t srcDstStep,
                                                                    uint32_t codedBlockMask, int32_t QPU, int32_t QPV,
                                                                    const int16_t* pLevelScaleU,
                                                                    const int16_t* pLevelScaleV, uint8_t bypass);
OXAVC_API PrimStatus oxaiReconstructChromaInter4x4MB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                    int32_t srcDstStep, uint32_t codedBlockMask,
                                                                    int32_t QPU, int32_t QPV,
                                                                    const int16_t* pLevelScaleU,
                                                                    const int16_t* pLevelScaleV, int32_t bypass);
OXAVC_API PrimStatus oxaiReconstructChromaInterMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                 uint8_t* pSrcDstV, int32_t srcDstStep,
                                                                 uint32_t codedBlockMask, int32_t QP);
OXAVC_API PrimStatus oxaiReconstructChromaInterMB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                 int32_t srcDstStep, uint32_t codedBlockMask,
                                                                 int32_t QP);
OXAVC_API PrimStatus oxaiReconstructChromaIntra4x4MB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                    uint8_t* pSrcDstV, int32_t srcDstStep,
                                                                    uint32_t intraChromaPredMode,
                                                                    uint32_t codedBlockMask, int32_t QPU, int32_t QPV,
                                                                    uint8_t edgeFlags, const int16_t* pLevelScaleU,
                                                                    const int16_t* pLevelScaleV, uint8_t bypass);
OXAVC_API PrimStatus oxaiReconstructChromaIntra4x4MB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                    int32_t srcDstStep, uint32_t intraChromaPredMode,
                                                                    uint32_t codedBlockMask, int32_t QPU, int32_t QPV,
                                                                    int32_t edgeFlags, const int16_t* pLevelScaleU,
                                                                    const int16_t* pLevelScaleV, int32_t bypass);
OXAVC_API PrimStatus oxaiReconstructChromaIntraMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                 uint8_t* pSrcDstV, int32_t srcDstStep,
                                                                 uint32_t intraChromaPredMode, uint32_t codedBlockMask,
                                                                 int32_t QP, uint8_t edgeFlags);
OXAVC_API PrimStatus oxaiReconstructChromaIntraMB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                 int32_t srcDstStep, uint32_t intraChromaPredMode,
                                                                 uint32_t codedBlockMask, int32_t QP,
                                                                 int32_t edgeFlags);
OXAVC_API PrimStatus oxaiReconstructChromaIntraHalfs4x4MB_H264_16s8u_P2R(
    int16_t** ppCoeff, uint8_t* pSrcDstU, uint8_t* pSrcDstV, int32_t srcDstStep, uint32_t intraChromaPredMode,
    uint32_t codedBlockMask, int32_t QPU, int32_t QPV, uint8_t edgeFlags, uint8_t edgeFlagsLower,
    const int16_t* pLevelScaleU, const int16_t* pLevelScaleV, uint8_t bypass);
OXAVC_API PrimStatus oxaiReconstructChromaIntraHalves4x4MB_H264_16s8u_P2R(
    int16_t** ppCoeff, uint8_t* pSrcDstU, uint8_t* pSrcDstV, int32_t srcDstStep, uint32_t intraChromaPredMode,
    uint32_t codedBlockMask, int32_t QPU, int32_t QPV, uint8_t edgeFlags, uint8_t edgeFlagsLower,
    const int16_t* pLevelScaleU, const int16_t* pLevelScaleV, uint8_t bypass);
OXAVC_API PrimStatus oxaiReconstructChromaIntraHalfsMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                      uint8_t* pSrcDstV, int32_t srcDstStep,
                                                                      uint32_t intraChromaPredMode,
                                                                      uint32_t codedBlockMask, int32_t QP,
                                                                      uint8_t edgeFlags, uint8_t edgeFlagsLower);
OXAVC_API PrimStatus oxaiReconstructChromaIntraHalvesMB_H264_16s8u_P2R(int16_t** ppCoeff, uint8_t* pSrcDstU,
                                                                       uint8_t* pSrcDstV, int32_t srcDstStep,
                                                                       uint32_t intraChromaPredMode,
                                                                       uint32_t codedBlockMask, int32_t QP,
                                                                       uint8_t edgeFlags, uint8_t edgeFlagsLower);
OXAVC_API PrimStatus oxaiReconstructChromaIntraHalvesMB_H264_16s8u_C2R(int16_t** ppCoeff, uint8_t* pSrcDstUV,
                                                                       int32_t srcDstStep, uint32_t intraChromaPredMode,
                                                                       uint32_t codedBlockMask, int32_t QP,
                                                                       int32_t edgeFlags, int32_t edgeFlagsLower);
/** @} */

/** @name High bit depth luma macroblock reconstruction
 *  The same operations as the 8-bit luma entries on 16-bit samples of @c bitDepth bits with 32-bit
 *  coefficients, from one ReconstructHighParams_32s16u record (steps in samples). Inter4x4 and the
 *  intra 4x4 forms read @c cbp bits 1..16 (half form: bits 0..7), Intra16x16 bit 0 (DC block) and
 *  bits 1..16, the 8x8 forms bits 0..3 (half: 0..1). Arithmetic is 32-bit and wraps; samples are clipped
 *  to 0..2^bitDepth - 1 (residuals first limited to that range, except Intra4x4, which adds the true
 *  sum). Missing neighbours: the mid value 2^(bitDepth - 1) stands in, as for 8 bits. Intra4x4 leaves
 *  the scaled values in the coefficient buffer, the others each coded block's residual, except that an
 *  Intra16x16 or Intra8x8 block whose scaled values beside position 0 are all 0 keeps its scaled values
 *  (it adds (d0 + 32) >> 6 untransformed). Intra16x16 also leaves the scaled DC values in the DC block
 *  and each coded block's DC at its position 0, in bypass too; other bypassed blocks are only read.
 *
 *  Statuses, in the order tested: ::StatusNullPointer (the record, its cursor, plane, the modes,
 *  *ppCoeff, @c pLevelScale); ::StatusStepTooSmall (@c srcDstStep below 1); ::StatusParamOutOfBounds
 *  (@c QP below 0 or above 6 bitDepth + 3; Intra16x16: then a mode above 3); then
 *  ::StatusIntraNeighbourMissing (Intra16x16, as for 8 bits). These write nothing. The 4x4 and 8x8
 *  intra forms test each mode at its block: a mode outside 0..8 returns ::StatusParamOutOfBounds with the
 *  earlier blocks written and the cursor unmoved. ::StatusIntraFallback as for 8 bits.
 *  @{ */
OXAVC_API PrimStatus oxaiReconstructLumaInter4x4_H264High_32s16u_IP1R(const ReconstructHighParams_32s16u* pParams);
OXAVC_API PrimStatus oxaiReconstructLumaInter8x8_H264High_32s16u_IP1R(const ReconstructHighParams_32s16u* pParams);
OXAVC_API PrimStatus oxaiReconstructLumaIntra4x4_H264High_32s16u_IP1R(const ReconstructHighParams_32s16u* pParams,
                                                                      const int32_t* pPredModes, uint32_t edgeFlags);
OXAVC_API PrimStatus oxaiReconstructLumaIntraHalf4x4_H264High_32s16u_IP1R(const ReconstructHighParams_32s16u* pParams,
                                                                          const int32_t* pModes, int32_t edgeFlags);
OXAVC_API PrimStatus oxaiReconstructLumaIntra8x8_H264High_32s16u_IP1R(const ReconstructHighParams_32s16u* pParams,
                                                                      const int32_t* pPredModes, uint32_t edgeFlags);
OXAVC_API PrimStatus oxaiReconstructLumaIntraHalf8x8_H264High_32s16u_IP1R(const ReconstructHighParams_32s16u* pParams,
                                                                          const int32_t* pModes, int32_t edgeFlags);
OXAVC_API PrimStatus oxaiReconstructLumaIntra16x16_H264High_32s16u_IP1R(const ReconstructHighParams_32s16u* pParams,
                                                                        uint32_t predMode16x16, uint32_t edgeFlags);
/** @} */

/** @name Chroma macroblock reconstruction from records: 4:2:0 of high bit depths, 4:2:2
 *  Each takes @p ppRecords, two record pointers (Cb, then Cr), one per component, and reads each
 *  component's values through its own cursor in the order Cb DC, Cr DC, Cb AC blocks, Cr AC blocks (the
 *  records may share one cursor). @c cbp: bit 0 the DC set (4 values in 4:2:0; 8 in 4:2:2, the 2-wide,
 *  4-high matrix in raster order), bit b + 1 AC block b (blocks in raster order of the 8x8 or 8x16
 *  component block; 16 values each, value 0 replaced by the block's DC). 4:2:0 QP' up to
 *  6 bitDepth - 9, 4:2:2 16s8u QP 0..39; only the Cb record's @c bitDepth counts, for both components.
 *  4:2:2 scales its DC with QP + 3 and @p levelScaleDcCb / @p levelScaleDcCr (LevelScale4x4 of
 *  (QP + 3) % 6 at position 0). Transform bypass per component (@c bypass non-zero and @c QP 0): the
 *  values are the residual, no accumulation along rows or columns. The DC sets are replaced by the
 *  dequantised DC values and coded blocks by their residual (bypassed blocks keep their values, value 0
 *  becoming the DC). Intra forms first predict both components (8.3.4; modes intra_chroma_pred_mode);
 *  Half forms take @p edgeFlagsLower (value 1: left of the lower half unavailable) and serve DC (4:2:0
 *  also vertical). Record steps: samples for 16-bit planes, bytes for 8-bit ones.
 *
 *  Statuses, in the order tested: ::StatusNullPointer (the array, its elements, each record's cursor,
 *  plane, *ppCoeff, @c pLevelScale); ::StatusStepTooSmall (4:2:0 and 4:2:2 16s8u: a step below 1; the
 *  4:2:2 32s16u forms test no step); ::StatusParamOutOfBounds (a QP out of range, Cb first; then a mode
 *  above 3); ::StatusIntraNeighbourMissing (a mode lacking neighbours; in Half forms every other mode).
 *  On an error nothing is written and no cursor moves.
 *  @{ */
OXAVC_API PrimStatus oxaiReconstructChromaInter4x4_H264High_32s16u_IP2R(ReconstructHighParams_32s16u* const* ppRecords);
OXAVC_API PrimStatus oxaiReconstructChromaIntra4x4_H264High_32s16u_IP2R(ReconstructHighParams_32s16u* const* ppRecords,
                                                                        uint32_t intraChromaPredMode,
                                                                        uint32_t edgeFlags);
OXAVC_API PrimStatus oxaiReconstructChromaIntraHalf4x4_H264High_32s16u_IP2R(
    ReconstructHighParams_32s16u* const* ppRecords, uint32_t intraChromaPredMode, uint32_t edgeFlags,
    uint32_t edgeFlagsLower);
OXAVC_API PrimStatus oxaiReconstructChroma422Inter4x4_H264High_16s8u_IP2R(ReconstructHighParams_16s8u* const* ppRecords,
                                                                          uint32_t levelScaleDcCb,
                                                                          uint32_t levelScaleDcCr);
OXAVC_API PrimStatus oxaiReconstructChroma422Inter4x4_H264High_32s16u_IP2R(
    ReconstructHighParams_32s16u* const* ppRecords, uint32_t levelScaleDcCb, uint32_t levelScaleDcCr);
OXAVC_API PrimStatus oxaiReconstructChroma422Intra4x4_H264High_16s8u_IP2R(ReconstructHighParams_16s8u* const* ppRecords,
                                                                          uint32_t intraChromaPredMode,
                                                                          uint32_t edgeFlags, uint32_t levelScaleDcCb,
                                                                          uint32_t levelScaleDcCr);
OXAVC_API PrimStatus oxaiReconstructChroma422Intra4x4_H264High_32s16u_IP2R(
    ReconstructHighParams_32s16u* const* ppRecords, uint32_t intraChromaPredMode, uint32_t edgeFlags,
    uint32_t levelScaleDcCb, uint32_t levelScaleDcCr);
OXAVC_API PrimStatus oxaiReconstructChroma422IntraHalf4x4_H264High_16s8u_IP2R(
    ReconstructHighParams_16s8u* const* ppRecords, uint32_t intraChromaPredMode, uint32_t edgeFlags,
    uint32_t edgeFlagsLower, uint32_t levelScaleDcCb, uint32_t levelScaleDcCr);
OXAVC_API PrimStatus oxaiReconstructChroma422IntraHalf4x4_H264High_32s16u_IP2R(
    ReconstructHighParams_32s16u* const* ppRecords, uint32_t intraChromaPredMode, uint32_t edgeFlags,
    uint32_t edgeFlagsLower, uint32_t levelScaleDcCb, uint32_t levelScaleDcCr);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
