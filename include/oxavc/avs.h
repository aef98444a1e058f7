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

/** @name Coefficient decoding
 *  Decodes the coefficients of one 8x8 block coded with the context-adaptive 2D-VLC of AVS Part 2: intra
 *  luma, inter luma or chroma. Exp-Golomb code numbers are read at the word-stream position
 *  (@p ppBitStream, @p pOffset): 32-bit words in the machine's byte order, bit 31 first, @p pOffset the
 *  index 31..0 of the next unread bit (taken modulo 32). Each number is a (run, level) symbol of the
 *  current context's table, the end of the block, or an escape followed by the level's own code; larger
 *  levels move the decoder to higher contexts for the rest of the block. The block ends at the first
 *  symbol whose run would pass scan position 63 (the end-of-block symbol always does; after 64
 *  coefficients any symbol does), and that symbol's codes are consumed.
 *
 *  @p pBlock receives 64 coefficients in raster order (row * 8 + column, entry 0 the DC), zero where
 *  nothing was coded, each level's low 16 bits: streams are not validated beyond the code tables. The
 *  symbols are coded from the highest frequency down, the last one read landing at scan position equal
 *  to its run. The scan is the zigzag scan when bit 0 of @p scan is clear and the field scan when it
 *  is set. @p pCount receives 1 + the highest scan position coded (0 for an empty block), or 63
 *  whenever @p scan is nonzero, so that the reconstruction runs its full transform.
 *
 *  A call reads no word beyond the one after the word that holds the last bit it consumes: at most 250
 *  words from @p *ppBitStream whatever the bits. A code number whose prefix has 31 - k zeros or more (k
 *  its Exp-Golomb order) holds no code: the call stops there.
 *  @param ppBitStream address of the word pointer; read and advanced past the block
 *  @param pOffset address of the bit index; read and updated
 *  @param pCount receives the coefficient count
 *  @param pBlock receives the 64 coefficients
 *  @param scan scan selector
 *  @retval StatusOk the block is decoded
 *  @retval StatusNullPointer @p ppBitStream, @p *ppBitStream, @p pOffset, @p pCount or @p pBlock is null;
 *          nothing is read or written
 *  @retval StatusCodeNotInTable a prefix of too many zeros: the block is zeroed, the count is 0 and the
 *          position is left as it was
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeLumaBlockIntra_AVS_1u16s(uint32_t** ppBitStream, int32_t* pOffset, uint32_t* pCount,
                                                        int16_t* pBlock, uint32_t scan);
OXAVC_API PrimStatus oxaiDecodeLumaBlockInter_AVS_1u16s(uint32_t** ppBitStream, int32_t* pOffset, uint32_t* pCount,
                                                        int16_t* pBlock, uint32_t scan);
OXAVC_API PrimStatus oxaiDecodeChromaBlock_AVS_1u16s(uint32_t** ppBitStream, int32_t* pOffset, uint32_t* pCount,
                                                     int16_t* pBlock, uint32_t scan);
/** @} */

/** @name Luma block interpolation
 *  Predicts one 8- or 16-wide block of an AVS Part 2 picture at a quarter-sample motion vector: half
 *  samples by the filter (-1, 5, 5, -1), quarter samples on a whole- or half-sample line by (1, 7, 7, 1)
 *  over the four nearest values, the diagonal quarter samples as the mean of the centre half sample and
 *  the nearest whole sample, each from unrounded intermediates, rounded once and clamped to 0..255.
 *
 *  Reads from @p pParams the first reference plane (sample (0, 0) of the picture), its step, the first
 *  destination and its step (bytes, any sign), the picture size, the block size, the block position and
 *  the vector (quarter samples: whole part mv >> 2, fraction mv & 3); the second plane pointers may be
 *  null. The record is only read. A sample at fraction (dx, dy) reads reference columns -2..+3 around
 *  it where dx is nonzero and rows -2..+3 where dy is; otherwise only its own column or row.
 *
 *  The zero vector copies the block at the block position, with no test against the picture: the block
 *  must lie inside the plane. Any other vector reads the reference with each coordinate clamped to the
 *  picture, whatever its distance (positions are summed in 64 bits): where the samples that the filters
 *  need leave the picture, they come from its edge samples repeated outward. Nothing is allocated.
 *  @param pParams the block record
 *  @retval StatusOk the block is written; a height of 0 writes nothing
 *  @retval StatusNullPointer @p pParams, its first reference plane or its first destination is null
 *  @retval StatusSizeNotAllowed the width is not 8 or 16, the height is negative or not a multiple of 8,
 *          or the samples leave the picture and its width or height is below 1
 *  @{ */
OXAVC_API PrimStatus oxaiInterpolateLumaBlock_AVS_8u_P1R(const InterpBlockParams_8u* pParams);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
