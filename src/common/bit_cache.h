// A word-stream reader for long runs of codes: the bits ahead of the position in a 64-bit register.
//
// It reads the stream that WordBits reads and stores the same position, and it loads no further:
// a look at the next bits loads the word after the position's word when the cache has no bits
// beyond the position's word, just as WordBits reads the position's word and the next. It cannot
// give bits back, so its look-up moves only past the code found.
#pragma once

#include "common/bits.h"

namespace oxavc {

class WordBitCache {
 public:
  // bit must be 0..31. Reads the position's word and the next.
  WordBitCache(const u32* word, i32 bit)
      : next_(word + 2), cache_((u64(word[0]) << 32 | word[1]) << (31 - bit)), count_(33 + bit) {}

  // The next n bits (1..32), first bit highest.
  u32 peek(int n) {
    load();
    return u32(cache_ >> (64 - n));
  }

  // The next n bits (1..32) where at least n of them are loaded, without a load: a loop that takes
  // its look this way and calls load() beside it keeps the word loaded off its chain of look-ups.
  // 64 bits wide, the look indexes a table without an extension.
  u64 peekLoaded(int n) const { return cache_ >> (64 - n); }

  // The load of peek: the word after the position's word, where the cache holds no bit beyond it.
  void load() {
    if (count_ <= 32) {  // the position is in the last word loaded: load the one after it
      cache_ |= u64(*next_++) << (32 - count_);
      count_ += 32;
    }
  }

  void skip(int n) {
    cache_ <<= n;
    count_ -= n;
  }

  u32 read(int n) {
    const u32 bits = peek(n);
    skip(n);
    return bits;
  }

  template <class Word>
  void store(Word** word, i32* bit) const {
    const u32 count = u32(count_);  // 1..64: unsigned division is a shift
    *word = const_cast<Word*>(next_ - (count + 31) / 32);
    *bit = i32((count - 1) % 32);
  }

 private:
  const u32* next_;  // the word after the last one loaded
  u64 cache_;        // the bits from the position on, first bit highest
  int count_;        // how many of them are loaded: 1..64, 33 or more after a look
};

// The look-up of vlcLookup, moving the position just past the code found (for a look-ahead that
// starts no code, past the look-up less the one bit its entry gives back).
[[gnu::always_inline]] inline u32 vlcDecode(WordBitCache& bits, const u32* table) {
  constexpr int kMostLevels = 32;
  const u32* level = table;
  for (int depth = 0;; ++depth) {
    const int width = int(level[0]);
    const u32 entry = level[1 + bits.peek(width)];
    if (!(entry & kVlcLink)) {
      bits.skip(width - vlcGiveBack(entry));
      return entry;
    }
    if (depth + 1 == kMostLevels) return kVlcEmptyEntry & ~u32(0xFF);
    bits.skip(width);
    level = table + (entry >> 8);
  }
}

// vlcDecode with the table's first level (its width, and `first`, table + 1) at hand, taken before the
// walk: a code that ends there, the usual case, costs one look-up. The step past it, width less the
// entry's give-back, is width less the whole entry modulo 64: the fields above the give-back are
// multiples of 256, and the step is 1..32.
[[gnu::always_inline]] inline u32 vlcDecodeFirst(WordBitCache& bits, const u32* table, const u32* first, int width) {
  const u32 entry = first[bits.peek(width)];
  if (!(entry & kVlcLink)) [[likely]] {
    bits.skip(int((u32(width) - entry) & 63));
    return entry;
  }
  return vlcDecode(bits, table);
}

}  // namespace oxavc
