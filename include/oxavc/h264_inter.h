/** @file
 *  H.264 inter prediction: luma and chroma interpolation, weighted prediction, border expansion.
 *
 *  Interpolation follows H.264 clauses 8.4.2.2.1 (luma: six-tap half samples, averaged quarter samples)
 *  and 8.4.2.2.2 (chroma: bilinear eighth samples). Unless a group says otherwise, steps are signed
 *  counts of bytes for 8-bit samples and of samples for the 16-bit records, may be negative (rows
 *  running upwards) and need no alignment; sources and destinations must not overlap, except where a
 *  weighting or averaging group allows a destination equal to a source with the same step. On any
 *  error nothing is read or written. */
#ifndef OXAVC_H264_INTER_H
#define OXAVC_H264_INTER_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Arguments of the 16-bit luma interpolation forms. */
typedef struct InterpLumaParams_16u {
  const uint16_t* pSrc; /**< reference sample at the block's whole-sample position */
  int32_t srcStep;      /**< row step of the reference, samples */
  uint16_t* pDst;       /**< destination block */
  int32_t dstStep;      /**< row step of the destination, samples */
  int32_t dx;           /**< horizontal quarter-sample fraction, 0..3 */
  int32_t dy;           /**< vertical quarter-sample fraction, 0..3 */
  AreaSize roi;         /**< block width and height */
  int32_t bitDepth;     /**< samples lie below 1 << bitDepth, and results are clipped to 0..(1 << bitDepth) - 1;
                             above 16 they clip at 65535 */
} InterpLumaParams_16u;

/** Arguments of the 16-bit chroma interpolation forms: no bit depth, as bilinear results stay in range. */
typedef struct InterpChromaParams_16u {
  const uint16_t* pSrc; /**< reference sample at the block's whole-sample position */
  int32_t srcStep;      /**< row step of the reference, samples */
  uint16_t* pDst;       /**< destination block */
  int32_t dstStep;      /**< row step of the destination, samples */
  int32_t dx;           /**< horizontal eighth-sample fraction, 0..7 */
  int32_t dy;           /**< vertical eighth-sample fraction, 0..7 */
  AreaSize roi;         /**< block width and height */
} InterpChromaParams_16u;

/** Blocks and size of the 8-bit interleaved-chroma weighting. */
typedef struct BidirParams_8u {
  const uint8_t* pSrc1; /**< first prediction (bi-prediction only) */
  int32_t src1Step;     /**< its row step, bytes */
  const uint8_t* pSrc2; /**< second prediction (bi-prediction only) */
  int32_t src2Step;     /**< its row step, bytes */
  uint8_t* pDst;        /**< destination; the weighted block itself for unidirectional weighting */
  int32_t dstStep;      /**< its row step, bytes */
  int32_t width;        /**< width: Cb, Cr pairs for interleaved chroma */
  int32_t height;       /**< height in rows */
} BidirParams_8u;

/** Blocks, size and bit depth of the 16-bit weighting; steps count samples. */
typedef struct BidirParams_16u {
  const uint16_t* pSrc1; /**< first prediction */
  int32_t src1Step;      /**< its row step, samples */
  const uint16_t* pSrc2; /**< second prediction */
  int32_t src2Step;      /**< its row step, samples */
  uint16_t* pDst;        /**< destination */
  int32_t dstStep;       /**< its row step, samples */
  int32_t width;         /**< width in samples */
  int32_t height;        /**< height in rows */
  int32_t bitDepth;      /**< samples lie below 1 << bitDepth, and weighted results are clipped to
                              0..(1 << bitDepth) - 1; above 16 they clip at 65535 */
} BidirParams_16u;

/** The weights of one reference for both chroma components. */
typedef struct WeightParams_C2 {
  uint32_t logWD;   /**< log2 of the weight denominator; only logWD & 15 is used */
  int8_t weight[2]; /**< weights of Cb and Cr */
  int8_t offset[2]; /**< offsets of Cb and Cr, in sample units */
} WeightParams_C2;

OXAVC_STATIC_ASSERT(offsetof(InterpLumaParams_16u, dx) == 28, "InterpLumaParams_16u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpLumaParams_16u, roi) == 36, "InterpLumaParams_16u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpLumaParams_16u, bitDepth) == 44, "InterpLumaParams_16u layout");
OXAVC_STATIC_ASSERT(sizeof(InterpLumaParams_16u) == 48, "InterpLumaParams_16u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpChromaParams_16u, roi) == 36, "InterpChromaParams_16u layout");
OXAVC_STATIC_ASSERT(sizeof(InterpChromaParams_16u) == 48, "InterpChromaParams_16u layout");
OXAVC_STATIC_ASSERT(offsetof(BidirParams_8u, pDst) == 32, "BidirParams_8u layout");
OXAVC_STATIC_ASSERT(offsetof(BidirParams_8u, height) == 48, "BidirParams_8u layout");
OXAVC_STATIC_ASSERT(sizeof(BidirParams_8u) == 56, "BidirParams_8u layout");
OXAVC_STATIC_ASSERT(offsetof(BidirParams_16u, bitDepth) == 52, "BidirParams_16u layout");
OXAVC_STATIC_ASSERT(sizeof(BidirParams_16u) == 56, "BidirParams_16u layout");
OXAVC_STATIC_ASSERT(offsetof(WeightParams_C2, offset) == 6, "WeightParams_C2 layout");
OXAVC_STATIC_ASSERT(sizeof(WeightParams_C2) == 8, "WeightParams_C2 layout");

/** @name Luma interpolation of 8-bit samples
 *  Writes the W x H prediction at quarter-sample position (@p dx, @p dy) of the block whose whole-sample
 *  position is @p pSrc. At a fractional horizontal position the reference is read from 2 columns before
 *  to 3 after the block, at a fractional vertical position from 2 rows above to 3 below; elsewhere only
 *  the block. The caller guarantees those samples. Writes exactly the block.
 *
 *  The Top and Bottom forms rebuild the reference rows first: Top repeats the picture's first row,
 *  which is the block's row @p outPixels, into every row above it; Bottom repeats the picture's last
 *  row, the block's row H - 1 - @p outPixels, into every row below it. Columns are read as they are.
 *  @p outPixels is not tested; the rows it names must exist.
 *  @param pSrc reference at the block's whole-sample position
 *  @param srcStep its row step, bytes
 *  @param pDst destination block
 *  @param dstStep its row step, bytes
 *  @param dx horizontal quarter-sample fraction 0..3
 *  @param dy vertical fraction 0..3
 *  @param roi width 4, 8 or 16 and a height that is a positive multiple of 4 (at most 16 for Top and
 *  Bottom)
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc or @p pDst is null
 *  @retval StatusArgNotAllowed @p dx or @p dy is outside 0..3
 *  @retval StatusSizeNotAllowed the size is not served
 *  @{ */
OXAVC_API PrimStatus oxaiInterpolateLuma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                     int32_t dstStep, int32_t dx, int32_t dy, AreaSize roi);
/** The Top form: rows above the block's row @p outPixels repeat it.
 *  @param pSrc reference at the block's whole-sample position
 *  @param srcStep its row step, bytes
 *  @param pDst destination block
 *  @param dstStep its row step, bytes
 *  @param dx horizontal quarter-sample fraction 0..3
 *  @param dy vertical fraction 0..3
 *  @param outPixels the rows of the block beyond the picture's first row
 *  @param roi width 4, 8 or 16 and a height of 4 to 16, a multiple of 4
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc or @p pDst is null
 *  @retval StatusArgNotAllowed @p dx or @p dy is outside 0..3
 *  @retval StatusSizeNotAllowed the size is not served */
OXAVC_API PrimStatus oxaiInterpolateLumaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                        int32_t dstStep, int32_t dx, int32_t dy, int32_t outPixels,
                                                        AreaSize roi);
/** The Bottom form: rows below the block's row H - 1 - @p outPixels repeat it.
 *  @param pSrc reference at the block's whole-sample position
 *  @param srcStep its row step, bytes
 *  @param pDst destination block
 *  @param dstStep its row step, bytes
 *  @param dx horizontal quarter-sample fraction 0..3
 *  @param dy vertical fraction 0..3
 *  @param outPixels the rows of the block beyond the picture's last row
 *  @param roi width 4, 8 or 16 and a height of 4 to 16, a multiple of 4
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc or @p pDst is null
 *  @retval StatusArgNotAllowed @p dx or @p dy is outside 0..3
 *  @retval StatusSizeNotAllowed the size is not served */
OXAVC_API PrimStatus oxaiInterpolateLumaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                           int32_t dstStep, int32_t dx, int32_t dy, int32_t outPixels,
                                                           AreaSize roi);
/** @} */

/** @name Luma interpolation of 16-bit samples
 *  As the 8-bit forms, from an ::InterpLumaParams_16u whose steps count samples; every filtered value is
 *  clipped to the record's bit depth.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer the record, its @c pSrc or its @c pDst is null
 *  @retval StatusStepTooSmall the width is above @c srcStep or @c dstStep (tested before the fractions)
 *  @retval StatusArgNotAllowed @c dx, then @c dy, is outside 0..3
 *  @retval StatusSizeNotAllowed width and height are not each 4, 8 or 16, or the block is 4x16 or 16x4
 *  @{ */
OXAVC_API PrimStatus oxaiInterpolateLuma_H264_16u_C1R(const InterpLumaParams_16u* pParams);
OXAVC_API PrimStatus oxaiInterpolateLumaTop_H264_16u_C1R(const InterpLumaParams_16u* pParams, int32_t outPixels);
OXAVC_API PrimStatus oxaiInterpolateLumaBottom_H264_16u_C1R(const InterpLumaParams_16u* pParams, int32_t outPixels);
/** @} */

/** @name Chroma interpolation
 *  Writes the W x H prediction at eighth-sample position (@p dx, @p dy) (H.264 equation 8-266). Reads
 *  the block, one more column where @p dx is not 0 and one more row where @p dy is not 0. Top and Bottom
 *  forms rebuild rows as the luma ones do. The C2P2R form reads interleaved Cb, Cr pairs (the width
 *  counts pairs) and writes the two components to two planes that share @p dstStep.
 *
 *  8-bit sizes: width 2 with heights 2, 4 or 8; width 4 with any positive even height; width 8 with a
 *  positive multiple of 4; Top, Bottom and C2P2R take heights up to 16. 16-bit sizes: height 2, 4, 8
 *  or 16 (tested first) and width 2, 4 or 8.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer a pointer (or the record, or one of its pointers) is null
 *  @retval StatusStepTooSmall 16-bit forms: @c srcStep or @c dstStep is below 8
 *  @retval StatusArgNotAllowed a fraction is outside 0..7
 *  @retval StatusSizeNotAllowed the size is not served
 *  @{ */
OXAVC_API PrimStatus oxaiInterpolateChroma_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                       int32_t dstStep, int32_t dx, int32_t dy, AreaSize roi);
OXAVC_API PrimStatus oxaiInterpolateChromaTop_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                          int32_t dstStep, int32_t dx, int32_t dy, int32_t outPixels,
                                                          AreaSize roi);
OXAVC_API PrimStatus oxaiInterpolateChromaBottom_H264_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                             int32_t dstStep, int32_t dx, int32_t dy, int32_t outPixels,
                                                             AreaSize roi);
OXAVC_API PrimStatus oxaiInterpolateChroma_H264_8u_C2P2R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDstCb,
                                                         uint8_t* pDstCr, int32_t dstStep, int32_t dx, int32_t dy,
                                                         AreaSize roi);
OXAVC_API PrimStatus oxaiInterpolateChroma_H264_16u_C1R(const InterpChromaParams_16u* pParams);
OXAVC_API PrimStatus oxaiInterpolateChromaTop_H264_16u_C1R(const InterpChromaParams_16u* pParams, int32_t outPixels);
OXAVC_API PrimStatus oxaiInterpolateChromaBottom_H264_16u_C1R(const InterpChromaParams_16u* pParams, int32_t outPixels);
/** @} */

/** @name Block interpolation from a whole reference plane
 *  Predicts the block at @c blockPos moved by @c mv (quarter samples for luma, eighth samples for
 *  chroma; the whole part is taken towards minus infinity, so the fraction is never negative). Where
 *  the samples that the filter reads leave the @c frameSize plane, the plane's edge samples are
 *  replicated (H.264 clause 8.4.2.2); nothing outside the plane is read then. A zero vector copies the
 *  block from @c blockPos without looking at @c frameSize: the block must then lie in readable memory.
 *  Interleaved forms count widths, positions and @c frameSize width in Cb, Cr pairs. Planar chroma forms
 *  use both entries of @c pSrcPlane and @c pDstPlane; luma uses entry 0, C2C2R entry 0 of each, C2P2R
 *  entry 0 of @c pSrcPlane and both of @c pDstPlane. In the 16-bit forms steps count samples and the
 *  samples lie below 1 << @c bitDepth; luma results are clipped to that depth, chroma results need no clip.
 *
 *  Sizes: 8-bit luma width 4, 8 or 16 with height 4, 8, 12 or 16; 16-bit luma width 0, 4, 8, 12 or 16
 *  with a multiple of 4 up to 16 (an empty block returns at once); 8-bit planar chroma as the chroma
 *  group with heights up to 16; C2C2R width 2 with even heights, width 4 with 2 or a multiple of 4,
 *  width 8 with a multiple of 4, up to 16; 16-bit chroma even widths 0..14 and even heights up to 16.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer the record or a pointer that the form uses is null
 *  @retval StatusSizeNotAllowed the size is not served, or with a non-zero vector the plane is empty
 *  @{ */
OXAVC_API PrimStatus oxaiInterpolateLumaBlock_H264_8u_P1R(const InterpBlockParams_8u* pParams);
OXAVC_API PrimStatus oxaiInterpolateLumaBlock_H264_16u_P1R(const InterpBlockParams_16u* pParams);
OXAVC_API PrimStatus oxaiInterpolateChromaBlock_H264_8u_P2R(const InterpBlockParams_8u* pParams);
OXAVC_API PrimStatus oxaiInterpolateChromaBlock_H264_8u_C2C2R(const InterpBlockParams_8u* pParams);
OXAVC_API PrimStatus oxaiInterpolateChromaBlock_H264_8u_C2P2R(const InterpBlockParams_8u* pParams);
OXAVC_API PrimStatus oxaiInterpolateChromaBlock_H264_16u_P2R(const InterpBlockParams_16u* pParams);
/** @} */

/** Surrounds an 8-bit picture with @p border replicated samples on every side, in place: the bottom
 *  band, then the side bands, then the top band. @p mode 0 expands the frame, 1 the field of the even
 *  rows, 2 that of the odd rows, each from its own edge rows (the even field gets (border + 1) / 2 rows
 *  below and border / 2 above, the odd field the reverse).
 *  @param pSrcDst the picture's top-left sample
 *  @param width samples
 *  @param height rows of the frame
 *  @param step row step, bytes
 *  @param border the band width in samples and rows
 *  @param mode 0, 1 or 2
 *  @retval StatusOk expanded, or @p border is 0 (nothing written, @p mode not examined)
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @retval StatusSizeNotAllowed @p height is odd or below 2, @p width below 1, or @p border negative
 *  @retval StatusArgNotAllowed @p mode is not 0, 1 or 2 */
OXAVC_API PrimStatus oxaiExpandPlane_H264_8u_C1R(uint8_t* pSrcDst, int32_t width, int32_t height, int32_t step,
                                                 int32_t border, int32_t mode);

/** @name Weighted bi-prediction of 8-bit blocks
 *  Explicit: o = (offset1 + offset2 + 1) >> 1 and v = ((s1 w1 + s2 w2 + 2^logWD) >> (logWD + 1)) + o;
 *  implicit: v = (s1 w1 + s2 w2 + 32) >> 6; each clipped to 0..255 (H.264 clause 8.4.2.3.2). Exact for
 *  weights in -32768..32767 and @p logWD up to 30; beyond, the 32-bit arithmetic wraps and the shift
 *  count is taken modulo 32. Reads and writes exactly W x H samples; @p pDst may equal a source that has
 *  its step. Steps are unsigned bytes.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc1, @p pSrc2 or @p pDst is null
 *  @retval StatusStepTooSmall a step (in argument order) is below the width, compared unsigned
 *  @retval StatusSizeNotAllowed the height, then the width, is not 2, 4, 8 or 16
 *  The implicit P3P1R form tests only the pointers and takes any size; an empty block writes nothing.
 *  @{ */
OXAVC_API PrimStatus oxaiBiDirWeightBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                        uint32_t srcStep, uint32_t dstStep, uint32_t logWD,
                                                        int32_t weight1, int32_t offset1, int32_t weight2,
                                                        int32_t offset2, AreaSize roi);
OXAVC_API PrimStatus oxaiBiDirWeightBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                        uint32_t src1Step, uint32_t src2Step, uint32_t dstStep,
                                                        uint32_t logWD, int32_t weight1, int32_t offset1,
                                                        int32_t weight2, int32_t offset2, AreaSize roi);
OXAVC_API PrimStatus oxaiBiDirWeightBlockImplicit_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2,
                                                                uint8_t* pDst, uint32_t srcStep, uint32_t dstStep,
                                                                int32_t weight1, int32_t weight2, AreaSize roi);
OXAVC_API PrimStatus oxaiBiDirWeightBlockImplicit_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2,
                                                                uint8_t* pDst, uint32_t src1Step, uint32_t src2Step,
                                                                uint32_t dstStep, int32_t weight1, int32_t weight2,
                                                                AreaSize roi);
/** @} */

/** @name Unidirectional weighting and weighted average of 8-bit blocks, in place
 *  Unidirectional: v = ((x w + 2^(logWD - 1)) >> logWD) + offset (no rounding term for @p logWD 0).
 *  Weighted average: v = ((s1 w1 + x w2 + 2^(shift - 1)) >> shift) + offset, x the destination's own
 *  sample (no rounding term for a @p shift below 1). Each clipped to 0..255; 32-bit arithmetic that
 *  wraps, shift counts modulo 32. The C1R and C1IR names are one operation.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer a block pointer is null
 *  @retval StatusStepTooSmall the step is below the width (unsigned for unidirectional weighting, signed
 *  for the average)
 *  @retval StatusSizeNotAllowed the height or the width is not 2, 4, 8 or 16
 *  @{ */
OXAVC_API PrimStatus oxaiUniDirWeightBlock_H264_8u_C1R(uint8_t* pSrcDst, uint32_t srcDstStep, uint32_t logWD,
                                                       int32_t weight, int32_t offset, AreaSize roi);
OXAVC_API PrimStatus oxaiUniDirWeightBlock_H264_8u_C1IR(uint8_t* pSrcDst, uint32_t srcDstStep, uint32_t logWD,
                                                        int32_t weight, int32_t offset, AreaSize roi);
OXAVC_API PrimStatus oxaiWeightedAverage_H264_8u_C1IR(const uint8_t* pSrc1, uint8_t* pSrcDst, int32_t srcDstStep,
                                                      int32_t weight1, int32_t weight2, int32_t shift, int32_t offset,
                                                      AreaSize roi);
/** @} */

/** @name Weighting of interleaved chroma
 *  The unidirectional and explicit bi-predictive formulas applied per component: byte 2k of a row is Cb
 *  and takes entry [0] of the weights, byte 2k + 1 is Cr and takes entry [1]. L = logWD & 15 of the
 *  (first) record; the second record's logWD is ignored. Rows are 2 x width bytes.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer a record, then one of the block pointers it uses, is null
 *  @retval StatusStepTooSmall a used step (@c src1Step, @c src2Step, @c dstStep) is below 2 x width, signed
 *  @retval StatusSizeNotAllowed the height, then the width, is not 2, 4, 8 or 16
 *  @{ */
OXAVC_API PrimStatus oxaiUniDirWeightBlock_H264_8u_C2R(const BidirParams_8u* pParams, const WeightParams_C2* pWeight);
OXAVC_API PrimStatus oxaiBiDirWeightBlock_H264_8u_C2R(const BidirParams_8u* pParams, const WeightParams_C2* pWeight1,
                                                      const WeightParams_C2* pWeight2);
/** @} */

/** @name Bi-prediction and weighting of 16-bit blocks
 *  Average (s1 + s2 + 1) >> 1, never clipped; implicit (s1 w1 + s2 w2 + 32) >> 6; explicit and
 *  unidirectional as for 8-bit samples, in 32-bit arithmetic that wraps, shift counts modulo 32;
 *  samples must lie below 1 << bitDepth. Weighted results are clipped to 0..(1 << bitDepth) - 1 (at
 *  65535 above 16 bits); offsets are added as given, not scaled by the bit depth. Steps count samples.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer the record, then a block pointer, is null
 *  @retval StatusStepTooSmall weighting: a step below the width (record steps signed, @p srcDstStep
 *  unsigned); the average tests no step
 *  @retval StatusSizeNotAllowed average: width, then height, outside 2..16; weighting: height, then
 *  width, not 2, 4, 8 or 16
 *  @{ */
OXAVC_API PrimStatus oxaiBidir_H264_16u_P2P1R(const BidirParams_16u* pParams);
OXAVC_API PrimStatus oxaiBidirWeightImplicit_H264_16u_P2P1R(const BidirParams_16u* pParams, int32_t weight1,
                                                            int32_t weight2);
OXAVC_API PrimStatus oxaiBidirWeight_H264_16u_P2P1R(const BidirParams_16u* pParams, uint32_t logWD, int32_t weight1,
                                                    int32_t offset1, int32_t weight2, int32_t offset2);
OXAVC_API PrimStatus oxaiUnidirWeight_H264_16u_IP2P1R(uint16_t* pSrcDst, uint32_t srcDstStep, uint32_t logWD,
                                                      int32_t weight, int32_t offset, AreaSize roi, uint32_t bitDepth);
/** @} */

/** @name Rounded average of two 8-bit blocks
 *  (s1 + s2 + 1) >> 1 over width x height samples, each 2..16; steps are signed bytes and not tested;
 *  @p pDst may equal a source that has its step.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc1, @p pSrc2 or @p pDst is null
 *  @retval StatusSizeNotAllowed the width, then the height, is outside 2..16
 *  @{ */
OXAVC_API PrimStatus oxaiInterpolateBlock_H264_8u_P2P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                        uint32_t width, uint32_t height, int32_t step);
OXAVC_API PrimStatus oxaiInterpolateBlock_H264_8u_P3P1R(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst,
                                                        uint32_t width, uint32_t height, int32_t src1Step,
                                                        int32_t src2Step, int32_t dstStep);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
