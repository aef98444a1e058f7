/** @file
 *  The status codes and the records that several families of oxaVC share.
 *
 *  Every export but the version query returns a ::PrimStatus: 0 is success, a negative value an error
 *  (nothing was written unless the function says otherwise), a positive value a warning (the call
 *  completed, or was skipped, for the reason the code names). */
#ifndef OXAVC_TYPES_H
#define OXAVC_TYPES_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(OXAVC_BUILDING)
#define OXAVC_API __declspec(dllimport)
#elif defined(_WIN32)
#define OXAVC_API
#else
#define OXAVC_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define OXAVC_STATIC_ASSERT(condition, message) static_assert(condition, message)
extern "C" {
#else
#define OXAVC_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

/** The result of every export but the version query. */
typedef int32_t PrimStatus;

/** The values of ::PrimStatus. */
enum PrimStatusValue {
  StatusOk = 0,                       /**< success, also when there was nothing to do */
  StatusModeSkipped = 1,              /**< the adaptive denoiser's block mode is not 0..3; nothing written */
  StatusStreamUnaligned = 2,          /**< the CABAC stream pointer is not 4-byte aligned; nothing done */
  StatusIntraFallback = 11,           /**< a 4x4 intra mode lacked a neighbour; predicted from mid-grey */
  StatusOddDimension = 35,            /**< a source width or height is odd; the even part was processed */
  StatusRegionTooSmall = -2,          /**< the region is too small for a denoising filter */
  StatusOutOfMemory = -4,             /**< the CABAC encoder's state could not be allocated */
  StatusArgNotAllowed = -5,           /**< a selector, fraction or bit position is not an allowed value */
  StatusSizeNotAllowed = -6,          /**< a block, region, picture or buffer size is not allowed */
  StatusNullPointer = -8,             /**< a required pointer is null */
  StatusAllocFailed = -9,             /**< an allocation failed, or the CABAC encoder has no room left */
  StatusZeroDivisor = -10,            /**< an MPEG-2 quantiser parameter is 0 */
  StatusParamOutOfBounds = -11,       /**< a numeric argument is outside its range */
  StatusLevelOverflow = -13,          /**< an H.264 forward quantisation gave a level above 2063 */
  StatusStepTooSmall = -14,           /**< a row step is below its minimum */
  StatusTagMismatch = -17,            /**< a state record of the wrong kind was passed */
  StatusBadSamplingMode = -22,        /**< the resize sampling is neither 1 nor 2 */
  StatusBadZoom = -23,                /**< the resize zoom factor is not 2, 4 or 8 */
  StatusCodeNotInTable = -74,         /**< a VLC look-up met an entry that holds no code */
  StatusIntraNeighbourMissing = -117, /**< a 16x16 or chroma intra mode lacks a neighbour; nothing written */
  StatusStreamSyntax = -191,          /**< invalid H.261, H.263 or MPEG-4 coefficient data */
  StatusBadQuantiser = -192,          /**< a quantiser parameter or matrix is out of range */
  StatusBadBitIndex = -193,           /**< the bit count of a byte bit position is above 7 */
  StatusOutputFull = -223             /**< the CABAC encoder's output reached the end of its buffer */
};

/** A width and a height, passed by value as one 64-bit argument (width in the low half). */
typedef struct AreaSize {
  int32_t width;  /**< columns */
  int32_t height; /**< rows */
} AreaSize;

/** A rectangle, passed by address. */
typedef struct AreaRect {
  int32_t x;      /**< left column */
  int32_t y;      /**< top row */
  int32_t width;  /**< columns */
  int32_t height; /**< rows */
} AreaRect;

/** A motion vector, horizontal first, passed by address. */
typedef struct MvPair16 {
  int16_t x; /**< horizontal component */
  int16_t y; /**< vertical component */
} MvPair16;

/** @name McPredType: the half-sample position of a prediction
 *  Functions that take a McPredType use only its bits 2 and 3 (code & 12); the low bits take no part.
 *  @{ */
enum McPredType {
  mcFullPel = 0, /**< whole-sample position */
  mcHalfV = 4,   /**< half a sample down */
  mcHalfH = 8,   /**< half a sample to the right */
  mcHalfHV = 12  /**< half a sample right and down */
};
/** @} */

/** @name HalfPelAcc: the half-sample position of a copy, paired with a RoundDownFlag
 *  Only the low two bits are used (code & 3).
 *  @{ */
enum HalfPelAcc {
  halfPelFull = 0, /**< whole-sample position */
  halfPelH = 1,    /**< half a sample to the right */
  halfPelV = 2,    /**< half a sample down */
  halfPelHV = 3    /**< half a sample right and down */
};
/** @} */

/** @name RoundDownFlag: the rounding of half-sample interpolation
 *  0 gives (a+b+1)>>1 and (a+b+c+d+2)>>2; 1 gives (a+b)>>1 and (a+b+c+d+1)>>2. Only the low bit is used.
 *  @{ */
enum RoundDownFlag {
  halfRoundUp = 0,  /**< round halves up */
  halfRoundDown = 1 /**< round halves down */
};
/** @} */

/** A position or a vector of two signed 32-bit components, horizontal first. */
typedef struct Point32 {
  int32_t x; /**< horizontal component */
  int32_t y; /**< vertical component */
} Point32;

/** The record of a block interpolation that locates the block in a reference plane (8-bit samples). */
typedef struct InterpBlockParams_8u {
  const uint8_t* pSrcPlane[2]; /**< sample (0, 0) of each reference plane; [1] only for planar chroma */
  int32_t srcStep;             /**< row step of the reference plane(s), bytes */
  uint8_t* pDstPlane[2];       /**< top-left of the destination block(s) */
  int32_t dstStep;             /**< row step of the destination(s), bytes */
  AreaSize frameSize;          /**< size of the reference plane */
  AreaSize blockSize;          /**< size of the block */
  Point32 blockPos;            /**< block position in whole samples (pairs for interleaved chroma) */
  Point32 mv;                  /**< motion vector: quarter samples for luma, eighth samples for chroma */
} InterpBlockParams_8u;

/** The same record for 16-bit samples; steps count samples. */
typedef struct InterpBlockParams_16u {
  const uint16_t* pSrcPlane[2]; /**< sample (0, 0) of each reference plane */
  int32_t srcStep;              /**< row step of the reference plane(s), samples */
  uint16_t* pDstPlane[2];       /**< top-left of the destination block(s) */
  int32_t dstStep;              /**< row step of the destination(s), samples */
  AreaSize frameSize;           /**< size of the reference plane */
  AreaSize blockSize;           /**< size of the block */
  Point32 blockPos;             /**< block position in whole samples */
  Point32 mv;                   /**< motion vector: quarter samples for luma, eighth samples for chroma */
  int32_t bitDepth;             /**< bits per sample: samples lie below 1 << bitDepth */
} InterpBlockParams_16u;

/** The items of a deblocking call on 8-bit samples, passed by address and read only during the call.
 *  The H.264 interleaved-chroma (C2I) and 4:2:2 chroma filters and the AVS filters take it; each states
 *  the layout of its arrays. */
typedef struct DeblockParams8u {
  uint8_t* pSrcDst;           /**< top-left sample of the block whose edges are filtered, in place */
  int32_t srcDstStep;         /**< row step, bytes (signed) */
  const uint8_t* pAlpha;      /**< alpha: [0] the external (macroblock) edge, [1] the internal edges */
  const uint8_t* pBeta;       /**< beta, indexed like pAlpha */
  const uint8_t* pThresholds; /**< clipping values tC0, one per strength entry that the call uses */
  const uint8_t* pBS;         /**< boundary strengths, one byte each */
} DeblockParams8u;

/** The items of a deblocking call on 16-bit samples; alpha, beta and tC0 come already scaled to the
 *  bit depth, which serves only to clip filtered samples to 0..(1 << bitDepth) - 1. */
typedef struct DeblockParams16u {
  uint16_t* pSrcDst;           /**< top-left sample of the block, in place */
  int32_t srcDstStep;          /**< row step, samples (signed) */
  const uint16_t* pAlpha;      /**< alpha: [0] the external edge, [1] the internal edges */
  const uint16_t* pBeta;       /**< beta, indexed like pAlpha */
  const uint16_t* pThresholds; /**< clipping values tC0 */
  const uint8_t* pBS;          /**< boundary strengths, one byte each */
  int32_t bitDepth;            /**< bits per sample, 8 to 14 */
} DeblockParams16u;

/** A multi-level VLC look-up table, an array of words: word 0 is the bit count b of the first level;
 *  the entry of a b-bit look-ahead v is word v + 1; an entry is value << 8 | n, n being the look-ahead
 *  bits to give back, or, with bit 7 of n set, a link whose value is the index of a sub-table (whose
 *  word 0 is its own bit count). The value 0xF0F1 marks bits that start no code. */
typedef uint32_t VlcDecodeTable;

/** What the version query returns: one constant record for each processor path. */
typedef struct VersionRecord {
  int32_t major;         /**< major version number */
  int32_t minor;         /**< minor version number */
  int32_t update;        /**< update number */
  int32_t revision;      /**< revision (build) number */
  char pathCode[4];      /**< the path's two-character code and two zero bytes: "q7" or "w4" */
  const char* name;      /**< the library name with the path's name and code, as "oxaVC SSSE3 (q7)" */
  const char* version;   /**< "major.minor.update (rREVISION)" */
  const char* buildDate; /**< "Mmm d yyyy" */
} VersionRecord;

OXAVC_STATIC_ASSERT(sizeof(AreaSize) == 8, "AreaSize travels as one 64-bit argument");
OXAVC_STATIC_ASSERT(sizeof(AreaRect) == 16, "AreaRect is four i32");
OXAVC_STATIC_ASSERT(sizeof(MvPair16) == 4, "MvPair16 is two i16");
OXAVC_STATIC_ASSERT(sizeof(Point32) == 8, "Point32 is two i32");
OXAVC_STATIC_ASSERT(offsetof(InterpBlockParams_8u, srcStep) == 16, "InterpBlockParams_8u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpBlockParams_8u, pDstPlane) == 24, "InterpBlockParams_8u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpBlockParams_8u, dstStep) == 40, "InterpBlockParams_8u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpBlockParams_8u, frameSize) == 44, "InterpBlockParams_8u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpBlockParams_8u, blockSize) == 52, "InterpBlockParams_8u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpBlockParams_8u, blockPos) == 60, "InterpBlockParams_8u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpBlockParams_8u, mv) == 68, "InterpBlockParams_8u layout");
OXAVC_STATIC_ASSERT(sizeof(InterpBlockParams_8u) == 80, "InterpBlockParams_8u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpBlockParams_16u, mv) == 68, "InterpBlockParams_16u layout");
OXAVC_STATIC_ASSERT(offsetof(InterpBlockParams_16u, bitDepth) == 76, "InterpBlockParams_16u layout");
OXAVC_STATIC_ASSERT(sizeof(InterpBlockParams_16u) == 80, "InterpBlockParams_16u layout");
OXAVC_STATIC_ASSERT(offsetof(DeblockParams8u, pAlpha) == 16, "DeblockParams8u layout");
OXAVC_STATIC_ASSERT(sizeof(DeblockParams8u) == 48, "DeblockParams8u layout");
OXAVC_STATIC_ASSERT(offsetof(DeblockParams16u, pBS) == 40, "DeblockParams16u layout");
OXAVC_STATIC_ASSERT(offsetof(DeblockParams16u, bitDepth) == 48, "DeblockParams16u layout");
OXAVC_STATIC_ASSERT(sizeof(DeblockParams16u) == 56, "DeblockParams16u layout");
OXAVC_STATIC_ASSERT(offsetof(VersionRecord, pathCode) == 16, "VersionRecord layout");
OXAVC_STATIC_ASSERT(offsetof(VersionRecord, name) == 24, "VersionRecord layout");
OXAVC_STATIC_ASSERT(offsetof(VersionRecord, buildDate) == 40, "VersionRecord layout");
OXAVC_STATIC_ASSERT(sizeof(VersionRecord) == 48, "VersionRecord layout");

#ifdef __cplusplus
}
#endif
#endif
