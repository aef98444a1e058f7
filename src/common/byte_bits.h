// The byte stream of the H.261, H.263 and MPEG-4 coefficient coders.
//
// A position is the caller's byte pointer and the count 0..7 of the bits of that byte already used;
// bits go most significant first. ByteBits and ByteBitWriter hold the position in registers while a
// coder works and store it back once. Both are scalar: a code depends on the one before it.
#pragma once

#include <cstring>

#include "common/base.h"

namespace oxavc {

// The four bytes at p as a big-endian word.
inline u32 loadBigEndian32(const u8* p) {
  u32 word;
  std::memcpy(&word, p, 4);
  return __builtin_bswap32(word);
}

// The eight bytes at p as a big-endian word.
inline u64 loadBigEndian64(const u8* p) {
  u64 word;
  std::memcpy(&word, p, 8);
  return __builtin_bswap64(word);
}

class ByteBits {
 public:
  // bit must be 0..7; the exports test it before they read.
  ByteBits(const u8* byte, i32 bit) : byte_(byte), bit_(u32(bit)) {}

  // The next n bits (1..25), first bit highest, without moving. Reads the four bytes from the current
  // one, so a reader never loads more than three bytes past the byte holding its last bit.
  u32 peek(int n) const { return (loadBigEndian32(byte_) << bit_) >> (32 - n); }

  void skip(int n) {
    bit_ += u32(n);
    byte_ += bit_ >> 3;
    bit_ &= 7;
  }

  u32 read(int n) {
    const u32 bits = peek(n);
    skip(n);
    return bits;
  }

  void store(u8** byte, i32* bit) const {
    *byte = const_cast<u8*>(byte_);
    *bit = i32(bit_);
  }

 private:
  const u8* byte_;
  u32 bit_;
};

// Writes codes from a position, keeping the leading bits of its byte; whole bytes leave as they fill,
// and finish() writes the last partial byte with zeros after the code. It touches no byte past the one
// holding the last bit written.
class ByteBitWriter {
 public:
  ByteBitWriter(u8* byte, i32 bit) : byte_(byte), pending_(bit) {
    if (bit) bits_ = u64(*byte >> (8 - bit));
  }

  // Appends the low n bits (0..32) of code.
  void put(u32 code, int n) {
    bits_ = bits_ << n | (code & u32((u64(1) << n) - 1));
    pending_ += n;
    if (pending_ >= 32) {
      pending_ -= 32;
      const u32 word = __builtin_bswap32(u32(bits_ >> pending_));
      std::memcpy(byte_, &word, 4);
      byte_ += 4;
    }
  }

  void finish(u8** byte, i32* bit) {
    for (; pending_ >= 8; pending_ -= 8) *byte_++ = u8(bits_ >> (pending_ - 8));
    if (pending_) *byte_ = u8(bits_ << (8 - pending_));
    *byte = byte_;
    *bit = pending_;
  }

 private:
  u8* byte_;
  int pending_;  // bits in bits_ not yet written, below 32 between calls
  u64 bits_ = 0;
};

}  // namespace oxavc
