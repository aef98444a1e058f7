// The word stream's writer.
//
// The stream is the one that WordBits reads: 32-bit words in the machine's byte order, each filled
// from bit 31 down. A WordBitFree is the caller's word pointer and the count (1..32) of low bits of
// that word still free; 32 means the word is empty. WordBitWriter keeps the current word in a register
// while a writer works and stores it once per filled word and once at the end:
// - bits go into the current word by OR, so the caller's bits above the free ones stay;
// - a word that a code fills exactly is stored, and the position moves to the next word, which is not
//   touched until a later code reaches it;
// - a code that crosses into the next word sets that word to its remaining bits.
#pragma once

#include "common/base.h"

namespace oxavc {

class WordBitWriter {
 public:
  // free must be 1..32; the exports test it before they write. Reads the current word.
  WordBitWriter(u32* word, i32 free) : word_(word), free_(free), current_(*word) {}

  // Writes the low n bits (0..32) of value, first bit highest.
  void put(u32 value, int n) {
    const u64 bits = u64(value) & ((u64(1) << n) - 1);
    if (n < free_) {
      free_ -= n;
      current_ |= u32(bits << free_);
      return;
    }
    const int left = n - free_;  // 0..31 bits for the next word
    *word_++ = current_ | u32(bits >> left);
    free_ = 32 - left;
    current_ = u32(bits << free_);
  }

  // Stores the current word, if a write has reached it, and the position.
  void store(u32** word, i32* free) {
    if (free_ < 32) *word_ = current_;
    *word = word_;
    *free = free_;
  }

 private:
  u32* word_;
  i32 free_;
  u32 current_;
};

}  // namespace oxavc
