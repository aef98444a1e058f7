// The example encoder's streams, decoded by an independent decoder (OpenH264): every decoded picture
// must be, bit for bit, the picture that the encoder reconstructed with the library. This runs the
// library's intra and inter prediction, transforms, quantisers, reconstruction, deblocking and CABAC
// together, as a codec does.
#include <gtest/gtest.h>
#include <wels/codec_api.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "encoder.h"

namespace {

struct Decoder {
  ISVCDecoder* decoder = nullptr;
  Decoder() {
    if (WelsCreateDecoder(&decoder) != 0) decoder = nullptr;
    if (!decoder) return;
    SDecodingParam param;
    std::memset(&param, 0, sizeof param);
    param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    param.eEcActiveIdc = ERROR_CON_DISABLE;
    if (decoder->Initialize(&param) != 0) WelsDestroyDecoder(decoder), decoder = nullptr;
  }
  ~Decoder() {
    if (!decoder) return;
    decoder->Uninitialize();
    WelsDestroyDecoder(decoder);
  }
};

struct Picture {
  std::vector<uint8_t> samples[3];
  H264Planes planes;
  Picture(int width, int height) {
    for (int c = 0; c < 3; ++c) {
      planes.step[c] = c ? width / 2 : width;
      samples[c].resize(std::size_t(planes.step[c]) * std::size_t(c ? height / 2 : height));
      planes.plane[c] = samples[c].data();
    }
  }
};

double psnrY(const H264Planes& a, const H264Planes& b, int width, int height) {
  double sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int d = a.plane[0][y * a.step[0] + x] - b.plane[0][y * b.step[0] + x];
      sum += d * d;
    }
  return sum == 0 ? 99 : 10 * std::log10(255.0 * 255 * width * height / sum);
}

// A low, a middle and a high QP, and sizes that are not multiples of 16 (cropped in the sequence
// header). The least PSNR shows that the reconstruction also resembles the input. Noise at QP 0 gives
// the largest levels, and slices that outgrow the encoder's first buffer.
struct Case {
  int qp, width, height, frames;
  double leastPsnr;
  bool noise;
};
constexpr Case kCases[] = {
    {0, 64, 48, 4, 48, false},  {24, 176, 144, 10, 36, false}, {51, 96, 80, 6, 18, false},
    {30, 78, 46, 8, 30, false}, {12, 18, 34, 5, 40, false},    {0, 176, 144, 2, 40, true},
};

// Fills a picture with seeded noise.
void addNoise(const H264Planes& planes, int width, int height, unsigned seed) {
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < (c ? height / 2 : height); ++y)
      for (int x = 0; x < (c ? width / 2 : width); ++x) {
        seed = seed * 1103515245u + 12345u;
        planes.plane[c][y * planes.step[c] + x] = uint8_t(seed >> 24);
      }
}

// The Y, Cb and Cr samples of a picture, cropped, one plane after another.
std::vector<uint8_t> samplesOf(unsigned char* const* planes, const int* steps, int width, int height) {
  std::vector<uint8_t> out;
  for (int c = 0; c < 3; ++c)
    for (int y = 0; y < (c ? height / 2 : height); ++y)
      out.insert(out.end(), planes[c] + y * steps[c], planes[c] + y * steps[c] + (c ? width / 2 : width));
  return out;
}

// Takes the decoder's picture when it has one ready.
void collect(const SBufferInfo& info, int width, int height, std::vector<std::vector<uint8_t>>& decoded) {
  if (info.iBufferStatus != 1) return;
  const SSysMEMBuffer& shape = info.UsrData.sSystemBuffer;
  ASSERT_EQ(shape.iWidth, width);
  ASSERT_EQ(shape.iHeight, height);
  const int steps[3] = {shape.iStride[0], shape.iStride[1], shape.iStride[1]};
  unsigned char* const planes[3] = {info.pDst[0], info.pDst[1], info.pDst[2]};
  decoded.push_back(samplesOf(planes, steps, width, height));
}

TEST(H264EncodeExample, OpenH264DecodesTheReconstructionBitForBit) {
  for (const Case& test : kCases) {
    SCOPED_TRACE(::testing::Message() << "QP " << test.qp << ", " << test.width << "x" << test.height);
    char error[200];
    H264Encoder* encoder = h264EncoderOpen(test.width, test.height, test.qp, error, sizeof error);
    ASSERT_NE(encoder, nullptr) << error;
    Decoder decoder;
    ASSERT_NE(decoder.decoder, nullptr);
    Picture input(test.width, test.height);
    std::vector<std::vector<uint8_t>> reconstructed, decoded;
    for (int n = 0; n < test.frames; ++n) {
      SCOPED_TRACE(::testing::Message() << "picture " << n);
      h264GeneratePicture(n, test.width, test.height, &input.planes);
      if (test.noise) addNoise(input.planes, test.width, test.height, unsigned(n + 1));
      const uint8_t* stream;
      std::size_t size;
      ASSERT_EQ(h264EncoderEncode(encoder, &input.planes, &stream, &size), 0) << h264EncoderError(encoder);
      const H264Planes recon = h264EncoderReconstruction(encoder);
      EXPECT_GE(psnrY(input.planes, recon, test.width, test.height), test.leastPsnr);
      reconstructed.push_back(samplesOf(recon.plane, recon.step, test.width, test.height));

      unsigned char* out[3] = {};
      SBufferInfo info;
      std::memset(&info, 0, sizeof info);
      ASSERT_EQ(decoder.decoder->DecodeFrameNoDelay(stream, int(size), out, &info), dsErrorFree);
      collect(info, test.width, test.height, decoded);
    }
    h264EncoderClose(encoder);
    // The decoder may hold pictures back for reordering: the end of the stream lets them out.
    int end = 1, remaining = 0;
    decoder.decoder->SetOption(DECODER_OPTION_END_OF_STREAM, &end);
    decoder.decoder->GetOption(DECODER_OPTION_NUM_OF_FRAMES_REMAINING_IN_BUFFER, &remaining);
    for (; remaining > 0; --remaining) {
      unsigned char* out[3] = {};
      SBufferInfo info;
      std::memset(&info, 0, sizeof info);
      ASSERT_EQ(decoder.decoder->FlushFrame(out, &info), dsErrorFree);
      collect(info, test.width, test.height, decoded);
    }
    ASSERT_EQ(decoded.size(), reconstructed.size());
    for (std::size_t n = 0; n < decoded.size(); ++n) {
      const auto differs = std::mismatch(decoded[n].begin(), decoded[n].end(), reconstructed[n].begin());
      EXPECT_TRUE(differs.first == decoded[n].end())
          << "picture " << n << " differs first at sample " << (differs.first - decoded[n].begin())
          << " (Y, then Cb, then Cr, in rows): decoded " << int(*differs.first) << ", reconstructed "
          << int(*differs.second);
    }
  }
}

TEST(H264EncodeExample, RefusesSizesAndQps) {
  const struct {
    int width, height, qp;
  } refused[] = {{63, 48, 26}, {64, 0, 26}, {4098, 64, 26}, {64, 48, -1}, {64, 48, 52}};
  for (const auto& r : refused) {
    char error[200] = "";
    EXPECT_EQ(h264EncoderOpen(r.width, r.height, r.qp, error, sizeof error), nullptr);
    EXPECT_NE(error[0], 0);
  }
}

}  // namespace
