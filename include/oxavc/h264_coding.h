/** @file
 *  H.264 encoding tools, entropy coding and deblocking. */
#ifndef OXAVC_H264_CODING_H
#define OXAVC_H264_CODING_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @name Deblocking: common conventions
 *  The in-loop filter of H.264 clause 8.7.2 on one macroblock's edges, in place. The caller derives the
 *  boundary strengths bS (8.7.2.1, 0 to 4), alpha and beta (Table 8-16) and the clipping values tC0
 *  (Table 8-17; for samples above 8 bits all three already scaled to the bit depth). On each line
 *  across an edge p0..p3 lie before it (above, or to the left) and q0..q3 from it on; the pointer is
 *  sample q0 of the first line of the first edge. Edge 0 is the macroblock edge: alpha and beta [0]
 *  serve it, [1] the internal edges. Luma edge e has four segments s of four lines, bS and tC0 entry
 *  4e + s; chroma edges take the entries of the luma edge at their position (4:2:0 chroma edge 1:
 *  entries 8..11). An edge, or half edge, whose bS entries are all 0 is neither read nor written.
 *  Steps are signed, in bytes for 8-bit planes and in samples for 16-bit planes (records); nothing
 *  needs alignment. Pointers are tested in the order of the arguments (record first, then its
 *  pSrcDst, pAlpha, pBeta, pThresholds, pBS); no other argument is tested.
 *  @retval StatusOk the edges are filtered
 *  @retval StatusNullPointer a pointer is null; nothing is read or written
 *  @{ */
/** @} */

/** @name 8-bit luma deblocking of a macroblock
 *  The four vertical edges (columns 0, 4, 8, 12) or horizontal edges (rows 0, 4, 8, 12), sixteen lines
 *  each, in that order. @p pAlpha, @p pBeta: 2 bytes; @p pThresholds, @p pBS: 16 bytes. The strong
 *  filter serves edge 0 only: the horizontal form uses it on the whole edge when its four bS entries
 *  are 4, the vertical form on rows 0..7 when entries 0 and 1 are 4 and on rows 8..15 when entries 2 and
 *  3 are; any other line with a non-zero bS, bS 4 included, takes the normal filter with its tC0.
 *  Reads rows (or columns) -4..15 of columns (rows) 0..15 and writes within that window.
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
/** @} */

/** @name Luma deblocking of one mixed MBAFF edge
 *  One vertical edge eight rows tall, row r at pSrcDst + r * step with bS and tC0 entry r >> 1 (4
 *  entries each); bS 4 takes the strong filter on its rows, any other non-zero bS the normal one.
 *  Reads columns -4..3 and writes -3..2 of the rows. The 8-bit form takes alpha and beta as numbers
 *  (0..255), the 16-bit form @p pAlpha[0] and @p pBeta[0] of its record. When alpha is 0 or the four bS
 *  entries are 0 the call returns StatusOk reading nothing further.
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, uint32_t nAlpha, uint32_t nBeta, const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingLumaVerEdgeMBAFF_H264_16u_C1IR(const DeblockParams16u* pParams);
/** @} */

/** @name 16-bit luma deblocking of a macroblock
 *  As the 8-bit forms, on 16-bit samples of the record's bit depth, except that every segment whose bS
 *  is 4 takes the strong filter, on internal edges too. @p pThresholds and @p pBS: 16 entries.
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingLumaVerEdge_H264_16u_C1IR(const DeblockParams16u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingLumaHorEdge_H264_16u_C1IR(const DeblockParams16u* pParams);
/** @} */

/** @name 8-bit 4:2:0 chroma deblocking
 *  The two edges (rows or columns 0 and 4) of an 8x8 chroma block, eight lines each; line pair k uses
 *  bS entry k (edge 0) or 8 + k (edge 1) and tC0 entry k or 4 + k (8 entries). The strong filter serves
 *  edge 0 when its four bS entries are 4, in the interleaved horizontal forms each half edge (columns
 *  0..3, 4..7) whose two entries are 4. Chroma filters change only p0 and q0: the forms read lines
 *  -2..5 and write -1, 0, 3, 4. C2 forms: Cb and Cr alternate byte by byte, 16 bytes a row, both
 *  components with the line's bS; C2IR shares alpha, beta and tC0, the C2I record gives Cr its own:
 *  alpha and beta [2], [3], tC0 entries 8 + k and 12 + k (16 entries).
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2IR(uint8_t* pSrcDst, int32_t srcDstStep, const uint8_t* pAlpha, const uint8_t* pBeta, const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2I(const DeblockParams8u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2I(const DeblockParams8u* pParams);
/** @} */

/** @name Chroma deblocking of one mixed MBAFF edge
 *  One vertical edge four rows tall, row r with bS and tC0 entry r (4 entries); bS 4 is strong on its
 *  row. Reads columns -2..1, writes -1 and 0. The 8-bit form takes alpha and beta as numbers; the
 *  16-bit form tests pSrcDst, pThresholds, pBS, pAlpha, pBeta in that order and uses [0] only. Alpha 0
 *  or four zero bS entries: StatusOk, nothing further read.
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, uint32_t nAlpha, uint32_t nBeta, const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingChromaVerEdgeMBAFF_H264_16u_C1IR(const DeblockParams16u* pParams);
/** @} */

/** @name 16-bit 4:2:0 and 4:2:2 chroma deblocking
 *  4:2:0, 16-bit: the edges and entries of the 8-bit forms; horizontally, edge 0 is strong on all eight
 *  columns when bS entry 0 is 4 (the other entries then unused) and normal otherwise, edge 1 always
 *  normal; vertically each line pair whose bS is 4 is strong. 4:2:2 (8 columns, 16 rows): horizontal
 *  edges at rows 0, 4, 8, 12 with bS and tC0 entries 4e + (c >> 1) (16 each), edge e strong on all
 *  columns when entry 4e is 4; vertical edges at columns 0 and 4, sixteen rows, bS entry 8e + (r >> 2),
 *  tC0 entry 4e + (r >> 2) (8), strong where the entry is 4; alpha and beta [e]. The 4:2:2 horizontal
 *  forms read rows -2..13.
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingChromaHorEdge_H264_16u_C1IR(const DeblockParams16u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingChromaVerEdge_H264_16u_C1IR(const DeblockParams16u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma422HorEdge_H264_8u_C1IR(const DeblockParams8u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma422HorEdge_H264_16u_C1IR(const DeblockParams16u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma422VerEdge_H264_8u_C1IR(const DeblockParams8u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma422VerEdge_H264_16u_C1IR(const DeblockParams16u* pParams);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
