/** @file
 *  VC-1 (SMPTE 421M): quarter-sample interpolation, with intensity compensation and picture edges; range
 *  mapping; the forward and inverse integer transforms; uniform and non-uniform quantisation; the
 *  in-loop deblocking filter; overlap smoothing; the Hadamard sum.
 *
 *  Steps are signed counts of bytes, for blocks of 8-bit and of 16-bit values alike; nothing needs
 *  alignment. A block size W x H is W wide and H high: an 8x4 block has 4 rows of 8. */
#ifndef OXAVC_VC1_H
#define OXAVC_VC1_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The record of a quarter-sample interpolation: the caller fills it, the function only reads it. */
typedef struct InterpParams_VC1 {
  const uint8_t* pSrc;  /**< reference sample at the block's whole-sample top-left position */
  int32_t srcStep;      /**< row step of the reference, bytes */
  uint8_t* pDst;        /**< top-left sample of the destination block */
  int32_t dstStep;      /**< row step of the destination, bytes */
  int32_t dx;           /**< horizontal quarter-sample fraction; only dx & 3 counts */
  int32_t dy;           /**< vertical quarter-sample fraction; only dy & 3 counts */
  AreaSize blockSize;   /**< block width and height in samples (interleaved form: in U,V pairs) */
  int32_t roundControl; /**< the picture's rounding control RND, 0 or 1 */
} InterpParams_VC1;

/** @name Quarter-sample interpolation
 *  Write the W x H prediction of the reference at the quarter-sample fractions (dx & 3, dy & 3).
 *  Bicubic (8x8, 16x8 and 16x16 blocks): the four-tap filters -4 53 18 -3, -1 9 9 -1 and -3 18 53 -4 of
 *  the fractions 1, 2 and 3 on the samples at -1..+2. Horizontal only: clamp((sum + 2^(s-1) - RND) >> s);
 *  vertical only: clamp((sum + 2^(s-1) - 1 + RND) >> s), s 6 at quarter and 4 at half positions; both:
 *  the vertical pass first, unclamped, with s = 1, 3 or 5 by the number of odd fractions and the
 *  rounding 2^(s-1) - 1 + RND, then the horizontal one, clamp((sum + 64 - RND) >> 7). RND is used as
 *  given. Reads one row above and two rows below the block where dy is set, one column left and two
 *  right where dx is set. Bilinear (4x4, 8x4, 8x8 and 16x16; interleaved: 4x4, 8x4 and 8x8 pairs):
 *  ((4-fx)(4-fy) a + fx(4-fy) b + (4-fx)fy c + fx fy d + 8 - r) >> 4 with r = RND & 1, b the right
 *  neighbour (the same channel of the next pair in interleaved rows) and c, d the row below; whole and
 *  half positions are the block copies with r as their RoundDownFlag. Reads one more column (pair) where
 *  dx is set and one more row where dy is set. Writes exactly the block. Steps are signed.
 *  @param pParams the record
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pParams, its pSrc or its pDst is null (in that order)
 *  @retval StatusSizeNotAllowed the block size is not one that the filter serves
 *  On an error nothing is read or written.
 *  @{ */
OXAVC_API PrimStatus oxaiInterpolateQPBicubic_VC1_8u_C1R(const InterpParams_VC1* pParams);
OXAVC_API PrimStatus oxaiInterpolateQPBilinear_VC1_8u_C1R(const InterpParams_VC1* pParams);
OXAVC_API PrimStatus oxaiInterpolateQPBilinear_VC1_8u_C2R(const InterpParams_VC1* pParams);
/** @} */

/** The record of a block interpolation with intensity compensation: the caller fills it, the
 *  function only reads it. */
typedef struct InterpBlockICParams_VC1 {
  const uint8_t* pSrc;        /**< sample (0, 0) of the reference plane (with fieldPlane, of the field) */
  int32_t srcStep;            /**< bytes from one stored row to the next (with fieldPlane, frame rows) */
  uint8_t* pDst;              /**< top-left sample of the destination block */
  int32_t dstStep;            /**< row step of the destination, bytes */
  const uint8_t* pEvenRowMap; /**< 256-entry table of the frame's even rows, or null for none */
  const uint8_t* pOddRowMap;  /**< 256-entry table of the frame's odd rows, or null for none */
  AreaSize planeSize;         /**< width (interleaved form: in pairs) and frame height of the reference */
  AreaSize blockSize;         /**< block width (interleaved form: in pairs) and height */
  int32_t blockX;             /**< column of the block's whole-sample position (interleaved form: bytes) */
  int32_t blockY;             /**< row of the block's whole-sample position, in plane rows */
  int32_t dx;                 /**< horizontal quarter-sample fraction; only dx & 3 counts */
  int32_t dy;                 /**< vertical quarter-sample fraction; only dy & 3 counts */
  int32_t fieldEdges;         /**< non-zero: rows outside the plane are made up field by field */
  int32_t fieldPlane;         /**< non-zero: the plane is one field, planeSize.height >> 1 rows 2 srcStep apart */
  int32_t roundControl;       /**< the picture's rounding control RND, 0 or 1 */
  int32_t oddField;           /**< non-zero: the field of the odd frame rows; counts as 1 */
} InterpBlockICParams_VC1;

/** @name Block interpolation with intensity compensation and picture edges
 *  Write the prediction of the block at (blockX, blockY) + (dx, dy) / 4 as the quarter-sample
 *  interpolation of the same filter does, from a reference whose samples first pass through the table
 *  of their row's field and whose samples outside the plane are made up from its edges. The window is
 *  the block with one row above and two below, one sample (pair) left and two right; each of its rows
 *  and columns is chosen on its own, so a window may overhang opposite edges at once, and a block may
 *  lie anywhere. Columns outside the plane repeat the first or last column (interleaved: each channel
 *  its own sample of the first or last pair). Rows inside the plane are themselves, through the even-row
 *  table on even and the odd-row table on odd frame rows, or, with fieldPlane, through the table of
 *  the field (odd when oddField). Rows outside: with fieldEdges 0, the first or last plane row, the
 *  first through its own table and the last through the table of the rows of blockY's parity (the odd
 *  rows' where blockY <= 0); with fieldEdges in a frame, the first or last two rows of the frame, each
 *  made-up row keeping its parity and its field's table; with fieldEdges in a field, frame row 0 (even
 *  table) above and frame row H - 1 (odd table) below.
 *  With fieldEdges the frame is taken to begin oddField rows above pSrc, so stored row k - oddField
 *  stands for frame row k. A block inside the plane without tables is filtered in place. Reads the
 *  plane rows and the stored rows named, and writes exactly the block. Steps are signed.
 *  @param pParams the record
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pParams, its pSrc or its pDst is null (in that order)
 *  @retval StatusSizeNotAllowed the block size is not one the filter serves (tested first), or the
 *  plane has a width or a number of rows below 1, or fewer than 2 frame rows with fieldEdges
 *  On an error nothing is read or written.
 *  @{ */
OXAVC_API PrimStatus oxaiInterpolateICBicubicBlock_VC1_8u_C1R(const InterpBlockICParams_VC1* pParams);
OXAVC_API PrimStatus oxaiInterpolateICBilinearBlock_VC1_8u_C1R(const InterpBlockICParams_VC1* pParams);
OXAVC_API PrimStatus oxaiInterpolateICBilinearBlock_VC1_8u_C2R(const InterpBlockICParams_VC1* pParams);
/** @} */

/** @name Inverse transforms
 *  The inverse integer transform of SMPTE 421M 8.3.3 on one W x H block of 16-bit coefficients, rows
 *  first: E = sat16((D T_W + 4) >> 3), then R = sat16((T_H' E + 64 + c) >> 7), c being 1 in rows 4..7 of
 *  an 8-high block; the column butterflies e0 + e2 (4 high) or e0 + e4 (8 high) and their differences
 *  wrap to 16 bits. @p nonZeroSize, as the inverse quantisers report it, chooses a shorter path: at
 *  most 1 x 1 (any side of 1 or less, also 0 or negative) fills the block with the DC's result
 *  (((d c_r + 4) >> 3) c_c + 64) >> 7, c being 17 for 4 and 12 for 8 points, whose intermediate is not
 *  saturated; otherwise a top-left corner of 2 x 2 (4x4 and 8x8 blocks) or 4 x 4 (8x8, 8x4 and 4x8)
 *  that holds it is the only part read, and the rest counts as zero. Every path writes all W x H
 *  values; the in-place forms read what they need before they write.
 *  Arguments: @p pSrc coefficients; @p srcStep their row step;
 *  @p pDst residual block; @p dstStep its row step;
 *  @p pSrcDst coefficients in, residual out; @p srcDstStep its row step;
 *  @p nonZeroSize width and height of the top-left part that may hold non-zero coefficients.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer a pointer is null (@p pSrc before @p pDst); nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiTransform8x8Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                     int32_t dstStep, AreaSize nonZeroSize);
OXAVC_API PrimStatus oxaiTransform8x4Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                     int32_t dstStep, AreaSize nonZeroSize);
OXAVC_API PrimStatus oxaiTransform4x8Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                     int32_t dstStep, AreaSize nonZeroSize);
OXAVC_API PrimStatus oxaiTransform4x4Inv_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                     int32_t dstStep, AreaSize nonZeroSize);
OXAVC_API PrimStatus oxaiTransform8x8Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, AreaSize nonZeroSize);
OXAVC_API PrimStatus oxaiTransform8x4Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, AreaSize nonZeroSize);
OXAVC_API PrimStatus oxaiTransform4x8Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, AreaSize nonZeroSize);
OXAVC_API PrimStatus oxaiTransform4x4Inv_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, AreaSize nonZeroSize);
/** @} */

/** @name Forward transforms
 *  The scaled inverse of the inverse transforms: with F_N[k][j] = round(T_N[k][j] 2^m / L_k) (L_k the
 *  squared length of row k of T_N, m 20 for 4 and 21 for 8 points), rows first,
 *  r = sat16((X F_W' + 2^(a-1)) >> a) with a 11 (4 wide) or 12 (8 wide), then
 *  Y = sat16((F_H r + 2^(b-1)) >> b) with b 19 (4 high) or 20 (8 high); sums wrap in 32 bits. The inverse
 *  transform brings residuals of -255..255 back within 2. Reads and writes the W x H block; the whole
 *  block is read before anything is written.
 *  Arguments: @p pSrc residuals; @p srcStep their row step;
 *  @p pDst coefficients; @p dstStep their row step;
 *  @p pSrcDst residuals in, coefficients out; @p srcDstStep its row step.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer a pointer is null (@p pSrc before @p pDst); nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiTransform8x8Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                     int32_t dstStep);
OXAVC_API PrimStatus oxaiTransform8x4Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                     int32_t dstStep);
OXAVC_API PrimStatus oxaiTransform4x8Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                     int32_t dstStep);
OXAVC_API PrimStatus oxaiTransform4x4Fwd_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                     int32_t dstStep);
OXAVC_API PrimStatus oxaiTransform8x8Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep);
OXAVC_API PrimStatus oxaiTransform8x4Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep);
OXAVC_API PrimStatus oxaiTransform4x8Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep);
OXAVC_API PrimStatus oxaiTransform4x4Fwd_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep);
/** @} */

/** @name Forward quantisation
 *  Divides every coefficient of the block in place by the step @p q (the doubled step, 2 MQUANT +
 *  HALFQP), truncating toward zero. Uniform: y = trunc(x / q). Non-uniform: y = sign(x) floor((|x| - h) /
 *  q) with h = q >> 1, 0 where |x| < h. Exact for every 16-bit coefficient. The intra forms work on an
 *  8x8 block and keep its DC (row 0, column 0); the inter forms on @p size (4 or 8 each way). Only the
 *  block's own coefficients are read and written.
 *  Arguments: @p pSrcDst block; @p srcDstStep its row step;
 *  @p q step, 2..62; @p size block width and height.
 *  @retval StatusOk the block is quantised
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @retval StatusParamOutOfBounds @p q is outside 2..62 (tested after the pointer)
 *  @retval StatusSizeNotAllowed a side of @p size is neither 4 nor 8 (tested last)
 *  On an error the block is untouched.
 *  @{ */
OXAVC_API PrimStatus oxaiQuantIntraUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, int32_t q);
OXAVC_API PrimStatus oxaiQuantIntraNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, int32_t q);
OXAVC_API PrimStatus oxaiQuantInterUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, int32_t q, AreaSize size);
OXAVC_API PrimStatus oxaiQuantInterNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, int32_t q,
                                                           AreaSize size);
/** @} */

/** @name Inverse quantisation
 *  Reconstructs coefficients from levels with q16, the low 16 bits of @p q read as signed (any value is
 *  taken; the decoder passes the doubled step): uniform y = wrap16(x q16), non-uniform
 *  y = wrap16(x q16 + sign(x) (q16 >> 1)). The intra forms work on an 8x8 block and put the source DC
 *  back unchanged; the inter forms on @p size (4 or 8 each way). Writes @p pNonZeroSize last: width 1 +
 *  the last column and height 1 + the last row that hold a non-zero result (0 where there is none; an
 *  intra block's row 0 always counts, and its DC is tested as computed, before it is put back). Reads and
 *  writes exactly the block's coefficients; each row is read before it is written.
 *  Arguments: @p pSrc levels; @p srcStep their row step; @p pDst coefficients; @p dstStep their row step;
 *  @p pSrcDst levels in, coefficients out; @p srcDstStep its row step;
 *  @p q step; @p size block width and height; @p pNonZeroSize receives the non-zero extent.
 *  @retval StatusOk the block and the extent are written
 *  @retval StatusNullPointer a block pointer (source first) or @p pNonZeroSize is null
 *  @retval StatusSizeNotAllowed a side of @p size is neither 4 nor 8 (tested after the pointers)
 *  On an error nothing is written.
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInvIntraUniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                          int32_t dstStep, int32_t q, AreaSize* pNonZeroSize);
OXAVC_API PrimStatus oxaiQuantInvIntraNonuniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                             int32_t dstStep, int32_t q, AreaSize* pNonZeroSize);
OXAVC_API PrimStatus oxaiQuantInvInterUniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                          int32_t dstStep, int32_t q, AreaSize size,
                                                          AreaSize* pNonZeroSize);
OXAVC_API PrimStatus oxaiQuantInvInterNonuniform_VC1_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                             int32_t dstStep, int32_t q, AreaSize size,
                                                             AreaSize* pNonZeroSize);
OXAVC_API PrimStatus oxaiQuantInvIntraUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, int32_t q,
                                                           AreaSize* pNonZeroSize);
OXAVC_API PrimStatus oxaiQuantInvIntraNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, int32_t q,
                                                              AreaSize* pNonZeroSize);
OXAVC_API PrimStatus oxaiQuantInvInterUniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, int32_t q,
                                                           AreaSize size, AreaSize* pNonZeroSize);
OXAVC_API PrimStatus oxaiQuantInvInterNonuniform_VC1_16s_C1IR(int16_t* pSrcDst, int32_t srcDstStep, int32_t q,
                                                              AreaSize size, AreaSize* pNonZeroSize);
/** @} */

/** @name In-loop deblocking filter
 *  Filters one block edge in place (SMPTE 421M 8.6): a horizontal edge (@p pSrcDst at the first sample
 *  of the row below it) or a vertical one (@p pSrcDst at the first sample right of it), 16 lines for
 *  luma, 8 for chroma, 8 of each channel for interleaved U,V pairs. A line is the 8 samples P1..P8
 *  across the edge (rows or columns -4..3; pairs -4..3, bytes -8..7, across a vertical interleaved
 *  edge); only P4 and P5 can change, and all eight are read. With a0 = (2(P3-P6) - 5(P4-P5) + 4) >> 3,
 *  a1 and a2 likewise on P1..P4 and P5..P8, a3 = min(|a1|, |a2|) and clip = (P4-P5) / 2, a line
 *  qualifies when clip != 0, |a0| < pquant (its low 16 bits, signed) and a3 < |a0|; it is filtered when
 *  it and the third line of its 4-line segment both qualify and the segment is enabled:
 *  d = 5(sign(a0) a3 - a0) / 8, brought between 0 and clip, P4 -= d, P5 += d (divisions truncate).
 *  A set bit of @p edgeDisable disables a segment: luma bits 0..3 for lines 0-3, 4-7, 8-11, 12-15;
 *  chroma bits 1 and 2 (values 2 and 4) for lines 0-3 and 4-7 of each plane, other bits ignored. A group
 *  of 8 lines (interleaved: 4 pairs) of which no line is filtered is not written; otherwise P4 and P5
 *  of its lines are stored, unchanged ones with their own values. The step must be positive.
 *  Arguments: @p pSrcDst the first sample after the edge; @p pquant picture quantiser;
 *  @p srcDstStep row step; @p edgeDisable segments to leave alone;
 *  @p edgeDisableU and @p edgeDisableV the same for the U and the V lines of interleaved chroma.
 *  @retval StatusOk the edge is filtered
 *  @retval StatusNullPointer @p pSrcDst is null; nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_HorEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t srcDstStep,
                                                                  int32_t edgeDisable);
OXAVC_API PrimStatus oxaiFilterDeblockingLuma_VerEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant, int32_t srcDstStep,
                                                                  int32_t edgeDisable);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_HorEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant,
                                                                    int32_t srcDstStep, int32_t edgeDisable);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_VC1_8u_C1IR(uint8_t* pSrcDst, int32_t pquant,
                                                                    int32_t srcDstStep, int32_t edgeDisable);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_HorEdge_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant,
                                                                    int32_t srcDstStep, int32_t edgeDisableU,
                                                                    int32_t edgeDisableV);
OXAVC_API PrimStatus oxaiFilterDeblockingChroma_VerEdge_VC1_8u_C2IR(uint8_t* pSrcDst, int32_t pquant,
                                                                    int32_t srcDstStep, int32_t edgeDisableU,
                                                                    int32_t edgeDisableV);
/** @} */

/** @name Overlap smoothing
 *  Smooths the edge between two intra blocks (SMPTE 421M 8.5) from their 16-bit reconstruction into the
 *  8-bit picture. A line is the four samples x0, x1 before the edge and x2, x3 after it:
 *  x0' = (7x0 + x3 + r0) >> 3, x1' = (-x0 + 7x1 + x2 + x3 + r1) >> 3, x2' = (x0 + x1 + 7x2 - x3 + r0) >> 3,
 *  x3' = (x0 + 7x3 + r1) >> 3, with (r0, r1) = (4, 3) on even and (3, 4) on odd lines, in 16-bit lanes
 *  with saturating sums (exact within -2048..2047). The destination gets the results clamped to 0..255:
 *  rows -2..1 of @p pDst across a horizontal edge, columns -2..1 (interleaved: pairs -2..1, bytes -4..3)
 *  across a vertical one. Horizontal edges: @p pSrcUpper at x0 of the second row above the edge,
 *  @p pSrcBottom at x2 of the first row below; 8 columns, luma 16 (columns 0-7 where @p edgeEnable & 3,
 *  8-15 where @p edgeEnable & 12). Vertical edges: @p pSrcLeft at x0, two columns left of the edge,
 *  @p pSrcRight at x2; 8 rows, luma 16, and the unclamped results go back into the sources' two columns.
 *  Luma @p fieldMode 0: rows 0-7 where @p edgeEnable & 3, 8-15 where @p edgeEnable & 12; 1, 2 or 3: the
 *  right (bit 0) and/or left (bit 1) block holds its even picture rows in rows 0-7 and its odd ones in
 *  8-15, and all sixteen destination rows are smoothed, the even ones with (4, 3) and the odd ones with
 *  (3, 4), for any non-zero @p edgeEnable; @p edgeEnable 0 or any other @p fieldMode does nothing. The
 *  interleaved forms smooth a U and a V plane into one U,V destination. Steps are in bytes and positive.
 *  @retval StatusOk the edge is smoothed
 *  @retval StatusNullPointer a pointer is null (tested in the order of the U sources, @p pDst, the V
 *  sources); nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiSmoothingChroma_HorEdge_VC1_16s8u_C1R(const int16_t* pSrcUpper, int32_t srcUpperStep,
                                                               const int16_t* pSrcBottom, int32_t srcBottomStep,
                                                               uint8_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiSmoothingLuma_HorEdge_VC1_16s8u_C1R(const int16_t* pSrcUpper, int32_t srcUpperStep,
                                                             const int16_t* pSrcBottom, int32_t srcBottomStep,
                                                             uint8_t* pDst, int32_t dstStep, int32_t edgeEnable);
OXAVC_API PrimStatus oxaiSmoothingChroma_VerEdge_VC1_16s8u_C1R(int16_t* pSrcLeft, int32_t srcLeftStep,
                                                               int16_t* pSrcRight, int32_t srcRightStep, uint8_t* pDst,
                                                               int32_t dstStep);
OXAVC_API PrimStatus oxaiSmoothingLuma_VerEdge_VC1_16s8u_C1R(int16_t* pSrcLeft, int32_t srcLeftStep, int16_t* pSrcRight,
                                                             int32_t srcRightStep, uint8_t* pDst, int32_t dstStep,
                                                             int32_t fieldMode, int32_t edgeEnable);
OXAVC_API PrimStatus oxaiSmoothingChroma_HorEdge_VC1_16s8u_P2C2R(const int16_t* pSrcUpperU, int32_t srcUpperStepU,
                                                                 const int16_t* pSrcBottomU, int32_t srcBottomStepU,
                                                                 const int16_t* pSrcUpperV, int32_t srcUpperStepV,
                                                                 const int16_t* pSrcBottomV, int32_t srcBottomStepV,
                                                                 uint8_t* pDst, int32_t dstStep);
OXAVC_API PrimStatus oxaiSmoothingChroma_VerEdge_VC1_16s8u_P2C2R(int16_t* pSrcLeftU, int32_t srcLeftStepU,
                                                                 int16_t* pSrcRightU, int32_t srcRightStepU,
                                                                 int16_t* pSrcLeftV, int32_t srcLeftStepV,
                                                                 int16_t* pSrcRightV, int32_t srcRightStepV,
                                                                 uint8_t* pDst, int32_t dstStep);
/** @} */

/** Range mapping of a region (SMPTE 421M 8.1.1.5): every sample s becomes
 *  clamp((((s - 128)(@p rangeMap + 9) + 4) >> 3) + 128, 0, 255), the shift flooring. Reads and writes
 *  exactly the region; the destination may be the source itself with the same step. Steps are signed.
 *  @param pSrc source region
 *  @param srcStep its row step
 *  @param pDst destination
 *  @param dstStep its row step
 *  @param size width and height in samples
 *  @param rangeMap RANGE_MAPY or RANGE_MAPUV, 0..7
 *  @retval StatusOk the region is mapped, or it is empty (a side of 0 or less) and nothing is written
 *  @retval StatusNullPointer @p pSrc (tested first) or @p pDst is null
 *  @retval StatusParamOutOfBounds @p rangeMap is outside 0..7 (tested after the pointers)
 *  On an error nothing is written. */
OXAVC_API PrimStatus oxaiRangeMapping_VC1_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                 AreaSize size, int32_t rangeMap);

/** @name Hadamard sum
 *  Y = H8 X H8 of one 8x8 block, H8 the Hadamard matrix in natural order (entry (k, n) is -1 where
 *  k & n has an odd number of bits), unscaled, with saturating 16-bit butterflies: first along each row
 *  (columns differing in bit 0, then bit 1, then bit 2), then along each column likewise. Writes the 64
 *  coefficients to @p pDst row by row (Y[u][v] at 8u + v; no step) and to @p pSum the sum over the
 *  columns v of min(32767, the sum of |Y[u][v]|), -32768 counting as 32767. The 8-bit form widens its
 *  samples without sign and never saturates. Reads exactly the block; the step must be positive.
 *  @param pSrc block
 *  @param srcStep its row step
 *  @param pDst 64 coefficients
 *  @param pSum the sum
 *  @retval StatusOk the coefficients and the sum are written
 *  @retval StatusNullPointer @p pSrc, @p pDst or @p pSum is null; nothing is read or written
 *  @{ */
OXAVC_API PrimStatus oxaiHadamard8x8Sum_VC1_16s(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t* pSum);
OXAVC_API PrimStatus oxaiHadamard8x8Sum_VC1_8u16s(const uint8_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t* pSum);
/** @} */

#ifdef __cplusplus
}
#endif

OXAVC_STATIC_ASSERT(sizeof(InterpParams_VC1) == 48, "InterpParams_VC1 is laid out naturally");
OXAVC_STATIC_ASSERT(sizeof(InterpBlockICParams_VC1) == 96, "InterpBlockICParams_VC1 is laid out naturally");
#endif
