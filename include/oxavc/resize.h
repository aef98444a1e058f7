/** @file
 *  Resize, rotation and colour conversion of 4:2:2 pictures.
 *
 *  Interleaved 4:2:2 sources hold every two horizontally adjacent pixels as the bytes Cb, Y0, Cr, Y1.
 *  A rotation code turns the output in the same pass: 0 none; 1 a quarter turn counter-clockwise
 *  (column x, row y of a grid W wide and H high lands at column y, row W - 1 - x); 2 a quarter turn
 *  clockwise (column H - 1 - y, row x); 3 a half turn (column W - 1 - x, row H - 1 - y). Rotations 1 and
 *  2 exchange the destination's width and height. Steps count bytes and may be negative; nothing needs
 *  alignment. A source and a destination must not overlap. */
#ifndef OXAVC_RESIZE_H
#define OXAVC_RESIZE_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Shrinks an interleaved 4:2:2 picture by @p zoom in both directions, converts it to 16-bit RGB and
 *  turns it. The output grid is wOut = width / zoom by hOut = height / zoom pixels; pixel (c, r) stands
 *  for the zoom x zoom block at source column zoom c, row zoom r, and output columns 2k and 2k + 1
 *  share the chroma of their two blocks. Sampling 1 takes the first samples of the band's first row;
 *  sampling 2 averages the block by rounded-up pairwise means in a fixed grouping (across each row and
 *  then down for zoom 2 and 4, down first for zoom 8; a last odd column by rounded means of rows). The
 *  colour is integer BT.601 studio range (1192 (Y - 16), with 2065, 1634, 401 and 833 for the chroma
 *  terms, in units of 1/1024, truncated). Reads zoom hOut rows of 2 zoom wOut bytes; writes exactly the
 *  turned wOut x hOut area (hOut x wOut for quarter turns).
 *  @param pSrc the source
 *  @param srcStep its row step
 *  @param srcSize the picture in pixels, at least zoom x zoom
 *  @param pDst the destination
 *  @param dstStep its row step in bytes; an odd step acts as the even step
 *  next to it toward zero
 *  @param zoom 2, 4 or 8
 *  @param sampling 1 or 2
 *  @param format 0 for RGB565, any other value for RGB555
 *  @param rotation the turn, 0 to 3
 *  @retval StatusOk the picture is written (columns and rows that do not fill a block are left out)
 *  @retval StatusOddDimension the width or height is odd; the picture is written
 *  @retval StatusNullPointer @p pSrc or @p pDst is null
 *  @retval StatusSizeNotAllowed the width or height is below @p zoom (tested before @p zoom itself)
 *  @retval StatusBadZoom @p zoom is not 2, 4 or 8
 *  @retval StatusBadSamplingMode @p sampling is not 1 or 2
 *  @retval StatusArgNotAllowed @p rotation is not 0 to 3
 *  On an error nothing is read or written. */
OXAVC_API PrimStatus oxaiResizeCCRotate_8u_C2R(const uint8_t* pSrc, int32_t srcStep, AreaSize srcSize, uint16_t* pDst,
                                               int32_t dstStep, int32_t zoom, int32_t sampling, int32_t format,
                                               int32_t rotation);

/** @name 4:2:2 to 4:2:0 with a turn
 *  Converts the even part of the picture (width and height rounded down to even, w2 x h2 luma samples):
 *  luma is copied, and each chroma sample of the w2/2 x h2/2 chroma planes is (top + bottom + 1) >> 1
 *  of the two 4:2:2 chroma samples of its row pair. Every sample lands at its turned place. Reads the
 *  h2 source rows (2 w2 bytes each interleaved; w2 luma and w2/2 chroma bytes planar); writes exactly
 *  the three turned areas. On an error nothing is read or written.
 *  @{ */
/** From an interleaved source.
 *  @param pSrc the source
 *  @param srcStep its row step
 *  @param srcSize the picture in luma samples, at least 2 x 2
 *  @param pDst destination planes in the order Y, Cb, Cr
 *  @param dstStep their row steps
 *  @param rotation the turn, 0 to 3
 *  @retval StatusOk the planes are written
 *  @retval StatusOddDimension the width or height is odd: the even part is written
 *  @retval StatusNullPointer @p pSrc, @p pDst or @p dstStep is null, or then a destination plane
 *  @retval StatusSizeNotAllowed the width or height is below 2
 *  @retval StatusArgNotAllowed @p rotation is not 0 to 3 */
OXAVC_API PrimStatus oxaiCbYCr422ToYCbCr420_Rotate_8u_C2P3R(const uint8_t* pSrc, int32_t srcStep, AreaSize srcSize,
                                                            uint8_t* const pDst[3], const int32_t dstStep[3],
                                                            int32_t rotation);
/** From three source planes; each chroma plane holds one sample per two luma columns on every row.
 *  @param pSrc source planes in the order Cb, Y, Cr
 *  @param srcStep their row steps
 *  @param srcSize the picture in luma samples, at least 2 x 2
 *  @param pDst destination planes in the order Y, Cb, Cr
 *  @param dstStep their row steps
 *  @param rotation the turn, 0 to 3
 *  @retval StatusOk the planes are written
 *  @retval StatusOddDimension the width or height is odd: the even part is written
 *  @retval StatusNullPointer @p pSrc, @p srcStep, @p pDst or @p dstStep is null, or then a destination
 *  plane, or then a source plane
 *  @retval StatusSizeNotAllowed the width or height is below 2
 *  @retval StatusArgNotAllowed @p rotation is not 0 to 3 */
OXAVC_API PrimStatus oxaiCbYCr422ToYCbCr420_Rotate_8u_P3R(const uint8_t* const pSrc[3], const int32_t srcStep[3],
                                                          AreaSize srcSize, uint8_t* const pDst[3],
                                                          const int32_t dstStep[3], int32_t rotation);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
