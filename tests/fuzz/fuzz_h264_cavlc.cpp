// Drives every H.264 CAVLC and Exp-Golomb reader with arbitrary bits. The stream is followed by the
// bound of words that the readers' header grants and nothing else, and each block is written into an
// exact buffer of its size, so that the sanitizers see any read or write beyond them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "models/h264_cavlc.h"
#include "oxavc.h"

using namespace model::cavlc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static Tables& t = tables();
  static const int32_t kScan[16] = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
  const uint8_t form = data[0] % 9, nC = data[1] % 20, range = data[2];
  // The readers may take 33 words from the start of a block.
  std::vector<uint32_t> words(33);
  std::memcpy(words.data(), data + 3, std::min(size - 3, words.size() * 4));
  uint32_t* at = words.data();
  int32_t offset = data[3] % 32;
  int16_t count = 0;
  std::vector<int16_t> block16(form == 3 ? 4 : form == 5 ? 8 : 16);
  std::vector<int32_t> block32(form == 4 ? 4 : form == 6 ? 8 : 16);
  int16_t* cursor16 = block16.data();
  int32_t* cursor32 = block32.data();
  const int start = range % 16, end = start + (range >> 4) % (16 - start);
  const int max = 1 + (range * 7) % 16;
  int16_t v16;
  int32_t v32;
  switch (form) {
    case 0:
      oxaiDecodeCAVLCCoeffs_H264_1u16s(&at, &offset, &count, &cursor16, nC, 16, t.tokenSet, t.zeroSets.at(16).data(),
                                       t.runSet.data(), kScan);
      break;
    case 1:
      oxaiDecodeCAVLCCoeffs_H264_1u32s(&at, &offset, &count, &cursor32, nC, 15, t.tokenSet, t.zeroSets.at(16).data(),
                                       t.runSet.data(), kScan);
      break;
    case 2:
      oxaiDecodeCAVLCCoeffsIdxs_H264_1u16s(&at, &offset, &count, &cursor16, nC, int16_t(max), t.tokenSet,
                                           t.zeroSets.at(max <= 4   ? 4
                                                         : max <= 8 ? 8
                                                                    : 16)
                                               .data(),
                                           t.runSet.data(), kScan, start, uint32_t(end));
      break;
    case 3:
      oxaiDecodeCAVLCChromaDcCoeffs_H264_1u16s(&at, &offset, &count, &cursor16, t.tokens.at(-1).data(),
                                               t.zeroSets.at(4).data(), t.runSet.data());
      break;
    case 4:
      oxaiDecodeCAVLCChromaDcCoeffs_H264_1u32s(&at, &offset, &count, &cursor32, t.tokens.at(-1).data(),
                                               t.zeroSets.at(4).data(), t.runSet.data());
      break;
    case 5:
      oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u16s(&at, &offset, &count, &cursor16, t.tokens.at(-2).data(),
                                                  t.zeroSets.at(8).data(), t.runSet.data());
      break;
    case 6:
      oxaiDecodeCAVLCChroma422DcCoeffs_H264_1u32s(&at, &offset, &count, &cursor32, t.tokens.at(-2).data(),
                                                  t.zeroSets.at(8).data(), t.runSet.data());
      break;
    case 7: oxaiDecodeExpGolombOne_H264_1u16s(&at, &offset, &v16, nC & 1); break;
    default: oxaiDecodeExpGolombOne_H264_1u32s(&at, &offset, &v32, nC & 1); break;
  }
  return 0;
}
