/* h264_encode: encodes a Y4M file, or a moving picture that it draws itself, into an H.264 stream.
 *
 *   h264_encode [--qp N] [--frames N] [--size WxH] [input.y4m] output.264
 *
 * --qp sets the quantiser (0..51, 28 by default); --frames and --size shape the generated picture
 * (60 frames of 640x360), --frames also limits what is read from a file. The input must be 8-bit 4:2:0
 * Y4M of an even size. A summary follows: the library, the frames, the size, the PSNR, the frames a
 * second and the file. */
#include <errno.h>
#include <math.h>
#include <oxavc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "encoder.h"

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

static const char* gProgram = "h264_encode";

static int fail(const char* format, const char* detail) {
  fprintf(stderr, "%s: ", gProgram);
  fprintf(stderr, format, detail);
  fputc('\n', stderr);
  return 1;
}

/* ---------------------------------------------------------------------------------------------
 * Y4M input: a header line "YUV4MPEG2 W<w> H<h> ..." and frames "FRAME ...\n" of Y, Cb, Cr planes. */

typedef struct Input {
  FILE* file;
  const char* name;
  int width, height;
} Input;

/* Reads one line of at most size - 1 characters without its newline; -1 at the end of the file, -2
 * for a line that is too long. */
static int readLine(FILE* file, char* line, size_t size) {
  size_t n = 0;
  int c;
  while ((c = fgetc(file)) != EOF && c != '\n') {
    if (n + 1 >= size) return -2;
    line[n++] = (char)c;
  }
  line[n] = 0;
  return c == EOF ? -1 : 0;
}

static int openInput(Input* input, const char* name) {
  char line[256], *token;
  input->name = name, input->width = input->height = 0;
  input->file = fopen(name, "rb");
  if (!input->file) return fail("cannot open %s", name);
  if (readLine(input->file, line, sizeof line) != 0 || strncmp(line, "YUV4MPEG2 ", 10) != 0)
    return fail("%s is not a Y4M file", name);
  for (token = strtok(line + 10, " "); token; token = strtok(NULL, " ")) {
    if (token[0] == 'W') input->width = atoi(token + 1);
    if (token[0] == 'H') input->height = atoi(token + 1);
    /* 4:2:0 of 8 bits: C420 and its siting variants, or no C at all. */
    if (token[0] == 'C' && strncmp(token, "C420", 4) != 0) return fail("%s: only 8-bit 4:2:0 is supported", name);
    if (token[0] == 'C' && token[4] != 0 && strcmp(token + 4, "jpeg") && strcmp(token + 4, "paldv") &&
        strcmp(token + 4, "mpeg2"))
      return fail("%s: only 8-bit 4:2:0 is supported", name);
  }
  if (input->width <= 0 || input->height <= 0) return fail("%s: the header gives no size", name);
  if ((input->width | input->height) & 1) return fail("%s: odd sizes are not supported", name);
  return 0;
}

/* Reads the next frame: 1 when there is one, 0 at the end of the file, -1 after an error message. */
static int readFrame(Input* input, const H264Planes* picture, int index) {
  char line[256], number[32];
  int c, y;
  const int status = readLine(input->file, line, sizeof line);
  snprintf(number, sizeof number, "%d", index + 1);
  if (status == -1 && line[0] == 0) return 0;
  if (status != 0 || strncmp(line, "FRAME", 5) != 0) return -fail("bad frame header at frame %s", number);
  for (c = 0; c < 3; ++c) {
    const int width = c ? input->width / 2 : input->width, height = c ? input->height / 2 : input->height;
    for (y = 0; y < height; ++y)
      if (fread(picture->plane[c] + y * picture->step[c], 1, (size_t)width, input->file) != (size_t)width)
        return -fail("the file ends inside frame %s", number);
  }
  return 1;
}

/* Whether two names are one file, so that the input is never overwritten. */
static int sameFile(const char* a, const char* b) {
  struct stat sa, sb;
  if (strcmp(a, b) == 0) return 1;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
#ifdef _WIN32
  return 0; /* no inode numbers: the names decide */
#else
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

/* ---------------------------------------------------------------------------------------------
 * The run. */

static double squaredError(const H264Planes* a, const H264Planes* b, int c, int width, int height) {
  double sum = 0;
  int x, y;
  for (y = 0; y < height; ++y)
    for (x = 0; x < width; ++x) {
      const int d = a->plane[c][y * a->step[c] + x] - b->plane[c][y * b->step[c] + x];
      sum += d * d;
    }
  return sum;
}

static int parseNumber(const char* text, int* value) {
  char* end;
  long v;
  errno = 0;
  v = strtol(text, &end, 10);
  if (errno || end == text || *end || v < -1000000 || v > 1000000) return -1;
  *value = (int)v;
  return 0;
}

int main(int argc, char** argv) {
  const VersionRecord* version = oxavcGetLibVersion();
  const char* names[2] = {NULL, NULL};
  int qp = 28, frames = -1, width = 640, height = 360, count = 0, i, c, files = 0, status = 0;
  const int progress = isatty(fileno(stderr));
  Input input = {NULL, NULL, 0, 0};
  H264Planes picture;
  H264Encoder* encoder;
  FILE* output;
  char error[256];
  double squared[3] = {0, 0, 0}, bytes = 0, seconds;
  clock_t start, encoding = 0; /* the time spent encoding, without reading or drawing pictures */

  for (i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--qp") == 0 && i + 1 < argc) {
      if (parseNumber(argv[++i], &qp) || qp < 0 || qp > 51) return fail("the QP must be 0..51, not %s", argv[i]);
    } else if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      if (parseNumber(argv[++i], &frames) || frames < 1)
        return fail("--frames needs a positive number, not %s", argv[i]);
    } else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      if (sscanf(argv[++i], "%dx%d", &width, &height) != 2) return fail("--size needs WxH, not %s", argv[i]);
    } else if (argv[i][0] == '-' && argv[i][1] != 0) {
      return fail("unknown option %s (usage: h264_encode [--qp N] [--frames N] [--size WxH] [input.y4m] output.264)",
                  argv[i]);
    } else if (files < 2) {
      names[files++] = argv[i];
    } else {
      return fail("too many files: %s", argv[i]);
    }
  }
  if (files == 0) return fail("%s", "no output file (usage: h264_encode [--qp N] [input.y4m] output.264)");
  if (files == 2) {
    if (sameFile(names[0], names[1])) return fail("the output %s is the input", names[1]);
    if (openInput(&input, names[0])) return 1;
    width = input.width, height = input.height;
  } else if (frames < 0) {
    frames = 60;
  }

  encoder = h264EncoderOpen(width, height, qp, error, sizeof error);
  if (!encoder) return fail("%s", error);
  output = fopen(names[files - 1], "wb");
  if (!output) {
    h264EncoderClose(encoder);
    return fail("cannot write %s", names[files - 1]);
  }
  for (c = 0; c < 3; ++c) {
    picture.step[c] = c ? width / 2 : width;
    picture.plane[c] = (uint8_t*)malloc((size_t)picture.step[c] * (size_t)(c ? height / 2 : height));
    if (!picture.plane[c]) return fail("%s", "out of memory");
  }

  printf("%s, version %s\n", version->name, version->version);
  while (frames < 0 || count < frames) {
    const uint8_t* stream;
    size_t size;
    if (input.file) {
      const int got = readFrame(&input, &picture, count);
      if (got < 0) status = 1;
      if (got <= 0) break;
    } else {
      h264GeneratePicture(count, width, height, &picture);
    }
    start = clock();
    if (h264EncoderEncode(encoder, &picture, &stream, &size) != 0) {
      status = fail("%s", h264EncoderError(encoder));
      break;
    }
    encoding += clock() - start;
    if (fwrite(stream, 1, size, output) != size) {
      status = fail("cannot write %s", names[files - 1]);
      break;
    }
    {
      const H264Planes recon = h264EncoderReconstruction(encoder);
      for (c = 0; c < 3; ++c)
        squared[c] += squaredError(&picture, &recon, c, c ? width / 2 : width, c ? height / 2 : height);
    }
    bytes += (double)size, ++count;
    if (progress && frames > 0) fprintf(stderr, "\rframe %d of %d", count, frames);
    else if (progress) fprintf(stderr, "\rframe %d", count);
  }
  seconds = (double)encoding / CLOCKS_PER_SEC;
  if (progress) fprintf(stderr, "\r%30s\r", "");
  if (fclose(output) != 0 && !status) status = fail("cannot write %s", names[files - 1]);
  if (input.file) fclose(input.file);
  h264EncoderClose(encoder);
  for (c = 0; c < 3; ++c) free(picture.plane[c]);
  if (status) return status;
  if (count == 0) return fail("%s has no frames", names[0]);

  {
    const double samples = (double)width * height * count;
    double psnr[3];
    for (c = 0; c < 3; ++c) {
      const double mse = squared[c] / (c ? samples / 4 : samples);
      psnr[c] = mse > 0 ? 10 * log10(255.0 * 255.0 / mse) : 99.99;
    }
    printf("%d frames of %dx%d at QP %d, %.0f bytes (%.1f kbit/s at 25 frames a second)\n", count, width, height, qp,
           bytes, bytes * 8 * 25 / count / 1000);
    printf("PSNR Y %.2f dB, Cb %.2f dB, Cr %.2f dB\n", psnr[0], psnr[1], psnr[2]);
    printf("%.1f frames a second\n", seconds > 0 ? count / seconds : 0.0);
    printf("written to %s\n", names[files - 1]);
  }
  return 0;
}
