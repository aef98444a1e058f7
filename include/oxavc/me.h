/** @file
 *  Motion-estimation blocks: block copies at whole- and half-sample positions and block metrics.
 *
 *  Steps are signed counts of bytes, for 8-bit and 16-bit samples alike, and may be negative (rows
 *  running upwards); nothing needs alignment. Source and destination blocks must not overlap. */
#ifndef OXAVC_ME_H
#define OXAVC_ME_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @name Block copies at the whole-sample position
 *  Copy a 16x16 or 8x8 block of bytes: reads and writes exactly the block.
 *  @param pSrc source block
 *  @param srcStep its row step
 *  @param pDst destination block
 *  @param dstStep its row step
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc (tested first) or @p pDst is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiCopy16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiCopy8x8_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);
/** @} */

/** @name Block copies at a half-sample position
 *  Write the W x H prediction of the source block at the position @p acc (a HalfPelAcc: 0 whole,
 *  1 half right, 2 half down, 3 both; only acc & 3 counts) with the rounding @p roundDownFlag
 *  (0: (a+b+1)>>1 and (a+b+c+d+2)>>2; 1: (a+b)>>1 and (a+b+c+d+1)>>2; only the low bit counts). The
 *  four-sample position is the exact rounded mean. Reads W x H source samples, one more column where
 *  the position is to the right and one more row where it is below; writes exactly the block.
 *  @param pSrc source block at the whole-sample position
 *  @param srcStep its row step
 *  @param pDst destination block
 *  @param dstStep its row step
 *  @param acc the half-sample position
 *  @param roundDownFlag the rounding
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc (tested first) or @p pDst is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiCopy16x16HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                            int32_t acc, int32_t roundDownFlag);
OXAVC_API PrimStatus oxaiCopy16x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                           int32_t acc, int32_t roundDownFlag);
OXAVC_API PrimStatus oxaiCopy8x8HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                          int32_t acc, int32_t roundDownFlag);
OXAVC_API PrimStatus oxaiCopy8x4HP_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                          int32_t acc, int32_t roundDownFlag);
/** @} */

/** @name Residual add
 *  Add signed 16-bit values to 8x8 bytes and store the sums clamped to 0..255 (a saturating 16-bit
 *  add: every sum is the true one clamped, 255 + 32767 included). The residual is 8 rows of 8 values;
 *  its step is in bytes (16 for a contiguous block).
 *  oxaiAdd8x8HP_16s8u_C1RS adds the residual to the prediction of @p pRef at @p acc and
 *  @p roundDownFlag (as for the half-sample copies; only acc & 3 and roundDownFlag & 1 count) and
 *  writes @p pDst; it reads 8x8 reference samples, one more column where the position is to the right
 *  and one more row where it is below. Each row is read before it is written, so @p pDst may be
 *  @p pRef. oxaiAdd8x8_16s8u_C1IRS adds the residual to @p pSrcDst in place; oxaiAddC8x8_16s8u_C1IR
 *  adds the constant @p value to every sample of @p pSrcDst.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer a pointer is null (tested in argument order); nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiAdd8x8HP_16s8u_C1RS(const int16_t* pResidual, int32_t residualStep, const uint8_t* pRef,
                                             int32_t refStep, uint8_t* pDst, int32_t dstStep, int32_t acc,
                                             int32_t roundDownFlag);
OXAVC_API PrimStatus oxaiAdd8x8_16s8u_C1IRS(const int16_t* pResidual, int32_t residualStep, uint8_t* pSrcDst,
                                            int32_t srcDstStep);
OXAVC_API PrimStatus oxaiAddC8x8_16s8u_C1IR(int16_t value, uint8_t* pSrcDst, int32_t srcDstStep);
/** @} */

/** @name Block averages
 *  Write (a + b + 1) >> 1 of two W x H blocks of bytes. The out-of-place forms read @p pSrc1 and
 *  @p pSrc2 and write @p pDst (tested in that order; each row is read before it is written, so
 *  @p pDst may be either source); the in-place forms read @p pSrc and @p pSrcDst and write
 *  @p pSrcDst (tested first, then @p pSrc).
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer a pointer is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiAverage16x16_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                             int32_t src2Step, uint8_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiAverage8x8_8u_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                           int32_t src2Step, uint8_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                              int32_t srcDstStep);
OXAVC_API PrimStatus oxaiAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep);
/** @} */

/** @name Interpolate-average
 *  Average the prediction of @p pSrc at @p acc and @p roundDownFlag (as for the half-sample copies;
 *  only acc & 3 and roundDownFlag & 1 count) into the W x H block @p pSrcDst in place:
 *  d = (d + p + 1) >> 1, rounding up whatever the flag, which acts only inside the prediction. Reads
 *  W x H source samples, one more column where the position is to the right and one more row where it
 *  is below; reads and writes exactly the block of @p pSrcDst.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc (tested first) or @p pSrcDst is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiInterpolateAverage16x16_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                         int32_t srcDstStep, int32_t acc, int32_t roundDownFlag);
OXAVC_API PrimStatus oxaiInterpolateAverage16x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                        int32_t srcDstStep, int32_t acc, int32_t roundDownFlag);
OXAVC_API PrimStatus oxaiInterpolateAverage8x8_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                       int32_t srcDstStep, int32_t acc, int32_t roundDownFlag);
OXAVC_API PrimStatus oxaiInterpolateAverage8x4_8u_C1IR(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                                                       int32_t srcDstStep, int32_t acc, int32_t roundDownFlag);
/** @} */

/** @name Prediction differences
 *  Write d = c - p of the current block c against its prediction p as signed 16-bit values
 *  (-255..255), rows top to bottom. The prediction of a reference at @p mcType (a McPredType: only
 *  mcType & 12 counts) with the rounding flag f is r, (a + b + 1 - f) >> 1 or
 *  (a + b + c + d + 2 - f) >> 2, the last the exact mean of the four samples. The B forms predict
 *  from both references, each at its own position with the same flag, and average the two as
 *  (pF + pB + 1) >> 1, rounding up whatever the flag. Flags other than 0 and 1 (no standard has them)
 *  act by their low 16 bits r as in signed 16-bit lanes: bias clamp(1 - r), saturated sums, shifts
 *  that keep the sign, the average of the two predictions taken as unsigned words and the difference
 *  clamped to -32768..32767.
 *
 *  A reference is read at W x H samples, one more column where its position is to the right and one
 *  more row where it is below; the current block at W x H. The one-channel one-reference forms also
 *  write p as 16-bit values when @p pPred is not null (after each difference row; @p predStep is then
 *  used). The two-channel (C2P2) forms read rows of 8 interleaved byte pairs (16 bytes; a sample's
 *  right-hand neighbour is 2 bytes on, so two more reference bytes a row where the position is to the
 *  right) and write channel 0 (even bytes) to @p pDst0 and channel 1 to @p pDst1, 8 values a row.
 *  oxaiGetDiff4x4_8u16s_C1 takes no position: d = c - r.
 *  @retval StatusOk the outputs are written
 *  @retval StatusNullPointer the current block, a reference or a difference plane is null (tested in
 *  argument order); nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiGetDiff16x16_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                               int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                               int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                               int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff16x8_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                              int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                              int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                              int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x16_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                              int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                              int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                              int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x8_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                             int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                             int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                             int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x4_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                             int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep,
                                             int16_t* pDstPredictor, int32_t dstPredictorStep, int32_t mcType,
                                             int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff16x16B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
                                                int32_t srcRefStepF, int32_t mcTypeF, const uint8_t* pSrcRefB,
                                                int32_t srcRefStepB, int32_t mcTypeB, int16_t* pDstDiff,
                                                int32_t dstDiffStep, int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff16x8B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
                                               int32_t srcRefStepF, int32_t mcTypeF, const uint8_t* pSrcRefB,
                                               int32_t srcRefStepB, int32_t mcTypeB, int16_t* pDstDiff,
                                               int32_t dstDiffStep, int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x16B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
                                               int32_t srcRefStepF, int32_t mcTypeF, const uint8_t* pSrcRefB,
                                               int32_t srcRefStepB, int32_t mcTypeB, int16_t* pDstDiff,
                                               int32_t dstDiffStep, int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x8B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
                                              int32_t srcRefStepF, int32_t mcTypeF, const uint8_t* pSrcRefB,
                                              int32_t srcRefStepB, int32_t mcTypeB, int16_t* pDstDiff,
                                              int32_t dstDiffStep, int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x4B_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
                                              int32_t srcRefStepF, int32_t mcTypeF, const uint8_t* pSrcRefB,
                                              int32_t srcRefStepB, int32_t mcTypeB, int16_t* pDstDiff,
                                              int32_t dstDiffStep, int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x8_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                               int32_t srcRefStep, int16_t* pDst0, int32_t dst0Step, int16_t* pDst1,
                                               int32_t dst1Step, int32_t mcType, int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x4_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                               int32_t srcRefStep, int16_t* pDst0, int32_t dst0Step, int16_t* pDst1,
                                               int32_t dst1Step, int32_t mcType, int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x8B_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
                                                int32_t srcRefStepF, int32_t mcTypeF, const uint8_t* pSrcRefB,
                                                int32_t srcRefStepB, int32_t mcTypeB, int16_t* pDst0, int32_t dst0Step,
                                                int16_t* pDst1, int32_t dst1Step, int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff8x4B_8u16s_C2P2(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRefF,
                                                int32_t srcRefStepF, int32_t mcTypeF, const uint8_t* pSrcRefB,
                                                int32_t srcRefStepB, int32_t mcTypeB, int16_t* pDst0, int32_t dst0Step,
                                                int16_t* pDst1, int32_t dst1Step, int32_t roundControl);
OXAVC_API PrimStatus oxaiGetDiff4x4_8u16s_C1(const uint8_t* pSrcCur, int32_t srcCurStep, const uint8_t* pSrcRef,
                                             int32_t srcRefStep, int16_t* pDstDiff, int32_t dstDiffStep);
/** @} */

/** @name Block subtraction
 *  Write d = a - b of two W x H blocks as signed 16-bit values, with no interpolation: byte forms
 *  exactly (-255..255), 16-bit forms modulo 65536 (65535 - 0 gives -1, 32768 - 0 gives -32768).
 *  Reads exactly the two blocks and writes exactly the difference block (rows of W values, 2W bytes).
 *  @param pSrc1 first block a (the block being coded)
 *  @param src1Step its row step
 *  @param pSrc2 second block b (its prediction)
 *  @param src2Step its row step
 *  @param pDst difference block
 *  @param dstStep its row step
 *  @retval StatusOk the differences are written
 *  @retval StatusNullPointer a pointer is null (tested in argument order); nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiSub16x16_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                            int32_t src2Step, int16_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiSub8x8_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                          int32_t src2Step, int16_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiSub4x4_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                          int32_t src2Step, int16_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiSub8x8_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2,
                                           int32_t src2Step, int16_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiSub4x4_16u16s_C1R(const uint16_t* pSrc1, int32_t src1Step, const uint16_t* pSrc2,
                                           int32_t src2Step, int16_t* pDst, int32_t dstStep);
/** @} */

/** The 8x8 byte subtraction d = a - b with the SAD of the two blocks (0..16320), written after the
 *  differences. Reads exactly the two blocks; writes the difference block and 4 bytes at @p pSAD.
 *  @param pSrc1 first block a (the block being coded)
 *  @param src1Step its row step
 *  @param pSrc2 second block b (its prediction)
 *  @param src2Step its row step
 *  @param pDst difference block
 *  @param dstStep its row step
 *  @param pSAD receives the SAD
 *  @retval StatusOk the outputs are written
 *  @retval StatusNullPointer a pointer (@p pSAD included) is null, tested in argument order; nothing is
 *  written */
OXAVC_API PrimStatus oxaiSubSAD8x8_8u16s_C1R(const uint8_t* pSrc1, int32_t src1Step, const uint8_t* pSrc2,
                                             int32_t src2Step, int16_t* pDst, int32_t dstStep, int32_t* pSAD);

/** Counts the coefficients equal to 0 among 64 contiguous signed 16-bit values (128 bytes, any order).
 *  @param pSrc the coefficients
 *  @param pCount receives the count, 0..64
 *  @retval StatusOk the count is written
 *  @retval StatusNullPointer @p pCount (tested first) or @p pSrc is null; nothing is written */
OXAVC_API PrimStatus oxaiCountZeros8x8_16s_C1(const int16_t* pSrc, int32_t* pCount);

/** @name Mean absolute deviation
 *  Writes the sum over a W x H block of bytes of |p - m|, m the mean rounded to nearest with halves up
 *  ((S + 128) >> 8 for 16x16, (S + 32) >> 6 for 8x8, S the sum): a sum, not divided by the count.
 *  Reads exactly the block.
 *  @retval StatusOk the sum is written
 *  @retval StatusNullPointer @p pSrc (tested first) or @p pResult is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiMeanAbsDev16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pResult);
OXAVC_API PrimStatus oxaiMeanAbsDev8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pResult);
/** @} */

/** @name Sub-block sums and differences
 *  For every 4x4 sub-block of an N x N block, in raster order over the sub-blocks, write the sum of
 *  d = source - prediction, and, when @p pDiff is not null, the differences in sub-block order:
 *  sub-block k takes elements 16k to 16k + 15, its rows one after another. Byte samples: exact
 *  differences, 16-bit sums (within -4080..4080). 16-bit samples: differences modulo 65536 read as
 *  signed (32768 - 0 gives -32768), their exact 32-bit sums; the steps' lowest bits are ignored (33
 *  acts as 32, -33 as -34). Reads exactly the two blocks.
 *  @param pSrc source block
 *  @param srcStep its row step
 *  @param pPred prediction block
 *  @param predStep its row step
 *  @param pSums receives (N / 4)^2 sums
 *  @param pDiff receives N^2 differences, or null
 *  @retval StatusOk the sums (and differences) are written
 *  @retval StatusNullPointer @p pSrc, @p pPred or @p pSums is null (tested in that order); nothing is
 *  written
 *  @{ */
OXAVC_API PrimStatus oxaiSumsDiff16x16Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                                         int32_t predStep, int16_t* pSums, int16_t* pDiff);
OXAVC_API PrimStatus oxaiSumsDiff8x8Blocks4x4_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred,
                                                       int32_t predStep, int16_t* pSums, int16_t* pDiff);
OXAVC_API PrimStatus oxaiSumsDiff16x16Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                                           int32_t predStep, int32_t* pSums, int16_t* pDiff);
OXAVC_API PrimStatus oxaiSumsDiff8x8Blocks4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pPred,
                                                         int32_t predStep, int32_t* pSums, int16_t* pDiff);
/** @} */

/** Sub-block sums and differences of an 8x8 block of two interleaved channels, each against its own
 *  prediction plane. The source rows are 8 byte pairs (16 bytes): channel 0 the even bytes, compared
 *  with @p pPred0 (8 bytes a row), channel 1 the odd bytes, compared with @p pPred1. Each channel gets
 *  4 sums and, when both @p pDiff0 and @p pDiff1 are given, 64 differences, laid out as in the
 *  one-channel 8x8 form; with either null no difference is written and the sums still are. Steps are
 *  signed and a negative one walks upwards.
 *  @retval StatusOk the outputs are written
 *  @retval StatusNullPointer @p pSrc, @p pPred0, @p pSums0, @p pPred1 or @p pSums1 is null (tested in
 *  that order); nothing is written */
OXAVC_API PrimStatus oxaiSumsDiff8x8Blocks4x4_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pPred0,
                                                         int32_t pred0Step, const uint8_t* pPred1, int32_t pred1Step,
                                                         int16_t* pSums0, int16_t* pDiff0, int16_t* pSums1,
                                                         int16_t* pDiff1);

/** @name Edge detection
 *  Write 1 when more than @p limit positions of the 16x16 block have a difference above @p threshold
 *  to their right-hand neighbour or to the sample below, else 0. The positions are those with x and y
 *  in 0..14: column 15 and row 15 are only neighbours. Differences are those of unsigned samples.
 *  Reads exactly the block. The byte form takes any threshold and limit of 0..255 and writes the flag
 *  as one byte; the 16-bit form writes it as a 32-bit value, uses the threshold's low 16 bits (a
 *  negative one acts by them) and gives 1 for a negative limit.
 *  @retval StatusOk the flag is written
 *  @retval StatusNullPointer @p pSrc (tested first) or @p pRes is null; nothing is written
 *  @retval StatusParamOutOfBounds 16-bit form: @p threshold above 65535 (tested first) or @p limit
 *  above 256; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiEdgesDetect16x16_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t threshold, uint8_t limit,
                                                 uint8_t* pRes);
OXAVC_API PrimStatus oxaiEdgesDetect16x16_16u_C1R(const uint16_t* pSrc, int32_t srcStep, int32_t threshold,
                                                  int32_t limit, uint32_t* pRes);
/** @} */

/** @name Sum of absolute differences against a half-sample prediction
 *  Writes the SAD of the W x H source block against the reference's prediction at @p mcType (a
 *  McPredType: 0 whole, 4 half down, 8 half right, 12 both, rounding halves up; the four-sample
 *  position is the exact rounded mean; only mcType & 12 counts). The source is never interpolated.
 *  Reads W x H source samples and of the reference one more column where the position is to the right
 *  and one more row where it is below. 16-bit forms: the exact SAD of the samples as given.
 *  @param pSrc source block
 *  @param srcStep its row step
 *  @param pRef reference block at the whole-sample position
 *  @param refStep its row step
 *  @param pSAD receives the sum
 *  @param mcType the position
 *  @retval StatusOk the sum is written
 *  @retval StatusNullPointer @p pSrc, @p pRef or @p pSAD is null (tested in that order); nothing is read
 *  or written
 *  @{ */
OXAVC_API PrimStatus oxaiSAD16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                        int32_t* pSAD, int32_t mcType);
OXAVC_API PrimStatus oxaiSAD16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t* pSAD, int32_t mcType);
OXAVC_API PrimStatus oxaiSAD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSAD, int32_t mcType);
OXAVC_API PrimStatus oxaiSAD16x16_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                             int32_t refStep, int32_t* pSAD, int32_t mcType);
OXAVC_API PrimStatus oxaiSAD8x8_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef, int32_t refStep,
                                           int32_t* pSAD, int32_t mcType);
OXAVC_API PrimStatus oxaiSAD4x4_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef, int32_t refStep,
                                           int32_t* pSAD, int32_t mcType);
/** @} */

/** @name Sum of absolute differences at the whole-sample position
 *  Writes the SAD of two W x H blocks of bytes; reads exactly the two blocks.
 *  @param pSrc source block
 *  @param srcStep its row step
 *  @param pRef reference block
 *  @param refStep its row step
 *  @param pSAD receives the sum
 *  @retval StatusOk the sum is written
 *  @retval StatusNullPointer @p pSrc, @p pRef or @p pSAD is null (tested in that order); nothing is read
 *  or written
 *  @{ */
OXAVC_API PrimStatus oxaiSAD8x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t* pSAD);
OXAVC_API PrimStatus oxaiSAD8x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSAD);
OXAVC_API PrimStatus oxaiSAD4x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSAD);
OXAVC_API PrimStatus oxaiSAD4x4_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                      int32_t* pSAD);
/** @} */

/** Sum of absolute differences of an 8x8 block of two interleaved channels, one sum per channel.
 *  Rows are 8 pairs, 16 bytes; channel 0 is the even bytes, channel 1 the odd. Each channel is predicted
 *  from its own samples at @p mcType (as for the one-channel forms; the right-hand neighbour is 2 bytes
 *  on). Reads 8 rows of 16 source bytes and of the reference 16 bytes (18 where the position is to the
 *  right) by 8 rows (9 where it is below).
 *  @param pSrc source block
 *  @param srcStep its row step, at least 1
 *  @param pRef reference block at the whole-sample position
 *  @param refStep its row step, at least 1
 *  @param pSAD0 receives the sum of channel 0 (written first)
 *  @param pSAD1 receives that of channel 1
 *  @param mcType the position
 *  @retval StatusOk both sums are written
 *  @retval StatusNullPointer @p pSrc, @p pRef, @p pSAD0 or @p pSAD1 is null (tested in that order)
 *  @retval StatusStepTooSmall @p srcStep (tested first) or @p refStep is below 1
 *  On either error nothing is read or written. */
OXAVC_API PrimStatus oxaiSAD8x8_8u32s_C2R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSAD0, int32_t* pSAD1, int32_t mcType);

/** @name Sum of squared differences against a half-sample prediction
 *  Writes the exact sum of (s - p)^2 over the W x H source block, p the reference's prediction at
 *  @p mcType (as for the SAD above: 0 whole, 4 half down, 8 half right, 12 both; halves round up; the
 *  four-sample position is the exact rounded mean; only mcType & 12 counts). Reads W x H source bytes
 *  and of the reference one more column where the position is to the right and one more row where it
 *  is below.
 *  @param pSrc source block
 *  @param srcStep its row step
 *  @param pRef reference block at the whole-sample position
 *  @param refStep its row step
 *  @param pSSD receives the sum
 *  @param mcType the position
 *  @retval StatusOk the sum is written
 *  @retval StatusNullPointer @p pSrc, @p pRef or @p pSSD is null (tested in that order); nothing is read
 *  or written
 *  @{ */
OXAVC_API PrimStatus oxaiSSD4x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSSD, int32_t mcType);
OXAVC_API PrimStatus oxaiSSD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSSD, int32_t mcType);
/** @} */

/** @name Squared difference of a 16x16 block against one or two half-sample predictions
 *  Write the exact sum of the 256 values (s - p)^2. oxaiSqrDiff16x16_8u32s predicts from one reference
 *  at @p mcType, which must be exactly 0, 4, 8 or 12 (positions as for the SAD above).
 *  oxaiSqrDiff16x16B_8u32s predicts from a forward and a backward reference, each at its own position
 *  (only code & 12 counts), and averages the two as (pF + pB + 1) >> 1. Each reference is read 16 x 16,
 *  one more column where its position is to the right and one more row where it is below; the source
 *  exactly 16 x 16. The result pointer comes after the codes.
 *  @retval StatusOk the sum is written
 *  @retval StatusNullPointer a pointer is null (tested in argument order); nothing is read or written
 *  @retval StatusArgNotAllowed (one reference) @p mcType is not 0, 4, 8 or 12, tested after the pointers;
 *  nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiSqrDiff16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            int32_t mcType, int32_t* pSqrDiff);
OXAVC_API PrimStatus oxaiSqrDiff16x16B_8u32s(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRefF,
                                             int32_t refStepF, int32_t mcTypeF, const uint8_t* pRefB, int32_t refStepB,
                                             int32_t mcTypeB, int32_t* pSqrDiff);
/** @} */

/** @name SAD strips
 *  Measure a W x W source block against the reference blocks at N' consecutive whole-sample positions
 *  of one band of rows: position i starts at pRef + i, and entry i of @p pDst receives its SAD (at most
 *  255 W^2, so exact in 16 bits). N' = N & ~7; entries N' to N - 1 are left as they were. Reads W x W
 *  source bytes and, of each of the W reference rows, exactly the N' + W - 1 bytes from pRef on.
 *  @param pSrc source block
 *  @param srcStep its row step
 *  @param pRef reference strip at position 0
 *  @param refStep its row step
 *  @param pDst receives N' sums
 *  @param N the number of positions asked for
 *  @retval StatusOk the sums are written
 *  @retval StatusNullPointer @p pSrc, @p pRef or @p pDst is null (tested in that order)
 *  @retval StatusSizeNotAllowed N' is 0 or negative (N below 8)
 *  On either error nothing is read or written.
 *  @{ */
OXAVC_API PrimStatus oxaiSAD2x2xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            uint16_t* pDst, int32_t N);
OXAVC_API PrimStatus oxaiSAD4x4xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            uint16_t* pDst, int32_t N);
OXAVC_API PrimStatus oxaiSAD8x8xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            uint16_t* pDst, int32_t N);
OXAVC_API PrimStatus oxaiSAD16x16xN_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                              int32_t refStep, uint16_t* pDst, int32_t N);
/** @} */

/** @name SAD strips and the first least SAD
 *  The strips above, which then also write the smallest position whose SAD is the least of the strip.
 *  @param pSrc source block
 *  @param srcStep its row step
 *  @param pRef reference strip at position 0
 *  @param refStep its row step
 *  @param pDst receives N' sums
 *  @param N the number of positions asked for
 *  @param pIndex receives the index of the first least sum, 0 to N' - 1, counted in 32 bits
 *  @retval StatusOk the sums and the index are written
 *  @retval StatusNullPointer @p pSrc, @p pRef, @p pDst or @p pIndex is null (tested in that order)
 *  @retval StatusSizeNotAllowed N' is 0 or negative (N below 8)
 *  On either error nothing is read or written.
 *  @{ */
OXAVC_API PrimStatus oxaiSAD4x4xNI_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                             uint16_t* pDst, int32_t N, int32_t* pIndex);
OXAVC_API PrimStatus oxaiSAD8x8xNI_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                             uint16_t* pDst, int32_t N, int32_t* pIndex);
OXAVC_API PrimStatus oxaiSAD16x16xNI_8u16u_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                               int32_t refStep, uint16_t* pDst, int32_t N, int32_t* pIndex);
/** @} */

/** @name SADs of the sub-blocks of a 16x16 block pair
 *  Write the SAD of every 8x8 (four) or 4x4 (sixteen) sub-block of two 16x16 blocks at the whole-sample
 *  position, in raster order. Reads exactly the two blocks. Byte forms give exact 16-bit sums. 16-bit
 *  forms: each difference is taken modulo 65536 as a signed value and its magnitude (0 to 32768) is
 *  added, exact for samples of up to 15 bits; their steps act with the low bit cleared (33 as 32, -33
 *  as -34).
 *  @param pSrc source block
 *  @param srcStep its row step
 *  @param pRef reference block
 *  @param refStep its row step
 *  @param pDst receives the 4 or 16 sums
 *  @retval StatusOk the sums are written
 *  @retval StatusNullPointer @p pSrc, @p pRef or @p pDst is null (tested in that order); nothing is read
 *  or written
 *  @{ */
OXAVC_API PrimStatus oxaiSAD16x16Blocks8x8_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                 int32_t refStep, uint16_t* pDst);
OXAVC_API PrimStatus oxaiSAD16x16Blocks4x4_8u16u(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                 int32_t refStep, uint16_t* pDst);
OXAVC_API PrimStatus oxaiSAD16x16Blocks8x8_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                                      int32_t refStep, uint32_t* pDst);
OXAVC_API PrimStatus oxaiSAD16x16Blocks4x4_16u32u_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                                      int32_t refStep, uint32_t* pDst);
/** @} */

/** @name Sums of absolute transformed differences
 *  Write the sum of the magnitudes of the unnormalised Walsh-Hadamard coefficients of the difference of
 *  two blocks: SATD transforms each 4x4 sub-block apart and adds the sub-blocks' sums; SAT8x8D applies
 *  one 8x8 transform to the whole block. Nothing is halved or rounded: a flat difference d gives 16 |d|
 *  a 4x4 sub-block and 64 |d| for SAT8x8D. Reads exactly W x H samples of each block. 16-bit form: each
 *  difference is taken modulo 65536 as a signed value first (exact for samples of up to 15 bits).
 *  @param pSrc first block
 *  @param srcStep its row step
 *  @param pRef second block
 *  @param refStep its row step
 *  @param pSATD receives the sum
 *  @retval StatusOk the sum is written
 *  @retval StatusNullPointer @p pSrc, @p pRef or @p pSATD is null (tested in that order); nothing is read
 *  or written
 *  @{ */
OXAVC_API PrimStatus oxaiSATD4x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t* pSATD);
OXAVC_API PrimStatus oxaiSATD4x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t* pSATD);
OXAVC_API PrimStatus oxaiSATD8x4_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t* pSATD);
OXAVC_API PrimStatus oxaiSATD8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t* pSATD);
OXAVC_API PrimStatus oxaiSATD16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            int32_t* pSATD);
OXAVC_API PrimStatus oxaiSATD8x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                            int32_t* pSATD);
OXAVC_API PrimStatus oxaiSATD16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                             int32_t* pSATD);
OXAVC_API PrimStatus oxaiSAT8x8D_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                           int32_t* pSATD);
OXAVC_API PrimStatus oxaiSAT8x8D_16u32s_C1R(const uint16_t* pSrc, int32_t srcStep, const uint16_t* pRef,
                                            int32_t refStep, int32_t* pSATD);
/** @} */

/** @name Frame and field activity of a 16x16 block
 *  Write two measures of vertical activity: the frame measure, the sum of |r(i, x) - r(i+1, x)| over
 *  the row pairs starting at rows 0 to 6 and 8 to 14 (the pair of rows 7 and 8 is skipped), and the field
 *  measure, the sum of |r(i, x) - r(i+2, x)| over the pairs starting at rows 0 to 13; 14 pairs of 16
 *  samples each. Reads exactly the 16 x 16 block. 16-bit form: each term is the magnitude of the
 *  difference taken modulo 65536 as a signed value (0 to 32768), and the sums are exact.
 *  @param pSrc the block
 *  @param srcStep its row step
 *  @param pFrameSAD receives the frame measure (written first)
 *  @param pFieldSAD receives the field measure
 *  @retval StatusOk both measures are written
 *  @retval StatusNullPointer @p pSrc, @p pFrameSAD or @p pFieldSAD is null (tested in that order);
 *  nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiFrameFieldSAD16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                                      int32_t* pFieldSAD);
OXAVC_API PrimStatus oxaiFrameFieldSAD16x16_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pFrameSAD,
                                                       int32_t* pFieldSAD);
/** @} */

/** @name Variance and sum of an 8x8 block
 *  Write the sum Sx of the 64 values (written first) and their variance: in single precision, rounded
 *  in the thread's rounding mode, m = Sx / 64, m = m * m, v = Sx2 / 64 - m, truncated toward zero; Sx2
 *  is the exact sum of squares. VarMean and VarSum are the same operation. Reads exactly the block.
 *  @param pSrc the block
 *  @param srcStep its row step
 *  @param pVar receives the variance
 *  @param pSum receives the sum
 *  @retval StatusOk both are written
 *  @retval StatusNullPointer @p pSrc, @p pVar or @p pSum is null (tested in that order); nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiVarMean8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
OXAVC_API PrimStatus oxaiVarSum8x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
OXAVC_API PrimStatus oxaiVarMean8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
OXAVC_API PrimStatus oxaiVarSum8x8_16s32s_C1R(const int16_t* pSrc, int32_t srcStep, int32_t* pVar, int32_t* pSum);
/** @} */

/** @name Variance and mean of a difference from a half-sample prediction, per 8x8 block
 *  For each 8x8 block k of the 16x16 or 16x8 source (raster order), with p the reference's prediction at
 *  @p mcType (positions as for the SAD above): D = pSrcSum[k] - (sum of the 64 predictions), wrapping
 *  in 32 bits; pMean[k] = D / 8, truncated toward zero; M2 = mean * mean (16x16: of the mean's low 16
 *  bits as a signed value; 16x8: wrapping in 32 bits); pVar[k] = (SSD - M2) / 64 rounded down when
 *  SSD > M2, else 0, SSD the sum of (s - p)^2. The caller's source sums are trusted. Each pair of blocks
 *  writes its two means, then its two variances. Reads the source exactly and the reference as for the
 *  SAD above.
 *  @param pSrc source block
 *  @param srcStep its row step
 *  @param pRef reference block at the whole-sample position
 *  @param refStep its row step
 *  @param pSrcSum the source sum of each block
 *  @param pVar receives the variances
 *  @param pMean receives the means
 *  @param mcType the position: the 16x16 form takes exactly 0, 4, 8 or 12,
 *  the 16x8 form only mcType & 12
 *  @retval StatusOk the results are written
 *  @retval StatusNullPointer @p pSrc, @p pRef, @p pSrcSum, @p pVar or @p pMean is null (tested in that
 *  order); nothing is read or written
 *  @retval StatusArgNotAllowed (16x16) @p mcType is not 0, 4, 8 or 12, tested after the pointers; nothing
 *  is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiVarMeanDiff16x16_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                    int32_t refStep, const int32_t* pSrcSum, int32_t* pVar,
                                                    int32_t* pMean, int32_t mcType);
OXAVC_API PrimStatus oxaiVarMeanDiff16x8_8u32s_C1R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef,
                                                   int32_t refStep, const int32_t* pSrcSum, int32_t* pVar,
                                                   int32_t* pMean, int32_t mcType);
/** @} */

/** 256 times the variance of a 16x16 block of bytes: Sx2 - floor(Sx^2 / 256), Sx the sum and Sx2 the sum
 *  of squares of the 256 samples. Reads exactly the block.
 *  @param pSrc the block
 *  @param srcStep its row step
 *  @param pVar receives the result
 *  @retval StatusOk the result is written
 *  @retval StatusNullPointer @p pSrc or @p pVar is null; nothing is written */
OXAVC_API PrimStatus oxaiVariance16x16_8u32s(const uint8_t* pSrc, int32_t srcStep, int32_t* pVar);

#ifdef __cplusplus
}
#endif
#endif
