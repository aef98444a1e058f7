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
 *  @param pSrc source block  @param srcStep its row step
 *  @param pDst destination block  @param dstStep its row step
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
 *  @param pSrc source block at the whole-sample position  @param srcStep its row step
 *  @param pDst destination block  @param dstStep its row step
 *  @param acc the half-sample position  @param roundDownFlag the rounding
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
 *  @param pSrc source block  @param srcStep its row step
 *  @param pRef reference block at the whole-sample position  @param refStep its row step
 *  @param pSAD receives the sum  @param mcType the position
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
 *  @param pSrc source block  @param srcStep its row step
 *  @param pRef reference block  @param refStep its row step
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
 *  @param pSrc source block  @param srcStep its row step, at least 1
 *  @param pRef reference block at the whole-sample position  @param refStep its row step, at least 1
 *  @param pSAD0 receives the sum of channel 0 (written first)  @param pSAD1 receives that of channel 1
 *  @param mcType the position
 *  @retval StatusOk both sums are written
 *  @retval StatusNullPointer @p pSrc, @p pRef, @p pSAD0 or @p pSAD1 is null (tested in that order)
 *  @retval StatusStepTooSmall @p srcStep (tested first) or @p refStep is below 1
 *  On either error nothing is read or written. */
OXAVC_API PrimStatus oxaiSAD8x8_8u32s_C2R(const uint8_t* pSrc, int32_t srcStep, const uint8_t* pRef, int32_t refStep,
                                          int32_t* pSAD0, int32_t* pSAD1, int32_t mcType);

#ifdef __cplusplus
}
#endif
#endif
