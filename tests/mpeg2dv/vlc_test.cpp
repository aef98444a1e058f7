// VLC decode tables: building, decoding, and the refusals of both.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "mpeg2dv/mpeg2_codes.h"
#include "oxavc.h"

namespace {

// A code: its bits and its value, or its run and level.
using Code = std::pair<std::string, std::vector<int32_t>>;
using oxavc::test::codeList;

// Stream bits into native words, bit 31 first, with a word of padding.
std::vector<uint32_t> stream(const std::string& bits) {
  // One word more than the bits can need: 4 bits give 2 words and 32 bits give 3.
  std::vector<uint32_t> words(bits.size() / 32 + 2, 0);
  // Bit 33 of the string, for example, lands in word 1 at bit 30.
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') words[i / 32] |= 1u << (31 - i % 32);
  return words;
}

// The codes 1, 01, 001, 0001 and 0000 for 10 to 14, in two levels of two bits (MPEG-2 style tables
// have the same shape).
const std::vector<Code> kExample = {{"1", {10}}, {"01", {11}}, {"001", {12}}, {"0001", {13}}, {"0000", {14}}};

TEST(VlcTables, WorkedExample) {
  const std::vector<int32_t> list = codeList({2, 2}, kExample);
  // After the leading 0 come the number of levels and their widths, then for each code length a
  // count and that many records of code and value. Length 4 reads 2, 1, 13, 0, 14: two codes, 0001
  // for 13 and 0000 for 14. The -1 ends the list.
  EXPECT_EQ(list, (std::vector<int32_t>{0, 2, 2, 2, 1, 1, 10, 1, 1, 11, 1, 1, 12, 2, 1, 13, 0, 14, -1}));
  uint32_t* table = nullptr;
  ASSERT_EQ(oxaiHuffmanTableInitAlloc_32s(list.data(), &table), StatusOk);
  // Each level starts with its width, followed by one entry per bit pattern. 0xB00 is value 11
  // with no bit to give back; 0xA01 is value 10 with one unused bit, and is stored for both 10 and
  // 11. 0x580 links to the level that starts at word 5.
  EXPECT_EQ(std::vector<uint32_t>(table, table + 10),
            (std::vector<uint32_t>{0x2, 0x580, 0xB00, 0xA01, 0xA01, 0x2, 0xE00, 0xD00, 0xC01, 0xC01}));
  std::vector<uint32_t> words = stream("0011");
  uint32_t* at = words.data();
  // The offset counts down from 31, the top bit of the word.
  int32_t offset = 31, value = 0;
  // The bits 00 follow the link to word 5, and 11 then selects 0xC01: value 12, one bit unused.
  // Three of the four bits are consumed, so the offset goes from 31 to 28.
  ASSERT_EQ(oxaiDecodeHuffmanOne_1u32s(&at, &offset, &value, table), StatusOk);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(offset, 28);
  EXPECT_EQ(oxaiHuffmanTableFree_32s(table), StatusOk);
}

// Random prefix codes of up to 20 bits in random levels: every symbol of a long stream decodes back,
// across word boundaries, with negative values and levels.
TEST(VlcTables, RandomPrefixCodesRoundTrip) {
  std::mt19937 random(21);
  for (int round = 0; round < 40; ++round) {
    // Grow a prefix code by splitting random leaves of a code tree.
    std::vector<std::string> leaves = {"0", "1"};
    const int splits = int(random() % 60);
    // Replacing a leaf by its two children keeps the code free of prefixes and complete, so every
    // bit pattern leads to some symbol.
    for (int s = 0; s < splits; ++s) {
      const std::size_t pick = random() % leaves.size();
      // A leaf at 20 bits is left alone, which keeps each code within the levels built below.
      if (leaves[pick].size() >= 20) continue;
      const std::string leaf = leaves[pick];
      leaves[pick] = leaf + "0";
      leaves.push_back(leaf + "1");
    }
    std::vector<int32_t> widths;
    // Widths of 1 to 8 bits are added until they cover the longest possible code of 20 bits; the
    // sum can reach 27.
    for (int total = 0; total < 20;) widths.push_back(1 + int(random() % 8)), total += widths.back();
    std::vector<Code> values, runLevels;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      // Values are distinct and change sign: leaf 0 gets -40000, leaf 40 gets -920 and leaf 41
      // gets 57.
      values.push_back({leaves[i], {int32_t(i) * 977 - 40000}});
      // With at most 61 leaves the run equals the leaf number, and levels rise from -3000, turning
      // positive at leaf 23.
      runLevels.push_back({leaves[i], {int32_t(i % 200), int32_t(i) * 131 - 3000}});
    }
    uint32_t *valueTable = nullptr, *pairTable = nullptr;
    // The list is a temporary that is gone after this statement, so the table has to be complete
    // in itself by the time decoding starts.
    ASSERT_EQ(oxaiHuffmanTableInitAlloc_32s(codeList(widths, values).data(), &valueTable), StatusOk);
    ASSERT_EQ(oxaiHuffmanRunLevelTableInitAlloc_32s(codeList(widths, runLevels).data(), &pairTable), StatusOk);
    std::string bits;
    std::vector<std::size_t> symbols;
    // Symbols are drawn with repeats, and their codes are joined without separators, so one wrong
    // length would throw off all later symbols.
    for (int i = 0; i < 300; ++i) symbols.push_back(random() % leaves.size()), bits += leaves[symbols.back()];
    std::vector<uint32_t> words = stream(bits + std::string(32, '0'));
    // The two decoders walk the same words with separate cursors, which must agree at the end.
    uint32_t* at = words.data();
    int32_t offset = 31;
    uint32_t* pairAt = words.data();
    int32_t pairOffset = 31;
    for (std::size_t symbol : symbols) {
      int32_t value = 0;
      uint8_t run = 0;
      int16_t level = 0;
      ASSERT_EQ(oxaiDecodeHuffmanOne_1u32s(&at, &offset, &value, valueTable), StatusOk);
      ASSERT_EQ(value, values[symbol].second[0]);
      ASSERT_EQ(oxaiDecodeHuffmanPair_1u16s(&pairAt, &pairOffset, pairTable, &run, &level), StatusOk);
      ASSERT_EQ(run, runLevels[symbol].second[0]);
      ASSERT_EQ(level, runLevels[symbol].second[1]);
    }
    // Full words passed plus the bits taken from the current one: one word on with offset 28 makes
    // 32 + 3 = 35 bits.
    const std::size_t used = std::size_t(at - words.data()) * 32 + std::size_t(31 - offset);
    EXPECT_EQ(used, bits.size());
    EXPECT_EQ(pairAt, at);
    EXPECT_EQ(pairOffset, offset);
    oxaiHuffmanTableFree_32s(valueTable);
    oxaiFreeHuffmanTable_DV_32u(pairTable);
  }
}

TEST(VlcTables, LookAheadsWithoutACode) {
  // Only 1 and 01: the look-ahead 00 starts no code.
  const std::vector<Code> codes = {{"1", {5, -7}}, {"01", {6, 8}}};
  uint32_t* table = nullptr;
  ASSERT_EQ(oxaiHuffmanRunLevelTableInitAlloc_32s(codeList({1, 1}, codes).data(), &table), StatusOk);
  std::vector<uint32_t> words = stream("00");
  uint32_t* at = words.data();
  int32_t offset = 31;
  // The odd starting values reveal a write by a decode that fails.
  uint8_t run = 99;
  int16_t level = 99;
  // The pair decoder leaves the cursor and the run alone when no code matches.
  EXPECT_EQ(oxaiDecodeHuffmanPair_1u16s(&at, &offset, table, &run, &level), StatusCodeNotInTable);
  EXPECT_EQ(at, words.data());
  EXPECT_EQ(offset, 31);
  EXPECT_EQ(run, 99);
  oxaiHuffmanTableFree_32s(table);

  // The cursor has not moved, so the same bits 00 can be tried again with a table of plain values.
  ASSERT_EQ(oxaiHuffmanTableInitAlloc_32s(codeList({1, 1}, {{"1", {5}}, {"01", {6}}}).data(), &table), StatusOk);
  int32_t value = 0;
  // The single-value decoder behaves differently on the same failure: it stores 0xF0F1 and moves
  // on by two bits, from 31 to 29.
  EXPECT_EQ(oxaiDecodeHuffmanOne_1u32s(&at, &offset, &value, table), StatusCodeNotInTable);
  EXPECT_EQ(value, 0xF0F1);
  EXPECT_EQ(offset, 29);  // past both levels' bits
  oxaiHuffmanTableFree_32s(table);
}

TEST(VlcTables, Refusals) {
  // A pointer that is never dereferenced; it only has to be recognisable, so that a refused build
  // that stores anything is noticed.
  uint32_t* untouched = reinterpret_cast<uint32_t*>(uintptr_t(0x1234));
  uint32_t* table = untouched;
  // Every build goes through the same table variable, so a single check after the refusals covers
  // all of them.
  const auto build = [&](const std::vector<int32_t>& list) {
    return oxaiHuffmanTableInitAlloc_32s(list.data(), &table);
  };
  EXPECT_EQ(oxaiHuffmanTableInitAlloc_32s(nullptr, &table), StatusNullPointer);
  EXPECT_EQ(oxaiHuffmanRunLevelTableInitAlloc_32s(codeList({2}, {{"1", {1, 1}}}).data(), nullptr), StatusNullPointer);
  EXPECT_EQ(build({0, 0, -1}), StatusArgNotAllowed);                                    // no level
  EXPECT_EQ(build({0, 1, 0, 1, 1, 5, -1}), StatusArgNotAllowed);                        // a level of 0 bits
  EXPECT_EQ(build({0, 1, 32, 1, 1, 5, -1}), StatusArgNotAllowed);                       // a level of 32 bits
  EXPECT_EQ(build(codeList({1, 1}, {{"101", {3}}})), StatusArgNotAllowed);              // longer than the levels
  EXPECT_EQ(build(codeList({2, 2}, {{"1", {1}}, {"10", {2}}})), StatusArgNotAllowed);   // continues 1
  EXPECT_EQ(build(codeList({1, 2}, {{"0", {1}}, {"011", {2}}})), StatusArgNotAllowed);  // continues 0
  EXPECT_EQ(build({0, 1, 4, 0, 0, -1}), StatusAllocFailed);                             // no record
  EXPECT_EQ(build({0, 1, 25, 1, 1, 5, -1}), StatusAllocFailed);                         // beyond 2^24 words
  EXPECT_EQ(table, untouched);
  // A repeated code builds; the later record wins.
  ASSERT_EQ(build(codeList({2}, {{"01", {1}}, {"01", {2}}})), StatusOk);
  // Code 01 selects entry 1, which follows the width word and so sits at table[2]. Value 2 is
  // stored as 2 << 8; had the first record won, it would be 0x100.
  EXPECT_EQ(table[2], 0x200u);
  oxaiHuffmanTableFree_32s(table);
  EXPECT_EQ(oxaiHuffmanTableFree_32s(nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiFreeHuffmanTable_DV_32u(nullptr), StatusNullPointer);

  uint32_t word[2] = {0, 0};
  uint32_t* at = word;
  uint32_t* none = nullptr;
  // Offsets run from 0 to 31, so 32 and, further down, -1 are the nearest values outside.
  int32_t offset = 32, value = 7;
  uint8_t run = 0;
  int16_t level = 0;
  // The table of the worked example as a plain array, which needs no build and must not be freed.
  const uint32_t example[] = {0x2, 0x580, 0xB00, 0xA01, 0xA01, 0x2, 0xE00, 0xD00, 0xC01, 0xC01};
  EXPECT_EQ(oxaiDecodeHuffmanOne_1u32s(&at, &offset, &value, example), StatusArgNotAllowed);
  offset = -1;
  EXPECT_EQ(oxaiDecodeHuffmanPair_1u16s(&at, &offset, example, &run, &level), StatusArgNotAllowed);
  // A valid offset again, so that the null pointer is the only thing wrong in the calls below.
  offset = 31;
  // Here the address of the stream pointer is valid, but the pointer stored there is null.
  EXPECT_EQ(oxaiDecodeHuffmanOne_1u32s(&none, &offset, &value, example), StatusNullPointer);
  EXPECT_EQ(oxaiDecodeHuffmanOne_1u32s(&at, &offset, nullptr, example), StatusNullPointer);
  EXPECT_EQ(oxaiDecodeHuffmanOne_1u32s(&at, nullptr, &value, example), StatusNullPointer);
  EXPECT_EQ(oxaiDecodeHuffmanPair_1u16s(&at, &offset, example, &run, nullptr), StatusNullPointer);
  EXPECT_EQ(oxaiDecodeHuffmanPair_1u16s(&none, &offset, example, &run, &level), StatusNullPointer);
  // Neither the value nor the stream position may have changed after any of the refused calls.
  EXPECT_EQ(value, 7);
  EXPECT_EQ(at, word);
}

}  // namespace
