/* The encoder: see encoder.h. Clause numbers are those of ITU-T H.264.
 *
 * How the library's calls fit together, macroblock by macroblock:
 *
 *   decision      oxaiPredictIntra_16x16 / oxaiPredictIntraChroma8x8 and oxaiSATD* choose intra modes;
 *                 oxaiSAD16x16xN strips, then oxaiInterpolateLuma and oxaiSATD16x16, find a vector
 *   prediction    oxaiInterpolateLumaBlock / oxaiInterpolateChromaBlock (vectors may leave the picture)
 *   residual      oxaiSub4x4, then oxaiTransformQuantFwd4x4 (P luma), or oxaiTransformResidual4x4Fwd
 *                 with the DC transforms oxaiTransformQuantFwdLumaDC4x4 / ..ChromaDC2x2 and the AC
 *                 quantiser oxaiQuantizeResidual4x4Fwd (Intra_16x16 luma, chroma)
 *   syntax        oxaiCABACEncodeBin / ..BinBypass for the macroblock's own elements (this file picks
 *                 each context) and oxaiCABACEncodeResidualBlock for each coded block
 *   reconstruct   oxaiReconstructLuma(Intra16x16|Inter)MB, oxaiReconstructChroma(Intra|Inter)MB
 *   after it all  oxaiFilterDeblocking* on every macroblock, oxaiExpandPlane for the next search
 *
 * Every status is checked: a call that does not return StatusOk stops the picture with its name. */
#include "encoder.h"

#include <math.h>
#include <oxavc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ---------------------------------------------------------------------------------------------
 * Tables of the standard: the 4x4 zig-zag scan (8.5.6), and by QP the chroma QP (Table 8-15), the
 * deblocking thresholds alpha and beta (Table 8-16) and tC0 for bS 1..3 (Table 8-17). */

static const uint8_t kZigzag[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
static const uint8_t kChromaQp[52] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                      18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 29, 30, 31, 32, 32, 33,
                                      34, 34, 35, 35, 36, 36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 39};
static const uint8_t kAlpha[52] = {0,  0,  0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  4,  4,
                                   5,  6,  7,  8,  9,  10, 12,  13,  15,  17,  20,  22,  25,  28,  32,  36, 40, 45,
                                   50, 56, 63, 71, 80, 90, 101, 113, 127, 144, 162, 182, 203, 226, 255, 255};
static const uint8_t kBeta[52] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 2,  2,
                                  2,  3,  3,  3,  3,  4,  4,  4,  6,  6,  7,  7,  8,  8,  9,  9, 10, 10,
                                  11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18};
static const uint8_t kTc0[52][3] = {
    {0, 0, 0},  {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {0, 0, 0},    {0, 0, 0},   {0, 0, 0},  {0, 0, 0},
    {0, 0, 0},  {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {0, 0, 0},    {0, 0, 0},   {0, 0, 0},  {0, 0, 1},
    {0, 0, 1},  {0, 0, 1},   {0, 0, 1},   {0, 1, 1},   {0, 1, 1},    {1, 1, 1},    {1, 1, 1},   {1, 1, 1},  {1, 1, 1},
    {1, 1, 2},  {1, 1, 2},   {1, 1, 2},   {1, 1, 2},   {1, 2, 3},    {1, 2, 3},    {2, 2, 3},   {2, 2, 4},  {2, 3, 4},
    {2, 3, 4},  {3, 3, 5},   {3, 4, 6},   {3, 4, 6},   {4, 5, 7},    {4, 5, 8},    {4, 6, 9},   {5, 7, 10}, {6, 8, 11},
    {6, 8, 13}, {7, 10, 14}, {8, 11, 16}, {9, 12, 18}, {10, 13, 20}, {11, 15, 23}, {13, 17, 25}};

/* The 4x4 luma block k of a macroblock in decoding order (6.4.3) lies at (blockX, blockY) samples. */
static int blockX(int k) { return 8 * ((k >> 2) & 1) + 4 * (k & 1); }
static int blockY(int k) { return 8 * (k >> 3) + 4 * ((k >> 1) & 1); }
/* Its index in raster order of the sixteen blocks, as the neighbour and DC arrays hold them. */
static int rasterOf(int k) { return blockY(k) + blockX(k) / 4; }

/* Context indices of the elements this file codes (9.3.3.1, Table 9-34). */
enum {
  kCtxMbTypeI = 3,     /* mb_type in I slices */
  kCtxMbSkip = 11,     /* mb_skip_flag in P slices */
  kCtxMbTypeP = 14,    /* mb_type in P slices */
  kCtxMvdX = 40,       /* mvd_l0[][][0] */
  kCtxMvdY = 47,       /* mvd_l0[][][1] */
  kCtxQpDelta = 60,    /* mb_qp_delta */
  kCtxChromaMode = 64, /* intra_chroma_pred_mode */
  kCtxCbpLuma = 73,    /* coded_block_pattern, luma prefix */
  kCtxCbpChroma = 77,  /* coded_block_pattern, chroma suffix */
  kCtxCodedBlock = 85, /* coded_block_flag */
  kCtxTerminate = 276  /* end_of_slice_flag and the I_PCM bin of mb_type */
};
/* ctxBlockCat (Table 9-42) of the blocks coded here, and their offset among the coded_block_flag
 * contexts. */
enum { kCatLumaDc = 0, kCatLumaAc = 1, kCatLuma = 2, kCatChromaDc = 3, kCatChromaAc = 4 };
static const uint8_t kCodedBlockOffset[5] = {0, 4, 8, 12, 16};

/* The border of replicated samples around each reference luma plane, and how far the whole-sample
 * search may go into it (the sub-sample refinement and its filter taps stay inside). */
enum { kBorder = 64, kSearchMargin = 48, kSearchRange = 12 };

/* ---------------------------------------------------------------------------------------------
 * The encoder's state. */

enum MbKind { kMbIntra16x16, kMbInter16x16, kMbSkip };

/* What later macroblocks need to know of a coded one: the context selection of CABAC, motion
 * vector prediction and the deblocking strengths. */
typedef struct MbInfo {
  uint8_t kind;           /* MbKind */
  uint8_t cbpLuma;        /* CodedBlockPatternLuma: a bit for each 8x8 block */
  uint8_t cbpChroma;      /* CodedBlockPatternChroma: 0, 1 (DC only) or 2 */
  uint8_t chromaMode;     /* intra_chroma_pred_mode */
  uint8_t dcCoded;        /* coded_block_flag of the DC blocks: 1 luma, 2 Cb, 4 Cr */
  uint8_t chromaCoded[2]; /* coded_block_flag of the chroma AC blocks, a bit each in raster order */
  uint16_t lumaCoded;     /* coded_block_flag of the 4x4 luma blocks, a bit each in raster order */
  MvPair16 mv;            /* the vector, quarter samples (P_Skip: its inferred vector) */
  uint16_t mvdAbs[2];     /* |mvd| of each component, for the mvd contexts */
} MbInfo;

/* The levels of one macroblock: 4x4 blocks in raster order of their coefficients. */
typedef struct MbLevels {
  int16_t lumaDc[16];       /* Intra_16x16 DC levels, raster order of the 4x4 blocks */
  int16_t luma[16][16];     /* each 4x4 block in decoding order (Intra_16x16: level 0 unused) */
  int16_t chromaDc[2][4];   /* Cb and Cr DC levels, raster order of the 2x2 blocks */
  int16_t chroma[2][4][16]; /* Cb and Cr AC blocks, raster order (level 0 unused) */
} MbLevels;

/* A picture of whole macroblocks; the luma plane has a border for the motion search. */
typedef struct Picture {
  uint8_t* memory[3];
  H264Planes planes; /* sample (0, 0) of each plane */
} Picture;

struct H264Encoder {
  int width, height;     /* the pictures' size */
  int mbWidth, mbHeight; /* in macroblocks; the coded size is 16 times this */
  int qp, chromaQp;
  int lambda; /* the weight of a motion vector's bits against SAD, in 1/16 */
  int pictureCount;
  int16_t scanPos[16]; /* raster index -> zig-zag position, as the quantisers take it */
  Picture source;      /* the input, its edges repeated to whole macroblocks */
  Picture pictures[2]; /* the reconstruction being made, and the reference */
  int current;
  MbInfo* mbs;
  CabacEncState cabac;
  uint8_t* slice; /* slice RBSP: header bits, then the CABAC slice data (4-byte aligned) */
  size_t sliceCapacity;
  uint8_t* stream; /* the access unit in byte-stream form */
  size_t streamSize, streamCapacity;
  char error[200];
};

/* Every library call goes through this: anything but StatusOk stops the picture. */
#define CALL(call)                                                   \
  do {                                                               \
    const PrimStatus status_ = (call);                               \
    if (status_ != StatusOk) return failed(encoder, #call, status_); \
  } while (0)
#define TRY(step)               \
  do {                          \
    if ((step) != 0) return -1; \
  } while (0)

static int failed(H264Encoder* encoder, const char* call, PrimStatus status) {
  const char* end = strchr(call, '(');
  snprintf(encoder->error, sizeof encoder->error, "%.*s returned status %d", (int)(end ? end - call : 40), call,
           (int)status);
  return -1;
}

static int outOfMemory(H264Encoder* encoder) {
  snprintf(encoder->error, sizeof encoder->error, "out of memory");
  return -1;
}

/* ---------------------------------------------------------------------------------------------
 * Bits: the parameter sets and the slice header (7.3), written MSB first into zeroed bytes. */

typedef struct Bits {
  uint8_t* bytes;
  uint32_t count;
} Bits;

static void putBits(Bits* b, uint32_t value, int n) {
  while (n-- > 0) {
    if ((value >> n) & 1) b->bytes[b->count >> 3] |= (uint8_t)(0x80 >> (b->count & 7));
    ++b->count;
  }
}
static void putUe(Bits* b, uint32_t value) { /* ue(v), 9.1 */
  int length = 0;
  while ((value + 1) >> (length + 1)) ++length;
  putBits(b, 0, length);
  putBits(b, value + 1, length + 1);
}
static void putSe(Bits* b, int value) { putUe(b, value > 0 ? 2u * (uint32_t)value - 1 : 2u * (uint32_t)-value); }
static void putTrailingBits(Bits* b) { /* rbsp_trailing_bits */
  putBits(b, 1, 1);
  while (b->count & 7) ++b->count;
}

/* Appends one NAL unit: a start code, the header byte and the RBSP with emulation prevention
 * (7.4.1): no 00 00 followed by 00..03 inside, an 03 goes between. */
static int putNal(H264Encoder* encoder, int refIdc, int type, const uint8_t* rbsp, size_t size) {
  const size_t worst = encoder->streamSize + 5 + size + size / 2;
  size_t i, zeros = 0;
  uint8_t* out;
  if (worst > encoder->streamCapacity) {
    uint8_t* grown = (uint8_t*)realloc(encoder->stream, worst);
    if (!grown) return outOfMemory(encoder);
    encoder->stream = grown, encoder->streamCapacity = worst;
  }
  out = encoder->stream + encoder->streamSize;
  *out++ = 0, *out++ = 0, *out++ = 0, *out++ = 1;
  *out++ = (uint8_t)(refIdc << 5 | type);
  for (i = 0; i < size; ++i) {
    if (zeros >= 2 && rbsp[i] <= 3) *out++ = 3, zeros = 0;
    *out++ = rbsp[i];
    zeros = rbsp[i] == 0 ? zeros + 1 : 0;
  }
  encoder->streamSize = (size_t)(out - encoder->stream);
  return 0;
}

static int levelIdc(int macroblocks) { /* the least level whose MaxFS holds the frame (Table A-1) */
  return macroblocks <= 396 ? 21 : macroblocks <= 1620 ? 31 : macroblocks <= 8192 ? 40 : 51;
}

static int putParameterSets(H264Encoder* encoder) {
  uint8_t bytes[64] = {0};
  Bits b = {bytes, 0};
  const int cropRight = encoder->mbWidth * 16 - encoder->width, cropBottom = encoder->mbHeight * 16 - encoder->height;
  /* Sequence parameter set (7.3.2.1.1). */
  putBits(&b, 77, 8);   /* profile_idc: Main */
  putBits(&b, 0x40, 8); /* constraint_set1_flag: the stream keeps to Main */
  putBits(&b, (uint32_t)levelIdc(encoder->mbWidth * encoder->mbHeight), 8);
  putUe(&b, 0);      /* seq_parameter_set_id */
  putUe(&b, 0);      /* log2_max_frame_num_minus4: frame_num has 4 bits */
  putUe(&b, 2);      /* pic_order_cnt_type 2: output order is decoding order */
  putUe(&b, 1);      /* max_num_ref_frames */
  putBits(&b, 0, 1); /* gaps_in_frame_num_value_allowed_flag */
  putUe(&b, (uint32_t)encoder->mbWidth - 1);
  putUe(&b, (uint32_t)encoder->mbHeight - 1);
  putBits(&b, 1, 1);                       /* frame_mbs_only_flag */
  putBits(&b, 1, 1);                       /* direct_8x8_inference_flag */
  putBits(&b, cropRight || cropBottom, 1); /* frame_cropping_flag, in units of 2 samples for 4:2:0 */
  if (cropRight || cropBottom) {
    putUe(&b, 0), putUe(&b, (uint32_t)cropRight / 2), putUe(&b, 0), putUe(&b, (uint32_t)cropBottom / 2);
  }
  /* VUI (E.1.1) with only the bitstream restriction: no picture waits for reordering, so that a
   * decoder outputs each picture as soon as it is decoded. */
  putBits(&b, 1, 1);            /* vui_parameters_present_flag */
  putBits(&b, 0, 8);            /* aspect ratio, overscan, video signal, chroma siting, timing, NAL and VCL HRD,
                                   pic_struct: none present */
  putBits(&b, 1, 1);            /* bitstream_restriction_flag */
  putBits(&b, 1, 1);            /* motion_vectors_over_pic_boundaries_flag */
  putUe(&b, 0), putUe(&b, 0);   /* max_bytes_per_pic_denom, max_bits_per_mb_denom: no limits */
  putUe(&b, 16), putUe(&b, 16); /* log2_max_mv_length_horizontal, _vertical */
  putUe(&b, 0);                 /* max_num_reorder_frames */
  putUe(&b, 1);                 /* max_dec_frame_buffering */
  putTrailingBits(&b);
  TRY(putNal(encoder, 3, 7, bytes, b.count / 8));

  /* Picture parameter set (7.3.2.2). */
  memset(bytes, 0, sizeof bytes), b.count = 0;
  putUe(&b, 0);                /* pic_parameter_set_id */
  putUe(&b, 0);                /* seq_parameter_set_id */
  putBits(&b, 1, 1);           /* entropy_coding_mode_flag: CABAC */
  putBits(&b, 0, 1);           /* bottom_field_pic_order_in_frame_present_flag */
  putUe(&b, 0);                /* num_slice_groups_minus1 */
  putUe(&b, 0);                /* num_ref_idx_l0_default_active_minus1: one reference */
  putUe(&b, 0);                /* num_ref_idx_l1_default_active_minus1 */
  putBits(&b, 0, 1);           /* weighted_pred_flag */
  putBits(&b, 0, 2);           /* weighted_bipred_idc */
  putSe(&b, encoder->qp - 26); /* pic_init_qp_minus26: the slices need no QP delta */
  putSe(&b, 0);                /* pic_init_qs_minus26 */
  putSe(&b, 0);                /* chroma_qp_index_offset */
  putBits(&b, 0, 1);           /* deblocking_filter_control_present_flag: the filter runs with its defaults */
  putBits(&b, 0, 1);           /* constrained_intra_pred_flag */
  putBits(&b, 0, 1);           /* redundant_pic_cnt_present_flag */
  putTrailingBits(&b);
  return putNal(encoder, 3, 8, bytes, b.count / 8);
}

/* The slice header (7.3.3) of picture n: the IDR picture for n = 0, a P picture after it. */
static uint32_t putSliceHeader(H264Encoder* encoder, uint8_t* bytes, int idr) {
  Bits b = {bytes, 0};
  putUe(&b, 0);                                         /* first_mb_in_slice */
  putUe(&b, idr ? 7u : 5u);                             /* slice_type: I or P, and so are all slices of the picture */
  putUe(&b, 0);                                         /* pic_parameter_set_id */
  putBits(&b, (uint32_t)encoder->pictureCount & 15, 4); /* frame_num: every picture is a reference */
  if (idr) putUe(&b, 0);                                /* idr_pic_id */
  if (!idr) {
    putBits(&b, 0, 1); /* num_ref_idx_active_override_flag */
    putBits(&b, 0, 1); /* ref_pic_list_modification_flag_l0 */
  }
  if (idr) putBits(&b, 0, 2); /* dec_ref_pic_marking: no_output_of_prior_pics_flag, long_term_reference_flag */
  else putBits(&b, 0, 1);     /* adaptive_ref_pic_marking_mode_flag: the sliding window */
  if (!idr) putUe(&b, 0);     /* cabac_init_idc */
  putSe(&b, 0);               /* slice_qp_delta */
  return b.count;             /* CABAC aligns the slice data itself */
}

/* ---------------------------------------------------------------------------------------------
 * CABAC: bins and the binarisations of the macroblock elements (9.3.2, 9.3.3.1). */

static int bin(H264Encoder* encoder, int ctxIdx, int value) {
  CALL(oxaiCABACEncodeBin_H264((uint32_t)ctxIdx, (uint32_t)value, &encoder->cabac));
  return 0;
}
static int bypass(H264Encoder* encoder, int value) {
  CALL(oxaiCABACEncodeBinBypass_H264((uint32_t)value, &encoder->cabac));
  return 0;
}

/* The neighbours A (left) and B (above) of macroblock (x, y), null where outside the picture. */
typedef struct Neighbours {
  const MbInfo* a;
  const MbInfo* b;
} Neighbours;

static Neighbours neighboursOf(const H264Encoder* encoder, int x, int y) {
  Neighbours n;
  n.a = x > 0 ? &encoder->mbs[y * encoder->mbWidth + x - 1] : NULL;
  n.b = y > 0 ? &encoder->mbs[(y - 1) * encoder->mbWidth + x] : NULL;
  return n;
}

/* mvd (9.3.2.3): a truncated unary prefix of up to 9 bins, then a 3rd-order Exp-Golomb suffix and
 * the sign in bypass bins. The first bin's context follows |mvd| of the neighbours. */
static int putMvd(H264Encoder* encoder, int ctxBase, int mvd, int neighbourSum) {
  const int magnitude = abs(mvd), prefix = magnitude < 9 ? magnitude : 9;
  int i;
  for (i = 0; i <= prefix && i < 9; ++i) {
    const int inc = i == 0 ? (neighbourSum < 3 ? 0 : neighbourSum <= 32 ? 1 : 2) : (i + 2 < 6 ? i + 2 : 6);
    TRY(bin(encoder, ctxBase + inc, i < prefix));
  }
  if (magnitude >= 9) {
    int suffix = magnitude - 9, k = 3;
    for (; suffix >= 1 << k; suffix -= 1 << k, ++k) TRY(bypass(encoder, 1));
    TRY(bypass(encoder, 0));
    while (k-- > 0) TRY(bypass(encoder, (suffix >> k) & 1));
  }
  if (magnitude) TRY(bypass(encoder, mvd < 0));
  return 0;
}

/* coded_block_pattern (9.3.2.6): four luma bins, a bin for each 8x8 block whose context counts the
 * neighbouring 8x8 blocks without coefficients, then up to two chroma bins. */
static int putCodedBlockPattern(H264Encoder* encoder, Neighbours n, int luma, int chroma) {
  int b8;
  for (b8 = 0; b8 < 4; ++b8) {
    const int a = b8 & 1 ? !((luma >> (b8 - 1)) & 1) : n.a && !((n.a->cbpLuma >> (b8 + 1)) & 1);
    const int b = b8 & 2 ? !((luma >> (b8 - 2)) & 1) : n.b && !((n.b->cbpLuma >> (b8 + 2)) & 1);
    TRY(bin(encoder, kCtxCbpLuma + a + 2 * b, (luma >> b8) & 1));
  }
  TRY(bin(encoder, kCtxCbpChroma + (n.a && n.a->cbpChroma) + 2 * (n.b && n.b->cbpChroma), chroma != 0));
  if (chroma)
    TRY(bin(encoder, kCtxCbpChroma + 4 + (n.a && n.a->cbpChroma == 2) + 2 * (n.b && n.b->cbpChroma == 2), chroma == 2));
  return 0;
}

/* One residual block (7.3.5.3.3): coded_block_flag, whose context is the flags of the blocks to the
 * left and above (an unavailable neighbour counts as coded for intra macroblocks), then the library
 * codes the map and the levels. raster holds the block in raster order; AC blocks start at scan
 * position 1, chroma DC blocks are not scanned. */
static int putBlock(H264Encoder* encoder, const int16_t* raster, int category, int left, int above) {
  int16_t scanned[16];
  const int first = category == kCatLumaAc || category == kCatChromaAc;
  const int count = category == kCatChromaDc ? 4 : 16;
  int i, last = -1;
  for (i = first; i < count; ++i) {
    scanned[i - first] = category == kCatChromaDc ? raster[i] : raster[kZigzag[i]];
    if (scanned[i - first]) last = i - first;
  }
  TRY(bin(encoder, kCtxCodedBlock + kCodedBlockOffset[category] + left + 2 * above, last >= 0));
  if (last >= 0) CALL(oxaiCABACEncodeResidualBlock_H264_16s(scanned, last, (uint32_t)category, 0, 1, &encoder->cabac));
  return 0;
}

/* The coded_block_flag of the block to the left of (x, y), 4x4 units of a grid `size` blocks wide,
 * flags in raster order: inside the macroblock from `own`, else from the left macroblock's flags. */
static int leftFlag(const MbInfo* left, unsigned leftFlags, unsigned own, int x, int y, int size, int intra) {
  if (x > 0) return (int)(own >> (y * size + x - 1)) & 1;
  return left ? (int)(leftFlags >> (y * size + size - 1)) & 1 : intra;
}
static int aboveFlag(const MbInfo* above, unsigned aboveFlags, unsigned own, int x, int y, int size, int intra) {
  if (y > 0) return (int)(own >> ((y - 1) * size + x)) & 1;
  return above ? (int)(aboveFlags >> ((size - 1) * size + x)) & 1 : intra;
}

/* The residual of a macroblock (7.3.5.3) in syntax order: the Intra_16x16 DC block, the luma blocks
 * of each coded 8x8 block, the chroma DC blocks and the chroma AC blocks. */
static int putResidual(H264Encoder* encoder, Neighbours n, const MbInfo* mb, const MbLevels* levels) {
  const int intra = mb->kind == kMbIntra16x16;
  int k, c;
  if (intra) TRY(putBlock(encoder, levels->lumaDc, kCatLumaDc, n.a ? n.a->dcCoded & 1 : 1, n.b ? n.b->dcCoded & 1 : 1));
  for (k = 0; k < 16; ++k) {
    const int x = blockX(k) / 4, y = blockY(k) / 4;
    if (!((mb->cbpLuma >> (k / 4)) & 1)) continue;
    TRY(putBlock(encoder, levels->luma[k], intra ? kCatLumaAc : kCatLuma,
                 leftFlag(n.a, n.a ? n.a->lumaCoded : 0, mb->lumaCoded, x, y, 4, intra),
                 aboveFlag(n.b, n.b ? n.b->lumaCoded : 0, mb->lumaCoded, x, y, 4, intra)));
  }
  if (mb->cbpChroma)
    for (c = 0; c < 2; ++c)
      TRY(putBlock(encoder, levels->chromaDc[c], kCatChromaDc, n.a ? (n.a->dcCoded >> (c + 1)) & 1 : intra,
                   n.b ? (n.b->dcCoded >> (c + 1)) & 1 : intra));
  if (mb->cbpChroma == 2)
    for (c = 0; c < 2; ++c)
      for (k = 0; k < 4; ++k)
        TRY(putBlock(encoder, levels->chroma[c][k], kCatChromaAc,
                     leftFlag(n.a, n.a ? n.a->chromaCoded[c] : 0, mb->chromaCoded[c], k & 1, k >> 1, 2, intra),
                     aboveFlag(n.b, n.b ? n.b->chromaCoded[c] : 0, mb->chromaCoded[c], k & 1, k >> 1, 2, intra)));
  return 0;
}

/* ---------------------------------------------------------------------------------------------
 * Residuals: differences, forward transforms and quantisation. */

/* The levels of the chroma of a macroblock, from its source and its prediction in the
 * reconstruction: four core transforms per component, their DC values through the 2x2 transform,
 * and the AC coefficients quantised apart. Fills the chroma fields of mb. */
static int chromaLevels(H264Encoder* encoder, int mbx, int mby, MbInfo* mb, MbLevels* levels) {
  const int intra = mb->kind == kMbIntra16x16;
  int c, b, i, anyDc = 0, anyAc = 0;
  for (c = 0; c < 2; ++c) {
    const int32_t sourceStep = encoder->source.planes.step[c + 1];
    const int32_t reconStep = encoder->pictures[encoder->current].planes.step[c + 1];
    const uint8_t* source = encoder->source.planes.plane[c + 1] + 8 * mby * sourceStep + 8 * mbx;
    const uint8_t* recon = encoder->pictures[encoder->current].planes.plane[c + 1] + 8 * mby * reconStep + 8 * mbx;
    int16_t residual[16], coefficients[4][16], dc[4], transformed[4];
    int32_t count, last;
    for (b = 0; b < 4; ++b) {
      const int offset = 4 * (b >> 1), x = 4 * (b & 1);
      CALL(oxaiSub4x4_8u16s_C1R(source + offset * sourceStep + x, sourceStep, recon + offset * reconStep + x, reconStep,
                                residual, 8));
      CALL(oxaiTransformResidual4x4Fwd_H264_16s_C1(residual, coefficients[b]));
      dc[b] = coefficients[b][0];
    }
    CALL(oxaiTransformQuantFwdChromaDC2x2_H264_16s_C1I(dc, transformed, encoder->chromaQp, &count, intra, 1, NULL));
    memcpy(levels->chromaDc[c], dc, sizeof dc);
    mb->dcCoded |= (uint8_t)((count != 0) << (c + 1));
    anyDc |= count != 0;
    for (b = 0; b < 4; ++b) {
      CALL(oxaiQuantizeResidual4x4Fwd_H264_16s_C1(coefficients[b], levels->chroma[c][b], &count, &last, NULL,
                                                  encoder->scanPos, encoder->chromaQp, intra));
      levels->chroma[c][b][0] = 0; /* the DC went through the 2x2 transform */
      for (i = 1; i < 16; ++i)
        if (levels->chroma[c][b][i]) mb->chromaCoded[c] |= (uint8_t)(1 << b), anyAc = 1;
    }
  }
  mb->cbpChroma = (uint8_t)(anyAc ? 2 : anyDc);
  if (!mb->cbpChroma) mb->dcCoded &= 1;
  if (mb->cbpChroma != 2) mb->chromaCoded[0] = mb->chromaCoded[1] = 0;
  return 0;
}

/* The chroma residual through the library, in the order its cursor reads: Cb DC, Cr DC, then each
 * coded AC block of Cb and of Cr. Returns the coded-block mask of the chroma reconstruction. */
static uint32_t gatherChroma(const MbInfo* mb, const MbLevels* levels, int16_t* out) {
  uint32_t mask = 0;
  int c, b;
  if (!mb->cbpChroma) return 0;
  memcpy(out, levels->chromaDc, sizeof levels->chromaDc), out += 8, mask |= 3u << 17;
  for (c = 0; c < 2; ++c)
    for (b = 0; b < 4; ++b)
      if ((mb->chromaCoded[c] >> b) & 1)
        memcpy(out, levels->chroma[c][b], 32), out += 16, mask |= 1u << (19 + 4 * c + b);
  return mask;
}

/* ---------------------------------------------------------------------------------------------
 * Intra_16x16 macroblocks (the IDR picture). */

/* The intra neighbours of macroblock (x, y) in the library's two conventions: availability for the
 * prediction entries (1 above, 2 left, 32 above-left) and edge flags for the reconstruction (1 left,
 * 4 above, 16 above-left, 32 above-right unavailable). */
static int availableOf(int x, int y) { return (y > 0 ? 1 : 0) | (x > 0 ? 2 : 0) | (x > 0 && y > 0 ? 32 : 0); }
static uint8_t edgeFlagsOf(const H264Encoder* encoder, int x, int y) {
  return (uint8_t)((x == 0 ? 1 : 0) | (y == 0 ? 4 : 0) | (x == 0 || y == 0 ? 16 : 0) |
                   (y == 0 || x == encoder->mbWidth - 1 ? 32 : 0));
}

/* Whether an intra mode has the neighbours it needs: 16x16 modes vertical, horizontal, DC, plane;
 * chroma modes DC, horizontal, vertical, plane. */
static int lumaModeAllowed(int mode, int available) {
  return mode == 2 || (mode == 0 && (available & 1)) || (mode == 1 && (available & 2)) || available == 35;
}
static int chromaModeAllowed(int mode, int available) {
  return mode == 0 || (mode == 1 && (available & 2)) || (mode == 2 && (available & 1)) || available == 35;
}

static int encodeIntraMacroblock(H264Encoder* encoder, int mbx, int mby, MbInfo* mb) {
  const H264Planes* recon = &encoder->pictures[encoder->current].planes;
  const H264Planes* src = &encoder->source.planes;
  uint8_t* luma = recon->plane[0] + 16 * mby * recon->step[0] + 16 * mbx;
  const uint8_t* source = src->plane[0] + 16 * mby * src->step[0] + 16 * mbx;
  uint8_t* cb = recon->plane[1] + 8 * mby * recon->step[1] + 8 * mbx;
  uint8_t* cr = recon->plane[2] + 8 * mby * recon->step[2] + 8 * mbx;
  const uint8_t* sourceCb = src->plane[1] + 8 * mby * src->step[1] + 8 * mbx;
  const uint8_t* sourceCr = src->plane[2] + 8 * mby * src->step[2] + 8 * mbx;
  const int available = availableOf(mbx, mby);
  const Neighbours n = neighboursOf(encoder, mbx, mby);
  MbLevels levels;
  int16_t residual[16], coefficients[16][16], transformed[16], cursorValues[16 * 17];
  int16_t* cursor;
  int32_t satd, best = INT32_MAX, count, last;
  int mode, lumaMode = 2, chromaMode = 0, k, i, anyAc = 0;
  uint32_t mask;

  /* Decision: the modes that the neighbours allow, each predicted in place and measured by SATD. */
  for (mode = 0; mode < 4; ++mode) {
    if (!lumaModeAllowed(mode, available)) continue;
    CALL(oxaiPredictIntra_16x16_H264_8u_C1IR(luma, recon->step[0], mode, available));
    CALL(oxaiSATD16x16_8u32s_C1R(source, src->step[0], luma, recon->step[0], &satd));
    if (satd < best) best = satd, lumaMode = mode;
  }
  best = INT32_MAX;
  for (mode = 0; mode < 4; ++mode) {
    int32_t satdCr;
    if (!chromaModeAllowed(mode, available)) continue;
    CALL(oxaiPredictIntraChroma8x8_H264_8u_C1IR(cb, recon->step[1], mode, available));
    CALL(oxaiPredictIntraChroma8x8_H264_8u_C1IR(cr, recon->step[2], mode, available));
    CALL(oxaiSATD8x8_8u32s_C1R(sourceCb, src->step[1], cb, recon->step[1], &satd));
    CALL(oxaiSATD8x8_8u32s_C1R(sourceCr, src->step[2], cr, recon->step[2], &satdCr));
    if (satd + satdCr < best) best = satd + satdCr, chromaMode = mode;
  }
  memset(mb, 0, sizeof *mb);
  mb->kind = kMbIntra16x16, mb->chromaMode = (uint8_t)chromaMode;

  /* Luma residual: sixteen core transforms, their DC values through the 4x4 Hadamard transform,
   * the AC coefficients quantised apart. */
  CALL(oxaiPredictIntra_16x16_H264_8u_C1IR(luma, recon->step[0], lumaMode, available));
  for (k = 0; k < 16; ++k) {
    const int offset = blockY(k) * recon->step[0] + blockX(k);
    CALL(oxaiSub4x4_8u16s_C1R(source + blockY(k) * src->step[0] + blockX(k), src->step[0], luma + offset,
                              recon->step[0], residual, 8));
    CALL(oxaiTransformResidual4x4Fwd_H264_16s_C1(residual, coefficients[k]));
    levels.lumaDc[rasterOf(k)] = coefficients[k][0];
  }
  CALL(oxaiTransformQuantFwdLumaDC4x4_H264_16s_C1I(levels.lumaDc, transformed, encoder->qp, &count, 1, encoder->scanPos,
                                                   &last, NULL));
  mb->dcCoded = count != 0;
  for (k = 0; k < 16; ++k) {
    CALL(oxaiQuantizeResidual4x4Fwd_H264_16s_C1(coefficients[k], levels.luma[k], &count, &last, NULL, encoder->scanPos,
                                                encoder->qp, 1));
    levels.luma[k][0] = 0;
    for (i = 1; i < 16; ++i)
      if (levels.luma[k][i]) mb->lumaCoded |= (uint16_t)(1 << rasterOf(k)), anyAc = 1;
  }
  /* Intra_16x16 codes all sixteen AC blocks or none. */
  mb->cbpLuma = anyAc ? 15 : 0;
  CALL(oxaiPredictIntraChroma8x8_H264_8u_C1IR(cb, recon->step[1], chromaMode, available));
  CALL(oxaiPredictIntraChroma8x8_H264_8u_C1IR(cr, recon->step[2], chromaMode, available));
  TRY(chromaLevels(encoder, mbx, mby, mb, &levels));

  /* Syntax (7.3.5): mb_type I_16x16_<mode>_<chroma cbp>_<luma cbp> as its bins (Table 9-36), then
   * intra_chroma_pred_mode, mb_qp_delta and the residual. */
  TRY(bin(encoder, kCtxMbTypeI + (n.a != NULL) + (n.b != NULL), 1)); /* not I_NxN */
  TRY(bin(encoder, kCtxTerminate, 0));                               /* not I_PCM */
  TRY(bin(encoder, kCtxMbTypeI + 3, mb->cbpLuma != 0));
  TRY(bin(encoder, kCtxMbTypeI + 4, mb->cbpChroma != 0));
  if (mb->cbpChroma) TRY(bin(encoder, kCtxMbTypeI + 5, mb->cbpChroma == 2));
  TRY(bin(encoder, kCtxMbTypeI + 6, lumaMode >> 1));
  TRY(bin(encoder, kCtxMbTypeI + 7, lumaMode & 1));
  /* intra_chroma_pred_mode: truncated unary, cMax 3. */
  TRY(bin(encoder, kCtxChromaMode + (n.a && n.a->chromaMode) + (n.b && n.b->chromaMode), chromaMode > 0));
  for (i = 1; i < 3 && i <= chromaMode; ++i) TRY(bin(encoder, kCtxChromaMode + 3, chromaMode > i));
  TRY(bin(encoder, kCtxQpDelta, 0)); /* mb_qp_delta = 0: the QP is fixed */
  TRY(putResidual(encoder, n, mb, &levels));

  /* Reconstruction: the library predicts again and adds the residual. Its cursor reads the DC
   * block, then each coded AC block; it leaves residuals behind, so it gets a copy. */
  cursor = cursorValues, mask = 0;
  if (mb->dcCoded) memcpy(cursor, levels.lumaDc, 32), cursor += 16, mask |= 1;
  for (k = 0; k < 16; ++k)
    if ((mb->lumaCoded >> rasterOf(k)) & 1) memcpy(cursor, levels.luma[k], 32), cursor += 16, mask |= 2u << k;
  cursor = cursorValues;
  CALL(oxaiReconstructLumaIntra16x16MB_H264_16s8u_C1R(&cursor, luma, recon->step[0], lumaMode, mask, encoder->qp,
                                                      edgeFlagsOf(encoder, mbx, mby)));
  mask = gatherChroma(mb, &levels, cursorValues);
  cursor = cursorValues;
  CALL(oxaiReconstructChromaIntraMB_H264_16s8u_P2R(&cursor, cb, cr, recon->step[1], (uint32_t)chromaMode, mask,
                                                   encoder->chromaQp, edgeFlagsOf(encoder, mbx, mby)));
  return 0;
}

/* ---------------------------------------------------------------------------------------------
 * P_L0_16x16 and P_Skip macroblocks. */

static int median3(int a, int b, int c) {
  const int low = a < b ? a : b, high = a < b ? b : a;
  return c < low ? low : c > high ? high : c;
}
static int floorQuarter(int v) { return v >= 0 ? v / 4 : -((3 - v) / 4); } /* floor(v / 4) */

/* The vector prediction of a 16x16 partition (8.4.1.3) and the vector of P_Skip (8.4.1.1). In a P
 * picture every available neighbour uses reference 0. */
static void predictVectors(const H264Encoder* encoder, int x, int y, MvPair16* mvp, MvPair16* skip) {
  const MbInfo* row = encoder->mbs + (y - 1) * encoder->mbWidth;
  const MbInfo* a = x > 0 ? &encoder->mbs[y * encoder->mbWidth + x - 1] : NULL;
  const MbInfo* b = y > 0 ? &row[x] : NULL;
  const MbInfo* c = y > 0 && x + 1 < encoder->mbWidth ? &row[x + 1] : y > 0 && x > 0 ? &row[x - 1] : NULL;
  const MvPair16 zero = {0, 0};
  MvPair16 va = a ? a->mv : zero, vb = b ? b->mv : zero, vc = c ? c->mv : zero;
  if (!b && !c && a) vb = vc = va, b = c = a; /* only the left neighbour: it stands for all three */
  if (!!a + !!b + !!c == 1) *mvp = a ? va : b ? vb : vc;
  else mvp->x = (int16_t)median3(va.x, vb.x, vc.x), mvp->y = (int16_t)median3(va.y, vb.y, vc.y);
  if (x == 0 || y == 0 || (va.x == 0 && va.y == 0) || (vb.x == 0 && vb.y == 0)) *skip = zero;
  else *skip = *mvp;
}

/* Whether a vector keeps the whole-sample search block inside the reference's border. */
static int vectorFits(const H264Encoder* encoder, int mbx, int mby, int mvx, int mvy) {
  const int x = 16 * mbx + floorQuarter(mvx), y = 16 * mby + floorQuarter(mvy);
  return x >= -kSearchMargin && y >= -kSearchMargin && x <= 16 * encoder->mbWidth + kSearchMargin - 16 &&
         y <= 16 * encoder->mbHeight + kSearchMargin - 16;
}

/* The bits of a vector difference component, roughly its se(v) length. */
static int mvdBits(int d) {
  unsigned code = 2u * (unsigned)abs(d) + 1, bits = 1;
  while (code >>= 1) bits += 2;
  return (int)bits;
}

/* Cost of a vector at a sub-sample position: SATD against its prediction, and the vector's bits. */
static int subSampleCost(H264Encoder* encoder, int mbx, int mby, int mvx, int mvy, MvPair16 mvp, int32_t* cost) {
  const H264Planes* ref = &encoder->pictures[!encoder->current].planes;
  const H264Planes* src = &encoder->source.planes;
  const AreaSize size = {16, 16};
  uint8_t prediction[256];
  int32_t satd;
  const uint8_t* at = ref->plane[0] + (16 * mby + floorQuarter(mvy)) * ref->step[0] + 16 * mbx + floorQuarter(mvx);
  CALL(oxaiInterpolateLuma_H264_8u_C1R(at, ref->step[0], prediction, 16, mvx - 4 * floorQuarter(mvx),
                                       mvy - 4 * floorQuarter(mvy), size));
  CALL(
      oxaiSATD16x16_8u32s_C1R(src->plane[0] + 16 * mby * src->step[0] + 16 * mbx, src->step[0], prediction, 16, &satd));
  *cost = satd / 2 + (encoder->lambda * (mvdBits(mvx - mvp.x) + mvdBits(mvy - mvp.y)) >> 4);
  return 0;
}

/* Motion search: SAD strips over a window of whole samples around the prediction, then half and
 * quarter sample steps by SATD, the prediction and the P_Skip vector tried as well. */
static int searchVector(H264Encoder* encoder, int mbx, int mby, MvPair16 mvp, MvPair16 skip, MvPair16* mv) {
  const H264Planes* ref = &encoder->pictures[!encoder->current].planes;
  const H264Planes* src = &encoder->source.planes;
  const uint8_t* source = src->plane[0] + 16 * mby * src->step[0] + 16 * mbx;
  const int low = -kSearchMargin - 16 * mbx, lowY = -kSearchMargin - 16 * mby;
  const int highX = 16 * (encoder->mbWidth - mbx - 1) + kSearchMargin,
            highY = 16 * (encoder->mbHeight - mby - 1) + kSearchMargin;
  int cx = floorQuarter(mvp.x + 2), cy = floorQuarter(mvp.y + 2), dy, i, step, bestX = 0, bestY = 0;
  int32_t best = INT32_MAX, cost;
  uint16_t sads[2 * kSearchRange];
  int columnCost[2 * kSearchRange];
  /* The strip of 2 x kSearchRange positions, from cx - kSearchRange, stays within the border. */
  cx = cx - kSearchRange < low ? low + kSearchRange : cx + kSearchRange - 1 > highX ? highX - kSearchRange + 1 : cx;
  for (i = 0; i < 2 * kSearchRange; ++i) columnCost[i] = encoder->lambda * mvdBits(4 * (cx - kSearchRange + i) - mvp.x);
  for (dy = -kSearchRange; dy <= kSearchRange; ++dy) {
    const int y = cy + dy, rowCost = encoder->lambda * mvdBits(4 * y - mvp.y);
    if (y < lowY || y > highY) continue;
    CALL(oxaiSAD16x16xN_8u16u_C1R(source, src->step[0],
                                  ref->plane[0] + (16 * mby + y) * ref->step[0] + 16 * mbx + cx - kSearchRange,
                                  ref->step[0], sads, 2 * kSearchRange));
    for (i = 0; i < 2 * kSearchRange; ++i) {
      cost = sads[i] + ((columnCost[i] + rowCost) >> 4);
      if (cost < best) best = cost, bestX = 4 * (cx - kSearchRange + i), bestY = 4 * y;
    }
  }
  if (best == INT32_MAX) bestX = bestY = 0; /* no row in range: cannot happen with the border */
  TRY(subSampleCost(encoder, mbx, mby, bestX, bestY, mvp, &best));
  {
    const MvPair16 extra[2] = {mvp, skip};
    for (i = 0; i < 2; ++i) {
      if (!vectorFits(encoder, mbx, mby, extra[i].x, extra[i].y)) continue;
      TRY(subSampleCost(encoder, mbx, mby, extra[i].x, extra[i].y, mvp, &cost));
      if (cost < best) best = cost, bestX = extra[i].x, bestY = extra[i].y;
    }
  }
  for (step = 2; step >= 1; step >>= 1) {
    const int centreX = bestX, centreY = bestY;
    for (i = 0; i < 9; ++i) {
      const int x = centreX + step * (i % 3 - 1), y = centreY + step * (i / 3 - 1);
      if (i == 4 || !vectorFits(encoder, mbx, mby, x, y)) continue;
      TRY(subSampleCost(encoder, mbx, mby, x, y, mvp, &cost));
      if (cost < best) best = cost, bestX = x, bestY = y;
    }
  }
  mv->x = (int16_t)bestX, mv->y = (int16_t)bestY;
  return 0;
}

static int encodeInterMacroblock(H264Encoder* encoder, int mbx, int mby, MbInfo* mb) {
  const H264Planes* recon = &encoder->pictures[encoder->current].planes;
  const H264Planes* ref = &encoder->pictures[!encoder->current].planes;
  const H264Planes* src = &encoder->source.planes;
  uint8_t* luma = recon->plane[0] + 16 * mby * recon->step[0] + 16 * mbx;
  const uint8_t* source = src->plane[0] + 16 * mby * src->step[0] + 16 * mbx;
  const Neighbours n = neighboursOf(encoder, mbx, mby);
  InterpBlockParams_8u block;
  MbLevels levels;
  MvPair16 mvp, skip, mv;
  int16_t residual[16], cursorValues[16 * 16];
  int16_t* cursor;
  int32_t count, last;
  int k;
  uint32_t mask = 0;

  predictVectors(encoder, mbx, mby, &mvp, &skip);
  TRY(searchVector(encoder, mbx, mby, mvp, skip, &mv));

  /* The prediction, in place in the reconstruction; the library repeats the reference's edges
   * wherever the vector points outside it. */
  memset(&block, 0, sizeof block);
  block.pSrcPlane[0] = ref->plane[0], block.srcStep = ref->step[0];
  block.pDstPlane[0] = luma, block.dstStep = recon->step[0];
  block.frameSize.width = 16 * encoder->mbWidth, block.frameSize.height = 16 * encoder->mbHeight;
  block.blockSize.width = block.blockSize.height = 16;
  block.blockPos.x = 16 * mbx, block.blockPos.y = 16 * mby;
  block.mv.x = mv.x, block.mv.y = mv.y;
  CALL(oxaiInterpolateLumaBlock_H264_8u_P1R(&block));
  /* Chroma: the same vector, read as eighth samples of the half-size planes. */
  block.pSrcPlane[0] = ref->plane[1], block.pSrcPlane[1] = ref->plane[2], block.srcStep = ref->step[1];
  block.pDstPlane[0] = recon->plane[1] + 8 * mby * recon->step[1] + 8 * mbx;
  block.pDstPlane[1] = recon->plane[2] + 8 * mby * recon->step[2] + 8 * mbx;
  block.dstStep = recon->step[1];
  block.frameSize.width /= 2, block.frameSize.height /= 2;
  block.blockSize.width = block.blockSize.height = 8;
  block.blockPos.x = 8 * mbx, block.blockPos.y = 8 * mby;
  CALL(oxaiInterpolateChromaBlock_H264_8u_P2R(&block));

  /* Luma residual: transform and quantisation in one call per 4x4 block. */
  memset(mb, 0, sizeof *mb);
  mb->kind = kMbInter16x16, mb->mv = mv;
  for (k = 0; k < 16; ++k) {
    CALL(oxaiSub4x4_8u16s_C1R(source + blockY(k) * src->step[0] + blockX(k), src->step[0],
                              luma + blockY(k) * recon->step[0] + blockX(k), recon->step[0], residual, 8));
    CALL(oxaiTransformQuantFwd4x4_H264_16s_C1(residual, levels.luma[k], (uint32_t)encoder->qp, &count, 0,
                                              encoder->scanPos, &last, NULL));
    if (count) mb->lumaCoded |= (uint16_t)(1 << rasterOf(k)), mb->cbpLuma |= (uint8_t)(1 << (k / 4)), mask |= 2u << k;
  }
  TRY(chromaLevels(encoder, mbx, mby, mb, &levels));

  /* P_Skip: the skip vector and nothing to code. The prediction is the reconstruction. */
  if (mv.x == skip.x && mv.y == skip.y && !mb->cbpLuma && !mb->cbpChroma) {
    mb->kind = kMbSkip;
    return bin(encoder, kCtxMbSkip + (n.a && n.a->kind != kMbSkip) + (n.b && n.b->kind != kMbSkip), 1);
  }
  mb->mvdAbs[0] = (uint16_t)abs(mv.x - mvp.x), mb->mvdAbs[1] = (uint16_t)abs(mv.y - mvp.y);

  /* Syntax: mb_skip_flag 0, mb_type P_L0_16x16 (bins 0 0 0, Table 9-37), mvd_l0, coded_block_pattern,
   * mb_qp_delta when anything is coded, the residual. There is one reference: no ref_idx_l0. */
  TRY(bin(encoder, kCtxMbSkip + (n.a && n.a->kind != kMbSkip) + (n.b && n.b->kind != kMbSkip), 0));
  TRY(bin(encoder, kCtxMbTypeP, 0));
  TRY(bin(encoder, kCtxMbTypeP + 1, 0));
  TRY(bin(encoder, kCtxMbTypeP + 2, 0));
  TRY(putMvd(encoder, kCtxMvdX, mv.x - mvp.x, (n.a ? n.a->mvdAbs[0] : 0) + (n.b ? n.b->mvdAbs[0] : 0)));
  TRY(putMvd(encoder, kCtxMvdY, mv.y - mvp.y, (n.a ? n.a->mvdAbs[1] : 0) + (n.b ? n.b->mvdAbs[1] : 0)));
  TRY(putCodedBlockPattern(encoder, n, mb->cbpLuma, mb->cbpChroma));
  if (mb->cbpLuma || mb->cbpChroma) TRY(bin(encoder, kCtxQpDelta, 0));
  TRY(putResidual(encoder, n, mb, &levels));

  /* Reconstruction: the residual of each coded block added to the prediction. */
  cursor = cursorValues;
  for (k = 0; k < 16; ++k)
    if ((mask >> (k + 1)) & 1) memcpy(cursor, levels.luma[k], 32), cursor += 16;
  cursor = cursorValues;
  CALL(oxaiReconstructLumaInterMB_H264_16s8u_C1R(&cursor, luma, recon->step[0], mask, encoder->qp));
  mask = gatherChroma(mb, &levels, cursorValues);
  cursor = cursorValues;
  CALL(oxaiReconstructChromaInterMB_H264_16s8u_P2R(&cursor, recon->plane[1] + 8 * mby * recon->step[1] + 8 * mbx,
                                                   recon->plane[2] + 8 * mby * recon->step[2] + 8 * mbx, recon->step[1],
                                                   mask, encoder->chromaQp));
  return 0;
}

/* ---------------------------------------------------------------------------------------------
 * Deblocking (8.7) of a whole picture, macroblock by macroblock in raster order. */

/* bS (8.7.2.1) of the edge between 4x4 luma blocks p (of macroblock mp) and q. */
static uint8_t strength(const MbInfo* mp, int p, const MbInfo* mq, int q, int mbEdge) {
  if (mp->kind == kMbIntra16x16 || mq->kind == kMbIntra16x16) return mbEdge ? 4 : 3;
  if (((mp->lumaCoded >> p) & 1) || ((mq->lumaCoded >> q) & 1)) return 2;
  return abs(mp->mv.x - mq->mv.x) >= 4 || abs(mp->mv.y - mq->mv.y) >= 4;
}

static int deblockMacroblock(H264Encoder* encoder, int mbx, int mby) {
  const H264Planes* recon = &encoder->pictures[encoder->current].planes;
  const MbInfo* mb = &encoder->mbs[mby * encoder->mbWidth + mbx];
  const Neighbours n = neighboursOf(encoder, mbx, mby);
  const int qp = encoder->qp, qpc = encoder->chromaQp;
  const uint8_t alpha[2] = {kAlpha[qp], kAlpha[qp]}, beta[2] = {kBeta[qp], kBeta[qp]};
  const uint8_t alphaC[2] = {kAlpha[qpc], kAlpha[qpc]}, betaC[2] = {kBeta[qpc], kBeta[qpc]};
  uint8_t bs[16], tc[16], tcChroma[8];
  int dir, e, s, c;
  /* Vertical edges first, then horizontal ones. Entry 4e + s: edge e, segment s of four lines. */
  for (dir = 0; dir < 2; ++dir) {
    const MbInfo* before = dir == 0 ? n.a : n.b;
    for (e = 0; e < 4; ++e)
      for (s = 0; s < 4; ++s) {
        const int q = dir == 0 ? 4 * s + e : 4 * e + s;
        const int p = e > 0 ? q - (dir == 0 ? 1 : 4) : dir == 0 ? q + 3 : q + 12;
        bs[4 * e + s] = e > 0 ? strength(mb, p, mb, q, 0) : before ? strength(before, p, mb, q, 1) : 0;
        tc[4 * e + s] = bs[4 * e + s] ? kTc0[qp][bs[4 * e + s] > 3 ? 2 : bs[4 * e + s] - 1] : 0;
      }
    for (s = 0; s < 4; ++s) { /* chroma edges 0 and 1 lie on luma edges 0 and 2 */
      tcChroma[s] = bs[s] ? kTc0[qpc][bs[s] > 3 ? 2 : bs[s] - 1] : 0;
      tcChroma[4 + s] = bs[8 + s] ? kTc0[qpc][bs[8 + s] > 3 ? 2 : bs[8 + s] - 1] : 0;
    }
    {
      uint8_t* luma = recon->plane[0] + 16 * mby * recon->step[0] + 16 * mbx;
      if (dir == 0) CALL(oxaiFilterDeblockingLuma_VerEdge_H264_8u_C1IR(luma, recon->step[0], alpha, beta, tc, bs));
      else CALL(oxaiFilterDeblockingLuma_HorEdge_H264_8u_C1IR(luma, recon->step[0], alpha, beta, tc, bs));
    }
    for (c = 1; c < 3; ++c) {
      uint8_t* chroma = recon->plane[c] + 8 * mby * recon->step[c] + 8 * mbx;
      if (dir == 0)
        CALL(oxaiFilterDeblockingChroma_VerEdge_H264_8u_C1IR(chroma, recon->step[c], alphaC, betaC, tcChroma, bs));
      else CALL(oxaiFilterDeblockingChroma_HorEdge_H264_8u_C1IR(chroma, recon->step[c], alphaC, betaC, tcChroma, bs));
    }
  }
  return 0;
}

/* ---------------------------------------------------------------------------------------------
 * Pictures. */

/* Room for the slice data of one more macroblock: its bins cannot need more than this. */
enum { kMacroblockRoom = 16384 };

static int ensureRoom(H264Encoder* encoder) {
  uint32_t bits;
  uint8_t* grown;
  PrimStatus status;
  CALL(oxaiCABACGetStreamSize_H264(&bits, &encoder->cabac));
  if (bits / 8 + kMacroblockRoom <= encoder->sliceCapacity) return 0;
  /* A larger buffer: the bytes written so far come along, the coder moves with SetStream. */
  grown = (uint8_t*)malloc(2 * encoder->sliceCapacity);
  if (!grown) return outOfMemory(encoder);
  memcpy(grown, encoder->slice, encoder->sliceCapacity);
  status = oxaiCABACSetStream_H264(grown, (uint32_t)(2 * encoder->sliceCapacity), &encoder->cabac);
  if (status != StatusOk) {
    free(grown);
    return failed(encoder, "oxaiCABACSetStream_H264", status);
  }
  free(encoder->slice);
  encoder->slice = grown, encoder->sliceCapacity *= 2;
  return 0;
}

/* Copies the input into the source picture, repeating the last column and row to whole macroblocks. */
static void loadSource(H264Encoder* encoder, const H264Planes* input) {
  int c, y;
  for (c = 0; c < 3; ++c) {
    const int shift = c > 0, width = encoder->width >> shift, height = encoder->height >> shift;
    const int fullWidth = 16 * encoder->mbWidth >> shift, fullHeight = 16 * encoder->mbHeight >> shift;
    const int32_t step = encoder->source.planes.step[c];
    for (y = 0; y < fullHeight; ++y) {
      uint8_t* row = encoder->source.planes.plane[c] + y * step;
      memcpy(row, input->plane[c] + (y < height ? y : height - 1) * input->step[c], (size_t)width);
      memset(row + width, row[width - 1], (size_t)(fullWidth - width));
    }
  }
}

int h264EncoderEncode(H264Encoder* encoder, const H264Planes* picture, const uint8_t** stream, size_t* size) {
  const int idr = encoder->pictureCount == 0;
  const H264Planes* recon;
  uint32_t headerBits, bytes;
  int x, y;
  encoder->current = !encoder->current;
  recon = &encoder->pictures[encoder->current].planes;
  encoder->streamSize = 0, encoder->error[0] = 0;
  if (idr) TRY(putParameterSets(encoder));
  loadSource(encoder, picture);

  /* The slice: its header bits, then CABAC from the next bit on (9.3.1). */
  memset(encoder->slice, 0, 64);
  headerBits = putSliceHeader(encoder, encoder->slice, idr);
  CALL(oxaiCABACInit_H264(&encoder->cabac, encoder->slice, headerBits, (uint32_t)encoder->sliceCapacity, encoder->qp,
                          idr ? -1 : 0));
  for (y = 0; y < encoder->mbHeight; ++y)
    for (x = 0; x < encoder->mbWidth; ++x) {
      MbInfo* mb = &encoder->mbs[y * encoder->mbWidth + x];
      TRY(ensureRoom(encoder));
      if (idr) TRY(encodeIntraMacroblock(encoder, x, y, mb));
      else TRY(encodeInterMacroblock(encoder, x, y, mb));
      /* end_of_slice_flag; after the last macroblock the coder flushes and writes the stop bit. */
      TRY(bin(encoder, kCtxTerminate, x == encoder->mbWidth - 1 && y == encoder->mbHeight - 1));
    }
  CALL(oxaiCABACTerminateSlice_H264(&bytes, &encoder->cabac));
  TRY(putNal(encoder, 3, idr ? 5 : 1, encoder->slice, bytes));

  /* The loop filter, then the border that the next picture's motion search reads. */
  for (y = 0; y < encoder->mbHeight; ++y)
    for (x = 0; x < encoder->mbWidth; ++x) TRY(deblockMacroblock(encoder, x, y));
  CALL(oxaiExpandPlane_H264_8u_C1R(recon->plane[0], 16 * encoder->mbWidth, 16 * encoder->mbHeight, recon->step[0],
                                   kBorder, 0));
  ++encoder->pictureCount;
  *stream = encoder->stream, *size = encoder->streamSize;
  return 0;
}

/* ---------------------------------------------------------------------------------------------
 * Opening and closing. */

static int allocatePicture(Picture* picture, int width, int height, int border) {
  int c;
  for (c = 0; c < 3; ++c) {
    const int shift = c > 0, edge = c > 0 ? 0 : border;
    const int32_t step = (width >> shift) + 2 * edge;
    picture->memory[c] = (uint8_t*)calloc((size_t)step * (size_t)((height >> shift) + 2 * edge), 1);
    if (!picture->memory[c]) return -1;
    picture->planes.step[c] = step;
    picture->planes.plane[c] = picture->memory[c] + edge * step + edge;
  }
  return 0;
}

H264Encoder* h264EncoderOpen(int width, int height, int qp, char* error, size_t errorSize) {
  H264Encoder* encoder;
  int i, fail = 0;
  if (width < 2 || height < 2 || width > kH264MaxWidth || height > kH264MaxHeight || (width | height) & 1) {
    snprintf(error, errorSize, "the size %dx%d is not supported (even sizes from 2x2 to %dx%d)", width, height,
             kH264MaxWidth, kH264MaxHeight);
    return NULL;
  }
  if (qp < 0 || qp > 51) {
    snprintf(error, errorSize, "the QP %d is outside 0..51", qp);
    return NULL;
  }
  encoder = (H264Encoder*)calloc(1, sizeof *encoder);
  if (!encoder) {
    snprintf(error, errorSize, "out of memory");
    return NULL;
  }
  encoder->width = width, encoder->height = height;
  encoder->mbWidth = (width + 15) / 16, encoder->mbHeight = (height + 15) / 16;
  encoder->qp = qp, encoder->chromaQp = kChromaQp[qp];
  /* lambda = 0.92 x 2^((QP - 12) / 6), the usual weight of motion bits against SAD. */
  encoder->lambda = (int)(16 * 0.92 * pow(2.0, (qp - 12) / 6.0) + 0.5);
  for (i = 0; i < 16; ++i) encoder->scanPos[kZigzag[i]] = (int16_t)i;
  fail |= allocatePicture(&encoder->source, 16 * encoder->mbWidth, 16 * encoder->mbHeight, 0);
  for (i = 0; i < 2; ++i)
    fail |= allocatePicture(&encoder->pictures[i], 16 * encoder->mbWidth, 16 * encoder->mbHeight, kBorder);
  encoder->mbs = (MbInfo*)calloc((size_t)(encoder->mbWidth * encoder->mbHeight), sizeof(MbInfo));
  /* A first guess at the slice's size; ensureRoom grows it. malloc's blocks are aligned as CABAC
   * needs (4 bytes). */
  encoder->sliceCapacity = 2 * kMacroblockRoom + (size_t)(256 * encoder->mbWidth * encoder->mbHeight);
  encoder->slice = (uint8_t*)malloc(encoder->sliceCapacity);
  if (fail || !encoder->mbs || !encoder->slice) {
    h264EncoderClose(encoder);
    snprintf(error, errorSize, "out of memory");
    return NULL;
  }
  return encoder;
}

void h264EncoderClose(H264Encoder* encoder) {
  int c, i;
  if (!encoder) return;
  for (c = 0; c < 3; ++c) {
    free(encoder->source.memory[c]);
    for (i = 0; i < 2; ++i) free(encoder->pictures[i].memory[c]);
  }
  free(encoder->mbs);
  free(encoder->slice);
  free(encoder->stream);
  free(encoder);
}

const char* h264EncoderError(const H264Encoder* encoder) { return encoder->error; }

H264Planes h264EncoderReconstruction(const H264Encoder* encoder) { return encoder->pictures[encoder->current].planes; }

/* ---------------------------------------------------------------------------------------------
 * The generated moving picture. */

void h264GeneratePicture(int index, int width, int height, const H264Planes* picture) {
  const double t = index, radius = (width < height ? width : height) / 5.0 + 2;
  /* The disc runs along an ellipse a little larger than the picture, so that it leaves and returns. */
  const double cx = width / 2.0 + 0.6 * width * cos(t / 23.0), cy = height / 2.0 + 0.6 * height * sin(t / 17.0);
  /* The background drifts right and down: 128 + 50 sin(u / 9) cos(v / 13) + 25 sin((u + v) / 4) at
   * (u, v) = (x + 1.5 t, y + 0.75 t), from tables of a column, a row and a diagonal. */
  double* columns = (double*)malloc(sizeof(double) * (size_t)(2 * width + 2 * height));
  double* rows = columns + width;
  double* diagonals = rows + height;
  int x, y;
  if (!columns) return;
  for (x = 0; x < width; ++x) columns[x] = 50 * sin((x + 1.5 * t) / 9.0);
  for (y = 0; y < height; ++y) rows[y] = cos((y + 0.75 * t) / 13.0);
  for (x = 0; x < width + height; ++x) diagonals[x] = 128 + 25 * sin((x + 2.25 * t) / 4.0);
  for (y = 0; y < height; ++y)
    for (x = 0; x < width; ++x) {
      const double dx = x - cx, dy = y - cy, reach = radius + 1;
      const double d = dx * dx + dy * dy < reach * reach ? sqrt(dx * dx + dy * dy) - radius : 1;
      const double inside = d < -1 ? 1 : d >= 1 ? 0 : (1 - d) / 2;
      const double background = diagonals[x + y] + columns[x] * rows[y];
      picture->plane[0][y * picture->step[0] + x] = (uint8_t)(background * (1 - inside) + 235 * inside);
    }
  for (y = 0; y < height / 2; ++y)
    for (x = 0; x < width / 2; ++x) {
      const double dx = 2 * x - cx, dy = 2 * y - cy;
      const int inside = dx * dx + dy * dy < radius * radius;
      picture->plane[1][y * picture->step[1] + x] = (uint8_t)(inside ? 70 : 128 + 0.8 * columns[2 * x]);
      picture->plane[2][y * picture->step[2] + x] = (uint8_t)(inside ? 200 : 128 + 40 * rows[2 * y]);
    }
  free(columns);
}
