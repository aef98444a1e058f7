/** @file
 *  AVS Part 2 video: weighted prediction and deblocking.
 *
 *  Steps are signed counts of bytes and need no alignment. On any error nothing is read or written. */
#ifndef OXAVC_AVS_H
#define OXAVC_AVS_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @name Weighted prediction
 *  Writes Clip1(((x * w + 16) >> 5) + o) for every sample x of the source block (AVS Part 2, 9.9.2), w
 *  the low 16 bits of @p weight taken unsigned and o the low 16 bits of @p offset taken signed. The
 *  product and its rounding keep their low 16 bits, so weights above 256 wrap; the standard's weights
 *  are 8 bits. The destination may be the source with the same step.
 *  @param pSrc source block
 *  @param srcStep its row step, bytes
 *  @param pDst destination block
 *  @param dstStep its row step, bytes
 *  @param weight the weight w
 *  @param offset the offset o
 *  @param roi width 8 or 16 and a height that is a multiple of 4; height 0 writes nothing
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc or @p pDst is null
 *  @retval StatusSizeNotAllowed the width is not 8 or 16, or the height is negative or not a multiple of 4
 *  @{ */
OXAVC_API PrimStatus oxaiWeightPrediction_AVS_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                     int32_t dstStep, uint32_t weight, uint32_t offset, AreaSize roi);
/** @} */

/** @name Deblocking
 *  Filters, in place, the edges of one macroblock with the AVS Part 2 in-loop filter (clause 9.10). The
 *  luma forms take a 16x16 macroblock and filter its external edge (top or left, shared with the
 *  neighbouring macroblock) with @c pAlpha[0], @c pBeta[0], @c pThresholds[0] (the clip value c), then
 *  its internal edge (between rows or columns 7 and 8) with the values at [1]. The chroma forms take an
 *  8x8 block and filter its external edge with the values at [0].
 *
 *  @c pBS holds four strength bytes, one per 8x8 luma block in raster order, each the strength of that
 *  block's top (Hor forms) or left (Ver forms) edge; an edge is cut into two halves (luma 8 lines,
 *  chroma 4), which take, external edge first:
 *  - luma Hor: (bS[0], bS[1]) and (bS[2], bS[3]); luma Ver: (bS[0], bS[2]) and (bS[1], bS[3]);
 *  - chroma Hor: (bS[0], bS[1]); chroma Ver: (bS[0], bS[2]).
 *
 *  The strong filter takes an edge whose pair is exactly (2, 2). Otherwise a luma half is filtered by
 *  the normal filter for any nonzero byte, and a chroma half for a byte of 1..127 (128..255 leave it).
 *  A line is filtered when |p0 - q0| < alpha, |p1 - p0| < beta and |q1 - q0| < beta; luma filters may
 *  change p1, p0, q0 and q1, chroma filters only p0 and q0. All byte values are accepted; the record is
 *  only read, and its step may be negative.
 *
 *  The plane must hold the block and the three rows above it (Hor) or the three columns left of it
 *  (Ver). Nothing else is read, and an edge whose two bytes are 0 reads nothing.
 *  @param pParams the plane, its step, thresholds and strengths
 *  @retval StatusOk the edges are filtered, also when no line needed it
 *  @retval StatusNullPointer @p pParams, or one of its pointers, is null
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_HorEdge_AVS_8u_C1IR(const DeblockParams8u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_VerEdge_AVS_8u_C1IR(const DeblockParams8u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_HorEdge_AVS_8u_C1IR(const DeblockParams8u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_AVS_8u_C1IR(const DeblockParams8u* pParams);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
