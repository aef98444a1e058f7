// AVS coefficient decoding (AVS Part 2, GB/T 20090.2): the context-adaptive 2D-VLC of 8x8 blocks.
// Each code number is an Exp-Golomb code of its context's order; below 59 it names a (run, level)
// symbol of the context's table, from 59 on it is an escape whose level follows as a second code.
// Larger levels move the decoder to higher contexts. The symbols come from the highest frequency
// down, so they are buffered and placed once the end of the block is known.
//
// Reading is serial: scalar code, with the position in registers. A code of at most the kind's quick
// bits (10 for luma, 12 for chroma), the usual kind, takes one look-up of the next quick bits, which
// also decodes the code after it where that one ends within them and names the context that follows;
// a longer one or an escape takes its length from that look-up, its code number from one shift of a
// window, and an escape's level from a second look-up of the 8 bits after it where they hold its code.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/bits.h"
#include "common/simd.h"
#include "common/tables.h"
#include "frame/export.h"

namespace oxavc {
namespace {

#include "avs/tables/coefficients.inc"

// Code numbers from here on are escapes: run (c - 59) / 2, the level negative for odd c (59 itself).
constexpr u32 kFirstEscape = 59;
constexpr int kMostContexts = 7;
// Magnitudes at or above this one all name the last context of every block kind.
constexpr u32 kTopMagnitude = 11;

struct Symbol {
  u8 run;  // 64 for the end of the block, which passes every position
  i8 level;
  u8 next;  // the context that follows this symbol
};

// One or two symbols found by a code's first quick bits (10 for luma, 12 for chroma): the first
// symbol's code, and the second's where it ends within those bits too. Packed so that each field is
// one shift or one mask away, the steps and levels each a byte or a word of their own: bits 0-3 the
// length of both codes (0 for an escape or a longer code), clear bits 4-5 so that the entry serves as
// the window's shift count, bits 8-11 the first code's length, the three bits from quick bits + 3 the
// context that follows them (the byte offset of its rows), byte 3 the step of both to the next position
// (the runs + 1 each), byte 4 the first symbol's step (its run + 1, 65 for the end of the block), byte
// 5 the second level (0 for one symbol) and bytes 6-7 the first. For luma, ten bits hold two codes
// where nine hold one often enough to pay for the larger tables (56 KiB) on a stream of usual blocks,
// and eleven do not pay; chroma, whose contexts of order 0 have codes of 7 to 11 bits, gains from
// twelve what a table of 160 KiB costs.
using QuickSymbol = u64;
constexpr int kMostQuickBits = 12;
constexpr int kStepByte = 3, kFirstStepByte = 4, kSecondLevelByte = 5, kFirstLevelByte = 6;
static_assert(kMostQuickBits + 3 + 3 <= 8 * kStepByte, "the context lies below the steps");
constexpr QuickSymbol quickSymbol(int bits, int length, int firstLength, int next, int firstStep, int step,
                                  int firstLevel, int secondLevel) {
  return u64(length) | u64(firstLength) << 8 | u64(next) << (bits + 3) | u64(u8(step)) << 8 * kStepByte |
         u64(u8(firstStep)) << 8 * kFirstStepByte | u64(u8(secondLevel)) << 8 * kSecondLevelByte |
         u64(u16(firstLevel)) << 8 * kFirstLevelByte;
}
constexpr int quickLength(QuickSymbol s) { return int(s & 15); }
constexpr int quickShift(QuickSymbol s) { return int(s & 63); }
constexpr int quickFirstLength(QuickSymbol s) { return int(s >> 8 & 15); }
template <int Bits>
constexpr u64 quickRowOffset(QuickSymbol s) {
  return s & u64(7) << (Bits + 3);
}
constexpr u32 quickStep(QuickSymbol s) { return u32(s) >> 8 * kStepByte; }
constexpr u32 quickFirstStep(QuickSymbol s) { return u32(s >> 8 * kFirstStepByte & 0xFF); }
constexpr i16 quickSecondLevel(QuickSymbol s) { return i8(s >> 8 * kSecondLevelByte); }
constexpr i16 quickFirstLevel(QuickSymbol s) { return i16(s >> 8 * kFirstLevelByte); }
constexpr QuickSymbol withoutSecond(QuickSymbol s) { return s & ~(u64(0xFF) << 8 * kSecondLevelByte); }
// The entry of a code that the quick bits do not hold whole, or of an escape: length 0, and in the
// fields of the steps the code's length, as its prefix in those bits tells (0 where they are all
// zeros), and 2^k, which Exp-Golomb adds to the code number.
constexpr QuickSymbol quickLonger(int length, int k) {
  return u64(length) << 8 * kFirstStepByte | u64(1 << k) << 8 * kStepByte;
}
constexpr int longerLength(QuickSymbol s) { return int(quickFirstStep(s)); }
constexpr u32 longerBias(QuickSymbol s) { return quickStep(s); }

// The decode tables of one block kind, derived from its lists.
template <int QuickBits, int Contexts>
struct CoefficientCode {
  static constexpr int quickBits = QuickBits;
  std::array<std::array<Symbol, 64>, kMostContexts> symbols{};
  // Added to an escape's second code number by run: the context's reference level, 1 + the largest
  // magnitude that its table codes with that run, or 1 for runs above its largest.
  std::array<std::array<u8, 64>, kMostContexts> escapeBase{};
  std::array<u8, kMostContexts> order{};  // Exp-Golomb order of the code numbers
  std::array<u8, kMostContexts> largestRun{};
  std::array<u8, kTopMagnitude + 1> contextOf{};  // entered by min(magnitude, 11)
  int escapeOrder = 0;
  bool wellFormed = true;
  // By the 8 bits after an escape's first code: the length of the level's code where they hold it,
  // and its number above that (length | number << 4); 0 where they do not hold it.
  std::array<u16, 256> escapeLevel{};
  // The first look-up: by the next quick bits, the symbol of every code that they hold.
  std::array<QuickSymbol, (1 << QuickBits) * Contexts> quick{};
};

// The contexts of a block kind: the largest magnitude that keeps each one, and its order.
struct ContextRows {
  int count;
  std::array<u32, kMostContexts> bound;
  std::array<u8, kMostContexts> order;
  int escapeOrder;
};

// The length of an Exp-Golomb code of order k: of the one whose prefix has `zeros` zeros, of the one
// at the top of a window that holds its prefix, and of code number `number`.
constexpr int prefixedLength(int zeros, int k) { return 2 * zeros + k + 1; }
constexpr int codeLength(u64 window, int k) { return prefixedLength(std::countl_zero(window), k); }
constexpr int numberLength(u32 number, int k) {
  return prefixedLength(int(std::bit_width(number + (1u << k))) - 1 - k, k);
}

// The code number of order k at the top of a window whose first `valid` bits (at most 32) are the
// stream's: its length, or 0 where those bits do not hold the whole code.
constexpr int codeAt(u64 window, int k, int valid, u32& number) {
  const int length = codeLength(window, k);
  if (length > valid) return 0;
  number = u32(window >> (64 - length)) - (u32(1) << k);
  return length;
}

template <int QuickBits, int Contexts>
constexpr CoefficientCode<QuickBits, Contexts> deriveCode(const char* const* lists, const ContextRows& rows) {
  static_assert(QuickBits <= kMostQuickBits);
  CoefficientCode<QuickBits, Contexts> code{};
  code.escapeOrder = rows.escapeOrder;
  code.wellFormed = rows.count == Contexts;
  const int bits = QuickBits;
  for (u32 m = 1; m <= kTopMagnitude; ++m) {
    int c = 0;
    while (c < rows.count - 1 && rows.bound[c] < m) ++c;
    code.contextOf[m] = u8(c);
  }
  for (int c = 0; c < rows.count; ++c) {
    code.order[c] = rows.order[c];
    std::array<int, 64> reference{};
    u32 number = 0;
    for (const char* at = lists[c]; *at != 0;) {
      if (*at == ' ') {
        ++at;
        continue;
      }
      if (*at == 'E') {  // "EOB"
        code.symbols[c][number++] = Symbol{64, 0, u8(c)};
        at += 3;
        continue;
      }
      int run = 0, level = 0;
      while (*at != '/') run = 10 * run + (*at++ - '0');
      for (++at; *at >= '0' && *at <= '9';) level = 10 * level + (*at++ - '0');
      const u8 next = std::max(u8(c), code.contextOf[std::min<u32>(u32(level), kTopMagnitude)]);
      code.symbols[c][number++] = Symbol{u8(run), i8(level), next};
      code.symbols[c][number++] = Symbol{u8(run), i8(-level), next};
      reference[run] = std::max(reference[run], level + 1);
      code.largestRun[c] = std::max(code.largestRun[c], u8(run));
    }
    code.wellFormed = code.wellFormed && number == kFirstEscape;  // 29 pairs and the end of the block
    for (int run = 0; run < 64; ++run) code.escapeBase[c][run] = u8(run > code.largestRun[c] ? 1 : reference[run]);
  }
  // The entries are filled by ranges, for their prefix, then for a first code and a second one, so
  // that the twelve bits of chroma stay within the steps that a compiler evaluates at compile time.
  for (int c = 0; c < rows.count; ++c) {
    QuickSymbol* const row = code.quick.data() + (c << bits);
    const int k = code.order[c];
    // By the zeros in front: a code that the quick bits do not hold whole, or an escape (all zeros
    // keep entry 0).
    for (int zeros = 0; zeros < bits; ++zeros)
      std::fill(row + (1 << (bits - 1 - zeros)), row + (1 << (bits - zeros)), quickLonger(prefixedLength(zeros, k), k));
    // Each symbol's code that they hold, alone and then with each code after it that they hold too.
    for (u32 number = 0; number < kFirstEscape; ++number) {
      const int length = numberLength(number, k);
      if (length > bits) continue;
      const Symbol symbol = code.symbols[c][number];
      QuickSymbol* const from = row + ((number + (1u << k)) << (bits - length));
      std::fill(from, from + (1 << (bits - length)),
                quickSymbol(bits, length, length, symbol.next, symbol.run + 1, symbol.run + 1, symbol.level, 0));
      if (symbol.run == 64) continue;
      const int after = code.order[symbol.next];
      for (u32 second = 0; second < kFirstEscape; ++second) {
        const u32 secondValue = second + (1u << after);
        const int more = numberLength(second, after), left = bits - length - more;
        if (left < 0) continue;
        const Symbol next = code.symbols[symbol.next][second];
        std::fill(from + (secondValue << left), from + ((secondValue + 1) << left),
                  quickSymbol(bits, length + more, length, next.next, symbol.run + 1, symbol.run + next.run + 2,
                              symbol.level, next.level));
      }
    }
  }
  for (u32 ahead = 1; ahead < 256; ++ahead) {
    u32 number = 0;
    const int length = codeAt(u64(ahead) << 56, rows.escapeOrder, 8, number);
    code.escapeLevel[ahead] = u16(length == 0 ? 0 : length | number << 4);
  }
  return code;
}

constexpr auto kIntraLuma =
    deriveCode<10, 7>(kIntraLumaLists, {7, {0, 1, 2, 4, 7, 10, 65535}, {2, 2, 2, 2, 2, 2, 2}, 1});
constexpr auto kInterLuma =
    deriveCode<10, 7>(kInterLumaLists, {7, {0, 1, 2, 3, 6, 9, 65535}, {3, 2, 2, 2, 2, 2, 2}, 0});
constexpr auto kChroma = deriveCode<12, 5>(kChromaLists, {5, {0, 1, 2, 4, 65535}, {2, 0, 1, 1, 0}, 0});

static_assert(kIntraLuma.wellFormed && kInterLuma.wellFormed && kChroma.wellFormed);
// The run thresholds of the standard follow from the lists.
static_assert(kIntraLuma.largestRun == std::array<u8, 7>{22, 14, 9, 6, 4, 2, 1});
static_assert(kInterLuma.largestRun == std::array<u8, 7>{25, 18, 13, 9, 6, 4, 3});
static_assert(kChroma.largestRun == std::array<u8, 7>{24, 19, 10, 7, 4, 0, 0});
static_assert(kIntraLuma.escapeBase[0][0] == 4 && kIntraLuma.escapeBase[0][22] == 2 &&
              kIntraLuma.escapeBase[6][0] == 27);

// One Exp-Golomb code number of order k (0..3). A prefix of 31 - k zeros or more starts no code that
// the 32-bit read can hold: false, and the position is of no further use.
inline bool readCodeNumber(WordBits& bits, int k, u32& number) {
  const u32 ahead = bits.peek(32);
  const int zeros = std::countl_zero(ahead | 1);  // 31 for 32 zeros: refused all the same
  if (zeros > 30 - k) [[unlikely]]
    return false;
  const int length = prefixedLength(zeros, k);
  if (length <= 32) [[likely]] {
    number = (ahead >> (32 - length)) - (u32(1) << k);
    bits.skip(length);
  } else {
    bits.skip(zeros);
    number = bits.read(zeros + k + 1) - (u32(1) << k);
  }
  return true;
}

// The symbols of a block as read: one record for each look-up or longer code, an entry of the quick
// table (or one of the same form for a longer code: one symbol, and the first step its run + 1). The
// position before a record's first symbol is the sum of the steps before it, so the placing finds it
// by adding and the reading stores nothing else. A record of one symbol places its second level, 0, at
// the next record's position before that record places its own, or at scan position 0 for the last
// record before its own symbol, which alone can land there.
struct Records {
  QuickSymbol entries[65];
};

template <const auto& Code>
inline int readSymbols(WordBits& bits, Records& out, int& records) {
  constexpr int kBits = Code.quickBits;
  constexpr int kQuickCodes = 33 / kBits;        // look-ups that one window always holds
  constexpr int kMostLookUps = kQuickCodes + 2;  // and that it may hold
  const QuickSymbol* const first = Code.quick.data();
  const QuickSymbol* row = first;  // the current context's quick entries
  u32 next = 0;
  std::size_t n = 0;
  for (;;) {
    // Look-ups of one or two short codes each from one window of 33 + bit bits: three, and two more
    // while the bits ahead of them lie within the position's word and the next, so that the position
    // moves by 32 + bit at most. It moves once for them all, and the chain from one look-up to the
    // next is two shifts and a load, the next context's row following from the entry beside them.
    u64 window = bits.window();
    int used = 0;
    QuickSymbol longer = 0;
    bool quick = true;
#pragma GCC unroll 5
    for (int i = 0; i < kMostLookUps; ++i) {
      if (i >= kQuickCodes && used > 32 - kBits + bits.bit()) break;
      const QuickSymbol symbol = row[window >> (64 - kBits)];
      const int length = quickLength(symbol);
      if (length == 0) {
        longer = symbol, quick = false;
        break;
      }
      window <<= quickShift(symbol), used += length;
      out.entries[n] = symbol;
      const u32 at = next;
      next += quickStep(symbol);
      if (next > 64) {
        // The first symbol or the second passes the last position: the block ends with it.
        if (at + quickFirstStep(symbol) > 64) {
          used -= length - quickFirstLength(symbol), next = at;
        } else {
          out.entries[n++] = withoutSecond(symbol), next = at + quickFirstStep(symbol);
        }
        bits.skip(used);
        records = int(n);
        return int(next);
      }
      ++n;
      row = reinterpret_cast<const QuickSymbol*>(reinterpret_cast<const char*>(first) + quickRowOffset<kBits>(symbol));
    }
    bits.skip(used);
    if (quick) continue;
    const int context = int(row - first) >> kBits;
    // A longer code or an escape: both of an escape's codes from one window where it holds them.
    const u64 ahead = bits.window();
    u32 number, value = 0;
    // Its length from the look-up's entry (at most 25, so the 8 bits after it lie within the window),
    // and an escape's level from a second look-up.
    if (const int length = longerLength(longer); length != 0) [[likely]] {
      number = u32(ahead >> (64 - length)) - longerBias(longer);
      int more = 0;
      if (number >= kFirstEscape) {
        const u32 level = Code.escapeLevel[(ahead << length) >> 56];
        more = int(level & 15), value = level >> 4;
        if (more == 0) more = codeAt(ahead << length, Code.escapeOrder, 32 - length, value);
      }
      bits.skip(length + more);
      if (number >= kFirstEscape && more == 0 && !readCodeNumber(bits, Code.escapeOrder, value)) return -1;
    } else if (!readCodeNumber(bits, Code.order[context], number) ||
               (number >= kFirstEscape && !readCodeNumber(bits, Code.escapeOrder, value))) {
      return -1;
    }
    u32 run, nextContext;
    i16 level;
    if (number < kFirstEscape) {
      const Symbol symbol = Code.symbols[context][number];
      run = symbol.run;
      if (next + run > 63) break;
      level = symbol.level;
      nextContext = symbol.next;
    } else {
      run = (number - kFirstEscape) >> 1;
      if (next + run > 63) break;
      // Levels keep their low 16 bits; the magnitude picks the context in full.
      const u32 magnitude = value + Code.escapeBase[context][run];
      level = i16(u16(number & 1 ? 0 - magnitude : magnitude));
      nextContext = std::max<u32>(u32(context), Code.contextOf[std::min(magnitude, kTopMagnitude)]);
    }
    out.entries[n++] = quickSymbol(kBits, 0, 0, 0, int(run + 1), int(run + 1), level, 0);
    next += run + 1;
    row = first + (nextContext << kBits);
  }
  records = int(n);
  return int(next);
}

// A scan order from its last position down, and position 0 once more after them: entry 64 - end + at
// is the scan position end - 1 - at, and entry 64 the one where a block's last record places a second
// level of 0.
constexpr std::array<u8, 65> fromLastPosition(const u8* order) {
  std::array<u8, 65> reversed{};
  for (int i = 0; i < 64; ++i) reversed[std::size_t(i)] = order[63 - i];
  reversed[64] = order[0];
  return reversed;
}
constexpr std::array<u8, 65> kZigzagFromLast = fromLastPosition(kZigzagScan8x8);
constexpr std::array<u8, 65> kFieldFromLast = fromLastPosition(kFieldScan8x8_AVS);

template <const auto& Code>
PrimStatus decodeBlock(u32** ppBitStream, i32* pOffset, u32* pCount, i16* pBlock, u32 scan) {
  if (ppBitStream == nullptr || *ppBitStream == nullptr || anyNull(pOffset, pCount, pBlock)) return StatusNullPointer;
  WordBits bits(*ppBitStream, *pOffset & 31);
  // Eight stores, issued while the first look-ups wait on their loads: a zero the compiler cannot see
  // keeps them from becoming a call to memset.
  const Vec zero = inRegister(_mm_setzero_si128());
  for (int i = 0; i < 64; i += 8) store<16>(pBlock + i, zero);
  Records read;
  int records = 0;
  const int end = readSymbols<Code>(bits, read, records);
  if (end < 0) {
    *pCount = 0;
    return StatusCodeNotInTable;
  }
  bits.store(ppBitStream, pOffset);
  *pCount = scan != 0 ? 63 : u32(end);
  // Each record's first symbol lands at scan position end - 1 - the sum of the steps before it. A record
  // is read whole: the store that wrote it forwards to a load of its own size, not to loads of its
  // fields.
  const u8* at = (scan & 1 ? kFieldFromLast : kZigzagFromLast).data() + 64 - end;
  for (int i = 0; i < records; ++i) {
    const QuickSymbol record = read.entries[i];
    pBlock[at[quickFirstStep(record)]] = quickSecondLevel(record);
    pBlock[at[0]] = quickFirstLevel(record);
    at += quickStep(record);
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDecodeLumaBlockIntra_AVS_1u16s, decodeBlock<kIntraLuma>)
OXAVC_EXPORT(oxaiDecodeLumaBlockInter_AVS_1u16s, decodeBlock<kInterLuma>)
OXAVC_EXPORT(oxaiDecodeChromaBlock_AVS_1u16s, decodeBlock<kChroma>)

}  // namespace oxavc
