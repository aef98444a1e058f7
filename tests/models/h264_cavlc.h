// CAVLC for tests and benchmarks: the standard's code lists, tables in the library's format built
// from them, a bit writer that codes blocks from their symbols, and a reader that takes one bit at a
// time, the baseline of the readers' benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace model::cavlc {

struct Code {
  uint32_t bits;
  int length;
};
struct CoeffTokenCode {
  int nC, total, ones;
  Code code;
};
struct TotalZerosCode {
  int block, total, zeros;
  Code code;
};
struct RunBeforeCode {
  int zerosLeft, run;
  Code code;
};
#include "h264/coding/cavlc_codes.inc"

// A one-level VlcDecodeTable of the codes with their values (the table format of the library).
std::vector<uint32_t> buildTable(const std::vector<std::pair<Code, int>>& codes) {
  int width = 1;
  for (const auto& [code, value] : codes) width = std::max(width, code.length);
  std::vector<uint32_t> table(std::size_t(1) + (std::size_t(1) << width), uint32_t(0xF0F1) << 8 | 1);
  table[0] = uint32_t(width);
  for (const auto& [code, value] : codes) {
    const uint32_t first = code.bits << (width - code.length), count = 1u << (width - code.length);
    for (uint32_t v = first; v < first + count; ++v)
      table[1 + v] = uint32_t(value) << 8 | uint32_t(width - code.length);
  }
  return table;
}

// The standard's tables, and the arrays the readers take.
struct Tables {
  std::map<int, std::vector<uint32_t>> tokens;              // by nC class 0, 2, 4, -1, -2
  std::map<int, std::vector<std::vector<uint32_t>>> zeros;  // by block size 4, 8, 16; index TotalCoeff
  std::vector<std::vector<uint32_t>> runs;                  // index zerosLeft 0..14
  const uint32_t* tokenSet[3];
  std::map<int, std::vector<const uint32_t*>> zeroSets;
  std::vector<const uint32_t*> runSet;

  Tables() {
    for (int nC : {0, 2, 4, -1, -2}) {
      std::vector<std::pair<Code, int>> codes;
      for (const auto& c : kCoeffTokenCodes)
        if (c.nC == nC) codes.push_back({c.code, c.total << 8 | c.ones});
      tokens[nC] = buildTable(codes);
    }
    for (int block : {4, 8, 16}) {
      zeros[block].resize(16);
      zeroSets[block].assign(16, nullptr);
      for (int total = 1; total < block; ++total) {
        std::vector<std::pair<Code, int>> codes;
        for (const auto& c : kTotalZerosCodes)
          if (c.block == block && c.total == total) codes.push_back({c.code, c.zeros});
        zeros[block][std::size_t(total)] = buildTable(codes);
        zeroSets[block][std::size_t(total)] = zeros[block][std::size_t(total)].data();
      }
    }
    runs.resize(15);
    runSet.assign(15, nullptr);
    for (int left = 1; left < 15; ++left) {
      std::vector<std::pair<Code, int>> codes;
      for (const auto& c : kRunBeforeCodes)
        if (c.zerosLeft == std::min(left, 7)) codes.push_back({c.code, c.run});
      runs[std::size_t(left)] = buildTable(codes);
      runSet[std::size_t(left)] = runs[std::size_t(left)].data();
    }
    tokenSet[0] = tokens[0].data(), tokenSet[1] = tokens[2].data(), tokenSet[2] = tokens[4].data();
  }
};
Tables& tables() {
  static Tables t;
  return t;
}

// Bits, first bit highest, into 32-bit words.
class BitWriter {
 public:
  void put(uint32_t bits, int n) {
    for (int k = n - 1; k >= 0; --k) {
      if (count_ % 32 == 0) words_.push_back(0);
      words_.back() |= (k < 32 ? (bits >> k) & 1u : 0u) << (31 - count_ % 32);
      ++count_;
    }
  }
  void put(Code c) { put(c.bits, c.length); }
  std::vector<uint32_t> words(int padding = 2) const {
    std::vector<uint32_t> w = words_;
    w.resize(w.size() + std::size_t(padding), 0);
    return w;
  }
  int count() const { return count_; }

 private:
  std::vector<uint32_t> words_;
  int count_ = 0;
};

int classOf(int nC) { return nC < 0 ? nC : nC < 2 ? 0 : nC < 4 ? 2 : nC < 8 ? 4 : 8; }

Code tokenCode(int nC, int total, int ones) {
  if (nC >= 8) return {total == 0 ? 3u : uint32_t((total - 1) << 2 | ones), 6};
  for (const auto& c : kCoeffTokenCodes)
    if (c.nC == classOf(nC) && c.total == total && c.ones == ones) return c.code;
  return {0, 0};
}
Code zerosCode(int block, int total, int zeros) {
  for (const auto& c : kTotalZerosCodes)
    if (c.block == block && c.total == total && c.zeros == zeros) return c.code;
  return {0, 0};
}
Code runCode(int zerosLeft, int run) {
  for (const auto& c : kRunBeforeCodes)
    if (c.zerosLeft == std::min(zerosLeft, 7) && c.run == run) return c.code;
  return {0, 0};
}

// level_prefix and level_suffix of one level (H.264 9.2.2.1 read backwards), escapes included.
void putLevel(BitWriter& out, int level, int& suffixLength, bool firstAfterFewOnes) {
  long long code = level > 0 ? 2LL * level - 2 : -2LL * level - 1;
  if (firstAfterFewOnes) code -= 2;
  int prefix;
  long long suffix;
  int size;
  if (suffixLength == 0 && code < 14) {
    prefix = int(code), suffix = 0, size = 0;
  } else if (suffixLength == 0 && code < 30) {
    prefix = 14, suffix = code - 14, size = 4;
  } else if (suffixLength > 0 && code < (15LL << suffixLength)) {
    prefix = int(code >> suffixLength), suffix = code & ((1 << suffixLength) - 1), size = suffixLength;
  } else {
    const long long escape = code - (15LL << suffixLength) - (suffixLength == 0 ? 15 : 0);
    prefix = 15, suffix = escape;
    if (escape >= 4096) {
      prefix = 16;
      while (escape - ((1LL << (prefix - 3)) - 4096) >= (1LL << (prefix - 3))) ++prefix;
      suffix = escape - ((1LL << (prefix - 3)) - 4096);
    }
    size = prefix - 3;
  }
  out.put(1, prefix + 1);
  if (size) out.put(uint32_t(suffix), size);
  if (suffixLength == 0) suffixLength = 1;
  if (std::abs(level) > (3 << (suffixLength - 1)) && suffixLength < 6) ++suffixLength;
}

// Codes a block from its symbols: blockSize coefficients for total_zeros, `token` the pair to write.
template <class Level>
void putBlock(BitWriter& out, int nC, int blockSize, int tzIndexBase, uint8_t ones, uint8_t signs, uint8_t total,
              uint8_t zeros, const Level* levels, const uint8_t* runs, Code token) {
  out.put(token);
  if (total == 0) return;
  out.put(signs, ones);
  int suffixLength = total > 10 && ones < 3 ? 1 : 0;
  for (int k = 0; k < total - ones; ++k) putLevel(out, int(levels[k]), suffixLength, k == 0 && ones < 3);
  if (total < blockSize)
    out.put(zerosCode(tzIndexBase, blockSize >= 15 ? total : total + tzIndexBase - blockSize, zeros));
  int zerosLeft = zeros;
  for (int k = 0; k + 1 < total && zerosLeft > 0; ++k) {
    out.put(runCode(zerosLeft, runs[k]));
    zerosLeft -= runs[k];
  }
  (void)nC;
}

// One bit at a time from a word stream (bit 31 of a word first).
struct BitByBit {
  const uint32_t* words;
  long long position;  // bits from the first word's bit 31
  int bit() {
    const int b = int(words[position / 32] >> (31 - position % 32)) & 1;
    ++position;
    return b;
  }
  uint32_t bits(int n) {
    uint32_t v = 0;
    while (n-- > 0) v = v << 1 | uint32_t(bit());
    return v;
  }
};

// ue(v), bit by bit.
inline uint32_t expGolomb(BitByBit& in) {
  int zeros = 0;
  while (in.bit() == 0) ++zeros;
  return (1u << zeros) - 1 + in.bits(zeros);
}

// A code of a list, matched bit by bit: the value of the first code whose bits are read.
template <class Codes, class Match>
int matchCode(BitByBit& in, const Codes& codes, Match match) {
  uint32_t value = 0;
  for (int length = 1; length <= 16; ++length) {
    value = value << 1 | uint32_t(in.bit());
    for (const auto& c : codes)
      if (match(c) && c.code.length == length && c.code.bits == value) return int(&c - codes);
  }
  return -1;
}

// A 4x4 block (nC 0..7) read bit by bit into 16 raster coefficients; false on a code not in the lists.
inline bool readBlock(BitByBit& in, int nC, const int32_t* scan, int16_t* block) {
  const int nCClass = nC < 2 ? 0 : nC < 4 ? 2 : 4;
  const int token = matchCode(in, kCoeffTokenCodes, [&](const CoeffTokenCode& c) { return c.nC == nCClass; });
  if (token < 0) return false;
  const int total = kCoeffTokenCodes[token].total, ones = kCoeffTokenCodes[token].ones;
  std::fill_n(block, 16, int16_t(0));
  if (total == 0) return true;
  int levels[16], suffixLength = total > 10 && ones < 3 ? 1 : 0;
  for (int k = 0; k < ones; ++k) levels[k] = in.bit() ? -1 : 1;
  for (int k = ones; k < total; ++k) {
    int prefix = 0;
    while (in.bit() == 0) ++prefix;
    const int size = prefix == 14 && suffixLength == 0 ? 4 : prefix >= 15 ? prefix - 3 : suffixLength;
    int code = (std::min(15, prefix) << suffixLength) + int(in.bits(size));
    if (prefix >= 15 && suffixLength == 0) code += 15;
    if (prefix >= 16) code += (1 << (prefix - 3)) - 4096;
    if (k == ones && ones < 3) code += 2;
    levels[k] = code % 2 ? -(code + 1) / 2 : (code + 2) / 2;
    if (suffixLength == 0) suffixLength = 1;
    if (std::abs(levels[k]) > (3 << (suffixLength - 1)) && suffixLength < 6) ++suffixLength;
  }
  int zerosLeft = 0;
  if (total < 16) {
    const int z =
        matchCode(in, kTotalZerosCodes, [&](const TotalZerosCode& c) { return c.block == 16 && c.total == total; });
    if (z < 0) return false;
    zerosLeft = kTotalZerosCodes[z].zeros;
  }
  for (int k = 0; k < total; ++k) {
    int run = zerosLeft;
    if (total - k >= 2 && zerosLeft > 0) {
      const int r =
          matchCode(in, kRunBeforeCodes, [&](const RunBeforeCode& c) { return c.zerosLeft == std::min(zerosLeft, 7); });
      if (r < 0) return false;
      run = kRunBeforeCodes[r].run;
    }
    block[scan[total - k - 1 + zerosLeft]] = int16_t(levels[k]);
    zerosLeft -= std::min(run, zerosLeft);
  }
  return true;
}

}  // namespace model::cavlc
