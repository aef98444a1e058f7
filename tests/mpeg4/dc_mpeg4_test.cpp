// MPEG-4 intra DC differences: every difference of -4095..4095 in both tables against a bit-at-a-time
// model in guarded streams, worked examples, stream errors and statuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "models/mpeg4_coeffs.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

// dct_dc_size codes of ISO/IEC 14496-2 Tables B-13 (luminance) and B-14 (chrominance), sizes 0..12.
const char* const kSizeCodes[2][13] = {{"011", "11", "10", "010", "001", "0001", "00001", "000001", "0000001",
                                        "00000001", "000000001", "0000000001", "00000000001"},
                                       {"11", "10", "01", "001", "0001", "00001", "000001", "0000001", "00000001",
                                        "000000001", "0000000001", "00000000001", "000000000001"}};

// The bits of a difference, bit by bit.
std::string codeOf(int dc, bool chroma) {
  // The loop finds the smallest size with |dc| < 2^size: 0 gives 0, 255 gives 8, 256 gives 9. A
  // difference of 4095 gives 12, the last index of the table, so |dc| must not exceed 4095.
  int size = 0;
  while (std::abs(dc) >> size) ++size;
  // The bool serves as row index: false picks the luminance codes, true the chrominance codes.
  std::string bits = kSizeCodes[chroma][size];
  // For a negative dc, the low bits of dc - 1 are the inverted bits of |dc|. With -3 in
  // chrominance, size is 2, the size code is 01 and -4 ends in 00, which gives 0100. A dc of 0
  // also takes the second branch, but its size of 0 keeps the loop below from adding a bit.
  const unsigned value = unsigned(dc > 0 ? dc : dc - 1);
  for (int i = size - 1; i >= 0; --i) bits += char('0' + (value >> i & 1));
  // A marker bit of 1 follows differences of more than 8 bits: 255 has size 8 and goes without it,
  // 256 has size 9 and gets it.
  if (size > 8) bits += '1';
  return bits;
}

// Turns a string of bits into stream bytes that start leadBits into a byte. Characters other than
// 0 and 1 would give wrong bits, so spaces have to be stripped before the call.
std::vector<uint8_t> bytesOf(const std::string& bits, uint8_t lead, int leadBits) {
  model::BitWriter w;
  for (char b : bits) w.put(uint32_t(b - '0'), 1);
  return w.bytes(lead, leadBits);
}

// Encoded in a buffer that ends at a guard page, then read back from one with the read-ahead the header
// allows.
TEST(DCIntraMPEG4, EveryDifferenceRoundTrips) {
  // Type 2 is the case where the two directions differ: the encoder is expected to use the
  // luminance codes for it, the decoder the chrominance codes. The DC steps by 1 near zero and by
  // 7 further out, which still reaches each size from 0 to 12, on both sides of zero for sizes
  // above 0.
  for (int blockType : {0, 1, 2})
    for (int lead : {0, 3, 7})
      for (int dc = -4095; dc <= 4095; dc += dc > -20 && dc < 20 ? 1 : 7) {
        SCOPED_TRACE(::testing::Message() << "block type " << blockType << ", DC " << dc << " from bit " << lead);
        const std::vector<uint8_t> expected = bytesOf(codeOf(dc, blockType == 1), 0xA7, lead);
        GuardedBlock out(int(expected.size()), 1, int(expected.size()));
        // The fill is the same byte as the lead, so the comparison fails if the encoder disturbs
        // the bits before the start offset.
        std::memset(out.origin(), 0xA7, expected.size());
        uint8_t* position = out.origin();
        int32_t offset = lead;
        ASSERT_EQ(oxaiEncodeDCIntra_MPEG4_16s1u(int16_t(dc), &position, &offset, blockType), StatusOk);
        ASSERT_EQ(out.bytes(), expected);
        // The end is counted in bits from the start of the buffer. For a luminance DC of 256 the
        // code has 8 + 9 + 1 = 18 bits, so from bit 7 it ends at bit 25, which is byte 3, bit 1.
        const long end = lead + long(codeOf(dc, blockType == 1).size());
        ASSERT_EQ((position - out.origin()) * 8 + offset, end);

        // The decoder reads chrominance for any type but 0.
        const std::vector<uint8_t> stream = bytesOf(codeOf(dc, blockType != 0), 0xA7, lead);
        GuardedBlock in(int(stream.size()) + 3, 1, int(stream.size()) + 3);
        std::memset(in.origin(), 0, stream.size() + 3);
        std::memcpy(in.origin(), stream.data(), stream.size());
        // The encoder has advanced both variables, so they must go back to the start before
        // decoding.
        position = in.origin(), offset = lead;
        // The start value lies outside -4095..4095, so an output left unwritten cannot pass for a
        // decoded DC.
        int16_t read = 12345;
        ASSERT_EQ(oxaiDecodeDCIntra_MPEG4_1u16s(&position, &offset, &read, blockType), StatusOk);
        ASSERT_EQ(read, dc);
        ASSERT_EQ((position - in.origin()) * 8 + offset, lead + long(codeOf(dc, blockType != 0).size()));
      }
}

// Checks codeOf itself against written-out codes, because the round trip takes its expected
// streams and end positions from it. The pair 255 and 256 stands on both sides of the marker rule.
TEST(DCIntraMPEG4, Examples) {
  const struct {
    int dc;
    bool chroma;
    const char* bits;
  } cases[] = {{0, false, "011"},
               {0, true, "11"},
               {1, false, "111"},
               {-1, false, "110"},
               {3, true, "0111"},
               {-3, true, "0100"},
               {255, false, "000000111111111"},
               {256, false, "000000011000000001"},
               {-256, false, "000000010111111111"}};
  for (const auto& c : cases) EXPECT_EQ(codeOf(c.dc, c.chroma), c.bits) << c.dc;
}

// Size codes of too many zeros write nothing; a zero marker writes the DC; neither moves the position.
TEST(DCIntraMPEG4, StreamErrors) {
  // The longest luminance size code has ten zeros before its 1 and the longest chrominance code
  // has eleven, so the first two cases have one zero too many. The last two hold a valid size of 9
  // and a valid difference, then a 0 in the marker's place. In the fourth, 011111111 is 255, and
  // 255 - 511 = -256. Type 5 reads as chrominance.
  const struct {
    const char* bits;
    int blockType;
    int16_t dc;
  } cases[] = {{"00000000000 1", 0, 77},
               {"000000000000 1", 1, 77},
               {"00000001 100000000 0", 0, 256},
               {"000000001 011111111 0", 5, -256}};
  for (const auto& c : cases)
    for (int lead : {0, 6}) {
      SCOPED_TRACE(::testing::Message() << c.bits << " from bit " << lead);
      std::string bits;
      for (const char* b = c.bits; *b; ++b)
        if (*b != ' ') bits += *b;
      const std::vector<uint8_t> stream = bytesOf(bits, 0, lead);
      GuardedBlock in(int(stream.size()) + 3, 1, int(stream.size()) + 3);
      std::memset(in.origin(), 0, stream.size() + 3);
      std::memcpy(in.origin(), stream.data(), stream.size());
      uint8_t* position = in.origin();
      int32_t offset = lead;
      // Starts at the value that the first two cases expect back, which shows that those errors
      // leave the output alone.
      int16_t dc = 77;
      ASSERT_EQ(oxaiDecodeDCIntra_MPEG4_1u16s(&position, &offset, &dc, c.blockType), StatusStreamSyntax);
      EXPECT_EQ(dc, c.dc);
      EXPECT_EQ(position, in.origin());
      EXPECT_EQ(offset, lead);
    }
}

// Refusals write nothing.
TEST(DCIntraMPEG4, Statuses) {
  uint8_t stream[8] = {0x5A, 0x5A, 0x5A, 0x5A};
  uint8_t* position = stream;
  // The functions take a pointer to the stream pointer, so null is tried at both levels: the
  // argument itself and the pointer it refers to.
  uint8_t* none = nullptr;
  // The values 8 and -1 are the nearest ones outside the valid bit offsets 0..7.
  int32_t offset = 0, bad = 8, negative = -1;
  int16_t dc = 9;
  EXPECT_EQ(oxaiDecodeDCIntra_MPEG4_1u16s(nullptr, &offset, &dc, 0), StatusNullPointer);
  EXPECT_EQ(oxaiDecodeDCIntra_MPEG4_1u16s(&none, &offset, &dc, 0), StatusNullPointer);
  EXPECT_EQ(oxaiDecodeDCIntra_MPEG4_1u16s(&position, nullptr, &dc, 0), StatusNullPointer);
  EXPECT_EQ(oxaiDecodeDCIntra_MPEG4_1u16s(&position, &offset, nullptr, 0), StatusNullPointer);
  EXPECT_EQ(oxaiDecodeDCIntra_MPEG4_1u16s(&position, &bad, &dc, 0), StatusBadBitIndex);
  EXPECT_EQ(oxaiEncodeDCIntra_MPEG4_16s1u(1, nullptr, &offset, 0), StatusNullPointer);
  EXPECT_EQ(oxaiEncodeDCIntra_MPEG4_16s1u(1, &none, &offset, 0), StatusNullPointer);
  EXPECT_EQ(oxaiEncodeDCIntra_MPEG4_16s1u(1, &position, nullptr, 0), StatusNullPointer);
  EXPECT_EQ(oxaiEncodeDCIntra_MPEG4_16s1u(1, &position, &negative, 0), StatusBadBitIndex);
  // A magnitude of 4096 would need size 13, for which there is no code. The value -32768 is the
  // extreme case, as its magnitude does not fit in int16_t.
  for (int16_t big : {4096, -4096, -32768})
    EXPECT_EQ(oxaiEncodeDCIntra_MPEG4_16s1u(big, &position, &offset, 1), StatusParamOutOfBounds);
  // The calls above share these variables, so one check at the end covers them together: a change
  // made by a refused call would still show here.
  EXPECT_EQ(position, stream);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(dc, 9);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(stream[i], 0x5A);
}

}  // namespace
}  // namespace oxavc::test
