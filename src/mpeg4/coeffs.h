// What the H.261, H.263 and MPEG-4 coefficient coders share: the rows of their code tables, the
// look-ups built from them at compile time, the decode and encode walks, and the scan orders.
//
// The walks are scalar: each code's position depends on the one before it. A decode takes one look-up
// per code; an encode one look-up per (LAST, RUN, LEVEL).
#pragma once

#include <algorithm>
#include <array>

#include "common/base.h"
#include "common/byte_bits.h"
#include "common/simd.h"
#include "common/tables.h"

namespace oxavc {

// Rows of run-level code tables as the standards print them; a code excludes its sign bit.
struct Code {
  u32 bits;
  i32 length;
};
struct RunLevelCode {
  i32 run;
  i32 level;
  Code code;
};
struct LastRunLevelCode {
  i32 last;
  i32 run;
  i32 level;
  Code code;
};

constexpr i32 lastOf(const RunLevelCode&) { return 0; }
constexpr i32 lastOf(const LastRunLevelCode& row) { return row.last; }

// Scan order: position p is buffer index p.
inline constexpr std::array<u8, 64> kRasterScan8x8 = [] {
  std::array<u8, 64> table{};
  for (int p = 0; p < 64; ++p) table[std::size_t(p)] = u8(p);
  return table;
}();

// The magnitude of a coefficient as unsigned, so that -32768 gives 32768 and never a negative index.
constexpr u32 magnitudeOf(i16 c) { return c < 0 ? u32(-i32(c)) : u32(c); }

// The H.261 and H.263 inverse quantisation of a level (H.261 6.2.4, H.263 6.2.1): |c| = 2 QP |L| + QP,
// less 1 where QP is even, with the sign of L. Levels reach 12 bits, so the product stays inside i32.
constexpr i32 dequantiseUnclippedH263(i32 level, i32 qp) {
  const i32 magnitude = 2 * qp * (level < 0 ? -level : level) + ((qp - 1) | 1);
  return level < 0 ? -magnitude : magnitude;
}
// The same clipped to -2048..2047.
constexpr i16 dequantiseH263(i32 level, i32 qp) {
  return i16(clampTo(dequantiseUnclippedH263(level, qp), -2048, 2047));
}

// The first checks of every reader: null pointers, then the bit count.
inline PrimStatus checkReader(u8** ppBitStream, const i32* pBitOffset, const void* pCoef, const void* pOut) {
  if (anyNull(ppBitStream, pBitOffset) || anyNull(*ppBitStream, pCoef, pOut)) return StatusNullPointer;
  if (u32(*pBitOffset) > 7) return StatusBadBitIndex;
  return StatusOk;
}

inline void zeroBlock(i16* block) {
  for (int i = 0; i < 64; i += 8) store<16>(block + i, Vec{});
}

// The 8-bit intra DC of H.261 and H.263 (H.261 Table 6, H.263 Table 15): 1..254, 255 standing for 128;
// 0 and 128 are invalid.
constexpr bool validDC(u32 code) { return (code & 127) != 0; }
constexpr i16 dcLevel(u32 code) { return i16(code == 255 ? 128 : code); }
constexpr u32 dcCode(i16 dc) { return dc == 128 ? 255 : u32(dc) & 0xFF; }

// Decoding. A look-ahead v of `bits` bits holds every code with its sign. Codes with few leading zeros
// are short, so v is looked up at three resolutions: v >= first[k] by v >> shift[k], each fine enough
// for the codes that start in its range. Below first[2] no code starts; escapes are tested before.
struct LookAheadLayout {
  int bits;
  u32 first[3];
  int shift[3];

  constexpr int offset(int k) const {
    int start = 0;
    u32 top = u32(1) << bits;
    for (int j = 0; j < k; ++j) start += int(top >> shift[j]) - int(first[j] >> shift[j]), top = first[j];
    return start - int(first[k] >> shift[k]);
  }
  constexpr int size() const { return offset(2) + int(first[1] >> shift[2]); }
  constexpr int section(u32 v) const { return v >= first[0] ? 0 : v >= first[1] ? 1 : 2; }
  constexpr int index(u32 v) const {
    return v >= first[0]   ? int(v >> shift[0]) + offset(0)
           : v >= first[1] ? int(v >> shift[1]) + offset(1)
                           : int(v >> shift[2]) + offset(2);
  }
};

enum : u8 { kCodeMore, kCodeLast, kCodeEnd };  // a coefficient, the last coefficient, end of block

struct DecodeEntry {
  u8 run;
  u8 level;   // magnitude
  u8 length;  // bits with the sign; 0 where no code starts
  u8 kind;
};

// Not constexpr: a table built in a constant expression that calls it fails to compile.
inline void tableFault(const char*) {}

template <LookAheadLayout Layout>
struct DecodeTable {
  std::array<DecodeEntry, std::size_t(Layout.size())> entries{};

  constexpr void place(Code code, DecodeEntry entry) {
    const u32 first = code.bits << (Layout.bits - code.length), end = (code.bits + 1) << (Layout.bits - code.length);
    for (u32 v = first; v < end; v += u32(1) << Layout.shift[Layout.section(v)]) {
      if (v < Layout.first[2] || code.length > Layout.bits - Layout.shift[Layout.section(v)])
        tableFault("a code lies outside the ranges that resolve it");
      DecodeEntry& slot = entries[std::size_t(Layout.index(v))];
      if (slot.length) tableFault("two codes share a look-ahead");
      slot = entry;
    }
  }
  template <class Rows>
  constexpr void placeRows(const Rows& rows) {
    for (const auto& row : rows)
      place(row.code, {u8(row.run), u8(row.level), u8(row.code.length + 1), lastOf(row) ? kCodeLast : kCodeMore});
  }
  // Every look-ahead from first[2] up that is no escape starts a code.
  template <class IsEscape>
  constexpr void checkFull(IsEscape isEscape) const {
    for (u32 v = Layout.first[2]; v < u32(1) << Layout.bits; ++v)
      if (!isEscape(v) && !entries[std::size_t(Layout.index(v))].length) tableFault("a look-ahead has no code");
  }
  const DecodeEntry& operator[](u32 v) const { return entries[std::size_t(Layout.index(v))]; }
};

// The TCOEF codes of H.263 (Table 16, Annex I Table I.2) and MPEG-4 (Tables B-16, B-17): the longest
// has 12 bits and a sign, the escape 0000011 takes the look-aheads 192 to 255 of 13 bits, and below 16
// no code starts.
inline constexpr u32 kTcoefEscapeCode = 0b0000011;
inline constexpr LookAheadLayout kLayoutTcoef{13, {1024, 256, 16}, {6, 3, 1}};
constexpr bool isTcoefEscape(u32 v) { return (v >> 6) == kTcoefEscapeCode; }

template <const auto& Rows>
inline constexpr DecodeTable<kLayoutTcoef> kTcoefDecodeTable = [] {
  DecodeTable<kLayoutTcoef> table;
  table.placeRows(Rows);
  table.checkFull(isTcoefEscape);
  return table;
}();

struct RunLevel {
  bool last;
  int run;
  i32 level;
};

// Decodes codes after scan position p until the last coefficient or the end of block, passing each
// (position, level) to store. Syntax gives the layout, the table and the escape. On success the reader
// stands after the last code and *last receives the last position stored; a stream error leaves the
// reader where it stopped and *last at the last position stored.
template <class Syntax, class Store>
PrimStatus decodeRunLevels(ByteBits& bits, int p, i32* last, Store&& store) {
  for (;;) {
    const u32 v = bits.peek(Syntax::kLayout.bits);
    RunLevel code;
    if (Syntax::isEscape(v)) {
      if (!Syntax::readEscape(bits, code)) break;
    } else {
      if (v < Syntax::kLayout.first[2]) break;
      const DecodeEntry entry = Syntax::kTable[v];
      bits.skip(entry.length);
      if (entry.kind == kCodeEnd) {
        *last = p;
        return StatusOk;
      }
      const bool negative = v >> (Syntax::kLayout.bits - entry.length) & 1;
      code = {entry.kind == kCodeLast, entry.run, negative ? -i32(entry.level) : i32(entry.level)};
    }
    if (p + code.run + 1 > 63) {
      // A syntax that declares kReportsRunOverflow (MPEG-4) reports the position the run reaches;
      // the others report the last position stored.
      if constexpr (requires { Syntax::kReportsRunOverflow; }) p += code.run + 1;
      break;
    }
    p += code.run + 1;
    store(p, code.level);
    if (code.last) {
      *last = p;
      return StatusOk;
    }
  }
  *last = p;
  return StatusStreamSyntax;
}

// Encoding: the code word of each (LAST, RUN, |LEVEL|) that a table holds, with a zero sign bit.
struct EncodeEntry {
  u16 code;
  u8 length;  // 0: no code word
};

template <class Rows>
constexpr int mostOf(const Rows& rows, bool run) {
  int most = 0;
  for (const auto& row : rows) most = std::max(most, run ? row.run : row.level);
  return most;
}

template <int Runs, int Levels>
struct EncodeTable {
  std::array<std::array<std::array<EncodeEntry, Levels + 1>, Runs + 1>, 2> entries{};

  template <class Rows, class Skip>
  constexpr EncodeTable(const Rows& rows, Skip skip) {
    for (const auto& row : rows)
      if (!skip(row))
        entries[std::size_t(lastOf(row))][std::size_t(row.run)][std::size_t(row.level)] = {u16(row.code.bits << 1),
                                                                                           u8(row.code.length + 1)};
  }
  // Writes the code word of (last, run, c) and returns true, or returns false where there is none.
  bool put(ByteBitWriter& out, bool last, u32 run, i16 c) const {
    const u32 magnitude = magnitudeOf(c);
    if (run > u32(Runs) || magnitude > u32(Levels)) return false;
    const EncodeEntry entry = entries[last][run][magnitude];
    if (!entry.length) return false;
    out.put(entry.code | u32(c < 0), entry.length);
    return true;
  }
};

// Codes the non-zero coefficients from scan position q until `coded` reaches count, RUN starting at
// run; put(last, run, c) writes one.
template <class Put>
void encodeRunLevels(const i16* block, const u8* order, int q, u32 run, i32 coded, i32 count, Put&& put) {
  for (; q < 64 && coded < count; ++q) {
    const i16 c = block[order[q]];
    if (!c) {
      ++run;
      continue;
    }
    ++coded;
    put(coded == count, run, c);
    run = 0;
  }
}

}  // namespace oxavc
