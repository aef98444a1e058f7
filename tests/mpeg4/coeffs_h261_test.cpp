// H.261 coefficient coding: worked examples, round trips against the bit-at-a-time model in guarded
// streams, stream errors, hostile streams and statuses.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstring>
#include <string>
#include <vector>

#include "models/mpeg4_coeffs.h"
#include "oxavc.h"
#include "support/guarded.h"

namespace oxavc::test {
namespace {

using Decode = PrimStatus(uint8_t**, int32_t*, int16_t*, int32_t*, int32_t);
using Encode = PrimStatus(const int16_t*, uint8_t**, int32_t*, int32_t, int32_t);

// Raster position of each coefficient in zigzag order: position 2 of the scan is raster index 8,
// the start of the second row.
constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                                 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                                 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// The identity order, which the model needs when a plain decoder or an encoder is called with scan
// -1.
const std::array<uint8_t, 64> kRaster = [] {
  std::array<uint8_t, 64> order{};
  for (int i = 0; i < 64; ++i) order[i] = uint8_t(i);
  return order;
}();

// The four decoders: qp 0 marks the plain ones, whose last argument is the scan.
struct Decoder {
  const char* name;
  // All four decoders share one signature, so one helper can drive them; only the meaning of the
  // last argument differs.
  Decode* function;
  bool intra;
  int qp;
};
// The worked examples pick entries by index, so the order matters. One reconstruction QP is odd
// and the other even because the inverse quantisation formula depends on that.
constexpr Decoder kDecoders[] = {{"DecodeInter", oxaiDecodeCoeffsInter_H261_1u16s, false, 0},
                                 {"DecodeIntra", oxaiDecodeCoeffsIntra_H261_1u16s, true, 0},
                                 {"ReconstructInter", oxaiReconstructCoeffsInter_H261_1u16s, false, 7},
                                 {"ReconstructIntra", oxaiReconstructCoeffsIntra_H261_1u16s, true, 12}};

std::vector<uint8_t> bitsToBytes(const std::string& bits, int lead) {
  model::BitWriter w;
  // Spaces are skipped, which lets the test cases set their bit strings out code by code.
  for (char b : bits)
    if (b == '0' || b == '1') w.put(uint32_t(b - '0'), 1);
  return w.bytes(0, lead);
}

// A stream in a guarded buffer: `bytes`, then `slack` bytes of padding, then the guard page.
struct Stream {
  GuardedBlock block;
  Stream(const std::vector<uint8_t>& bytes, int slack)
      : block(int(bytes.size()) + slack, 1, int(bytes.size()) + slack) {
    // Clearing first leaves the slack bytes at zero once the stream bytes are copied over the
    // front.
    std::memset(block.origin(), 0, bytes.size() + slack);
    std::memcpy(block.origin(), bytes.data(), bytes.size());
  }
};

// Runs a decoder and compares all that it leaves with the model, given where the codes end. A reader
// may load three bytes past the byte holding its last bit, and no more.
void checkDecode(const Decoder& decoder, const std::vector<uint8_t>& bytes, int bit, int scan) {
  // The reconstructing decoders take no scan and are always checked in zigzag order. For the plain
  // ones only -1 means raster; the other scans used here are all zigzag.
  const uint8_t* order = decoder.qp || scan != -1 ? kZigzag : kRaster.data();
  const model::Decoded expected = model::decodeH261(bytes.data(), bit, decoder.intra, order, decoder.qp);
  Stream stream(bytes, 3);
  uint8_t* position = stream.block.origin();
  int32_t offset = bit, last = 99;
  std::array<int16_t, 64> block;
  // A recognisable fill, so a coefficient that the decoder should have cleared but skipped differs
  // from the model.
  block.fill(0x5555);
  const PrimStatus status = decoder.function(&position, &offset, block.data(), &last, decoder.qp ? decoder.qp : scan);
  // A failed assertion leaves only this helper; the calling test goes on with its next case.
  ASSERT_EQ(status, expected.status);
  EXPECT_EQ(last, expected.last);
  // An intra DC that the plain decoder refuses leaves the block as it was.
  const bool untouched = status && decoder.intra && !decoder.qp && expected.last == -1 && expected.endBit == bit;
  // The condition recognises the refused DC by its traces in the model: an error status, no last
  // index and no bit consumed.
  if (untouched) {
    for (int16_t c : block) ASSERT_EQ(c, 0x5555);
  } else {
    for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], expected.block[i]) << "coefficient " << i;
  }
  // Byte position and bit offset are folded into one count, the form the model uses: byte 1, bit 6
  // is bit 14.
  EXPECT_EQ((position - stream.block.origin()) * 8 + offset, expected.endBit);
}

TEST(CoeffsH261, WorkedExamples) {
  // In 11 10, the code 11 is a level of 1 with sign bit 1, giving -1, and 10 ends the block at bit
  // 4. The escape case takes 6 + 6 + 8 + 2 = 22 bits, so from bit 5 it ends at 27; its run of 5
  // leads to scan position 5, raster index 2.
  const struct {
    const char* bits;
    const Decoder& decoder;
    int lead;
    int index;
    int16_t value;
    int32_t last;
    long endBit;
  } cases[] = {
      {"11 10", kDecoders[0], 0, 0, -1, 0, 4},
      {"011 0 10", kDecoders[0], 0, 1, 1, 1, 6},
      {"11111111 10", kDecoders[1], 0, 0, 128, 0, 10},
      {"11111111 10", kDecoders[3], 0, 0, 1024, 0, 10},
      {"10 10", kDecoders[2], 7, 0, 21, 0, 11},  // QP 7: 3 QP
      {"00100110 1 10", kDecoders[0], 3, 0, -5, 0, 14},
      {"000001 000101 11111110 10", kDecoders[0], 5, 2, -2, 5, 27},  // escape: run 5, level -2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.decoder.name << " " << c.bits << " from bit " << c.lead);
    const std::vector<uint8_t> bytes = bitsToBytes(c.bits, c.lead);
    // This ties the decoder to the model, and the checks below tie the model to the written
    // numbers, so together they fix both.
    checkDecode(c.decoder, bytes, c.lead, 0);
    const model::Decoded d = model::decodeH261(bytes.data(), c.lead, c.decoder.intra, kZigzag, c.decoder.qp);
    EXPECT_EQ(d.block[c.index], c.value);
    EXPECT_EQ(d.last, c.last);
    EXPECT_EQ(d.endBit, c.endBit);
  }
}

// Inverse quantisation values of the standard, through the reconstruction of one escaped level.
TEST(CoeffsH261, ReconstructionLevels) {
  // An odd QP gives QP * (2 * |level| + 1) with the sign of the level, and an even one gives 1
  // less in magnitude: 4 * 3 - 1 = 11, but 5 * 5 = 25. For QP 31 and level 100 the product 6231 is
  // clipped to 2047.
  const struct {
    int qp, level, value;
  } cases[] = {{4, 1, 11}, {4, -1, -11}, {5, 2, 25}, {31, 100, 2047}, {31, -100, -2048}, {1, 127, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "QP " << c.qp << " level " << c.level);
    // Escape code, a run of 1, the level as an 8-bit two's complement number, then the end of
    // block. Level -1 becomes 11111111.
    const std::vector<uint8_t> bytes =
        bitsToBytes("000001 000001 " + std::bitset<8>(uint8_t(c.level)).to_string() + " 10", 0);
    Stream stream(bytes, 3);
    uint8_t* position = stream.block.origin();
    int32_t offset = 0, last = 0;
    int16_t block[64];
    ASSERT_EQ(oxaiReconstructCoeffsInter_H261_1u16s(&position, &offset, block, &last, c.qp), StatusOk);
    // A run of 1 skips scan position 0, so the value belongs at position 1.
    EXPECT_EQ(block[kZigzag[1]], c.value);
    EXPECT_EQ(last, 1);
  }
}

// Encoder examples: the bits written, and the position after them.
TEST(CoeffsH261, EncoderExamples) {
  int16_t inter[64] = {1};
  int16_t intra[64] = {100, 7, 0, 0, 0, 0, 0, 0, 16};  // +7 at scan position 1, +16 at position 2
  // Zeros at scan positions 0 and 2 give both coefficients a run of 1. Level 6 has no code at that
  // run and must be escaped, while level 5 still has one.
  int16_t pairs[64] = {};
  pairs[kZigzag[1]] = 6;   // (1, 6): escaped
  pairs[kZigzag[3]] = -5;  // (1, 5): its code
  const struct {
    const char* name;
    Encode* function;
    const int16_t* block;
    // The intra count includes the DC, so the three coefficients there give 3. A count of 9 for a
    // single coefficient must write the same bits as a count of 1.
    int count, lead;
    const char* bits;
  } cases[] = {
      {"inter +1", oxaiEncodeCoeffsInter_H261_16s1u, inter, 1, 0, "10 10"},
      {"count above the coefficients", oxaiEncodeCoeffsInter_H261_16s1u, inter, 9, 6, "10 10"},
      {"intra", oxaiEncodeCoeffsIntra_H261_16s1u, intra, 3, 0, "01100100 0000001010 0 000001 000000 00010000 10"},
      {"escaped pair", oxaiEncodeCoeffsInter_H261_16s1u, pairs, 2, 3, "000001 000001 00000110 000000011011 1 10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> expected = bitsToBytes(c.bits, c.lead);
    // The buffer is exactly as long as the expected bytes, leaving no room for a write beyond
    // them.
    GuardedBlock out(int(expected.size()), 1, int(expected.size()));
    // Starting from ones shows two things: the bits before the start must survive, and those after
    // the last code in the final byte must be cleared.
    std::memset(out.origin(), 0xFF, expected.size());
    uint8_t* position = out.origin();
    int32_t offset = c.lead;
    ASSERT_EQ(c.function(c.block, &position, &offset, c.count, 0), StatusOk);
    std::vector<uint8_t> written = out.bytes();
    std::vector<uint8_t> want = expected;
    // For a lead of 3, 0xFF00 >> 3 is 0x1FE0, whose low byte 0xE0 has just the top three bits set.
    // A lead of 0 adds nothing.
    want[0] |= uint8_t(0xFF00 >> c.lead);  // the leading bits are kept
    EXPECT_EQ(written, want);
    long bits = 0;
    for (const char* b = c.bits; *b; ++b) bits += *b != ' ';
    EXPECT_EQ((position - out.origin()) * 8 + offset, c.lead + bits);
  }
}

// Blocks from every table row, then random blocks; each is encoded at every start bit and scan, matched
// against the model's bits in a buffer that ends at a guard page, and decoded back by all four decoders.
TEST(CoeffsH261, RoundTripsMatchModel) {
  std::vector<std::array<int16_t, 64>> blocks;
  // Each table row is used with both signs.
  for (const model::RunLevelCode& row : model::kTcoeffCodesH261)
    for (int sign : {1, -1}) {
      std::array<int16_t, 64> b{};
      // A nonzero first coefficient means that the run of the next one is counted from scan
      // position 1.
      b[0] = int16_t(sign > 0 ? 3 : 127);
      b[kZigzag[1 + row.run]] = int16_t(sign * row.level);
      b[kZigzag[63]] = int16_t(sign * row.level);  // a long run before the last
      blocks.push_back(b);
    }
  Random random(261);
  for (int n = 0; n < 60; ++n) {
    std::array<int16_t, 64> b{};
    // Density varies per block, from nearly empty to completely filled.
    const int density = random.between(1, 64);
    for (int i = 0; i < 64; ++i)
      if (random.between(1, 64) <= density) {
        // Three draws in four stay within 1 to 8, where most short codes lie; the rest go up to
        // 127, the largest level an escape can hold.
        const int m = random.between(0, 3) ? random.between(1, 8) : random.between(1, 127);
        b[i] = int16_t(random.between(0, 1) ? m : -m);
      }
    // Small first values exercise the special short code for a leading 1 in inter blocks, and the
    // case of a zero first coefficient.
    if (n % 3 == 0) b[0] = int16_t(random.between(-1, 1));
    // This overrides the line above when n is a multiple of 15.
    if (n % 5 == 0) b[0] = 128;
    blocks.push_back(b);
  }
  for (std::size_t k = 0; k < blocks.size(); ++k)
    for (bool intra : {false, true})
      for (int scan : {-1, 0, 2})
        for (int lead : {0, 3, 7}) {
          // A copy, because the first coefficient may be adjusted differently for intra and inter.
          std::array<int16_t, 64> block = blocks[k];
          // The intra DC must lie in 1 to 254. Masking and adding 1 moves any other value into 1
          // to 128: 0 becomes 1, and -5 becomes 123 + 1 = 124.
          if (intra && (block[0] < 1 || block[0] > 254)) block[0] = int16_t(1 + (block[0] & 127));
          if (!intra && block[0] == 128) block[0] = 127;  // 128 is an intra DC only
          const uint8_t* order = scan == -1 ? kRaster.data() : kZigzag;
          // The intra DC is counted whatever follows it, so the loop then starts at scan position
          // 1.
          int count = intra ? 1 : 0;
          for (int q = intra ? 1 : 0; q < 64; ++q) count += block[order[q]] != 0;
          // An inter block can come out all zero, and the encoders refuse a count of 0.
          if (!count) continue;
          SCOPED_TRACE(::testing::Message()
                       << "block " << k << (intra ? " intra" : " inter") << " scan " << scan << " from bit " << lead);
          const model::BitWriter bits = model::encodeH261(block.data(), count, intra, order);
          // The model's bytes and the output buffer share the background 0xC3, so the bits before
          // the start can be compared along with the codes.
          const std::vector<uint8_t> expected = bits.bytes(0xC3, lead);
          GuardedBlock out(int(expected.size()), 1, int(expected.size()));
          std::memset(out.origin(), 0xC3, expected.size());
          uint8_t* position = out.origin();
          int32_t offset = lead;
          Encode* encode = intra ? oxaiEncodeCoeffsIntra_H261_16s1u : oxaiEncodeCoeffsInter_H261_16s1u;
          ASSERT_EQ(encode(block.data(), &position, &offset, count, scan), StatusOk);
          ASSERT_EQ(out.bytes(), expected);
          ASSERT_EQ((position - out.origin()) * 8 + offset, lead + long(bits.bits.size()));

          for (const Decoder& decoder : kDecoders)
            if (decoder.intra == intra) {
              SCOPED_TRACE(decoder.name);
              checkDecode(decoder, expected, lead, scan);
              // Only the plain decoders return the coded levels; the reconstructing ones scale
              // them. Since checkDecode has matched the decoder to the model, comparing the
              // model's block with the original closes the round trip.
              if (!decoder.qp) {
                const model::Decoded d = model::decodeH261(expected.data(), lead, intra, order, 0);
                ASSERT_EQ(d.block, block);
              }
            }
        }
}

// Invalid data: each decoder leaves what the model says, also for a count past the coefficients present.
TEST(CoeffsH261, StreamErrors) {
  // Runs are counted from the position after the last coefficient. A run of 63 after position 0
  // points to 64, one too far, but at the start of an inter block it reaches 63, and only the next
  // code fails. A DC byte of 10000000 is invalid because 128 is sent as 11111111.
  const struct {
    const char* name;
    const char* bits;
    bool intra;
  } cases[] = {
      {"escape level 0", "11 000001 000011 00000000 10", false},
      {"escape level -128", "011 0 000001 000011 10000000 10", false},
      {"no code", "0101 1 00000000000000 10", false},
      {"run past 63", "11 000001 111111 00000001 10", false},
      {"run to 63, then past", "000001 111111 00000001 0101 0 10", false},
      {"DC 0", "00000000 10", true},
      {"DC 128", "10000000 10", true},
      {"intra, run past 63", "00010000 011 1 000001 111110 00000011 10", true},
  };
  for (const auto& c : cases)
    for (const Decoder& decoder : kDecoders)
      if (decoder.intra == c.intra)
        for (int lead : {0, 5}) {
          SCOPED_TRACE(::testing::Message() << decoder.name << ", " << c.name << " from bit " << lead);
          const std::vector<uint8_t> bytes = bitsToBytes(c.bits, lead);
          // First makes sure that the model itself sees an error; otherwise a mistyped case could
          // pass as an ordinary stream.
          ASSERT_EQ(model::decodeH261(bytes.data(), lead, c.intra, kZigzag, decoder.qp).status, StatusStreamSyntax);
          checkDecode(decoder, bytes, lead, 0);
        }
  // The last code at position 63 still ends at EOB, and a count above the coefficients ends there.
  int16_t full[64];
  // No zeros at all, so every run is 0 and the last code falls on position 63.
  for (int i = 0; i < 64; ++i) full[i] = int16_t(i % 2 ? 1 : -3);
  // Even 64 escapes of 20 bits and the end of block would take only 1282 bits, or 161 bytes.
  GuardedBlock out(200, 1, 200);
  uint8_t* position = out.origin();
  int32_t offset = 0;
  ASSERT_EQ(oxaiEncodeCoeffsInter_H261_16s1u(full, &position, &offset, 64, 0), StatusOk);
  // The byte at the final position may be only partly written, so it is included.
  const std::vector<uint8_t> bytes(out.origin(), position + 1);
  checkDecode(kDecoders[0], bytes, 0, 0);
}

// Random bytes: every decoder ends, stays in its buffers and agrees with the model.
TEST(CoeffsH261, HostileStreams) {
  Random random(5);
  for (int n = 0; n < 400; ++n) {
    // Each code fills at least one position, so 65 codes of 20 bits from bit 7, 1307 bits in all,
    // are the most a decoder can look at; that is 164 bytes.
    std::vector<uint8_t> bytes(170);
    const int zeros = random.between(0, 2);  // bias towards escapes and long codes
    // Shifting right by up to 6 bits puts zeros at the top of many bytes; when zeros is 0 the
    // bytes stay uniformly random.
    for (uint8_t& b : bytes) b = uint8_t(random.between(0, 255) >> (zeros * random.between(0, 3)));
    // When the stream starts at bit 0, this makes the intra DC valid, so the intra decoders get
    // past it to the codes behind.
    if (n % 4 == 0) bytes[0] = uint8_t(random.between(1, 127));
    for (const Decoder& decoder : kDecoders) {
      SCOPED_TRACE(::testing::Message() << decoder.name << " stream " << n);
      // Start bits cycle through 0 to 7 and scans through -1, 0 and 1. The cycles of 8 and 3 share
      // no factor, so every pairing occurs within 24 streams.
      checkDecode(decoder, bytes, n % 8, n % 3 - 1);
    }
  }
}

// Refusals write nothing: not the block, the last index, the position, nor the stream.
TEST(CoeffsH261, Statuses) {
  uint8_t stream[8] = {0x21, 0x43, 0x65, 0x87, 0, 0, 0, 0};
  for (const Decoder& decoder : kDecoders) {
    // Each case breaks one argument, except the null last index, which comes with bit count 9 to
    // show that null pointers are reported before a bad bit index.
    const struct {
      const char* name;
      bool nullStreamAddress, nullStream, nullOffset, nullBlock, nullLast;
      int32_t offset, qp;
      PrimStatus status;
    } cases[] = {
        {"null stream address", true, false, false, false, false, 0, 4, StatusNullPointer},
        {"null stream", false, true, false, false, false, 0, 4, StatusNullPointer},
        {"null bit count", false, false, true, false, false, 0, 4, StatusNullPointer},
        {"null block", false, false, false, true, false, 0, 4, StatusNullPointer},
        {"null last index", false, false, false, false, true, 9, 4, StatusNullPointer},
        {"bit count 8", false, false, false, false, false, 8, 4, StatusBadBitIndex},
        {"bit count -1", false, false, false, false, false, -1, 4, StatusBadBitIndex},
        {"QP 0", false, false, false, false, false, 0, 0, StatusBadQuantiser},
        {"QP 32", false, false, false, false, false, 0, 32, StatusBadQuantiser},
    };
    for (const auto& c : cases) {
      // For the plain decoders the last argument is a scan, so the QP cases do not apply.
      if (!decoder.qp && c.status == StatusBadQuantiser) continue;
      SCOPED_TRACE(::testing::Message() << decoder.name << ", " << c.name);
      uint8_t* position = c.nullStream ? nullptr : stream;
      int32_t offset = c.offset, last = 77;
      int16_t block[64];
      // Filling bytes with 0x7B makes every coefficient 0x7B7B, which the check at the end of the
      // loop looks for.
      std::memset(block, 0x7B, sizeof block);
      EXPECT_EQ(decoder.function(c.nullStreamAddress ? nullptr : &position, c.nullOffset ? nullptr : &offset,
                                 c.nullBlock ? nullptr : block, c.nullLast ? nullptr : &last, c.qp),
                c.status);
      // The caller's own variables are checked even in cases where their address was not passed.
      EXPECT_EQ(position, c.nullStream ? nullptr : stream);
      EXPECT_EQ(offset, c.offset);
      EXPECT_EQ(last, 77);
      for (int16_t v : block) ASSERT_EQ(v, 0x7B7B);
    }
  }
  for (Encode* encode : {oxaiEncodeCoeffsInter_H261_16s1u, oxaiEncodeCoeffsIntra_H261_16s1u}) {
    // Bit count -1 comes with count 0, which is also invalid, so the bit index has to be checked
    // before the count. Count 65 comes with bit 7, the last valid one.
    const struct {
      const char* name;
      bool nullBlock, nullStreamAddress, nullStream, nullOffset;
      int32_t offset, count;
      PrimStatus status;
    } cases[] = {
        {"null block", true, false, false, false, 0, 1, StatusNullPointer},
        {"null stream address", false, true, false, false, 0, 1, StatusNullPointer},
        {"null stream", false, false, true, false, 0, 1, StatusNullPointer},
        {"null bit count", false, false, false, true, 0, 1, StatusNullPointer},
        {"bit count 8", false, false, false, false, 8, 1, StatusBadBitIndex},
        {"bit count -1", false, false, false, false, -1, 0, StatusBadBitIndex},
        {"count 0", false, false, false, false, 0, 0, StatusParamOutOfBounds},
        {"count 65", false, false, false, false, 7, 65, StatusParamOutOfBounds},
    };
    // A first coefficient of 5 is valid as an intra DC and as an inter level, so the block itself
    // gives neither encoder a reason to refuse.
    const int16_t block[64] = {5};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      uint8_t out[4] = {1, 2, 3, 4};
      uint8_t* position = c.nullStream ? nullptr : out;
      int32_t offset = c.offset;
      EXPECT_EQ(encode(c.nullBlock ? nullptr : block, c.nullStreamAddress ? nullptr : &position,
                       c.nullOffset ? nullptr : &offset, c.count, 0),
                c.status);
      EXPECT_EQ(position, c.nullStream ? nullptr : out);
      EXPECT_EQ(offset, c.offset);
      // The four bytes start as 1, 2, 3 and 4, which add up to 10.
      EXPECT_EQ(out[0] + out[1] + out[2] + out[3], 10);
    }
  }
}

}  // namespace
}  // namespace oxavc::test
