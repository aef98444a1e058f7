// The pair words of a run-level table: for each look-ahead of P bits, the one or two coefficient
// codes that it holds whole, so that a block reader resolves two short codes per look-up and most
// codes of its table without following a link.
//
// The run-level builder places them between the first level and the sub-tables: word 2^b + 1 (b the
// first level's bits) holds P, at most kMostPairBits and at most the levels' sum, and the 2^P pair
// words follow. Readers of the table format follow links and never see them. A pair word holds:
//   bits  0..3   the bits of the code or codes (bits 4 and 5 are 0: a 64-bit shift by the word
//                moves past them)
//   bits  6..11  second level
//   bits 12..17  first level
//   bits 18..24  second run + 1: 0 without a second coefficient, kPairEndOfBlock where the second
//                code is the end of block
//   bits 25..31  first run + 1, the first field that a reader takes
// The first run + 1 is kPairNoCode where the look-ahead does not start with an ordinary coefficient
// or the end of block (a code longer than P bits, an escape, no code, a level outside -32..31), the
// other fields then 0, and kPairEndOfBlockFirst where it starts with the end of block. Both take any
// scan index past 63, as the end of block's second advance does, so one test after each advance
// finds them and a run that passes the block. Without a second coefficient the second level is the
// first's.
#pragma once

#include "common/base.h"

namespace oxavc {

inline constexpr int kMostPairBits = 13;
inline constexpr i32 kPairEndOfBlock = 127;
inline constexpr i32 kPairEndOfBlockFirst = 127;
inline constexpr i32 kPairNoCode = 126;
inline constexpr i32 kMostPairLevel = 31;

// The words of a table that hold P and the pair words, from its first level's bits.
inline const u32* pairBitsAt(const u32* table) { return table + (u64(1) << (table[0] & 31)) + 1; }
inline u64 pairTableWords(int pairBits) { return 1 + (u64(1) << pairBits); }

struct PairFields {
  int bits;
  i32 firstAdvance, secondAdvance, firstLevel, secondLevel;
};

inline u32 packPair(const PairFields& p) {
  return u32(p.bits) | (u32(p.secondLevel) & 63) << 6 | (u32(p.firstLevel) & 63) << 12 | u32(p.secondAdvance) << 18 |
         u32(p.firstAdvance) << 25;
}

inline u32 pairWithoutCode() { return u32(kPairNoCode) << 25; }

inline int pairStep(u32 pair) { return int(pair & 15); }
inline u32 pairFirstAdvance(u32 pair) { return pair >> 25; }
inline u32 pairSecondAdvance(u32 pair) { return pair >> 18 & 127; }
inline i32 pairFirstLevel(u32 pair) { return i32(pair << 14) >> 26; }
inline i32 pairSecondLevel(u32 pair) { return i32(pair << 20) >> 26; }

}  // namespace oxavc
