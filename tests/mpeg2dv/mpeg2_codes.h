// The MPEG-2 coefficient and DC size codes (ISO/IEC 13818-2 Tables B-12 to B-15) as code lists and
// bit strings, for the block readers' and writers' tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "models/mpeg2dv.h"
#include "oxavc.h"

namespace oxavc::test {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

struct CodeBits {
  u32 code;
  int length;
};
struct RunLevelCode {
  int run, level;
  CodeBits code;
};
struct DcSizeCode {
  const char* component;
  int size;
  CodeBits code;
};

#include "../../src/mpeg2dv/tables/coefficients.inc"

// The escape (both tables) and the end-of-block codes of Tables B-14 and B-15.
inline const std::string kEscape = "000001";
inline const std::string kEndOfBlockB14 = "10", kEndOfBlockB15 = "0110";
constexpr int kEscapeRun = 255, kEndOfBlockRun = 254;

// One code table: codes by (run, level), the sign bit appended, and its end of block.
struct CoefficientCodes {
  std::map<std::pair<int, int>, std::string> codes;
  std::string endOfBlock;

  // The code of a pair, or the MPEG-2 escape: 6-bit run, 12-bit level.
  std::string pair(int run, int level) const {
    const auto found = codes.find({run, level});
    if (found != codes.end()) return found->second;
    return kEscape + model::bitsOf(uint64_t(run), 6) + model::bitsOf(uint64_t(level) & 0xFFF, 12);
  }
};

template <std::size_t N>
CoefficientCodes coefficientCodes(const RunLevelCode (&rows)[N], const std::string& endOfBlock) {
  CoefficientCodes table{{}, endOfBlock};
  for (const RunLevelCode& row : rows) {
    const std::string bits = model::bitsOf(row.code.code, row.code.length);
    table.codes[{row.run, row.level}] = bits + "0";
    table.codes[{row.run, -row.level}] = bits + "1";
  }
  return table;
}

inline const CoefficientCodes& tableB14() {
  static const CoefficientCodes table = coefficientCodes(kTableB14, kEndOfBlockB14);
  return table;
}
inline const CoefficientCodes& tableB15() {
  static const CoefficientCodes table = coefficientCodes(kTableB15, kEndOfBlockB15);
  return table;
}

// A code list of records (code, payload...), grouped by length, with the given level widths.
inline std::vector<int32_t> codeList(const std::vector<int32_t>& widths,
                                     const std::vector<std::pair<std::string, std::vector<int32_t>>>& codes) {
  std::vector<int32_t> list = {0, int32_t(widths.size())};
  list.insert(list.end(), widths.begin(), widths.end());
  std::size_t longest = 0;
  for (const auto& code : codes) longest = std::max(longest, code.first.size());
  for (std::size_t length = 1; length <= longest; ++length) {
    std::vector<int32_t> records;
    int count = 0;
    for (const auto& [bits, payload] : codes)
      if (bits.size() == length) {
        records.push_back(int32_t(std::stoul(bits, nullptr, 2)));
        records.insert(records.end(), payload.begin(), payload.end());
        ++count;
      }
    list.push_back(count);
    list.insert(list.end(), records.begin(), records.end());
  }
  list.push_back(-1);
  return list;
}

// The run-level code list of a table: its pairs, the escape (run 255) and the end of block (run 254).
inline std::vector<int32_t> runLevelList(const CoefficientCodes& table, const std::vector<int32_t>& widths) {
  std::vector<std::pair<std::string, std::vector<int32_t>>> codes;
  for (const auto& [pair, bits] : table.codes) codes.push_back({bits, {pair.first, pair.second}});
  codes.push_back({kEscape, {kEscapeRun, 0}});
  codes.push_back({table.endOfBlock, {kEndOfBlockRun, 0}});
  return codeList(widths, codes);
}

// The luma DC size codes (Table B-12) as a (code, value) list, and as (code, length) pairs by size.
inline std::vector<int32_t> dcSizeList() {
  std::vector<std::pair<std::string, std::vector<int32_t>>> codes;
  for (const DcSizeCode& row : kTablesB12B13)
    if (std::string(row.component) == "luma")
      codes.push_back({model::bitsOf(row.code.code, row.code.length), {row.size}});
  return codeList({5, 4}, codes);
}
inline std::vector<u32> dcSizePairs() {
  std::vector<u32> pairs(24, 0);
  for (const DcSizeCode& row : kTablesB12B13)
    if (std::string(row.component) == "luma")
      pairs[std::size_t(2 * row.size)] = row.code.code, pairs[std::size_t(2 * row.size + 1)] = u32(row.code.length);
  return pairs;
}
inline std::string dcSizeBits(int size) {
  for (const DcSizeCode& row : kTablesB12B13)
    if (std::string(row.component) == "luma" && row.size == size) return model::bitsOf(row.code.code, row.code.length);
  return {};
}

// A table built by one of the builders, released at the end of its scope.
class Table {
 public:
  Table() = default;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
  ~Table() {
    if (table_) oxaiHuffmanTableFree_32s(table_);
  }
  uint32_t** address() { return &table_; }
  const uint32_t* get() const { return table_; }

 private:
  uint32_t* table_ = nullptr;
};

}  // namespace oxavc::test
