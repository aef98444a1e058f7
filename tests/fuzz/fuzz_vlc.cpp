// Hostile code lists and streams for the VLC table builders and the single-code decoders: any input
// gives a status, never a stray access or a leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxavc.h"

namespace {

// A code list as callers hold one, well formed (it carries no length) but with hostile contents: the
// first bytes give the levels and their widths, then each length a count and its records.
std::vector<int32_t> codeList(const uint8_t* data, std::size_t size, std::size_t& at, int recordWords) {
  const auto next = [&] { return at < size ? data[at++] : 0; };
  std::vector<int32_t> list = {0, int32_t(next() % 5)};
  // Widths up to 19 bits keep each table within a few megabytes; a 0 or a 33 is refused.
  for (int32_t k = 0; k < list[1]; ++k) list.push_back(next() % 8 == 0 ? int32_t(next() % 34) : int32_t(next() % 20));
  const int lengths = next() % 24;
  for (int length = 1; length <= lengths && at < size; ++length) {
    const int count = next() % 6;
    list.push_back(count);
    for (int r = 0; r < count; ++r) {
      list.push_back(int32_t(next()) << 16 | int32_t(next()) << 8 | next());  // the code, any bits
      for (int w = 1; w < recordWords; ++w) list.push_back(int32_t(int8_t(next())));
    }
  }
  list.push_back(-1);
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  for (bool pairs : {false, true}) {
    std::size_t at = 0;
    const std::vector<int32_t> list = codeList(data, size, at, pairs ? 3 : 2);
    // The stream: the rest of the input and a padding of the largest look-ahead, as callers keep.
    const std::size_t dataWords = (size - at) / 4;
    std::vector<uint32_t> stream(dataWords + 8, 0);
    std::memcpy(stream.data(), data + at, size - at);
    uint32_t* table = nullptr;
    const PrimStatus built = pairs ? oxaiHuffmanRunLevelTableInitAlloc_32s(list.data(), &table)
                                   : oxaiHuffmanTableInitAlloc_32s(list.data(), &table);
    if (built != StatusOk) continue;
    uint32_t* position = stream.data();
    int32_t offset = 31;
    // Decode while the position stays inside the data (the padding covers one look-up past it).
    for (int n = 0; n < 64 && position <= stream.data() + dataWords; ++n) {
      int32_t value;
      uint8_t run;
      int16_t level;
      const PrimStatus status = pairs ? oxaiDecodeHuffmanPair_1u16s(&position, &offset, table, &run, &level)
                                      : oxaiDecodeHuffmanOne_1u32s(&position, &offset, &value, table);
      if (status != StatusOk) break;
    }
    oxaiHuffmanTableFree_32s(table);
  }
  return 0;
}
