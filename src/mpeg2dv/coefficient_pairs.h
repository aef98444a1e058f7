// The pair words of a run-level table: for each look-ahead of P bits, the one or two coefficient
// codes that it holds whole, so that a block reader resolves two short codes per look-up and most
// codes of its table without following a link.
//
// The run-level builder places them between the first level and the sub-tables: word 2^b + 1 (b the
// first level's bits) holds P, at most kMostPairBits and at most the levels' sum, and the 2^P pair
// words follow. Readers of the table format follow links and never see them. A pair word is 0 where
// the look-ahead does not start with an ordinary coefficient or the end of block (a code longer
// than P bits, an escape, no code, a level outside -32..31); otherwise:
//   bits  0..3   the bits of the code or codes (bits 4 and 5 are 0: a 64-bit shift by the word
//                moves past them)
//   bits  6..11  first run
//   bits 12..18  second run + 1: 0 without a second coefficient, kPairEndOfBlock where the second
//                code is the end of block
//   bits 19..25  first level
//   bits 26..31  second level (the first's without a second coefficient)
// Without a second coefficient the second run + 1 is 0 and its level the first's, so a reader that
// places the second coefficient anyway writes the first again, unchanged. The end of block's
// advance takes any scan index past 63, so one test finds it and a run that passes the block.
// A look-ahead that starts with the end of block has first run 63, second run + 1
// kPairEndOfBlockFirst and levels 0: its first run passes the block, and the test that finds that
// tells the end of block by the advance, which no coefficient code gives.
#pragma once

#include "common/base.h"

namespace oxavc {

inline constexpr int kMostPairBits = 13;
inline constexpr i32 kPairEndOfBlock = 127;
inline constexpr i32 kPairEndOfBlockFirst = 126;
inline constexpr i32 kMostPairLevel = 31;

// The words of a table that hold P and the pair words, from its first level's bits.
inline const u32* pairBitsAt(const u32* table) { return table + (u64(1) << (table[0] & 31)) + 1; }
inline u64 pairTableWords(int pairBits) { return 1 + (u64(1) << pairBits); }

struct PairFields {
  int bits;
  i32 firstRun, secondAdvance, firstLevel, secondLevel;
};

inline u32 packPair(const PairFields& p) {
  return u32(p.bits) | u32(p.firstRun) << 6 | u32(p.secondAdvance) << 12 | (u32(p.firstLevel) & 0x7F) << 19 |
         u32(p.secondLevel) << 26;
}

inline int pairStep(u32 pair) { return int(pair & 15); }
inline i32 pairFirstRun(u32 pair) { return i32(pair >> 6 & 63); }
inline i32 pairSecondAdvance(u32 pair) { return i32(pair >> 12 & 127); }
inline i32 pairFirstLevel(u32 pair) { return i32(pair << 6) >> 25; }
inline i32 pairSecondLevel(u32 pair) { return i32(pair) >> 26; }

}  // namespace oxavc
