// The word stream and its VLC look-up.
//
// The stream is an array of 32-bit words in the machine's byte order; within a word, bit 31 comes
// first in stream order. A WordBitPos is the caller's word pointer and the index (31..0) of the next
// unread bit in that word. WordBits holds that position in registers while a reader works, and the
// reader stores it back once. A read that reaches bit 0 also loads the next word, so callers keep their
// stream readable one word past the data (and past a table's whole look-ahead).
#pragma once

#include <bit>
#include <cstring>

#include "common/base.h"

namespace oxavc {

class WordBits {
 public:
  // bit must be 0..31; the exports test it before they read.
  WordBits(const u32* word, i32 bit) : word_(word), bit_(bit) {}

  // The next n bits (1..32), first bit highest, without moving. Reads this word and the next.
  u32 peek(int n) const {
    const u64 window = pair();
    // The unread bits start at bit 32 + bit_ of the window; the shift lies in 1..63.
    return u32((window >> (33 + bit_ - n)) & ((u64(1) << n) - 1));
  }

  // The unread bits, first bit highest, of this word and the next: the top 33 or more are the
  // stream's, the rest zero.
  u64 window() const { return pair() << (31 - bit_); }

  void skip(int n) {
    bit_ -= n;
    if (bit_ < 0) bit_ += 32, ++word_;
  }

  u32 read(int n) {
    const u32 bits = peek(n);
    skip(n);
    return bits;
  }

  // Gives back n bits (0..31) that a look-ahead read but the code did not use.
  void giveBack(int n) {
    bit_ += n;
    if (bit_ > 31) bit_ -= 32, --word_;
  }

  const u32* word() const { return word_; }
  i32 bit() const { return bit_; }

  template <class Word>
  void store(Word** word, i32* bit) const {
    *word = const_cast<Word*>(word_);
    *bit = bit_;
  }

 private:
  // This word above the next, from one 8-byte load: the machine's order puts the first in the low
  // half, so a rotation moves it on top.
  u64 pair() const {
    u64 both;
    std::memcpy(&both, word_, 8);
    return std::rotl(both, 32);
  }

  const u32* word_;
  i32 bit_;
};

// VlcDecodeTable: word 0 is the bit count of the first level, and the entry for a look-ahead v of that
// many bits is word v + 1. An entry is value << 8 | n, with n the look-ahead bits to give back; n with
// bit 7 set marks a link whose value is the index of a sub-table, whose first word is its own bit count.
// 0xF0F1 is the value of a look-ahead that starts no code.
inline constexpr u32 kVlcLink = 0x80;
inline constexpr i32 kVlcNotInTable = 0xF0F1;
inline constexpr u32 kVlcEmptyEntry = u32(kVlcNotInTable) << 8 | 1;

inline i32 vlcValue(u32 entry) { return i32(entry) >> 8; }
inline int vlcGiveBack(u32 entry) { return int(entry & 0x7F); }

// Reads the look-ahead of every level a code reaches and returns its entry; the caller gives back
// vlcGiveBack(entry) bits or not. A table has at most 32 levels, so a table whose links run in a circle
// cannot hold the reader: past that depth the look-up ends on an empty entry.
inline u32 vlcLookup(WordBits& bits, const u32* table) {
  constexpr int kMostLevels = 32;
  u32 entry = table[1 + bits.read(int(table[0]))];
  for (int level = 1; entry & kVlcLink; ++level) {
    if (level == kMostLevels) return kVlcEmptyEntry & ~u32(0xFF);
    const u32* sub = table + (entry >> 8);
    entry = sub[1 + bits.read(int(sub[0]))];
  }
  return entry;
}

}  // namespace oxavc
