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
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                   const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                   const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                   const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                   const uint8_t* pThresholds, const uint8_t* pBS);
/** @} */

/** @name Luma deblocking of one mixed MBAFF edge
 *  One vertical edge eight rows tall, row r at pSrcDst + r * step with bS and tC0 entry r >> 1 (4
 *  entries each); bS 4 takes the strong filter on its rows, any other non-zero bS the normal one.
 *  Reads columns -4..3 and writes -3..2 of the rows. The 8-bit form takes alpha and beta as numbers
 *  (0..255), the 16-bit form @p pAlpha[0] and @p pBeta[0] of its record. When alpha is 0 or the four bS
 *  entries are 0 the call returns StatusOk reading nothing further.
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                         uint32_t nAlpha, uint32_t nBeta,
                                                                         const uint8_t* pThresholds,
                                                                         const uint8_t* pBS);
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
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                     const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                     const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_HorEdge_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                     const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                     const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                     const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                     const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                     const uint8_t* pAlpha, const uint8_t* pBeta,
                                                                     const uint8_t* pThresholds, const uint8_t* pBS);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_H264_8u_C2I(const DeblockParams8u* pParams);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_HorEdge_H264_8u_C2I(const DeblockParams8u* pParams);
/** @} */

/** @name Chroma deblocking of one mixed MBAFF edge
 *  One vertical edge four rows tall, row r with bS and tC0 entry r (4 entries); bS 4 is strong on its
 *  row. Reads columns -2..1, writes -1 and 0. The 8-bit form takes alpha and beta as numbers; the
 *  16-bit form tests pSrcDst, pThresholds, pBS, pAlpha, pBeta in that order and uses [0] only. Alpha 0
 *  or four zero bS entries: StatusOk, nothing further read.
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_MBAFF_H264_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep,
                                                                           uint32_t nAlpha, uint32_t nBeta,
                                                                           const uint8_t* pThresholds,
                                                                           const uint8_t* pBS);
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

/** @name Forward transforms and quantisers: common conventions
 *  Blocks are contiguous, in raster order (value k at row k / 4, column k % 4, or k / 8, k % 8); a
 *  coefficient's row is its vertical frequency. Nothing needs alignment. Quantisation follows
 *  level = sign(c) ((|c| scale + f) >> s), the magnitude formed before the sign: the built-in
 *  multipliers of QP % 6 with s = 15 + QP / 6 (4x4; DC blocks 16 + QP / 6), or the caller's scale
 *  levels (oxaiGenScaleLevel4x4_H264_8u16s_C1, ..8x8..) with s = 11 + QP / 6 (DC 12 + QP / 6, 8x8
 *  12 + QPdiv6). The offset f is floor(2^s / 3) for intra blocks and floor(2^s / 6) otherwise, except
 *  where a group names 682 or 342 times 2^(s - 11). @p pScanPos holds, for each raster coefficient,
 *  its position in the coding scan; the last position is the largest such entry among the non-zero
 *  levels, 0 when there is none. QP is compared as an unsigned number, so negative values are out of
 *  range. Arguments are tested in the order listed: pointers (StatusNullPointer), then QP
 *  (StatusParamOutOfBounds, or StatusBadQuantiser for QPdiv6); nothing is written on failure.
 *  @{ */
/** @} */

/** @name Forward 4x4 core transforms
 *  Y = Cf X CfT, unscaled, rows first. The 8-bit form reads four rows of four samples @p srcStep bytes
 *  apart (any sign) and is exact. The 16-bit form saturates every sum (2u as u + u, u - 2v as
 *  (u - v) - v); the 32-bit form wraps. Source and destination may be the same block.
 *  @retval StatusOk
 *  @retval StatusNullPointer the source (tested first) or the destination is null
 *  @{ */
OXAVC_API PrimStatus oxaiTransformPrediction_H264_8u16s_C1(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst);
OXAVC_API PrimStatus oxaiTransformResidual4x4Fwd_H264_16s_C1(const int16_t* pSrc, int16_t* pDst);
OXAVC_API PrimStatus oxaiTransformResidual4x4Fwd_H264_32s_C1(const int32_t* pSrc, int32_t* pDst);
/** @} */

/** @name Forward transform and quantisation of a 4x4 residual
 *  Transforms 16 residual values and quantises them; @p pNumLevels receives the count of non-zero
 *  levels, negated when level 0 is non-zero, @p pLastPos the last scan position. @p pQuantScale (16
 *  scale levels, may be null for the built-in multipliers). The 16s form saturates the transform's
 *  sums (doublings wrap) and the magnitudes to 32767, QP 0..51; the 16s32s form is exact, QP 0..87
 *  (high bit depths), levels unsaturated. The in-place form (QP 0..51, built-in multipliers, intra when
 *  the byte is non-zero) wraps, and stops with StatusLevelOverflow when a magnitude of coefficients
 *  0..7, or then 8..15, exceeds 2063: that group's levels, the count and the last position are not
 *  written (the block holds the coefficients, or levels 0..7 and coefficients 8..15); the count is a
 *  signed byte and the last position a byte.
 *  @retval StatusOk
 *  @retval StatusNullPointer
 *  @retval StatusParamOutOfBounds
 *  @retval StatusLevelOverflow (in-place form)
 *  @{ */
OXAVC_API PrimStatus oxaiTransformQuantFwd4x4_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, uint32_t QP,
                                                          int32_t* pNumLevels, int32_t intra, const int16_t* pScanPos,
                                                          int32_t* pLastPos, const uint16_t* pQuantScale);
OXAVC_API PrimStatus oxaiTransformQuantFwd4x4_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst, uint32_t QP,
                                                             int32_t* pNumLevels, int32_t intra,
                                                             const int16_t* pScanPos, int32_t* pLastPos,
                                                             const uint16_t* pQuantScale);
OXAVC_API PrimStatus oxaiTransformQuantResidual_H264_16s_C1I(int16_t* pSrcDst, int32_t QP, int8_t* pNumLevels,
                                                             uint8_t intra, const int16_t* pScanPos, uint8_t* pLastPos);
/** @} */

/** @name Quantisation of a transformed 4x4 block
 *  The count is never negated. 16s: 16-bit scale levels (may be null), magnitudes saturated, QP 0..51.
 *  16s32s: 32-bit scale levels, required, levels stored as their low 16 bits, QP 0..51. 32s: 32-bit
 *  scale levels (may be null), QP 0..87. The 32-bit forms read 32-bit scale levels as unsigned numbers
 *  and form |c| x scale + f exactly in 64 bits, the level being the low 32 bits. Source and
 *  destination may be the same block.
 *  @retval StatusOk
 *  @retval StatusNullPointer
 *  @retval StatusParamOutOfBounds
 *  @{ */
OXAVC_API PrimStatus oxaiQuantizeResidual4x4Fwd_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumLevels,
                                                            int32_t* pLastPos, const int16_t* pQuantScale,
                                                            const int16_t* pScanPos, int32_t QP, int32_t intra);
OXAVC_API PrimStatus oxaiQuantizeResidual4x4Fwd_H264_16s32s_C1(const int16_t* pSrc, int16_t* pDst, int32_t* pNumLevels,
                                                               int32_t* pLastPos, const int32_t* pQuantScale,
                                                               const int16_t* pScanPos, int32_t QP, int32_t intra);
OXAVC_API PrimStatus oxaiQuantizeResidual4x4Fwd_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, int32_t* pNumLevels,
                                                            int32_t* pLastPos, const int32_t* pQuantScale,
                                                            const int16_t* pScanPos, int32_t QP, int32_t intra);
/** @} */

/** @name 8x8 forward transform and quantisation
 *  The 8x8 forward transform (the counterpart of H.264 8.5.13), unscaled, rows first: 16s32s exact,
 *  16s and in place saturating every sum. The quantisers take 64 scale levels (required), s = 12 +
 *  @p QPdiv6 (0..8 for 16s, 0..14 for 32s, else StatusBadQuantiser) and f = 682 (intra) or 342 times
 *  2^(QPdiv6 + 1); the count is negated when level 0 is non-zero. 16s: |c| saturated to 32767,
 *  magnitudes to 32767; 32s: exact in 64 bits. Source and destination may be the same block.
 *  @retval StatusOk
 *  @retval StatusNullPointer
 *  @retval StatusBadQuantiser
 *  @{ */
OXAVC_API PrimStatus oxaiTransformFwdLuma8x8_H264_16s32s_C1(const int16_t* pSrc, int32_t* pDst);
OXAVC_API PrimStatus oxaiTransformFwdLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst);
OXAVC_API PrimStatus oxaiTransformLuma8x8Fwd_H264_16s_C1I(int16_t* pSrcDst);
OXAVC_API PrimStatus oxaiQuantLuma8x8_H264_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t QPdiv6, int32_t intra,
                                                  const int16_t* pScanPos, const int16_t* pQuantScale,
                                                  int32_t* pNumLevels, int32_t* pLastPos);
OXAVC_API PrimStatus oxaiQuantLuma8x8_H264_32s_C1(const int32_t* pSrc, int32_t* pDst, int32_t QPdiv6, int32_t intra,
                                                  const int16_t* pScanPos, const int16_t* pQuantScale,
                                                  int32_t* pNumLevels, int32_t* pLastPos);
/** @} */

/** @name Scale levels of a scaling list
 *  From weights in raster order (16 flat) and QP % 6: LevelScale = normAdjust x weight (H.264 8.5.9)
 *  for the dequantisers, and the forward scale levels floor(multiplier / weight) for the quantisers; a
 *  weight of 0 gives 0 and 1 (4x4) or 2 (8x8). The 8x8 form reads eight rows of eight weights
 *  @p listStep bytes apart (any sign). qpRem above 5: StatusParamOutOfBounds (4x4),
 *  StatusBadQuantiser (8x8).
 *  @{ */
OXAVC_API PrimStatus oxaiGenScaleLevel4x4_H264_8u16s_C1(const uint8_t* pScalingList, int16_t* pLevelScale,
                                                        uint16_t* pQuantScale, uint32_t qpRem);
OXAVC_API PrimStatus oxaiGenScaleLevel8x8_H264_8u16s_D2(const uint8_t* pScalingList, int32_t listStep,
                                                        int16_t* pLevelScale, int16_t* pQuantScale, int32_t qpRem);
/** @} */

/** @name Forward transform and quantisation of DC blocks
 *  With @p doTransform non-zero, the DC values of @p pSrcDst (2x2: 4, 2x4 (4:2:2): 8, 4x4 luma: 16)
 *  are transformed into @p pTransformed; otherwise the caller's values there are used. The levels go
 *  to @p pSrcDst (which may equal @p pTransformed). DC values and levels are in raster order of the
 *  4x4 blocks whose DC they are, as the inverse DC transforms and the Intra_16x16 and chroma
 *  reconstructions take them. 2x2: the Hadamard of H.264 8.5.11.1, unscaled
 *  (16s: saturating sums); 2x4: the 4:2:2 DC transform, QP used as QP + 3, f = 682 or 342 x 2^(s - 11);
 *  4x4 luma: the Hadamard with the row sums halved, always intra rounding (with scale levels
 *  f = 682 x 2^(s - 11)), the count negated when the transformed DC is non-zero (the byte form: when
 *  level 0 is); the other forms negate it when level 0 is non-zero. Chroma QP 0..39 (16s) or 0..75
 *  (32s), luma 0..51 or 0..87. Byte forms: built-in multipliers; the chroma one (intra when non-zero)
 *  writes everything and then returns StatusLevelOverflow when a magnitude exceeds 2063; the luma one
 *  stops as the in-place 4x4 form does, @p pSrcDst keeping its input for the group that overflowed.
 *  @retval StatusOk
 *  @retval StatusNullPointer
 *  @retval StatusParamOutOfBounds
 *  @retval StatusLevelOverflow
 *  @{ */
OXAVC_API PrimStatus oxaiTransformQuantChromaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                             int8_t* pNumLevels, uint8_t intra, uint8_t doTransform);
OXAVC_API PrimStatus oxaiTransformQuantFwdChromaDC2x2_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                                   int32_t* pNumLevels, int32_t intra,
                                                                   int32_t doTransform, const int16_t* pQuantScale);
OXAVC_API PrimStatus oxaiTransformQuantFwdChromaDC2x2_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTransformed, int32_t QP,
                                                                   int32_t* pNumLevels, int32_t intra,
                                                                   int32_t doTransform, const int16_t* pQuantScale);
OXAVC_API PrimStatus oxaiTransformQuantFwdChromaDC2x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                                   int32_t* pNumLevels, int32_t intra,
                                                                   int32_t doTransform, const int16_t* pQuantScale);
OXAVC_API PrimStatus oxaiTransformQuantFwdChromaDC2x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTransformed, int32_t QP,
                                                                   int32_t* pNumLevels, int32_t intra,
                                                                   int32_t doTransform, const int16_t* pQuantScale);
OXAVC_API PrimStatus oxaiTransformQuantLumaDC_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                           int8_t* pNumLevels, uint8_t doTransform,
                                                           const int16_t* pScanPos, uint8_t* pLastPos);
OXAVC_API PrimStatus oxaiTransformQuantFwdLumaDC4x4_H264_16s_C1I(int16_t* pSrcDst, int16_t* pTransformed, int32_t QP,
                                                                 int32_t* pNumLevels, int32_t doTransform,
                                                                 const int16_t* pScanPos, int32_t* pLastPos,
                                                                 const int16_t* pQuantScale);
OXAVC_API PrimStatus oxaiTransformQuantFwdLumaDC4x4_H264_32s_C1I(int32_t* pSrcDst, int32_t* pTransformed, int32_t QP,
                                                                 int32_t* pNumLevels, int32_t doTransform,
                                                                 const int16_t* pScanPos, int32_t* pLastPos,
                                                                 const int16_t* pQuantScale);
/** @} */

/** The state of a CABAC encoder (H.264 9.3.4), held by the caller: 504 bytes, no alignment needed.
 *  Between calls it names the output word into which the next bits go; the buffer holds every bit
 *  before it, in stream byte order, and the current word's bits live in @p curWord until the word is
 *  complete (or TerminateSlice writes it). A state is Coding from Init until TerminateSlice, which leaves it
 *  Finished (pointers null): bins and SetStream then report StatusNullPointer. After I_PCM the caller
 *  may copy @p ctxState of an earlier state into a new Init's. */
typedef struct CabacEncState {
  uint32_t* pCurWord;      /**< the output word that takes the next bits */
  uint8_t* pBufStart;      /**< start of the output buffer, 4-byte aligned */
  uint8_t* pBufEnd;        /**< start + size - 4 rounded up to a word: no word is opened at or past it */
  uint32_t codILow;        /**< the low register, 0..1023 */
  uint32_t codIRange;      /**< the range register, 256..510 */
  uint32_t freeBits;       /**< open bit positions of the current word (the next bit goes to bit freeBits - 1) */
  uint32_t curWord;        /**< the current word as a big-endian number, open positions zero */
  uint32_t startBitOffset; /**< the bit offset given to Init */
  uint8_t ctxState[460];   /**< per ctxIdx: pStateIdx in bits 0..5, valMPS in bit 6 */
} CabacEncState;
OXAVC_STATIC_ASSERT(sizeof(CabacEncState) == 504, "CabacEncState layout");

/** @name CABAC encoder: state and stream
 *  GetSize writes 504. Init opens a slice at @p bitOffset bits into @p pStream (4-byte aligned; the
 *  rest of a partial byte becomes cabac_alignment_one_bit values) with the contexts of H.264 9.3.1.1
 *  for @p SliceQP (clipped to 0..51) and @p cabacInitIdc (-1 an I slice, 0..2 P and B; the contexts
 *  the slice type does not cover keep what the record held, zero after InitAlloc). InitAlloc does the
 *  same in a block of the core library, released by Free. SetStream moves the coder to a larger
 *  buffer (the caller copies the bytes written so far). GetStreamSize reports the bits from the
 *  buffer's start through the last bit output, at least the header's whole bytes. GetContexts copies
 *  @p count states from @p firstIdx. TerminateSlice comes after the caller has coded end_of_slice_flag
 *  = 1 with EncodeBin on ctxIdx 276: it flushes the coder (9.3.4.5) and writes rbsp_stop_one_bit, the
 *  bits after it zero, so that the buffer's first *@p pByteCount bytes are the slice's whole RBSP
 *  (header included); it leaves the state Finished.
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer is null, or the state is Finished
 *  @retval StatusParamOutOfBounds @p cabacInitIdc outside -1..2; GetContexts beyond the 460 states
 *  @retval StatusSizeNotAllowed @p bufSize 0, or too small for @p bitOffset (the word holding the byte
 *  before the slice data must lie inside), or SetStream to a buffer not larger
 *  @retval StatusStreamUnaligned (positive) @p pStream not 4-byte aligned; nothing done
 *  @retval StatusOutOfMemory InitAlloc's block could not be had
 *  @retval StatusAllocFailed TerminateSlice needs a word past the end (the current word is written,
 *  the state stays Coding)
 *  @{ */
OXAVC_API PrimStatus oxaiCABACGetSize_H264(uint32_t* pSize);
OXAVC_API PrimStatus oxaiCABACInit_H264(CabacEncState* pState, uint8_t* pStream, uint32_t bitOffset, uint32_t bufSize,
                                        int32_t SliceQP, int32_t cabacInitIdc);
OXAVC_API PrimStatus oxaiCABACInitAlloc_H264(CabacEncState** ppState, uint8_t* pStream, uint32_t bitOffset,
                                             uint32_t bufSize, int32_t SliceQP, int32_t cabacInitIdc);
OXAVC_API PrimStatus oxaiCABACFree_H264(CabacEncState* pState);
OXAVC_API PrimStatus oxaiCABACSetStream_H264(uint8_t* pStream, uint32_t bufSize, CabacEncState* pState);
OXAVC_API PrimStatus oxaiCABACGetStreamSize_H264(uint32_t* pBitCount, const CabacEncState* pState);
OXAVC_API PrimStatus oxaiCABACGetContexts_H264(const CabacEncState* pState, uint32_t firstIdx, uint8_t* pDst,
                                               uint32_t count);
OXAVC_API PrimStatus oxaiCABACTerminateSlice_H264(uint32_t* pByteCount, CabacEncState* pState);
/** @} */

/** @name CABAC encoder: bins and residual blocks
 *  EncodeBin codes @p binVal with the context @p ctxIdx (0..459; 276 codes terminate bins), BinBypass
 *  an equiprobable bin. The residual coder codes the significance map and the levels of one block
 *  (H.264 7.3.5.3.3) of category @p ctxBlockCat 0..5 (Table 9-42; category 3 holds 4 << @p numC8x8Shift
 *  coefficients), coefficients in scan order, @p lastIdx the last non-zero one (negative: a map of zero
 *  flags only), @p frameFlag 1 for frame and 0 for field macroblocks. The residual coder does not code
 *  coded_block_flag: the caller codes it with EncodeBin (categories 0..4: ctxIdx 85 + 4 x ctxBlockCat
 *  + the increment of the neighbouring blocks, 9.3.3.1.1.9) and calls the coder for coded blocks only.
 *  Its coefficients are the block's in coding order from its first: 15 from scan position 1 for
 *  categories 1 and 4 (the AC of Intra_16x16 and of chroma), the 4 chroma DC values in raster order of
 *  the 2x2 blocks for category 3.
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer is null, or the state is Finished
 *  @retval StatusParamOutOfBounds @p binVal above 1, @p ctxIdx above 459, @p ctxBlockCat above 5 or
 *  @p frameFlag above 1
 *  @retval StatusArgNotAllowed @p numC8x8Shift not 0 outside category 3, above 1, @p lastIdx beyond the
 *  block, or a zero coefficient at @p lastIdx
 *  @retval StatusOutputFull the bits need a word past the end: the state, and every byte before its
 *  current word, are as before the call; grow the buffer with SetStream and call again
 *  @{ */
OXAVC_API PrimStatus oxaiCABACEncodeBin_H264(uint32_t ctxIdx, uint32_t binVal, CabacEncState* pState);
OXAVC_API PrimStatus oxaiCABACEncodeBinBypass_H264(uint32_t binVal, CabacEncState* pState);
OXAVC_API PrimStatus oxaiCABACEncodeResidualBlock_H264_16s(const int16_t* pCoeffs, int32_t lastIdx,
                                                           uint32_t ctxBlockCat, uint32_t numC8x8Shift,
                                                           uint32_t frameFlag, CabacEncState* pState);
OXAVC_API PrimStatus oxaiCABACEncodeResidualBlock_H264_32s(const int32_t* pCoeffs, int32_t lastIdx,
                                                           uint32_t ctxBlockCat, uint32_t numC8x8Shift,
                                                           uint32_t frameFlag, CabacEncState* pState);
/** @} */

/** @name Exp-Golomb codes
 *  Read one ue(v) (@p isSigned 0) or se(v) code of H.264 9.1 at the word-stream position
 *  (@p ppBitStream, @p pOffset): 32-bit words in machine order, bit 31 first, @p pOffset the index
 *  31..0 of the next bit; the position moves past the code. A word is read only when the code reaches
 *  it. The 16-bit form uses the low byte of @p isSigned, keeps codeNum to 16 bits for 16 leading zeros
 *  and reads a code of 17..31 leading zeros as 0 (consumed, StatusOk); the 32-bit form reads every
 *  code of up to 31 leading zeros.
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer, or *ppBitStream, is null
 *  @retval StatusArgNotAllowed *pOffset is not 0..31
 *  @retval StatusCodeNotInTable 32 leading zeros; nothing is written or moved
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeExpGolombOne_H264_1u16s(uint32_t** ppBitStream, int32_t* pOffset, int16_t* pDst,
                                                       int32_t isSigned);
OXAVC_API PrimStatus oxaiDecodeExpGolombOne_H264_1u32s(uint32_t** ppBitStream, int32_t* pOffset, int32_t* pDst,
                                                       int32_t isSigned);
/** @} */

/** @name CAVLC coefficient blocks
 *  Read one residual_block_cavlc (H.264 7.3.5.3.2, 9.2) at the word-stream position and write its
 *  coefficients at *ppPosCoefbuf: 16 (4x4 forms), 4 (4:2:0 chroma DC, in scan order) or 8 (4:2:2 chroma
 *  DC, placed by the scan 0, 2, 1, 4, 6, 3, 5, 7) values, all zeroed first, and advance the cursor past
 *  them; *pNumCoeff receives TotalCoeff. A block of TotalCoeff 0 writes nothing and leaves the cursor.
 *  The caller's tables hold the standard's codes: coeff_token (value TotalCoeff << 8 | TrailingOnes;
 *  @p ppTblCoeffToken [0] for nC 0..1, [1] 2..3, [2] 4..7; nC 8 and more reads six bits), total_zeros
 *  indexed by tzVlcIndex, run_before indexed by zerosLeft 1..14. @p pScanMatrix maps scan index to
 *  raster index (low four bits used); 15-coefficient blocks start at scan index 1. The Idxs form reads
 *  a block of scan indices @p startIdx..@p endIdx (0 <= start <= end <= 15, @p maxNumCoeff 1..16,
 *  coeff_token ranked into the pairs that fit the range). The 1u16s forms keep levels to 16 bits.
 *  Reads at most 33 words from *ppBitStream (a whole block, and one word of look-ahead past its last
 *  bit); level_prefix above 25 is refused.
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer or a pointed-to pointer is null; a table is tested when it is
 *  needed, and then the position is left where decoding stopped
 *  @retval StatusParamOutOfBounds @p maxNumCoeff not 15 or 16, @p nC negative, or (Idxs) the range
 *  @retval StatusArgNotAllowed *pOffset is not 0..31
 *  @retval StatusCodeNotInTable bits that no code starts, TrailingOnes above TotalCoeff, TotalCoeff or
 *  TotalCoeff + total_zeros beyond the block, or level_prefix above 25: the position is put back;
 *  *pNumCoeff and the zeroed block may have been written, the cursor is not advanced
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeCAVLCCoeffs_H264_1u16s(uint32_t** ppBitStream, int32_t* pOffset, int16_t* pNumCoeff,
                                                      int16_t** ppPosCoefbuf, int32_t nC, int16_t maxNumCoeff,
                                                      const VlcDecodeTable** ppTblCoeffToken,
                                                      const VlcDecodeTable** ppTblTotalZeros,
                                                      const VlcDecodeTable** ppTblRunBefore,
                                                      const int32_t* pScanMatrix);
OXAVC_API PrimStatus oxaiDecodeCAVLCCoeffs_H264_1u32s(uint32_t** ppBitStream, int32_t* pOffset, int16_t* pNumCoeff,
                                                      int32_t** ppPosCoefbuf, int32_t nC, int16_t maxNumCoeff,
                                                      const VlcDecodeTable** ppTblCoeffToken,
                                                      const VlcDecodeTable** ppTblTotalZeros,
                                                      const VlcDecodeTable** ppTblRunBefore,
                                                      const int32_t* pScanMatrix);
OXAVC_API PrimStatus oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s(
    uint32_t** ppBitStream, int32_t* pOffset, int16_t* pNumCoeff, int16_t** ppPosCoefbuf, int32_t nC,
    int16_t maxNumCoeff, const VlcDecodeTable** ppTblCoeffToken, const VlcDecodeTable** ppTblTotalZeros,
    const VlcDecodeTable** ppTblRunBefore, const int32_t* pScanMatrix, int32_t startIdx, uint32_t endIdx);
OXAVC_API PrimStatus oxaiDecodeCAVLCChromaDcCoeffs_H264_1u16s(uint32_t** ppBitStream, int32_t* pOffset,
                                                              int16_t* pNumCoeff, int16_t** ppPosCoefbuf,
                                                              const VlcDecodeTable* pTblCoeffToken,
                                                              const VlcDecodeTable** ppTblTotalZeros,
                                                              const VlcDecodeTable** ppTblRunBefore);
OXAVC_API PrimStatus oxaiDecodeCAVLCChromaDcCoeffs_H264_1u32s(uint32_t** ppBitStream, int32_t* pOffset,
                                                              int16_t* pNumCoeff, int32_t** ppPosCoefbuf,
                                                              const VlcDecodeTable* pTblCoeffToken,
                                                              const VlcDecodeTable** ppTblTotalZeros,
                                                              const VlcDecodeTable** ppTblRunBefore);
OXAVC_API PrimStatus oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u16s(uint32_t** ppBitStream, int32_t* pOffset,
                                                                 int16_t* pNumCoeff, int16_t** ppPosCoefbuf,
                                                                 const VlcDecodeTable* pTblCoeffToken,
                                                                 const VlcDecodeTable** ppTblTotalZeros,
                                                                 const VlcDecodeTable** ppTblRunBefore);
OXAVC_API PrimStatus oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u32s(uint32_t** ppBitStream, int32_t* pOffset,
                                                                 int16_t* pNumCoeff, int32_t** ppPosCoefbuf,
                                                                 const VlcDecodeTable* pTblCoeffToken,
                                                                 const VlcDecodeTable** ppTblTotalZeros,
                                                                 const VlcDecodeTable** ppTblRunBefore);
/** @} */

/** @name CAVLC symbols of a block, for an encoder
 *  Derive the symbols of H.264 7.3.5.3.2 from quantised coefficients, writing no bits: TrailingOnes
 *  (0..3); their signs, the first trailing one (highest scan index) in the most significant of the
 *  TrailingOnes low bits, 1 for -1; TotalCoeff; TotalZeros, the zeros below the highest non-zero
 *  coefficient (the whole range when all are zero); @p pLevels, the other non-zero coefficients in
 *  decreasing scan order (TotalCoeff - TrailingOnes written); @p pRuns, element k the run_before of
 *  the k-th non-zero coefficient in decreasing scan order, k = 0..TotalCoeff - 2 written. The 4x4
 *  forms scan raster coefficients @p pScan[lastScanIdx] down to @p pScan[firstScanIdx] (raster
 *  indices, their low four bits used); 4:2:0 chroma DC takes coefficients 3..0, 4:2:2 chroma DC the
 *  reverse of the scan 0, 2, 1, 4, 6, 3, 5, 7 of its 2-wide, 4-high array.
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer is null; nothing is written
 *  @retval StatusParamOutOfBounds (4x4) @p lastScanIdx above 15 or below @p firstScanIdx, or (32s)
 *  @p firstScanIdx negative; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiEncodeCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t firstScanIdx, const int32_t* pScan,
                                                    uint8_t lastScanIdx, uint8_t* pTrailingOnes,
                                                    uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                    uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns);
OXAVC_API PrimStatus oxaiEncodeCoeffsCAVLC_H264_32s(const int32_t* pSrc, int32_t firstScanIdx, const int32_t* pScan,
                                                    int32_t lastScanIdx, uint8_t* pTrailingOnes,
                                                    uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                    uint8_t* pTotalZeros, int32_t* pLevels, uint8_t* pRuns);
OXAVC_API PrimStatus oxaiEncodeChromaDcCoeffsCAVLC_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes,
                                                            uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                            uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns);
OXAVC_API PrimStatus oxaiEncodeCoeffsCAVLCChromaDC2x2_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                               uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                               uint8_t* pTotalZeros, int32_t* pLevels, uint8_t* pRuns);
OXAVC_API PrimStatus oxaiEncodeCoeffsCAVLCChromaDC2x4_H264_16s(const int16_t* pSrc, uint8_t* pTrailingOnes,
                                                               uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                               uint8_t* pTotalZeros, int16_t* pLevels, uint8_t* pRuns);
OXAVC_API PrimStatus oxaiEncodeCoeffsCAVLCChromaDC2x4_H264_32s(const int32_t* pSrc, uint8_t* pTrailingOnes,
                                                               uint8_t* pTrailingOneSigns, uint8_t* pTotalCoeff,
                                                               uint8_t* pTotalZeros, int32_t* pLevels, uint8_t* pRuns);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
