// AVS coefficient decoding (AVS Part 2, GB/T 20090.2): the context-adaptive 2D-VLC of 8x8 blocks.
// Each code number is an Exp-Golomb code of its context's order; below 59 it names a (run, level)
// symbol of the context's table, from 59 on it is an escape whose level follows as a second code.
// Larger levels move the decoder to higher contexts. The symbols come from the highest frequency
// down, so they are buffered and placed once the end of the block is known.
//
// Reading is serial: scalar code, with the position in registers. A code of at most 9 (or 10) bits,
// the usual kind, takes one look-up of the next 9 (10) bits, which also names the next context; a
// longer one or an escape takes one bit scan for its prefix and one look-up of its code number.
#include <algorithm>
#include <array>
#include <bit>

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

// A symbol found by its code's first 9 or 10 bits (the kind's quick bits), packed so that the next
// look-up's row is one shift away: bits 0-3 the code's length (0 for an escape or a longer code), 4-10
// the run, 11-18 the level, and from bit 19 on the first index of the next context's row, the context
// shifted by the quick bits. Ten bits pay where an order is odd, and so are the codes' lengths.
using QuickSymbol = u32;
constexpr int kMostQuickBits = 10;
constexpr QuickSymbol quickSymbol(int length, int run, int level, u32 row) {
  return u32(length) | u32(run) << 4 | (u32(level) & 0xFF) << 11 | row << 19;
}
constexpr int quickLength(QuickSymbol s) { return int(s & 15); }
constexpr u32 quickRun(QuickSymbol s) { return s >> 4 & 127; }
constexpr i16 quickLevel(QuickSymbol s) { return i8(u8(s >> 11)); }
constexpr u32 quickRow(QuickSymbol s) { return s >> 19; }

// The decode tables of one block kind, derived from its lists.
struct CoefficientCode {
  std::array<std::array<Symbol, 64>, kMostContexts> symbols{};
  // Added to an escape's second code number by run: the context's reference level, 1 + the largest
  // magnitude that its table codes with that run, or 1 for runs above its largest.
  std::array<std::array<u8, 64>, kMostContexts> escapeBase{};
  std::array<u8, kMostContexts> order{};  // Exp-Golomb order of the code numbers
  std::array<u8, kMostContexts> largestRun{};
  std::array<u8, kTopMagnitude + 1> contextOf{};  // entered by min(magnitude, 11)
  int escapeOrder = 0;
  bool wellFormed = true;
  int quickBits = 9;
  // The first look-up: by the next quick bits, the symbol of every code that they hold.
  std::array<QuickSymbol, (1 << kMostQuickBits) * kMostContexts> quick{};
};

// The contexts of a block kind: the largest magnitude that keeps each one, and its order.
struct ContextRows {
  int count;
  std::array<u32, kMostContexts> bound;
  std::array<u8, kMostContexts> order;
  int escapeOrder;
  int quickBits;
};

constexpr CoefficientCode deriveCode(const char* const* lists, const ContextRows& rows) {
  CoefficientCode code{};
  code.escapeOrder = rows.escapeOrder;
  code.quickBits = rows.quickBits;
  const int bits = rows.quickBits;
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
    for (u32 ahead = 1; ahead < 1u << bits; ++ahead) {
      const int zeros = std::countl_zero(u16(ahead << (16 - bits))), k = rows.order[c], length = 2 * zeros + k + 1;
      const u32 quick = length <= bits ? (ahead >> (bits - length)) - (u32(1) << k) : kFirstEscape;
      if (quick >= kFirstEscape) continue;
      const Symbol symbol = code.symbols[c][quick];
      code.quick[(c << bits) + ahead] = quickSymbol(length, symbol.run, symbol.level, u32(symbol.next) << bits);
    }
  }
  return code;
}

constexpr CoefficientCode kIntraLuma =
    deriveCode(kIntraLumaLists, {7, {0, 1, 2, 4, 7, 10, 65535}, {2, 2, 2, 2, 2, 2, 2}, 1, 9});
constexpr CoefficientCode kInterLuma =
    deriveCode(kInterLumaLists, {7, {0, 1, 2, 3, 6, 9, 65535}, {3, 2, 2, 2, 2, 2, 2}, 0, 10});
constexpr CoefficientCode kChroma = deriveCode(kChromaLists, {5, {0, 1, 2, 4, 65535}, {2, 0, 1, 1, 0}, 0, 9});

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
  const int length = 2 * zeros + k + 1;
  if (length <= 32) [[likely]] {
    number = (ahead >> (32 - length)) - (u32(1) << k);
    bits.skip(length);
  } else {
    bits.skip(zeros);
    number = bits.read(zeros + k + 1) - (u32(1) << k);
  }
  return true;
}

template <const CoefficientCode& Code>
inline int readSymbols(WordBits& bits, i16* levels, u8* starts, int& symbols) {
  constexpr int kQuickBits = Code.quickBits;
  constexpr int kQuickCodes = 33 / kQuickBits;  // codes that one window always holds
  u64 row = 0;                                  // the context << kQuickBits
  u32 next = 0;
  for (;;) {
    // Up to three short codes from one window of at least 33 bits: the position moves once for them
    // all, and the chain from one code to the next is a shift and a look-up.
    u64 window = bits.window();
    int used = 0;
    bool quick = true;
#pragma GCC unroll 3
    for (int i = 0; i < kQuickCodes; ++i) {
      const QuickSymbol symbol = Code.quick[row + (window >> (64 - kQuickBits))];
      const int length = quickLength(symbol);
      if (length == 0) {
        quick = false;
        break;
      }
      window <<= length, used += length;
      const u32 run = quickRun(symbol);
      if (next + run > 63) {
        bits.skip(used);
        return int(next);
      }
      levels[symbols] = quickLevel(symbol);
      starts[symbols++] = u8(next);
      next += run + 1;
      row = quickRow(symbol);
    }
    bits.skip(used);
    if (quick) continue;
    const int context = int(row >> kQuickBits);
    // A longer code or an escape.
    u32 number;
    if (!readCodeNumber(bits, Code.order[context], number)) return -1;
    if (number < kFirstEscape) {
      const Symbol symbol = Code.symbols[context][number];
      if (next + symbol.run > 63) return int(next);
      levels[symbols] = symbol.level;
      starts[symbols++] = u8(next);
      next += symbol.run + 1u;
      row = u32(symbol.next) << kQuickBits;
      continue;
    }
    u32 value;
    if (!readCodeNumber(bits, Code.escapeOrder, value)) return -1;
    const u32 run = (number - kFirstEscape) >> 1;
    if (next + run > 63) return int(next);
    // Levels keep their low 16 bits; the magnitude picks the context in full.
    const u32 magnitude = value + Code.escapeBase[context][run];
    levels[symbols] = i16(u16(number & 1 ? 0 - magnitude : magnitude));
    starts[symbols++] = u8(next);
    next += run + 1;
    row = std::max<u32>(u32(context), Code.contextOf[std::min(magnitude, kTopMagnitude)]) << kQuickBits;
  }
}

template <const CoefficientCode& Code>
PrimStatus decodeBlock(u32** ppBitStream, i32* pOffset, u32* pCount, i16* pBlock, u32 scan) {
  if (ppBitStream == nullptr || *ppBitStream == nullptr || anyNull(pOffset, pCount, pBlock)) return StatusNullPointer;
  WordBits bits(*ppBitStream, *pOffset & 31);
  i16 levels[64];
  u8 starts[64];
  int symbols = 0;
  const int end = readSymbols<Code>(bits, levels, starts, symbols);
  // Eight stores: a zero the compiler cannot see keeps them from becoming a call to memset.
  const Vec zero = inRegister(_mm_setzero_si128());
  for (int i = 0; i < 64; i += 8) store<16>(pBlock + i, zero);
  if (end < 0) {
    *pCount = 0;
    return StatusCodeNotInTable;
  }
  bits.store(ppBitStream, pOffset);
  *pCount = scan != 0 ? 63 : u32(end);
  const u8* order = scan & 1 ? kFieldScan8x8_AVS : kZigzagScan8x8;
  for (int i = 0; i < symbols; ++i) pBlock[order[end - 1 - starts[i]]] = levels[i];
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDecodeLumaBlockIntra_AVS_1u16s, decodeBlock<kIntraLuma>)
OXAVC_EXPORT(oxaiDecodeLumaBlockInter_AVS_1u16s, decodeBlock<kInterLuma>)
OXAVC_EXPORT(oxaiDecodeChromaBlock_AVS_1u16s, decodeBlock<kChroma>)

}  // namespace oxavc
