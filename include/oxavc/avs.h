/** @file
 *  AVS Part 2 video: coefficient decoding, dequantisation and the inverse and forward transforms, intra
 *  prediction, reconstruction and mode decision, luma interpolation, weighted prediction and deblocking.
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

/** @name Intra edge flags
 *  ::IntraEdgeFlags_AVS: the neighbours of a macroblock, or of an 8x8 block, that are missing. Other bits
 *  are ignored. The luma intra operations derive each block's flags from the macroblock's: block 0
 *  takes them with ::AvsUpRightMissing cleared (its up-right run lies above block 1); block 1 with
 *  ::AvsLeftMissing cleared and ::AvsDownLeftMissing set; block 2 keeps only ::AvsLeftMissing and sets
 *  ::AvsDownLeftMissing; block 3 has ::AvsUpRightMissing and ::AvsDownLeftMissing. Block 0 reads the
 *  down-left run, rows 8..15 of the column left of the macroblock, unless the macroblock's
 *  ::AvsDownLeftMissing is set: set it where that column has no reconstructed samples. Chroma blocks
 *  take the macroblock's flags with ::AvsDownLeftMissing set.
 *  @{ */
typedef uint32_t IntraEdgeFlags_AVS;
enum IntraEdgeFlagsAvsValue {
  AvsLeftMissing = 1,     /**< the column left of the block */
  AvsAboveMissing = 4,    /**< the row above the block */
  AvsUpRightMissing = 32, /**< the eight samples above and right of it (row -1, columns 8..15) */
  AvsDownLeftMissing = 64 /**< the eight samples left of it and below (column -1, rows 8..15) */
};
/** @} */

/** @name Macroblock reconstruction
 *  Reconstructs one macroblock in place in the picture (AVS Part 2, 9.5 to 9.7). Luma is 16x16 samples
 *  in four 8x8 blocks in raster order; an intra chroma plane is one 8x8 block, an inter one takes two,
 *  the second 8 rows below the first (4:2:2). @p step is the picture's row step in bytes, positive,
 *  shared by the planes of one call.
 *
 *  Bit k of @p cbp set means block k is coded; bits above those named are ignored. Each coded block
 *  takes the next 64 levels (raster order, row the vertical frequency) from @c *ppSrc, and on return
 *  @c *ppSrc has advanced by 64 for every coded block. Its residual is dequantised for @p QP, inverse
 *  transformed and added with clamping to 0..255. Count k of @p pNumCoeffs, read only when block k is
 *  coded, picks the inverse kernel: 1 reads the DC level only, 2..10 the top-left 4x4 levels, 0 or
 *  more than 10 all 64; the decoders' counts never drop a level. @p pNumCoeffs may be null when no
 *  named bit of @p cbp is set.
 *
 *  The intra forms first predict each block from the reconstructed samples around it (the row above,
 *  16 samples, the column left, 16 samples, and the corner, each only as the block's flags allow).
 *  Luma modes, the low three bits of each entry of @p pModes: 0 vertical, 1 horizontal, 2 DC,
 *  3 down-left, 4 down-right, 5..7 fill with 128. Chroma modes, the low two bits of @p mode: 0 DC,
 *  1 horizontal, 2 vertical, 3 plane; U and V take the same mode. Vertical needs the row above,
 *  horizontal the left column, down-left, down-right and plane both; DC and fill always predict.
 *
 *  Block order: luma blocks 0..3, each predicted and then its residual added, so that the next one
 *  sees it; chroma intra predicts U, adds U's residual (bit 0, count 0), then V (bit 1, count 1);
 *  chroma inter bit and count 0 is U, 1 V, 2 U 8 rows lower, 3 V 8 rows lower.
 *
 *  Arguments: @p ppSrc the address of the coefficient pointer; @p pSrcDst the luma macroblock, @p
 *  pSrcDstU and @p pSrcDstV the chroma blocks; @p step their row step in bytes; @p pModes the four luma
 *  modes, @p mode the chroma mode; @p pNumCoeffs the counts by block number; @p cbp the coded-block
 *  bits; @p QP the quantiser parameter, 0..63 for luma and 0..51 for chroma (the caller maps the
 *  chroma QP); @p edgeFlags the macroblock's ::IntraEdgeFlags_AVS.
 *  @retval StatusOk the macroblock is reconstructed, also when no block is coded
 *  @retval StatusNullPointer @p ppSrc, a sample pointer, @c *ppSrc or @p pModes is null, or @p
 *  pNumCoeffs is null while a block is coded (tested in this order); nothing is written
 *  @retval StatusParamOutOfBounds @p QP is above 63 (luma) or 51 (chroma); nothing is written
 *  @retval StatusIntraNeighbourMissing (intra) a block's mode needs an edge that its flags mark
 *  missing. Unlike other refusals the call has run: such a block keeps the samples it held, with its
 *  residual added if coded, every other block is reconstructed and @c *ppSrc is advanced
 *  @{ */
OXAVC_API PrimStatus oxaiReconstructLumaInter_AVS_16s8u_C1R(int16_t** ppSrc, uint8_t* pSrcDst, int32_t step,
                                                            const uint32_t* pNumCoeffs, uint8_t cbp, uint32_t QP);
OXAVC_API PrimStatus oxaiReconstructChromaInter_AVS_16s8u_C1R(int16_t** ppSrc, uint8_t* pSrcDstU, uint8_t* pSrcDstV,
                                                              int32_t step, const uint32_t* pNumCoeffs, uint8_t cbp,
                                                              uint32_t QP);
OXAVC_API PrimStatus oxaiReconstructLumaIntra_AVS_16s8u_C1R(int16_t** ppSrc, uint8_t* pSrcDst, int32_t step,
                                                            const uint32_t* pModes, const uint32_t* pNumCoeffs,
                                                            uint8_t cbp, uint32_t QP, IntraEdgeFlags_AVS edgeFlags);
OXAVC_API PrimStatus oxaiReconstructChromaIntra_AVS_16s8u_C1R(int16_t** ppSrc, uint8_t* pSrcDstU, uint8_t* pSrcDstV,
                                                              int32_t step, uint32_t mode, const uint32_t* pNumCoeffs,
                                                              uint8_t cbp, uint32_t QP, IntraEdgeFlags_AVS edgeFlags);
/** @} */

/** @name Forward transform and quantisation
 *  Applies the AVS 8x8 forward integer transform to 64 residuals (raster order, row by row) and
 *  quantises the coefficients for @p QP: level = ((|Z| * S >> 16) * Q + R) >> 19 with the sign of Z,
 *  S the position scale, Q the quantiser multiplier and R the rounding, about 0.161 of a step for
 *  intra and 0.081 for inter blocks. The levels are in the layout that the reconstruction reads
 *  (entry 8 * u + v, u the vertical frequency). The transform is exact for residuals within
 *  -511..511; beyond, its first (vertical) pass saturates its sums to 16 bits as the encoder defines.
 *  @p pDst may be @p pSrc: the whole block is read before anything is written.
 *  @param pSrc 64 residuals
 *  @param pDst 64 levels, written
 *  @param pCount receives 1 + the highest zigzag position of a nonzero level, 0 when all are 0: the
 *  count that the reconstruction takes
 *  @param QP quantiser parameter, 0..63
 *  @param intra nonzero for intra rounding, 0 for inter rounding
 *  @retval StatusOk the levels and the count are written
 *  @retval StatusNullPointer @p pSrc, @p pDst or @p pCount is null; nothing is written
 *  @retval StatusArgNotAllowed @p QP is above 63; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiTransformQuant8x8Fwd_AVS_16s_C1(const int16_t* pSrc, int16_t* pDst, uint32_t* pCount,
                                                         uint32_t QP, uint32_t intra);
/** @} */

/** @name Intra mode decision
 *  Chooses the intra modes of a macroblock for an encoder, codes its residuals and reconstructs it as
 *  the decoder's intra reconstruction will. For each 8x8 block in order (luma 0..3; chroma U and V
 *  together), every candidate mode whose edges the flags allow (luma modes 0..4, chroma modes 0..3, as
 *  the reconstruction numbers them) predicts the block in the destination from the reconstructed
 *  samples around it, and the first mode of least SAD against the source is kept; ties go to the
 *  lower mode. The residual (source minus that prediction) is transformed and quantised with intra
 *  rounding; a block with any nonzero level is coded: its levels are stored, 64 in the layout that the
 *  reconstruction reads, and its residual is added to the destination. An uncoded block keeps its
 *  prediction. Edge flags are derived per block as in the reconstruction, chroma with
 *  ::AvsDownLeftMissing set.
 *
 *  The coefficient buffer, from @c *ppCoeff on, is working space: it must hold 256 coefficients (512
 *  bytes) for luma, 128 (256 bytes) for chroma, whatever is coded. On return it holds the levels of
 *  the coded blocks back to back in block order, and @c *ppCoeff has advanced past them (it is left
 *  as it was when no block is coded); what lies beyond is unspecified. The destination's neighbours
 *  above and to the left must be reconstructed; steps are in bytes.
 *
 *  Arguments: @p pSrc the source macroblock (luma) or its U and V blocks (chroma), @p srcStep its row
 *  step; @p pDst the destination macroblock or its U and V blocks, @p dstStep its row step; @p ppCoeff
 *  the address of the coefficient pointer; @p pModes receives the four luma modes, @p pMode the chroma
 *  mode; @p pCbp receives the coded-block bits (bit k for luma block k; bit 0 U, bit 1 V); @p QP the
 *  quantiser parameter, 0..63 for luma and 0..51 for chroma; @p edgeFlags the macroblock's
 *  ::IntraEdgeFlags_AVS.
 *  @retval StatusOk the modes, bits and blocks are written
 *  @retval StatusNullPointer a pointer, one of the block pointers, @c *ppCoeff or an output is null;
 *  nothing is read or written
 *  @retval StatusParamOutOfBounds @p QP is above 63 (luma) or 51 (chroma); nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiDisassembleLumaIntra_AVS_16s8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                            int32_t dstStep, int16_t** ppCoeff, uint32_t* pModes,
                                                            uint32_t* pCbp, uint32_t QP, IntraEdgeFlags_AVS edgeFlags);
OXAVC_API PrimStatus oxaiDisassembleChroma420Intra_AVS_16s8u_C1R(const uint8_t* const pSrc[2], int32_t srcStep,
                                                                 uint8_t* const pDst[2], int32_t dstStep,
                                                                 int16_t** ppCoeff, uint32_t* pMode, uint32_t* pCbp,
                                                                 uint32_t QP, IntraEdgeFlags_AVS edgeFlags);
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
