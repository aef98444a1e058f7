// AVS coefficient decoding: bit strings worked out by hand, round trips through the model's encoder,
// arbitrary bits against the bit-at-a-time model, and refusals; streams end at a guard page one word
// after the last bit that a block may consume.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "models/avs_coefficients.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using model::avscoef::Kind;
using Decoder = PrimStatus(uint32_t**, int32_t*, uint32_t*, int16_t*, uint32_t);

Decoder* decoderOf(Kind kind) {
  return kind == model::avscoef::IntraLuma   ? oxaiDecodeLumaBlockIntra_AVS_1u16s
         : kind == model::avscoef::InterLuma ? oxaiDecodeLumaBlockInter_AVS_1u16s
                                             : oxaiDecodeChromaBlock_AVS_1u16s;
}
const char* nameOf(Kind kind) {
  return kind == model::avscoef::IntraLuma ? "intra" : kind == model::avscoef::InterLuma ? "inter" : "chroma";
}
constexpr Kind kKinds[] = {model::avscoef::IntraLuma, model::avscoef::InterLuma, model::avscoef::Chroma};

// Words in guarded memory whose last readable word is `words.back()`.
struct GuardedStream {
  GuardedBlock memory;
  explicit GuardedStream(const std::vector<uint32_t>& words)
      : memory(int(4 * words.size()), 1, int(4 * words.size()), Edge::End) {
    std::memcpy(memory.origin(), words.data(), 4 * words.size());
    memory.setReadOnly(true);
  }
  uint32_t* first() const { return memory.as<uint32_t>(); }
};

struct Result {
  PrimStatus status;
  std::vector<int16_t> block;
  uint32_t count;
  int64_t consumed;  // bits from the start
};

// Decodes at bit `bit` of the first word, the block into a guarded buffer of exactly 64 entries.
Result decodeGuarded(Kind kind, const std::vector<uint32_t>& words, int bit, uint32_t scan) {
  GuardedStream stream(words);
  GuardedBlock block(128, 1, 128, Edge::End);
  block.poison();
  uint32_t* at = stream.first();
  int32_t offset = bit;
  uint32_t count = 12345;
  const PrimStatus status = decoderOf(kind)(&at, &offset, &count, block.as<int16_t>(), scan);
  std::vector<int16_t> coefficients(block.as<int16_t>(), block.as<int16_t>() + 64);
  return {status, coefficients, count, (at - stream.first()) * 32 + (31 - offset) - (31 - bit)};
}

// A string of '0' and '1' (spaces ignored) as words, with `bit` unused bits before it.
std::vector<uint32_t> wordsOf(const std::string& bits, int skipped, int extraWords) {
  model::avscoef::BitWriter writer;
  writer.put(0, skipped);
  for (char c : bits)
    if (c != ' ') writer.put(c == '1', 1);
  writer.words.resize(writer.words.size() + extraWords);
  return writer.words;
}

TEST(AvsCoefficientDecoding, HandWorkedStrings) {
  const std::string zeros28(28, '0'), zeros30(30, '0');
  const struct {
    Kind kind;
    std::string bits;
    uint32_t scan;
    std::vector<std::pair<int, int>> coefficients;  // raster index, level
    uint32_t count;
    PrimStatus status;
  } cases[] = {
      // Intra: codes 4 (2/1, to ctx 1), 0 (0/1) and 8 (the end in ctx 1).
      {model::avscoef::IntraLuma, "01000 100 01100", 0, {{0, 1}, {16, 1}}, 4, StatusOk},
      // The same with the field scan: scan position 3 is raster 1; any nonzero selector counts 63.
      {model::avscoef::IntraLuma, "01000 100 01100", 1, {{0, 1}, {1, 1}}, 63, StatusOk},
      {model::avscoef::IntraLuma, "01000 100 01100", 2, {{0, 1}, {16, 1}}, 63, StatusOk},
      // The end of the block first: code 58 of intra ctx 0.
      {model::avscoef::IntraLuma, "000 111110", 0, {}, 0, StatusOk},
      {model::avscoef::IntraLuma, "000 111110", 1, {}, 63, StatusOk},
      // Escape 59 (run 0, odd: negative) with value 0 of order 1: reference level 4; then ctx 3's end,
      // code 8.
      {model::avscoef::IntraLuma, "000 111111 10 01100", 0, {{0, -4}}, 1, StatusOk},
      // Escape 60 (run 0, even: positive) with value 3 (0 101): magnitude 7, ctx 4, whose end is code 6.
      {model::avscoef::IntraLuma, "0000 1000000 0101 01010", 0, {{0, 7}}, 1, StatusOk},
      // Escape 60 whose level code of order 1 has 8 bits (value 29, magnitude 33), and one of 10 bits
      // (value 30): both lead to ctx 6, whose end is code 0.
      {model::avscoef::IntraLuma, "0000 1000000 000 11111 100", 0, {{0, 33}}, 1, StatusOk},
      {model::avscoef::IntraLuma, "0000 1000000 0000 100000 100", 0, {{0, 34}}, 1, StatusOk},
      // Escape 105 (run 23), beyond ctx 0's largest run 22: magnitude value + 1 = 1, at raster 34.
      {model::avscoef::IntraLuma, "0000 1101101 10 01100", 0, {{34, -1}}, 24, StatusOk},
      // Inter ctx 0 has order 3: code 2 (1/1), then the end of ctx 1, code 2 of order 2.
      {model::avscoef::InterLuma, "1010 110", 0, {{1, 1}}, 2, StatusOk},
      // Chroma: code 0 (0/1) in ctx 0, then the end, code 0 of ctx 1, whose order is 0.
      {model::avscoef::Chroma, "100 1", 0, {{0, 1}}, 1, StatusOk},
      // 28 zeros still start a code of order 2, of 31 bits: an escape whose run passes 63; 29 do not.
      {model::avscoef::IntraLuma, zeros28 + "1" + zeros30 + " 10", 0, {}, 0, StatusOk},
      {model::avscoef::IntraLuma, zeros28 + "0 1", 0, {}, 0, StatusCodeNotInTable},
      {model::avscoef::InterLuma, zeros28 + "1", 0, {}, 0, StatusCodeNotInTable},
      // Order 0 after the first symbol of chroma: 30 zeros are a code, 31 are not.
      {model::avscoef::Chroma, "100 " + zeros30 + "1" + zeros30 + " 1", 0, {{0, 1}}, 1, StatusOk},
      {model::avscoef::Chroma, "100 " + zeros30 + "0 1", 0, {}, 0, StatusCodeNotInTable},
  };
  for (const auto& c : cases)
    for (int skipped : {0, 1, 20, 31}) {
      SCOPED_TRACE(::testing::Message() << nameOf(c.kind) << " \"" << c.bits << "\" scan " << c.scan << " after "
                                        << skipped << " bits");
      const Result r = decodeGuarded(c.kind, wordsOf(c.bits, skipped, 1), 31 - skipped, c.scan);
      ASSERT_EQ(r.status, c.status);
      std::vector<int16_t> want(64, 0);
      for (auto [at, level] : c.coefficients) want[at] = int16_t(level);
      EXPECT_EQ(r.block, want);
      EXPECT_EQ(r.count, c.count);
      int64_t length = 0;
      for (char b : c.bits) length += b != ' ';
      EXPECT_EQ(r.consumed, c.status == StatusOk ? length : 0);
    }
}

// Random blocks of every density and magnitude, coded by the model's encoder, decode to themselves.
TEST(AvsCoefficientDecoding, RoundTrips) {
  Random random(11);
  for (Kind kind : kKinds)
    for (uint32_t scan : {0u, 1u})
      for (int trial = 0; trial < 300; ++trial) {
        const int density = trial % 5 == 0 ? 64 : random.between(0, 20);
        const int largest = trial % 3 == 0 ? 32767 : trial % 3 == 1 ? 30 : 3;
        int16_t block[64] = {};
        for (int i = 0; i < density; ++i) {
          const int magnitude = random.between(1, largest);
          block[random.between(0, 63)] = int16_t(random.between(0, 1) ? magnitude : -magnitude);
        }
        const int skipped = random.between(0, 31);
        model::avscoef::BitWriter writer;
        writer.put(0, skipped);
        model::avscoef::encode(kind, block, scan, writer);
        const int64_t length = writer.bits - skipped;
        writer.words.push_back(random.between(0, 1) ? 0 : ~0u);  // the one word that may be read past the end
        SCOPED_TRACE(::testing::Message() << nameOf(kind) << " scan " << scan << " trial " << trial);
        const Result r = decodeGuarded(kind, writer.words, 31 - skipped, scan);
        ASSERT_EQ(r.status, StatusOk);
        EXPECT_EQ(r.block, std::vector<int16_t>(block, block + 64));
        EXPECT_EQ(r.consumed, length);
        int last = -1;
        const std::vector<int> order = model::avscoef::scanOrder(scan);
        for (int s = 0; s < 64; ++s)
          if (block[order[s]] != 0) last = s;
        EXPECT_EQ(r.count, scan ? 63u : uint32_t(last + 1));
      }
}

// Arbitrary bits, biased towards short codes and long zero runs, agree with the model in every result.
TEST(AvsCoefficientDecoding, ArbitraryBitsMatchModel) {
  Random random(5);
  for (Kind kind : kKinds)
    for (int trial = 0; trial < 400; ++trial) {
      std::vector<uint32_t> words(250);
      const int ones = trial % 4 == 0 ? 2 : trial % 4 == 1 ? 8 : trial % 4 == 2 ? 50 : 95;
      for (uint32_t& w : words)
        for (int b = 0; b < 32; ++b) w |= uint32_t(random.between(0, 99) < ones) << b;
      const int bit = random.between(0, 31);
      const uint32_t scan = uint32_t(random.between(0, 3));
      SCOPED_TRACE(::testing::Message() << nameOf(kind) << " trial " << trial << " bit " << bit << " scan " << scan);
      const model::avscoef::Decoded want = model::avscoef::decode(kind, words.data(), bit, scan);
      const Result r = decodeGuarded(kind, words, bit, scan);
      ASSERT_EQ(r.status, want.status);
      EXPECT_EQ(r.block, std::vector<int16_t>(want.block, want.block + 64));
      EXPECT_EQ(r.count, want.count);
      EXPECT_EQ(r.consumed, (want.word - words.data()) * 32 + (31 - want.bit) - (31 - bit));
    }
}

// A null pointer reads and writes nothing: the stream, position, count and block are left alone.
TEST(AvsCoefficientDecoding, RefusesNullPointers) {
  GuardedBlock block(128, 1, 128);
  block.setReadOnly(true);
  uint32_t words[2] = {0x80000000u, 0};
  for (Kind kind : kKinds)
    for (int which = 0; which < 5; ++which) {
      SCOPED_TRACE(::testing::Message() << nameOf(kind) << " null " << which);
      uint32_t* at = which == 1 ? nullptr : words;
      int32_t offset = 31;
      uint32_t count = 7;
      const PrimStatus status =
          decoderOf(kind)(which == 0 ? nullptr : &at, which == 2 ? nullptr : &offset, which == 3 ? nullptr : &count,
                          which == 4 ? nullptr : block.as<int16_t>(), 0);
      EXPECT_EQ(status, StatusNullPointer);
      EXPECT_EQ(at, which == 1 ? nullptr : words);
      EXPECT_EQ(offset, 31);
      EXPECT_EQ(count, 7u);
    }
}

}  // namespace
}  // namespace oxavc::test
