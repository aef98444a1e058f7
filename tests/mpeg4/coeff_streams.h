// What the coefficient coder tests share: streams in guarded buffers, bit strings, and the check of an
// encoder's bytes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "models/mpeg4_coeffs.h"
#include "support/guarded.h"

namespace oxavc::test {

// A stream in a guarded buffer: the bytes, then the three a reader may load past its last byte.
struct Stream {
  GuardedBlock block;
  explicit Stream(const std::vector<uint8_t>& bytes) : block(int(bytes.size()) + 3, 1, int(bytes.size()) + 3) {
    std::memset(block.origin(), 0, bytes.size() + 3);
    std::memcpy(block.origin(), bytes.data(), bytes.size());
  }
};

// The bytes of a string of 0 and 1 (other characters ignored) after `lead` zero bits.
inline std::vector<uint8_t> bitsToBytes(const std::string& bits, int lead) {
  model::BitWriter w;
  for (char b : bits)
    if (b == '0' || b == '1') w.put(uint32_t(b - '0'), 1);
  return w.bytes(0, lead);
}

// A decoding call, decode(&position, &offset, block, &last), from `bit` of the byte at `from` in
// `buffer`, on a block of `poison`: the status, last index, block and end match the model's, the end
// counted in bits from the buffer's origin.
template <class Decode>
void expectDecoded(const model::Decoded& expected, const GuardedBlock& buffer, uint8_t* from, int bit, int16_t poison,
                   Decode decode) {
  uint8_t* position = from;
  int32_t offset = bit, last = 99;
  std::array<int16_t, 64> block;
  block.fill(poison);
  ASSERT_EQ(decode(&position, &offset, block.data(), &last), expected.status);
  EXPECT_EQ(last, expected.last);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], expected.block[i]) << "coefficient " << i;
  EXPECT_EQ((position - buffer.origin()) * 8 + offset, expected.endBit);
}

// An encoding call writes exactly `bits` from bits 0 and 3 of a byte of ones, into a buffer that ends
// at a guard page, keeping the leading ones, and stands after them.
using Encode = std::function<PrimStatus(uint8_t**, int32_t*)>;
inline void expectEncoded(const Encode& encode, const char* bits) {
  for (int lead : {0, 3}) {
    SCOPED_TRACE(::testing::Message() << "from bit " << lead);
    std::vector<uint8_t> want = bitsToBytes(bits, lead);
    want[0] |= uint8_t(0xFF00 >> lead);
    GuardedBlock out(int(want.size()), 1, int(want.size()));
    std::memset(out.origin(), 0xFF, want.size());
    uint8_t* position = out.origin();
    int32_t offset = lead;
    ASSERT_EQ(encode(&position, &offset), StatusOk);
    EXPECT_EQ(out.bytes(), want);
    long count = 0;
    for (const char* b = bits; *b; ++b) count += *b != ' ';
    EXPECT_EQ((position - out.origin()) * 8 + offset, lead + count);
  }
}

}  // namespace oxavc::test
