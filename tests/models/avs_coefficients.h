// Scalar model of AVS Part 2 coefficient decoding, one bit at a time, and an encoder for round trips.
// It shares the standard's code lists with the library and derives everything else its own way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace model::avscoef {

using u8 = std::uint8_t;

#include "../../src/avs/tables/coefficients.inc"

enum Kind { IntraLuma, InterLuma, Chroma };

struct Entry {
  int run;  // 64 for the end of the block
  int level;
};

// One context: the symbol of each code number 0..58, and the order k of its code numbers.
struct Context {
  std::vector<Entry> entries;
  int k;
  long bound;  // the largest magnitude that stays in this context
};

struct Code {
  std::vector<Context> contexts;
  int escapeOrder;

  int largestRun(int c) const {
    int most = 0;
    for (const Entry& e : contexts[c].entries)
      if (e.run < 64 && e.run > most) most = e.run;
    return most;
  }
  // 1 + the largest magnitude coded with this run, 0 when none is.
  int referenceLevel(int c, int run) const {
    int most = 0;
    for (const Entry& e : contexts[c].entries)
      if (e.run == run && std::abs(e.level) + 1 > most) most = std::abs(e.level) + 1;
    return most;
  }
  // The context that a magnitude enters: the first whose bound holds it, else the last.
  int contextOf(long magnitude) const {
    for (int c = 0; c < int(contexts.size()); ++c)
      if (magnitude <= contexts[c].bound) return c;
    return int(contexts.size()) - 1;
  }
};

inline Code makeCode(Kind kind) {
  struct Row {
    long bound;
    int k;
  };
  static const std::vector<Row> kRows[3] = {
      {{0, 2}, {1, 2}, {2, 2}, {4, 2}, {7, 2}, {10, 2}, {65535, 2}},
      {{0, 3}, {1, 2}, {2, 2}, {3, 2}, {6, 2}, {9, 2}, {65535, 2}},
      {{0, 2}, {1, 0}, {2, 1}, {4, 1}, {65535, 0}},
  };
  const char* const* lists = kind == IntraLuma ? kIntraLumaLists : kind == InterLuma ? kInterLumaLists : kChromaLists;
  Code code{{}, kind == IntraLuma ? 1 : 0};
  for (std::size_t c = 0; c < kRows[kind].size(); ++c) {
    Context context{{}, kRows[kind][c].k, kRows[kind][c].bound};
    std::string list = lists[c];
    std::size_t at = 0;
    while (at < list.size()) {
      const std::size_t end = std::min(list.find(' ', at), list.size());
      const std::string token = list.substr(at, end - at);
      at = end + 1;
      if (token == "EOB") {
        context.entries.push_back({64, 0});
      } else {
        int run = 0, level = 0;
        std::sscanf(token.c_str(), "%d/%d", &run, &level);
        context.entries.push_back({run, level});
        context.entries.push_back({run, -level});
      }
    }
    code.contexts.push_back(context);
  }
  return code;
}

inline const Code& code(Kind kind) {
  static const Code kCodes[3] = {makeCode(IntraLuma), makeCode(InterLuma), makeCode(Chroma)};
  return kCodes[kind];
}

#include "../../src/common/tables/scans.inc"

inline std::vector<int> scanOrder(bool field) {
  std::vector<int> order(64);
  for (int i = 0; i < 64; ++i) order[i] = field ? kFieldScan8x8_AVS[i] : kZigzagScan8x8[i];
  return order;
}

// The word stream, one bit at a time: bit index 31..0 of the current word, bit 31 first.
struct BitReader {
  const std::uint32_t* word;
  int bit;
  long wordsSeen = 1;  // how far the reads reached, counted from the first word

  int next() {
    const int value = int(word[0] >> bit & 1);
    if (--bit < 0) bit = 31, ++word, ++wordsSeen;
    return value;
  }
};

// An Exp-Golomb code number of order k, or nothing for a prefix of 31 - k zeros.
inline std::optional<std::uint32_t> readExpGolomb(BitReader& bits, int k) {
  int zeros = 0;
  while (bits.next() == 0)
    if (++zeros == 31 - k) return std::nullopt;
  std::uint32_t value = 1;
  for (int i = 0; i < zeros + k; ++i) value = value << 1 | std::uint32_t(bits.next());
  return value - (std::uint32_t(1) << k);
}

struct Decoded {
  int status;  // 0 or the not-in-table status
  std::int16_t block[64];
  std::uint32_t count;
  const std::uint32_t* word;
  int bit;
};

inline Decoded decode(Kind kind, const std::uint32_t* word, int bit, std::uint32_t scan) {
  const Code& code = model::avscoef::code(kind);
  BitReader bits{word, bit};
  Decoded out{0, {}, 0, word, bit};
  std::vector<long> levels, runs;
  int context = 0;
  long p = 0;
  for (;;) {
    const auto c = readExpGolomb(bits, code.contexts[context].k);
    if (!c) return {-74, {}, 0, word, bit};
    long run, level;
    if (*c < 59) {
      run = code.contexts[context].entries[*c].run;
      level = code.contexts[context].entries[*c].level;
      if (p + run > 63) break;
    } else {
      const auto e = readExpGolomb(bits, code.escapeOrder);
      if (!e) return {-74, {}, 0, word, bit};
      run = long((*c - 59) / 2);
      if (p + run > 63) break;
      const long magnitude = long(*e) + (run > code.largestRun(context) ? 1 : code.referenceLevel(context, int(run)));
      level = *c % 2 ? -magnitude : magnitude;
    }
    levels.push_back(level), runs.push_back(run);
    p += run + 1;
    if (std::labs(level) > code.contexts[context].bound) context = code.contextOf(std::labs(level));
  }
  const std::vector<int> order = scanOrder(scan & 1);
  long s = -1;
  for (std::size_t i = levels.size(); i-- > 0;) {
    s += runs[i] + 1;
    out.block[order[s]] = std::int16_t(std::uint16_t(std::uint64_t(levels[i]) & 0xffff));
  }
  out.count = scan != 0 ? 63 : std::uint32_t(p);
  out.word = bits.word, out.bit = bits.bit;
  return out;
}

// The bits of a stream, written most significant first into words.
struct BitWriter {
  std::vector<std::uint32_t> words;
  long bits = 0;

  void put(std::uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (bits % 32 == 0) words.push_back(0);
      words.back() |= std::uint32_t(value >> i & 1) << (31 - bits % 32);
      ++bits;
    }
  }
  void putExpGolomb(std::uint64_t number, int k) {
    const std::uint64_t value = number + (std::uint64_t(1) << k);
    int length = 0;
    while (value >> length) ++length;
    put(0, length - 1 - k);
    put(value, length);
  }
};

// Codes a block (raster order) as the standard's encoder would, escapes only where the table has no
// code; levels must be within the 16-bit range.
inline void encode(Kind kind, const std::int16_t* block, bool field, BitWriter& out) {
  const Code& code = model::avscoef::code(kind);
  const std::vector<int> order = scanOrder(field);
  std::vector<int> at;  // scan positions coded, highest first
  for (int s = 63; s >= 0; --s)
    if (block[order[s]] != 0) at.push_back(s);
  int context = 0;
  for (std::size_t i = 0; i < at.size(); ++i) {
    const int level = block[order[at[i]]], run = at[i] - (i + 1 < at.size() ? at[i + 1] : -1) - 1;
    const Context& c = code.contexts[context];
    int number = -1;
    for (int n = 0; n < 59; ++n)
      if (c.entries[n].run == run && c.entries[n].level == level) number = n;
    if (number >= 0) {
      out.putExpGolomb(std::uint64_t(number), c.k);
    } else {
      const int base = run > code.largestRun(context) ? 1 : code.referenceLevel(context, run);
      if (std::abs(level) < base) std::abort();                          // the table lacks a code that it should have
      out.putExpGolomb(std::uint64_t(59 + 2 * run + (level > 0)), c.k);  // odd codes are negative
      out.putExpGolomb(std::uint64_t(std::abs(level) - base), code.escapeOrder);
    }
    if (std::abs(level) > c.bound) context = code.contextOf(std::abs(level));
  }
  const Context& c = code.contexts[context];
  for (int n = 0; n < 59; ++n)
    if (c.entries[n].run == 64) out.putExpGolomb(std::uint64_t(n), c.k);
}

}  // namespace model::avscoef
