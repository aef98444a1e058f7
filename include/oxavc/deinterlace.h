/** @file
 *  Deinterlacing and denoising.
 *
 *  A field is named by the parity of its rows: field 0 is rows 0, 2, 4, ..., field 1 rows 1, 3, 5, ....
 *  The deinterlacers keep one field and rebuild the other; they average two samples as (u + v + 1) >> 1.
 *  Steps are signed counts of bytes and are not tested; a destination must not overlap a source. Only
 *  bit 0 of a field selector counts. */
#ifndef OXAVC_DEINTERLACE_H
#define OXAVC_DEINTERLACE_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** The blend deinterlacer's state: the weight of the spatial value for each motion value 0..255. */
typedef struct DeinterlaceBlendState DeinterlaceBlendState;

/** @name Blend deinterlacer state
 *  The weight of the spatial value is a line through two (motion threshold, weight) points, 1.0 meaning
 *  all spatial and 0.0 all median, held to 0..1 in steps of 1/256. Init and InitAlloc put the caller's
 *  two thresholds and two weights in order and write them back (weights also held to -32768..32767; a
 *  NaN weight counts as 0). Equal thresholds t give a step: all median below t, all spatial from t on.
 *  The C1 and C2 forms are the same operations and their states serve both Blend forms.
 *  @{ */
/** Writes the size in bytes of a state built in caller memory (1056).
 *  @retval StatusOk
 *  @retval StatusNullPointer @p pSize is null */
OXAVC_API PrimStatus oxaiDeinterlaceBlendGetSize_8u_C1(int32_t* pSize);
/** The same as oxaiDeinterlaceBlendGetSize_8u_C1. */
OXAVC_API PrimStatus oxaiDeinterlaceBlendGetSize_8u_C2(int32_t* pSize);
/** Builds a state in the caller's block of 1056 bytes (any alignment) and stores its address.
 *  @param roiSize the pictures' size, at least 3x3 (only tested)
 *  @param pThresholds two motion thresholds
 *  @param pWeights two weights
 *  @param ppState receives @p pMemory as the state
 *  @param pMemory the block
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusSizeNotAllowed the width or height is below 3
 *  On either error nothing is written. */
OXAVC_API PrimStatus oxaiDeinterlaceBlendInit_8u_C1(AreaSize roiSize, int32_t* pThresholds, double* pWeights,
                                                    DeinterlaceBlendState** ppState, uint8_t* pMemory);
/** The same as oxaiDeinterlaceBlendInit_8u_C1. */
OXAVC_API PrimStatus oxaiDeinterlaceBlendInit_8u_C2(AreaSize roiSize, int32_t* pThresholds, double* pWeights,
                                                    DeinterlaceBlendState** ppState, uint8_t* pMemory);
/** Builds a state in memory of the library's; release it with oxaiDeinterlaceBlendFree_8u_C1.
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusSizeNotAllowed the width or height is below 3
 *  @retval StatusAllocFailed no memory; *ppState is null */
OXAVC_API PrimStatus oxaiDeinterlaceBlendInitAlloc_8u_C1(AreaSize roiSize, int32_t* pThresholds, double* pWeights,
                                                         DeinterlaceBlendState** ppState);
/** The same as oxaiDeinterlaceBlendInitAlloc_8u_C1. */
OXAVC_API PrimStatus oxaiDeinterlaceBlendInitAlloc_8u_C2(AreaSize roiSize, int32_t* pThresholds, double* pWeights,
                                                         DeinterlaceBlendState** ppState);
/** Releases a state built by InitAlloc.
 *  @retval StatusOk
 *  @retval StatusNullPointer @p pState is null
 *  @retval StatusTagMismatch the state was built by Init in caller memory; nothing is released */
OXAVC_API PrimStatus oxaiDeinterlaceBlendFree_8u_C1(DeinterlaceBlendState* pState);
/** The same as oxaiDeinterlaceBlendFree_8u_C1. */
OXAVC_API PrimStatus oxaiDeinterlaceBlendFree_8u_C2(DeinterlaceBlendState* pState);
/** @} */

/** @name Blend deinterlacing
 *  Keeps field @p fieldParity of the current frame and rebuilds the other. Each rebuilt pixel of rows
 *  R = 1 + p, 3 + p, ... up to h - 2 mixes the edge-directed average of the kept rows above and below
 *  (at the border pixels: the kept sample above for field 0, below for field 1) with the median of those
 *  two and its own sample, by the state's weight of its motion m: the larger of |own - T| and the
 *  average of the kept rows' differences against the previous and next frames, T being the previous
 *  frame's sample when @p motionRef equals the field, else the next frame's. Row 0 (field 1) and row h - 1
 *  (when h % 2 equals the field) are copies of the current frame; the kept field is copied only when
 *  @p copyField is not 0. Reads every frame's rows 0..h-1. The C2 form works on two interleaved channels
 *  (rows of 2w bytes, neighbours of the same channel), with a step for each frame, and uses bit 0 of
 *  @p motionRef.
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer, a frame or the state's table is null
 *  @retval StatusSizeNotAllowed the width or height is below 3
 *  On either error nothing is written.
 *  @{ */
/** One channel: @p pSrc holds the previous, current and next frames, sharing @p srcStep. */
OXAVC_API PrimStatus oxaiDeinterlaceBlend_8u_C1(const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst,
                                                int32_t dstStep, AreaSize size, int32_t motionRef, int32_t fieldParity,
                                                int32_t copyField, const DeinterlaceBlendState* pState);
/** Two interleaved channels; @p size counts pixels of two bytes. */
OXAVC_API PrimStatus oxaiDeinterlaceBlend_8u_C2(const uint8_t* pPrev, int32_t prevStep, const uint8_t* pCur,
                                                int32_t curStep, const uint8_t* pNext, int32_t nextStep, uint8_t* pDst,
                                                int32_t dstStep, AreaSize size, int32_t motionRef, int32_t fieldParity,
                                                int32_t copyField, const DeinterlaceBlendState* pState);
/** @} */

/** Rebuilds a field from the other alone: each interior pixel is the average along the one of the two
 *  diagonals and the vertical across which its neighbours in the source rows above and below differ
 *  least (the vertical wins ties); columns 0 and w - 1 copy the source row of the same index.
 *  Destination row r lies between source rows r and r + 1 (@p dstField 1) or r - 1 and r (0). With
 *  @p copyBorder set, the first (field 0) or last (field 1) destination row copies its source row and
 *  only source rows 0..h-1 are read; otherwise that row is rebuilt too, reading source row -1 or h.
 *  @param pSrc source field
 *  @param srcStep its step
 *  @param pDst destination field
 *  @param dstStep its step
 *  @param roiSize w x h
 *  @param dstField where the destination lies
 *  @param copyBorder see above
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusSizeNotAllowed the width or height is below 1 */
OXAVC_API PrimStatus oxaiDeinterlaceEdgeDetect_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                      int32_t dstStep, AreaSize roiSize, int32_t dstField,
                                                      int32_t copyBorder);

/** @name Triangle-filter deinterlacing
 *  A vertical three-tap low-pass: dst[y] = ((src[y-1] + src[y+1]) * wo + src[y] * wc) >> 8 with
 *  wc = min(weight, 256) (as unsigned) and wo = (256 - wc) >> 1. @p sliceCode 1 (first slice) copies row 0
 *  and filters rows 1..h-2; 4 (middle slice) filters rows -1..h-2, reading source rows -2..h-1 and
 *  writing the destination row above the region; 16 (last slice) does the same and copies row h - 1; any
 *  other code filters a whole picture: row 0 and row h - 1 copied, rows 1..h-2 filtered. Slices of one
 *  picture filtered with 1, 4, ..., 4, 16 give the whole-picture result. The C2R form filters rows of
 *  2w bytes.
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusSizeNotAllowed the height is below 3 or the width below 1
 *  @{ */
/** One channel. */
OXAVC_API PrimStatus oxaiDeinterlaceFilterTriangle_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                          int32_t dstStep, AreaSize roiSize, uint32_t weight,
                                                          int32_t sliceCode);
/** Two interleaved channels; @p roiSize counts pixels of two bytes. */
OXAVC_API PrimStatus oxaiDeinterlaceFilterTriangle_8u_C2R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                          int32_t dstStep, AreaSize roiSize, uint32_t weight,
                                                          int32_t sliceCode);
/** @} */

/** Median-threshold deinterlacing of one frame: copies the kept field (even rows for @p rebuildField 1, odd
 *  rows for 0); each rebuilt sample c, with its vertical neighbours a and b, stays unless
 *  |median(a, c, b) - c| reaches @p threshold, where the median replaces it. With @p copyBorder set, rows 0
 *  and h - 1 are copies; otherwise a rebuilt row 0 or h - 1 is computed too and reads the source row just
 *  outside the region (row -1, or row h where h % 2 differs from the field to rebuild).
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusSizeNotAllowed the width is below 1 or the height below 2 */
OXAVC_API PrimStatus oxaiDeinterlaceMedianThreshold_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                           int32_t dstStep, AreaSize roiSize, int32_t threshold,
                                                           int32_t rebuildField, int32_t copyBorder);

/** Motion-adaptive deinterlacing over four frames F0..F3 (@p pSrc, sharing @p srcStep). The current frame K
 *  and the woven frame V are F1 and F0 when @p frameSelect equals the field (bit 0 of @p fieldParity), else F2
 *  and F1. Copies K's kept field (when @p copyField is set) and its rows 0 (field 1) and h - 1 (when h % 2
 *  equals the field).
 *  Each rebuilt pixel of rows R = 1 + p, 3 + p, ... up to h - 2 is V's sample A, replaced by the average of
 *  K's rows above and below when both lie beyond [max(A - b, 0), min(A + b, 235)] on one side: b = 6 where
 *  the pixel moves, b = 30 where it is static and @p staticBand is set. A pixel is static when |K - V| and
 *  the differences of the frame pairs (1,0), (1,2), (1,3), (0,2), (2,3) in the rows above and below are all
 *  below @p threshold.
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer or frame is null
 *  @retval StatusSizeNotAllowed the width or height is below 1 */
OXAVC_API PrimStatus oxaiDeinterlaceMotionAdaptive_8u_C1(const uint8_t* const pSrc[4], int32_t srcStep, uint8_t* pDst,
                                                         int32_t dstStep, AreaSize size, int32_t threshold,
                                                         int32_t frameSelect, int32_t fieldParity, int32_t copyField,
                                                         int32_t staticBand);

/** The adaptive denoiser's state: the mask and region sizes it serves and a table of reciprocals. */
typedef struct DenoiseAdaptiveState DenoiseAdaptiveState;

/** @name Adaptive denoising
 *  Each pixel of a region of the current frame becomes the mean of a window of (2 mw + 1) x (2 mh + 1)
 *  samples around it (clipped to the picture) of the current frame, and of those samples of the previous
 *  and next frames whose difference from the pixel is below the threshold. Bit 0 of the mode takes the
 *  previous frame's selected samples into the mean (clear: its co-located sample, counted once), bit 1
 *  likewise the next frame's; where neither frame has a sample near the pixel, the mean is the current
 *  window's. The mean is min(255, (U * t[N]) >> 16) with t[N] = floor(65535 / N + 0.5), and U / N exactly
 *  for windows of more than 257 samples. The picture's outer rows and columns keep their values.
 *  @{ */
/** Builds a state for one region size and one mask of half-sizes (mw, mh); release it with
 *  oxaiFilterDenoiseAdaptiveFree_8u_C1.
 *  @retval StatusOk
 *  @retval StatusNullPointer @p ppState is null
 *  @retval StatusSizeNotAllowed a size is below 1, the region is smaller than the mask, or the mask's table
 *  would exceed 2^31 bytes
 *  @retval StatusAllocFailed no memory; *ppState is null */
OXAVC_API PrimStatus oxaiFilterDenoiseAdaptiveInitAlloc_8u_C1(DenoiseAdaptiveState** ppState, AreaSize roiSize,
                                                              AreaSize maskSize);
/** Releases a state.
 *  @retval StatusOk
 *  @retval StatusNullPointer @p pState is null */
OXAVC_API PrimStatus oxaiFilterDenoiseAdaptiveFree_8u_C1(DenoiseAdaptiveState* pState);
/** Filters the region @p pRoi of the current frame into the same region of @p pDst (at the destination
 *  picture's origin). Reads the windows of the region's pixels in all three frames.
 *  @param pSrc the previous, current and next frames at their origins, sharing @p srcStep
 *  @param srcStep their step
 *  @param pDst the destination picture
 *  @param dstStep its step
 *  @param srcSize the picture's size
 *  @param pRoi the region
 *  @param maskSize the half-sizes (mw, mh)
 *  @param threshold the selection threshold
 *  @param mode 0..3, see above
 *  @param pState the state
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer or a frame is null
 *  @retval StatusSizeNotAllowed a size is below 1, the region does not lie in the picture, or the sizes
 *  differ from the state's
 *  @retval StatusModeSkipped the mode is not 0..3; nothing is written
 *  On errors nothing is written. */
OXAVC_API PrimStatus oxaiFilterDenoiseAdaptive_8u_C1R(const uint8_t* const pSrc[3], int32_t srcStep, uint8_t* pDst,
                                                      int32_t dstStep, AreaSize srcSize, const AreaRect* pRoi,
                                                      AreaSize maskSize, int32_t threshold, int32_t mode,
                                                      const DenoiseAdaptiveState* pState);
/** @} */

/** The CAST denoisers' ten tuning values, in 1/256 units for weights. */
typedef struct DenoiseCASTParams {
  uint8_t motionThreshold;           /**< a sample moves when |current - previous| is above this (16) */
  uint8_t motionCount;               /**< a block moves when more samples than this move (0) */
  uint8_t detailThreshold;           /**< a detail-map value at or below this is flat (8) */
  uint8_t blockWidth;                /**< block width in samples, 1..255 (4) */
  uint8_t blockHeight;               /**< block height in rows, 1..255 (4) */
  uint8_t detailCentreWeight;        /**< the centre's weight in the spatial filter where detailed (128) */
  uint8_t flatCentreWeight;          /**< the centre's weight where flat (16) */
  uint8_t similarityThreshold;       /**< a neighbour joins the mean when it differs by less (12) */
  uint8_t chromaSimilarityThreshold; /**< the same for U and V samples of 4:2:2 pictures (6) */
  uint8_t temporalWeight;            /**< the previous frame's weight without a weight buffer; its reset value (192) */
} DenoiseCASTParams;
OXAVC_STATIC_ASSERT(sizeof(DenoiseCASTParams) == 10, "DenoiseCASTParams is ten bytes");

/** @name CAST denoising
 *  The region is cut into blocks. A block whose count of moving samples against @p pPrev exceeds
 *  motionCount (counted as if both frames went on past the region's right and bottom edges with their last
 *  column and row) is filtered in space: each sample is mixed, by the centre weight that the detail map
 *  chooses, with the rounded mean of those of its 3x3 same-channel neighbours (clamped to the region) that
 *  differ from it by less than the similarity threshold. A still block is blended with the previous frame:
 *  (p * w + c * (256 - w) + 128) >> 8. With @p pBlockWeights, each block keeps its weight there: a still
 *  block uses and stores 128 when its entry is below 128, else min(entry + 4, 200); a moving block stores 128
 *  or entry / 2. Without @p pPrev every block is filtered in space and the buffer is reset to
 *  temporalWeight. All planes are addressed at the region's first sample; the detail map has one byte for
 *  every byte of the picture. The 4:2:2 form takes Y0 U Y1 V pixel pairs (@p roiSize counts pixels, an even
 *  number) and treats the left luma, U, right luma and V samples of each block as four blocks with entries
 *  4 * block + 0..3; its luma neighbours lie 2 bytes apart, its chroma ones 4. Both return
 *  StatusNullPointer where @p pSrc, @p pDetail or @p pDst is null and StatusSizeNotAllowed where the region
 *  is empty, a 4:2:2 width is odd or a block size is 0, writing nothing.
 *  @{ */
/** Fills @p pParams with the defaults.
 *  @retval StatusOk
 *  @retval StatusNullPointer @p pParams is null */
OXAVC_API PrimStatus oxaiFilterDenoiseCASTInit(DenoiseCASTParams* pParams);
/** One plane.
 *  @param pSrc the current frame
 *  @param pPrev the previous frame at @p srcStep, or null
 *  @param srcStep the step of both
 *  @param pDetail the detail map
 *  @param detailStep its step
 *  @param roiSize the region
 *  @param pDst the destination
 *  @param dstStep its step
 *  @param pBlockWeights one byte per block (four for 4:2:2), kept by the caller, or null
 *  @param pParams the tuning values, or null for those of oxaiFilterDenoiseCASTInit
 *  @retval StatusOk
 *  @retval StatusNullPointer @p pSrc, @p pDetail or @p pDst is null
 *  @retval StatusSizeNotAllowed the region is empty, a 4:2:2 width is odd, or a block size is 0 */
OXAVC_API PrimStatus oxaiFilterDenoiseCAST_8u_C1R(const uint8_t* pSrc, const uint8_t* pPrev, int32_t srcStep,
                                                  const uint8_t* pDetail, int32_t detailStep, AreaSize roiSize,
                                                  uint8_t* pDst, int32_t dstStep, uint8_t* pBlockWeights,
                                                  const DenoiseCASTParams* pParams);
/** Interleaved 4:2:2.
 *  @param pSrc the current frame
 *  @param pPrev the previous frame at @p srcStep, or null
 *  @param srcStep the step of both
 *  @param pDetail the detail map
 *  @param detailStep its step
 *  @param roiSize the region
 *  @param pDst the destination
 *  @param dstStep its step
 *  @param pBlockWeights one byte per block (four for 4:2:2), kept by the caller, or null
 *  @param pParams the tuning values, or null for those of oxaiFilterDenoiseCASTInit
 *  @retval StatusOk
 *  @retval StatusNullPointer @p pSrc, @p pDetail or @p pDst is null
 *  @retval StatusSizeNotAllowed the region is empty, a 4:2:2 width is odd, or a block size is 0 */
OXAVC_API PrimStatus oxaiFilterDenoiseCASTYUV422_8u_C2R(const uint8_t* pSrc, const uint8_t* pPrev, int32_t srcStep,
                                                        const uint8_t* pDetail, int32_t detailStep, AreaSize roiSize,
                                                        uint8_t* pDst, int32_t dstStep, uint8_t* pBlockWeights,
                                                        const DenoiseCASTParams* pParams);
/** @} */

/** The mosquito-noise denoiser's state: its region size and all its scratch memory. */
typedef struct DenoiseMosquitoState DenoiseMosquitoState;

/** @name Mosquito-noise denoising
 *  The region is covered by 12x12 windows 8 apart, whose 8x8 cores tile it: the first starts 0, 1 or 2
 *  samples before the region, the last ends with it or, where the picture has room, up to 7 beyond. Each
 *  block is analysed on a copy smoothed in place with the (1 2 1)^2 / 16 kernel: its pixels are edges where
 *  the Sobel gradient |Gx| + |Gy| exceeds 12 and flat below 4; it is an edge block with more than 4 edges,
 *  has a strong edge above 16, changed with more than 2 pixels differing from the previous frame by more
 *  than 16, and is flat where more than 32 pixels, and more than the rest, are flat. Edge blocks, and blocks
 *  beside (left, right, above) a strong edge, are filtered: each core pixel that is no edge, touches none,
 *  and did not change much (a flat block's sum of differences over the pixel and its four neighbours up to
 *  20) takes a smoothing kernel or, in flat blocks where that sum exceeds 6, a median kernel. The region's
 *  last two rows and columns, and every other pixel, keep the current frame's values.
 *  @{ */
/** Builds a state for one region size; release it with oxaiFilterDenoiseMosquitoFree_8u_C1.
 *  @retval StatusOk
 *  @retval StatusNullPointer @p ppState is null
 *  @retval StatusSizeNotAllowed a size is below 1, or the state would exceed 2^31 bytes
 *  @retval StatusAllocFailed no memory; *ppState is untouched */
OXAVC_API PrimStatus oxaiFilterDenoiseMosquitoInitAlloc_8u_C1(DenoiseMosquitoState** ppState, AreaSize roiSize);
/** Releases a state.
 *  @retval StatusOk
 *  @retval StatusNullPointer @p pState is null */
OXAVC_API PrimStatus oxaiFilterDenoiseMosquitoFree_8u_C1(DenoiseMosquitoState* pState);
/** Filters the region @p pRoi of the current frame into the destination picture. Reads the windows: up to
 *  two rows and columns before the region and up to seven after it, within the picture.
 *  @param pSrc the previous and current frames at their origins, sharing @p srcStep
 *  @param srcStep their step
 *  @param pDst the destination picture
 *  @param dstStep its step
 *  @param srcSize the picture's size
 *  @param pRoi the region
 *  @param pState the state, used as scratch memory
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer or frame is null
 *  @retval StatusSizeNotAllowed the region does not lie in the picture or differs from the state's size
 *  @retval StatusRegionTooSmall the region is under 12x12 or holds no whole block in a direction
 *  On errors nothing is written. */
OXAVC_API PrimStatus oxaiFilterDenoiseMosquito_8u_C1R(const uint8_t* const pSrc[2], int32_t srcStep, uint8_t* pDst,
                                                      int32_t dstStep, AreaSize srcSize, const AreaRect* pRoi,
                                                      DenoiseMosquitoState* pState);
/** @} */

/** Edge-preserving smoothing of a region of a one-channel picture. Edges are where the Roberts cross of
 *  the 3x3 box mean of the picture reaches @p threshold, and, next to the picture's last row or column,
 *  everywhere; an edge pixel, and a pixel on the picture's outer rows and columns, keeps its value. Every
 *  other pixel becomes min(255, (sum * t[k]) >> 16), sum and k being the sum and number of the pixels of
 *  its 3x3 neighbourhood that are not edges, t[k] = floor(65535 / k + 0.5). Reads the region and the
 *  picture's rows and columns up to two beyond it (within the picture); writes only the region.
 *  @param pSrc the source picture at (0, 0)
 *  @param srcStep its step: at least 1, but for pictures under 3 columns, whose region is copied
 *  @param pDst the destination picture at (0, 0)
 *  @param dstStep its step
 *  @param srcSize the picture's size
 *  @param pRoi the region, the same in both pictures
 *  @param threshold the edge threshold: 0 or less marks every pixel, above 255 none
 *  @param pBuffer work memory of 2 * (w + 3) * (h + 3) bytes for a w x h region, any content
 *  @retval StatusOk
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusSizeNotAllowed the picture is empty, or the region does not lie inside it
 *  @retval StatusRegionTooSmall the region's height is below 3 (tested before the region's place)
 *  @retval StatusStepTooSmall @p srcStep is below 1 in a picture of 3 or more columns
 *  On every error nothing is written. */
OXAVC_API PrimStatus oxaiFilterDenoiseSmooth_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                    int32_t dstStep, AreaSize srcSize, const AreaRect* pRoi,
                                                    int32_t threshold, uint8_t* pBuffer);

#ifdef __cplusplus
}
#endif
#endif
