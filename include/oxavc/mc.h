/** @file
 *  Motion compensation: one block of an 8-bit picture reconstructed from one reference block (or a
 *  forward and a backward one) at a whole- or half-sample position, plus a block of 16-bit residuals.
 *
 *  Each reference is predicted at its ::McPredType (only type & 12 counts; 4 is half a sample down, 8
 *  half a sample right): R, (a + b + 1 - r) >> 1 or (a + b + c + d + 2 - r) >> 2, with r the rounding of
 *  @p roundFlag (a ::RoundDownFlag). Two predictions are averaged as (pF + pB + 1) >> 1, rounding up
 *  whatever the flag. Every destination byte is clamp(prediction + residual, 0, 255), exact for every
 *  residual value. A reference is read over exactly the block, one more row below it where its type is
 *  vertical or both, and one more sample of the same component to the right (1 byte, 2 in interleaved
 *  chroma) where its type is horizontal or both. The residual is read over exactly the block's values;
 *  exactly the block of the destination is written and none of it is read.
 *
 *  Steps count bytes, the residual steps too (they may be odd), and may be negative (rows running
 *  upwards); nothing needs alignment. Overlap of the destination with another buffer is not supported,
 *  except a destination equal to a whole-sample reference with the same step. */
#ifndef OXAVC_MC_H
#define OXAVC_MC_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @name One reference, one residual plane, 16 and 8 bytes wide
 *  W x H blocks: 16x16, 16x8 and 8x16, 8x8, 8x4 of one channel; 16x8UV and 16x4 of interleaved chroma
 *  (U and V alternate byte by byte, and a sample's horizontal neighbour is 2 bytes on; the residual
 *  alternates likewise). Only bit 0 of @p roundFlag counts (2 acts as 0, -1 as 1).
 *  @param ref reference block at the whole-sample position
 *  @param refStep its row step
 *  @param residual W signed 16-bit values a row, one per destination byte
 *  @param residualStep its row step
 *  @param dst destination block
 *  @param dstStep its row step
 *  @param mcType the reference's position
 *  @param roundFlag the rounding
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p ref, @p residual or @p dst is null; nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiMC16x16_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual,
                                       int32_t residualStep, uint8_t* dst, int32_t dstStep, int32_t mcType,
                                       int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC16x8_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual,
                                      int32_t residualStep, uint8_t* dst, int32_t dstStep, int32_t mcType,
                                      int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC16x8UV_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual,
                                        int32_t residualStep, uint8_t* dst, int32_t dstStep, int32_t mcType,
                                        int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC16x4_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual,
                                      int32_t residualStep, uint8_t* dst, int32_t dstStep, int32_t mcType,
                                      int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC8x16_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual,
                                      int32_t residualStep, uint8_t* dst, int32_t dstStep, int32_t mcType,
                                      int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC8x8_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual, int32_t residualStep,
                                     uint8_t* dst, int32_t dstStep, int32_t mcType, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC8x4_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual, int32_t residualStep,
                                     uint8_t* dst, int32_t dstStep, int32_t mcType, int32_t roundFlag);
/** @} */

/** @name Two references, one residual plane, 16 and 8 bytes wide
 *  The blocks of the one-reference forms above (16x8BUV and 16x4B are interleaved chroma), each
 *  reference at its own type and both with the rounding of bit 0 of @p roundFlag.
 *  @param refF forward reference block
 *  @param refStepF its row step
 *  @param mcTypeF its position
 *  @param refB backward reference block
 *  @param refStepB its row step
 *  @param mcTypeB its position
 *  @param residual W signed 16-bit values a row
 *  @param residualStep its row step
 *  @param dst destination block
 *  @param dstStep its row step
 *  @param roundFlag the rounding
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p refF, @p refB, @p residual or @p dst is null; nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiMC16x16B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                        int32_t refStepB, int32_t mcTypeB, const int16_t* residual,
                                        int32_t residualStep, uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC16x8B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                       int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                       uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC16x8BUV_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                         int32_t refStepB, int32_t mcTypeB, const int16_t* residual,
                                         int32_t residualStep, uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC16x4B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                       int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                       uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC8x16B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                       int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                       uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC8x8B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                      int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                      uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC8x4B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                      int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                      uint8_t* dst, int32_t dstStep, int32_t roundFlag);
/** @} */

/** @name Small blocks, one reference
 *  4x8, 4x4, 4x2, 2x4 and 2x2 blocks (width x rows) of one channel. @p roundFlag is taken whole, as a
 *  number: a half-sample prediction is (sum + 1 - roundFlag) / 2 or (sum + 2 - roundFlag) / 4, the sum
 *  of the numerator wrapping in 32 bits and the quotient rounded toward zero and not clamped, so that
 *  0 and 1 give the usual roundings and other values shift the prediction before the residual is added.
 *  @param ref reference block
 *  @param refStep its row step
 *  @param residual W signed 16-bit values a row
 *  @param residualStep its row step
 *  @param dst destination block
 *  @param dstStep its row step
 *  @param mcType the reference's position
 *  @param roundFlag the rounding term
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p ref, @p residual or @p dst is null; nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiMC4x8_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual, int32_t residualStep,
                                     uint8_t* dst, int32_t dstStep, int32_t mcType, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC4x4_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual, int32_t residualStep,
                                     uint8_t* dst, int32_t dstStep, int32_t mcType, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC4x2_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual, int32_t residualStep,
                                     uint8_t* dst, int32_t dstStep, int32_t mcType, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC2x4_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual, int32_t residualStep,
                                     uint8_t* dst, int32_t dstStep, int32_t mcType, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC2x2_8u_C1(const uint8_t* ref, int32_t refStep, const int16_t* residual, int32_t residualStep,
                                     uint8_t* dst, int32_t dstStep, int32_t mcType, int32_t roundFlag);
/** @} */

/** @name Small blocks, two references
 *  The small blocks above from two references, each predicted with the whole @p roundFlag as in the
 *  one-reference forms; the byte is clamp((pF + pB + 2 x residual + 1) >> 1, 0, 255), the sum wrapping
 *  in 32 bits and the shift rounding toward minus infinity.
 *  @param refF forward reference block
 *  @param refStepF its row step
 *  @param mcTypeF its position
 *  @param refB backward reference block
 *  @param refStepB its row step
 *  @param mcTypeB its position
 *  @param residual W signed 16-bit values a row
 *  @param residualStep its row step
 *  @param dst destination block
 *  @param dstStep its row step
 *  @param roundFlag the rounding term
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p refF, @p refB, @p residual or @p dst is null; nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiMC4x8B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                      int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                      uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC4x4B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                      int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                      uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC4x2B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                      int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                      uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC2x4B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                      int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                      uint8_t* dst, int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC2x2B_8u_C1(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                      int32_t refStepB, int32_t mcTypeB, const int16_t* residual, int32_t residualStep,
                                      uint8_t* dst, int32_t dstStep, int32_t roundFlag);
/** @} */

/** @name Interleaved chroma with U and V residual planes, one reference
 *  Blocks of 8 U/V pairs (16 bytes) by 8 or 4 rows, U at the even bytes; a sample's horizontal
 *  neighbour is 2 bytes on. Residual value k of a U row goes to byte 2k and of a V row to byte 2k + 1;
 *  both planes hold 8 values a row and share one step. A vertical or horizontal prediction takes the
 *  rounding of bit 0 of @p roundFlag, a prediction at both positions rounds up only for a @p roundFlag
 *  of 0 (so 2 rounds the first kind up and the second down).
 *  @param ref reference block
 *  @param refStep its row step
 *  @param mcType its position
 *  @param residualU U values
 *  @param residualV V values
 *  @param residualUVStep the row step of both
 *  @param dst destination block
 *  @param dstStep its row step
 *  @param roundFlag the rounding
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p ref, @p residualU, @p residualV or @p dst is null; nothing is read or
 *  written
 *  @{ */
OXAVC_API PrimStatus oxaiMC8x8_16s8u_P2C2R(const uint8_t* ref, int32_t refStep, const int16_t* residualU,
                                           const int16_t* residualV, int32_t residualUVStep, uint8_t* dst,
                                           int32_t dstStep, int32_t mcType, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC8x4_16s8u_P2C2R(const uint8_t* ref, int32_t refStep, const int16_t* residualU,
                                           const int16_t* residualV, int32_t residualUVStep, uint8_t* dst,
                                           int32_t dstStep, int32_t mcType, int32_t roundFlag);
/** @} */

/** @name Interleaved chroma with U and V residual planes, two references
 *  The blocks above from two references, each at its own position and rounded as in the one-reference
 *  forms.
 *  @param refF forward reference block
 *  @param refStepF its row step
 *  @param mcTypeF its position
 *  @param refB backward reference block
 *  @param refStepB its row step
 *  @param mcTypeB its position
 *  @param residualU U values
 *  @param residualV V values
 *  @param residualUVStep the row step of both
 *  @param dst destination block
 *  @param dstStep its row step
 *  @param roundFlag the rounding
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p refF, @p refB, @p residualU, @p residualV or @p dst is null; nothing is
 *  read or written
 *  @{ */
OXAVC_API PrimStatus oxaiMC8x8B_16s8u_P2C2R(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                            int32_t refStepB, int32_t mcTypeB, const int16_t* residualU,
                                            const int16_t* residualV, int32_t residualUVStep, uint8_t* dst,
                                            int32_t dstStep, int32_t roundFlag);
OXAVC_API PrimStatus oxaiMC8x4B_16s8u_P2C2R(const uint8_t* refF, int32_t refStepF, int32_t mcTypeF, const uint8_t* refB,
                                            int32_t refStepB, int32_t mcTypeB, const int16_t* residualU,
                                            const int16_t* residualV, int32_t residualUVStep, uint8_t* dst,
                                            int32_t dstStep, int32_t roundFlag);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
