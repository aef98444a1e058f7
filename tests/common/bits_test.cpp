// The word stream reader and the VLC look-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bits.h"

namespace oxavc::test {
namespace {

// Bits as they appear in stream order, packed into native words, bit 31 first.
std::vector<u32> words(const std::string& bits) {
  std::vector<u32> out(bits.size() / 32 + 2, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 32] |= 1u << (31 - i % 32);
  return out;
}

TEST(WordBits, ReadsAcrossWordsAndGivesBack) {
  const std::string stream = "1011" + std::string(27, '0') + "1" + "110" + std::string(29, '1');
  const std::vector<u32> data = words(stream);
  WordBits bits(data.data(), 31);
  EXPECT_EQ(bits.read(4), 0b1011u);
  EXPECT_EQ(bits.read(28), 1u);  // ends exactly on bit 0: the position moves to the next word
  EXPECT_EQ(bits.word(), data.data() + 1);
  EXPECT_EQ(bits.bit(), 31);
  bits.giveBack(1);
  EXPECT_EQ(bits.word(), data.data());
  EXPECT_EQ(bits.bit(), 0);
  EXPECT_EQ(bits.read(4), 0b1110u);
  EXPECT_EQ(bits.peek(32), 0xFFFFFFF8u);  // 29 ones, then the zero bits past the stream
  EXPECT_EQ(bits.read(32), 0xFFFFFFF8u);
  EXPECT_EQ(bits.word(), data.data() + 2);
  EXPECT_EQ(bits.bit(), 28);
}

// Two levels of two bits: the codes 1, 01, 001, 0001 and 0000 stand for 10 to 14.
constexpr u32 kTable[] = {0x2, 0x580, 0xB00, 0xA01, 0xA01, 0x2, 0xE00, 0xD00, 0xC01, 0xC01};

TEST(VlcLookup, WalksLinksAndGivesBack) {
  const struct {
    const char* bits;
    i32 value;
    int used;
  } cases[] = {{"1000", 10, 1}, {"0100", 11, 2}, {"0011", 12, 3}, {"0001", 13, 4}, {"0000", 14, 4}};
  for (const auto& c : cases) {
    const std::vector<u32> data = words(std::string(c.bits) + "1111");
    WordBits bits(data.data(), 31);
    const u32 entry = vlcLookup(bits, kTable);
    ASSERT_FALSE(entry & kVlcLink);
    bits.giveBack(vlcGiveBack(entry));
    EXPECT_EQ(vlcValue(entry), c.value) << c.bits;
    EXPECT_EQ(31 - bits.bit(), c.used) << c.bits;
  }
}

TEST(VlcLookup, EmptyEntriesAndCircularLinks) {
  u32 table[] = {0x2, 0x580, 0xB00, kVlcEmptyEntry, 0xA01, 0x2, 0xE00, 0xD00, kVlcEmptyEntry, 0xC01};
  const std::vector<u32> data = words("10" + std::string(64, '0'));
  WordBits bits(data.data(), 31);
  EXPECT_EQ(vlcValue(vlcLookup(bits, table)), kVlcNotInTable);
  // A sub-table that links to itself ends the look-up on an empty entry.
  table[6] = 5u << 8 | kVlcLink;
  WordBits circular(data.data() + 1, 31);
  const u32 entry = vlcLookup(circular, table);
  EXPECT_EQ(vlcValue(entry), kVlcNotInTable);
}

}  // namespace
}  // namespace oxavc::test
