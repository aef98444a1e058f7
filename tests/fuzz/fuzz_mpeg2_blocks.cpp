// The MPEG-1/2 table builders on code lists made of the input, and the four block readers with the
// tables built, on the rest of the input as a word stream. The stream buffer holds the input and the
// padding that the readers may need: a block reads at most 64 codes of the tables' look-ahead or an
// escape, and one word more.
#include <cstdint>
#include <cstring>
#include <vector>

#include "oxavc.h"

namespace {

// A code list of one or two levels whose records come from the input: (length groups of 1..12 bits).
std::vector<int32_t> codeList(const uint8_t*& data, size_t& size, int payload) {
  std::vector<int32_t> list = {0, 2, 6, 6};
  for (int length = 1; length <= 12 && size > 0; ++length) {
    const int count = data[0] % 4;
    ++data, --size;
    list.push_back(count);
    for (int r = 0; r < count; ++r) {
      for (int w = 0; w < 1 + payload; ++w) {
        int32_t value = 0;
        if (size >= 2) value = int32_t(data[0] | data[1] << 8), data += 2, size -= 2;
        list.push_back(w == 0 ? value & ((1 << length) - 1) : w == 1 && payload == 2 ? value % 260 : int16_t(value));
      }
    }
  }
  list.push_back(-1);
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int32_t> values = codeList(data, size, 1), pairs = codeList(data, size, 2);
  uint32_t *valueTable = nullptr, *pairTable = nullptr, *encodeTable = nullptr;
  const bool haveValues = oxaiHuffmanTableInitAlloc_32s(values.data(), &valueTable) == StatusOk;
  const bool havePairs = oxaiHuffmanRunLevelTableInitAlloc_32s(pairs.data(), &pairTable) == StatusOk;
  if (oxaiCreateRLEncodeTable(pairs.data(), &encodeTable) == StatusOk) oxaiHuffmanTableFree_32s(encodeTable);
  if (haveValues && havePairs) {
    // A block reads at most 66 codes of up to 40 bits (an MPEG-1 escape after the look-ahead), and a word.
    constexpr size_t kPadding = 66 * 40 / 32 + 2;
    std::vector<uint32_t> words(size / 4 + kPadding, 0);
    std::memcpy(words.data(), data, size);
    int32_t scan[64], last;
    int16_t weights[64], block[64], predictor = 0;
    for (int k = 0; k < 64; ++k) scan[k] = 63 - k, weights[k] = int16_t(k + 1);
    for (int form = 0; form < 4; ++form) {
      uint32_t* at = words.data();
      int32_t offset = 31;
      for (int b = 0; b < 4 && size_t(at - words.data()) < size / 4; ++b) {
        if (form == 0)
          oxaiReconstructDCTBlockIntra_MPEG1_32s(&at, &offset, valueTable, pairTable, scan, 5, weights, &predictor,
                                                 block, &last);
        if (form == 1)
          oxaiReconstructDCTBlockIntra_MPEG2_32s(&at, &offset, valueTable, pairTable, scan, 5, weights, &predictor, 2,
                                                 block, &last);
        if (form == 2)
          oxaiReconstructDCTBlock_MPEG1_32s(&at, &offset, pairTable, pairTable, scan, 5, weights, block, &last);
        if (form == 3)
          oxaiReconstructDCTBlock_MPEG2_32s(&at, &offset, pairTable, pairTable, scan, 5, nullptr, block, &last);
      }
    }
  }
  if (haveValues) oxaiHuffmanTableFree_32s(valueTable);
  if (havePairs) oxaiHuffmanTableFree_32s(pairTable);
  return 0;
}
