/* A small H.264 encoder built on oxaVC: Main profile, CABAC, one slice a picture, one reference
 * picture and one fixed QP. The first picture is an IDR picture of Intra_16x16 macroblocks; every
 * later one is a P picture of P_L0_16x16 and P_Skip macroblocks.
 *
 * The library does the work on samples and bins; this encoder writes the syntax and makes the
 * decisions. Read encoder.c from the top: parameter sets, slice header, then one macroblock at a
 * time (decision, residual, syntax, reconstruction), then the deblocking of the picture. */
#ifndef H264_ENCODE_ENCODER_H
#define H264_ENCODE_ENCODER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct H264Encoder H264Encoder;

/* Three 8-bit 4:2:0 planes: Y, Cb, Cr, each with its row step in bytes. */
typedef struct H264Planes {
  uint8_t* plane[3];
  int32_t step[3];
} H264Planes;

/* The sizes the encoder takes: even, from 2 to this (the largest frame of H.264 level 5.1 is 36864
 * macroblocks). */
enum { kH264MaxWidth = 4096, kH264MaxHeight = 2304 };

/* Opens an encoder for pictures of width x height samples at the QP 0..51. Returns null, with a
 * one-line reason in error, when the size or the QP is refused or memory runs out. */
H264Encoder* h264EncoderOpen(int width, int height, int qp, char* error, size_t errorSize);
void h264EncoderClose(H264Encoder* encoder);

/* Encodes one picture. On success (0) *stream and *size name its access unit in Annex B byte-stream
 * form (the parameter sets come before the first picture); they stay valid until the next call. On
 * failure (-1) h264EncoderError tells which library call refused, and why. */
int h264EncoderEncode(H264Encoder* encoder, const H264Planes* picture, const uint8_t** stream, size_t* size);
const char* h264EncoderError(const H264Encoder* encoder);

/* The last picture as a decoder outputs it: reconstructed, deblocked and cropped to width x height.
 * The planes belong to the encoder and change with the next picture. */
H264Planes h264EncoderReconstruction(const H264Encoder* encoder);

/* Draws picture number index of the moving picture that the example encodes without input: a
 * textured background that drifts, and a disc that crosses it and leaves at the edges. */
void h264GeneratePicture(int index, int width, int height, const H264Planes* picture);

#ifdef __cplusplus
}
#endif
#endif
