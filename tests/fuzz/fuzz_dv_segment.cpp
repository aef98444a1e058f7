// The three DV segment decoders on any 400 bytes, held in a buffer of exactly that size, and the DV
// table builder on lists taken from the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxavc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 400) return 0;
  std::vector<uint8_t> segment(data, data + 400);
  std::vector<int16_t> blocks(64 * 40);
  std::vector<uint32_t> params(40);
  oxaiHuffmanDecodeSegment_DV_8u16s(segment.data(), nullptr, nullptr, blocks.data(), params.data());
  oxaiHuffmanDecodeSegmentOnePass_DV_8u16s(segment.data(), nullptr, nullptr, blocks.data(), params.data(),
                                           size > 400 ? data[400] * 3 : 64);
  oxaiHuffmanDecodeSegment_DV100_8u16s(segment.data(), nullptr, nullptr, blocks.data(), params.data());

  // A list of b (0..12) followed by counts and records, from the bytes after the segment.
  std::vector<int32_t> list(3 + 12 * 40, -1);
  list[0] = size > 401 ? data[401] % 13 : 0;
  for (size_t i = 402, at = 3; i + 1 < size && at < list.size(); i += 2, ++at) list[at] = int8_t(data[i]) % 5;
  list.back() = -1;
  uint32_t* table = nullptr;
  if (oxaiInitAllocHuffmanTable_DV_32u(list.data(), list.data(), &table) == StatusOk)
    oxaiFreeHuffmanTable_DV_32u(table);
  return 0;
}
