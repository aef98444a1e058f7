// Drives the AVS coefficient decoders with arbitrary bits. The stream is exactly the 250 words that
// their header grants from the start of a block, and the block an exact buffer of 64 entries, so that
// the sanitizers see any read or write beyond them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxavc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using Decoder = PrimStatus(uint32_t**, int32_t*, uint32_t*, int16_t*, uint32_t);
  static Decoder* const kDecoders[3] = {oxaiDecodeLumaBlockIntra_AVS_1u16s, oxaiDecodeLumaBlockInter_AVS_1u16s,
                                        oxaiDecodeChromaBlock_AVS_1u16s};
  std::vector<uint32_t> words(250);
  std::memcpy(words.data(), data + 2, std::min(size - 2, words.size() * 4));
  std::vector<int16_t> block(64);
  uint32_t* at = words.data();
  int32_t offset = data[1] % 32;
  uint32_t count = 0;
  kDecoders[data[0] % 3](&at, &offset, &count, block.data(), data[0] / 3 % 3);
  return 0;
}
