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
