// MPEG-4 Part 2 texture coefficients (ISO/IEC 14496-2 6.3.8, 7.4.1; Tables B-16, B-17 and B-23):
// decoding with the three escape modes, decoding with inverse quantisation (7.4.4), encoding, and the
// reversible code read forwards and backwards, at a byte bit position.
//
// Scalar, as every coder of the directory: each code's position depends on the one before it. A
// forward decode takes one look-up per code (two for a reversible code longer than 8 bits).
#include <cstring>

#include "frame/export.h"
#include "mpeg4/coeffs.h"
#include "mpeg4/levels.h"
#include "mpeg4/quant_spec_mpeg4.h"

namespace oxavc {
namespace {

#include "mpeg4/tables/h263.inc"
#include "mpeg4/tables/mpeg4.inc"

// Table B-17, the inter table, is H.263 Table 16.
constexpr const auto& kTcoefInterCodesMPEG4 = kTcoefCodesH263;

// LMAX (Tables B-19, B-20): the largest LEVEL of each (LAST, RUN); RMAX (Tables B-21, B-22): the
// largest RUN of each (LAST, LEVEL). Derived from the rows, with the checks that make an escape's
// table code always exist.
struct EscapeLimits {
  u8 levels[2][64];  // LMAX by RUN
  u8 runs[2][32];    // RMAX by LEVEL
  u8 longestRun[2];

  template <class Rows>
  constexpr explicit EscapeLimits(const Rows& rows) : levels{}, runs{}, longestRun{} {
    for (const auto& row : rows) {
      levels[row.last][row.run] = std::max(levels[row.last][row.run], u8(row.level));
      runs[row.last][row.level] = std::max(runs[row.last][row.level], u8(row.run));
      longestRun[row.last] = std::max(longestRun[row.last], u8(row.run));
    }
    // Every level up to LMAX(LAST, RUN) has its row, and every run up to RMAX(LAST, LEVEL).
    const auto has = [&](int last, int run, int level) {
      int found = 0;
      for (const auto& row : rows) found += row.last == last && row.run == run && row.level == level;
      return found == 1;
    };
    for (int last = 0; last < 2; ++last) {
      for (int run = 0; run <= longestRun[last]; ++run)
        for (int level = 1; level <= levels[last][run]; ++level)
          if (!has(last, run, level)) tableFault("a level below LMAX has no row");
      for (int level = 1; level <= levels[last][0]; ++level)
        for (int run = 0; run <= runs[last][level]; ++run)
          if (!has(last, run, level)) tableFault("a run below RMAX has no row");
    }
  }
};

// Encoding tables and limits for a set of rows.
template <const auto& Rows>
constexpr EncodeTable<mostOf(Rows, true), mostOf(Rows, false)> kEncodeTable{
    Rows, [](const LastRunLevelCode&) { return false; }};
template <const auto& Rows>
constexpr EscapeLimits kLimits{Rows};

// The variable-length codes and their escape 0000011.
constexpr u32 kEscapeCode = kTcoefEscapeCode;
constexpr int kEscapeLength = 7;

template <const auto& Rows>
struct SyntaxMPEG4 {
  static constexpr const LookAheadLayout& kLayout = kLayoutTcoef;
  static constexpr const DecodeTable<kLayoutTcoef>& kTable = kTcoefDecodeTable<Rows>;
  static constexpr bool kReportsRunOverflow = true;
  static bool isEscape(u32 v) { return isTcoefEscape(v); }

  // The table code that the first and second escape modes carry; an escape there is an error.
  static bool readCode(ByteBits& bits, RunLevel& code) {
    const u32 v = bits.peek(kLayout.bits);
    if (isEscape(v) || v < kLayout.first[2]) return false;
    const DecodeEntry entry = kTable[v];
    bits.skip(entry.length);
    const i32 level = v >> (kLayout.bits - entry.length) & 1 ? -i32(entry.level) : i32(entry.level);
    code = {entry.kind == kCodeLast, entry.run, level};
    return true;
  }

  // 7.4.1.3: after 0, LEVEL grows by LMAX; after 10, RUN by RMAX + 1; after 11, LAST, RUN, a marker,
  // a 12-bit LEVEL and a marker (30 bits with the escape). In line, so that the reader's position
  // stays in registers through the decode loop.
  [[gnu::always_inline]] static bool readEscape(ByteBits& bits, RunLevel& code) {
    const u32 mode = bits.peek(kEscapeLength + 2) & 3;  // 0x first, 10 second, 11 third
    if (mode < 2) {
      bits.skip(kEscapeLength + 1);
      if (!readCode(bits, code)) return false;
      const i32 most = kLimits<Rows>.levels[code.last][code.run];
      code.level += code.level < 0 ? -most : most;
      return true;
    }
    bits.skip(kEscapeLength + 2);
    if (mode == 2) {
      if (!readCode(bits, code)) return false;
      code.run += kLimits<Rows>.runs[code.last][magnitudeOf(i16(code.level))] + 1;
      return true;
    }
    const u32 fixed = bits.read(21);
    const i32 level = i32(fixed << 19) >> 20;
    if ((fixed & 0x2001) != 0x2001 || level == 0 || level == -2048) return false;
    code = {(fixed >> 20) != 0, int(fixed >> 14 & 63), level};
    return true;
  }
};

// The reversible code (Table B-23) in two look-ups of a 16-bit look-ahead whose first bit is highest:
// its first 8 bits, then for the codes longer than 8 bits the next 7. A first-level entry of kind
// kCodeLink names a second-level table by its level field. Reversed, the code words are a prefix
// code too, and the same structure over the reversed code words serves the backward reader.
constexpr u8 kCodeLink = kCodeEnd + 1;

constexpr u32 reverseBits(u32 bits, int length) {
  u32 reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= (bits >> i & 1) << (length - 1 - i);
  return reversed;
}

template <const auto& Rows, bool Backward>
struct ReversibleTable {
  static constexpr Code codeOf(const LastRunLevelCode& row) {
    return Backward ? Code{reverseBits(row.code.bits, row.code.length), row.code.length} : row.code;
  }
  // The second-level tables: one for each first byte that a code of more than 8 bits starts with.
  static constexpr int kSecondTables = [] {
    bool used[256] = {};
    int count = 0;
    for (const auto& row : Rows) {
      const Code code = codeOf(row);
      if (code.length > 8 && !used[code.bits >> (code.length - 8)])
        used[code.bits >> (code.length - 8)] = true, ++count;
    }
    return count;
  }();

  std::array<DecodeEntry, 256> first{};
  std::array<std::array<DecodeEntry, 128>, kSecondTables> second{};

  constexpr ReversibleTable() {
    for (const auto& row : Rows) {
      const Code code = codeOf(row);
      const DecodeEntry entry{u8(row.run), u8(row.level), u8(code.length + 1), row.last ? kCodeLast : kCodeMore};
      // Forwards the escape takes what starts with 0000 (00001, and below it nothing); backwards what
      // ends with 0000.
      const u32 padded = code.bits << (16 - code.length);
      if (code.length > 15 || (Backward ? padded >> 12 == 0 : padded >> 11 <= 1))
        tableFault("a code word that the escape or its length would shadow");
      std::array<DecodeEntry, 128>* slots = nullptr;
      int free = 0;
      u32 start = 0;
      if (code.length <= 8) {
        free = 8 - code.length, start = code.bits << free;
      } else {
        DecodeEntry& link = first[code.bits >> (code.length - 8)];
        if (link.kind != kCodeLink) {
          if (link.length) tableFault("a code word is the prefix of another");
          int next = 0;
          for (const DecodeEntry& e : first) next += e.kind == kCodeLink;
          link = {0, u8(next), 1, kCodeLink};
        }
        slots = &second[link.level];
        free = 15 - code.length, start = (code.bits << free) & 127;
      }
      for (u32 k = 0; k < u32(1) << free; ++k) {
        DecodeEntry& slot = slots ? (*slots)[start + k] : first[start + k];
        if (slot.length) tableFault("a code word is the prefix of another");
        slot = entry;
      }
    }
  }

  // Length 0 where no code word starts.
  DecodeEntry operator[](u32 v) const {
    const DecodeEntry entry = first[v >> 8];
    return entry.kind == kCodeLink ? second[entry.level][v >> 1 & 127] : entry;
  }
};

template <const auto& Rows, bool Backward>
constexpr ReversibleTable<Rows, Backward> kReversibleTable{};

// The reversible escape (6.3.8, Table B-23): 00001, LAST, RUN (6 bits), a marker, |LEVEL| (11 bits),
// a marker, 0000 and the sign; 30 bits.
constexpr u32 kReversibleEscape = 0b00001;
constexpr int kReversibleEscapeLength = 30;

// Decodes reversible codes after scan position p until the code with LAST = 1, passing each
// (position, level) to store. On an error *last receives the last position stored, or the one that
// a run reached beyond 63.
template <const auto& Rows, class Store>
PrimStatus decodeReversible(ByteBits& bits, int p, i32* last, Store&& store) {
  constexpr const ReversibleTable<Rows, false>& table = kReversibleTable<Rows, false>;
  for (;;) {
    const u32 v = bits.peek(16);
    RunLevel code;
    if (v >> 11 == kReversibleEscape) {
      bits.skip(5);
      const u32 fixed = bits.read(kReversibleEscapeLength - 5);
      const u32 magnitude = fixed >> 6 & 2047;
      if ((fixed & 0x20020) != 0x20020 || (fixed & 31) > 1 || !magnitude) break;
      code = {(fixed >> 24) != 0, int(fixed >> 18 & 63), fixed & 1 ? -i32(magnitude) : i32(magnitude)};
    } else {
      const DecodeEntry entry = table[v];
      if (!entry.length) break;
      bits.skip(entry.length);
      code = {entry.kind == kCodeLast, entry.run, v >> (16 - entry.length) & 1 ? -i32(entry.level) : i32(entry.level)};
    }
    p += code.run + 1;
    if (p > 63) break;
    store(p, code.level);
    if (code.last) {
      *last = p;
      return StatusOk;
    }
  }
  *last = p;
  return StatusStreamSyntax;
}

// One reversible code word read backwards: what ends at the bit index `at` (the sign bit) counted from
// `base`. Reads the four bytes that end at the sign's byte, and for an escape the four before them:
// never more than four bytes before the code word's first bit.
struct BackwardCode {
  RunLevel code;
  int length;  // with the sign; 0 for no code word
};

template <const auto& Rows>
BackwardCode readBackward(const u8* base, i32 at) {
  const u8* byte = base + (at >> 3);
  const int drop = 8 - (at & 7);
  // Bit i of `before` is the (i + 1)-th bit before the sign.
  const u32 before = loadBigEndian32(byte - 3) >> drop;
  const bool negative = byte[0] >> (7 - (at & 7)) & 1;
  if (before & 15) {
    // The 15 bits before the sign reversed: the code word's last bit first.
    u32 v = before & 0xFFFF;
    v = (v >> 1 & 0x5555) | (v & 0x5555) << 1;
    v = (v >> 2 & 0x3333) | (v & 0x3333) << 2;
    v = (v >> 4 & 0x0F0F) | (v & 0x0F0F) << 4;
    v = (v >> 8 & 0x00FF) | (v & 0x00FF) << 8;
    const DecodeEntry entry = kReversibleTable<Rows, true>[v];
    return {{entry.kind == kCodeLast, entry.run, negative ? -i32(entry.level) : i32(entry.level)}, entry.length};
  }
  // The escape: bits 4 and 16 the markers, 5..15 |LEVEL|, 17..22 RUN, 23 LAST, 24..28 00001.
  const u64 wide = (u64(loadBigEndian32(byte - 7)) << 32 | loadBigEndian32(byte - 3)) >> drop;
  const u32 magnitude = u32(wide >> 5) & 2047;
  if ((wide & 0x1F010010) != 0x01010010 || !magnitude) return {{}, 0};
  return {{(wide >> 23 & 1) != 0, int(wide >> 17 & 63), negative ? -i32(magnitude) : i32(magnitude)},
          kReversibleEscapeLength};
}

// 7.4.1.4 backwards: from the sign bit of a block's last code word to the previous block's, storing
// in scan order from position 63 down, then moving the block down to start + 1.
template <const auto& Rows>
PrimStatus decodeBackward(u8** ppBitStream, i32* pBitOffset, i16* block, i32* pLast, int start) {
  const u8* base = *ppBitStream;
  i32 at = *pBitOffset;
  int p = 63;
  for (bool first = true;; first = false) {
    const BackwardCode read = readBackward<Rows>(base, at);
    if (read.length && !first && read.code.last) break;  // the previous block's last code word
    // No code word, a block that does not end with LAST, more coefficients than it holds, or a run
    // that reaches before its start.
    bool fault = !read.length || first != read.code.last || p <= start;
    if (!fault) {
      block[p] = i16(read.code.level);
      p -= read.code.run + 1;
      fault = p < start;
    }
    if (fault) {
      *pLast = p;
      return StatusStreamSyntax;
    }
    at -= read.length;
  }
  const int shift = p - start;
  std::memmove(block + start + 1, block + p + 1, sizeof(i16) * std::size_t(63 - p));
  std::memset(block + 64 - shift, 0, sizeof(i16) * std::size_t(shift));
  *pLast = 63 - shift;
  *ppBitStream = const_cast<u8*>(base + (at >> 3));
  *pBitOffset = at & 7;
  return StatusOk;
}

// The scan of an argument: 0 zigzag, 1 alternate vertical, 2 alternate horizontal where the function
// takes it, any other value `other`.
const u8* scanOrder(i32 scan, bool horizontal, const u8* other) {
  if (scan == 0) return kScanTables8x8.zigzag;
  if (scan == 1) return kScanTables8x8.alternateVertical;
  if (scan == 2 && horizontal) return kScanTables8x8.alternateHorizontal;
  return other;
}

// Decodes the block's codes after scan position start, with the reversible code or the variable-
// length one; the position moves only on success. Flattened, so that the reader's position and the
// store's pointers stay in registers through the loop.
template <const auto& VlcRows, const auto& RvlcRows, class Store>
[[gnu::flatten]] PrimStatus decodeBlock(u8** ppBitStream, i32* pBitOffset, i32* pLast, bool reversible, int start,
                                        Store&& store) {
  ByteBits bits(*ppBitStream, *pBitOffset);
  const PrimStatus status = reversible ? decodeReversible<RvlcRows>(bits, start, pLast, store)
                                       : decodeRunLevels<SyntaxMPEG4<VlcRows>>(bits, start, pLast, store);
  if (status == StatusOk) bits.store(ppBitStream, pBitOffset);
  return status;
}

template <const auto& VlcRows, const auto& RvlcRows>
PrimStatus decodePlain(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pLast, bool reversible, int start,
                       const u8* order) {
  return decodeBlock<VlcRows, RvlcRows>(ppBitStream, pBitOffset, pLast, reversible, start,
                                        [pCoef, order](int p, i32 level) { pCoef[order[p]] = i16(level); });
}

PrimStatus decodeInter(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 rvlcFlag, i32 scan) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  zeroBlock(pCoef);
  return decodePlain<kTcoefInterCodesMPEG4, kRvlcInterCodesMPEG4>(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero,
                                                                  rvlcFlag != 0, -1,
                                                                  scanOrder(scan, false, kRasterScan8x8.data()));
}

PrimStatus decodeIntra(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 rvlcFlag, i32 noDCFlag,
                       i32 scan) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  // With the DC decoded apart, coefficient 0 stays and the codes start at position 1.
  const i16 dc = pCoef[0];
  zeroBlock(pCoef);
  const int start = noDCFlag ? 0 : -1;
  if (noDCFlag) pCoef[0] = dc;
  return decodePlain<kTcoefIntraCodesMPEG4, kRvlcIntraCodesMPEG4>(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero,
                                                                  rvlcFlag != 0, start,
                                                                  scanOrder(scan, true, kRasterScan8x8.data()));
}

PrimStatus decodeInterBack(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  zeroBlock(pCoef);
  return decodeBackward<kRvlcInterCodesMPEG4>(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero, -1);
}

PrimStatus decodeIntraBack(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 noDCFlag) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  const i16 dc = pCoef[0];
  zeroBlock(pCoef);
  if (noDCFlag) pCoef[0] = dc;
  return decodeBackward<kRvlcIntraCodesMPEG4>(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero, noDCFlag ? 0 : -1);
}

// Inter decoding with inverse quantisation (7.4.4) as each level is stored, into -hi - 1..hi. The
// first method: the sign of c times 2 |c| QP + QP, less 1 where QP is even. The second: (2c + sign(c))
// W QP / 16 truncated, then mismatch control on the sum of the results (7.4.4.4).
PrimStatus reconstructVlc(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pLast, const u8* order,
                          const QuantInvState_MPEG4& record, i32 QP) {
  const i32 hi = largestValue(clampTo(record.bitDepth, 4, 12));
  zeroBlock(pCoef);
  if (!record.matrixFlag)
    return decodeBlock<kTcoefInterCodesMPEG4, kRvlcInterCodesMPEG4>(
        ppBitStream, pBitOffset, pLast, false, -1,
        [&](int p, i32 level) { pCoef[order[p]] = i16(clampTo(dequantiseUnclippedH263(level, QP), -hi - 1, hi)); });
  u32 parity = 0;
  const PrimStatus status = decodeBlock<kTcoefInterCodesMPEG4, kRvlcInterCodesMPEG4>(
      ppBitStream, pBitOffset, pLast, false, -1, [&](int p, i32 level) {
        const int index = order[p];
        const i64 product = i64(2 * level + (level < 0 ? -1 : 1)) * record.weights[index] * QP;
        const i32 value = i32(clampTo<i64>(product / 16, -hi - 1, hi));
        pCoef[index] = i16(value);
        parity ^= u32(value) & 1;
      });
  if (status == StatusOk && !parity) pCoef[63] = i16(pCoef[63] ^ 1);
  return status;
}

PrimStatus reconstructInter(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 rvlcFlag,
                            i32 scan, const void* pQuantInvInterSpec, i32 QP) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  const u8* order = scanOrder(scan, false, kScanTables8x8.zigzag);
  if (rvlcFlag) {
    // The record is tested by the dequantiser, after the levels are stored.
    *pIndxLastNonZero = -1;
    zeroBlock(pCoef);
    const PrimStatus status = decodePlain<kTcoefInterCodesMPEG4, kRvlcInterCodesMPEG4>(
        ppBitStream, pBitOffset, pCoef, pIndxLastNonZero, true, -1, order);
    if (status) return status;
    return oxaiQuantInvInter_MPEG4_16s_C1I(pCoef, 63, pQuantInvInterSpec, QP);
  }
  if (!pQuantInvInterSpec) return StatusNullPointer;
  const auto* record = recordIn<const QuantInvState_MPEG4>(pQuantInvInterSpec);
  if (record->tag != kTagQuantInvInter) return StatusTagMismatch;
  if (QP < 1 || QP > largestQP(clampTo(record->bitDepth, 4, 12))) return StatusBadQuantiser;
  return reconstructVlc(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero, order, *record, QP);
}

// Encoding. The coefficients of the positions from start that a block holds.
i32 nonZeroFrom(const i16* block, int start) { return nonZeroLevels(block) - (start && block[0] ? 1 : 0); }

template <const auto& Rows>
void putVlc(ByteBitWriter& out, bool last, u32 run, i16 c) {
  constexpr const auto& table = kEncodeTable<Rows>;
  constexpr const EscapeLimits& limits = kLimits<Rows>;
  if (table.put(out, last, run, c)) return;
  const u32 magnitude = magnitudeOf(c);
  // 7.4.1.3: the first escape mode takes LMAX off the level, the second RMAX + 1 off the run.
  if (run <= limits.longestRun[last]) {
    const u32 most = limits.levels[last][run];
    if (magnitude <= 2 * most) {
      out.put(kEscapeCode << 1, kEscapeLength + 1);
      table.put(out, last, run, i16(c < 0 ? -i32(magnitude - most) : i32(magnitude - most)));
      return;
    }
  }
  if (magnitude <= limits.levels[last][0]) {
    const u32 most = limits.runs[last][magnitude];
    if (run - most - 1 <= most) {
      out.put(kEscapeCode << 2 | 2, kEscapeLength + 2);
      table.put(out, last, run - most - 1, c);
      return;
    }
  }
  out.put(kEscapeCode << 23 | 3u << 21 | u32(last) << 20 | run << 14 | 1u << 13 | (u32(c) & 0xFFF) << 1 | 1, 30);
}

template <const auto& Rows>
void putRvlc(ByteBitWriter& out, bool last, u32 run, i16 c) {
  if (kEncodeTable<Rows>.put(out, last, run, c)) return;
  out.put(kReversibleEscape << 25 | u32(last) << 24 | run << 18 | 1u << 17 | (magnitudeOf(c) & 2047) << 6 | 1u << 5 |
              u32(c < 0),
          kReversibleEscapeLength);
}

template <auto Put>
void encodeCodes(const i16* block, const u8* order, int start, i32 count, ByteBitWriter& out) {
  encodeRunLevels(block, order, start, 0, 0, count, [&](bool last, u32 run, i16 c) { Put(out, last, run, c); });
}

template <const auto& VlcRows, const auto& RvlcRows>
PrimStatus encodeBlock(const i16* pQCoef, u8** ppBitStream, i32* pBitOffset, i32 countNonZero, bool reversible,
                       int start, const u8* order) {
  // A count beyond the coefficients present would leave the block without LAST.
  if (countNonZero < 1 || countNonZero > 64 - start || countNonZero > nonZeroFrom(pQCoef, start))
    return StatusParamOutOfBounds;
  ByteBitWriter out(*ppBitStream, *pBitOffset);
  if (reversible) encodeCodes<putRvlc<RvlcRows>>(pQCoef, order, start, countNonZero, out);
  else encodeCodes<putVlc<VlcRows>>(pQCoef, order, start, countNonZero, out);
  out.finish(ppBitStream, pBitOffset);
  return StatusOk;
}

PrimStatus checkWriter(const i16* pQCoef, u8** ppBitStream, const i32* pBitOffset) {
  if (anyNull(pQCoef, ppBitStream, pBitOffset) || anyNull(*ppBitStream)) return StatusNullPointer;
  if (u32(*pBitOffset) > 7) return StatusBadBitIndex;
  return StatusOk;
}

// Scan -1 is scan order, any value without its own scan zigzag.
const u8* encoderScan(i32 scan, bool horizontal) {
  return scanOrder(scan, horizontal, scan == -1 ? kRasterScan8x8.data() : kScanTables8x8.zigzag);
}

PrimStatus encodeInter(const i16* pQCoef, u8** ppBitStream, i32* pBitOffset, i32 countNonZero, i32 rvlcFlag, i32 scan) {
  if (const PrimStatus status = checkWriter(pQCoef, ppBitStream, pBitOffset)) return status;
  return encodeBlock<kTcoefInterCodesMPEG4, kRvlcInterCodesMPEG4>(pQCoef, ppBitStream, pBitOffset, countNonZero,
                                                                  rvlcFlag != 0, 0, encoderScan(scan, false));
}

PrimStatus encodeIntra(const i16* pQCoef, u8** ppBitStream, i32* pBitOffset, i32 countNonZero, i32 rvlcFlag,
                       i32 noDCFlag, i32 scan) {
  if (const PrimStatus status = checkWriter(pQCoef, ppBitStream, pBitOffset)) return status;
  return encodeBlock<kTcoefIntraCodesMPEG4, kRvlcIntraCodesMPEG4>(
      pQCoef, ppBitStream, pBitOffset, countNonZero, rvlcFlag != 0, noDCFlag ? 1 : 0, encoderScan(scan, true));
}

}  // namespace

OXAVC_EXPORT(oxaiDecodeCoeffsInter_MPEG4_1u16s, decodeInter)
OXAVC_EXPORT(oxaiDecodeCoeffsIntra_MPEG4_1u16s, decodeIntra)
OXAVC_EXPORT(oxaiDecodeCoeffsInterRVLCBack_MPEG4_1u16s, decodeInterBack)
OXAVC_EXPORT(oxaiDecodeCoeffsIntraRVLCBack_MPEG4_1u16s, decodeIntraBack)
OXAVC_EXPORT(oxaiReconstructCoeffsInter_MPEG4_1u16s, reconstructInter)
OXAVC_EXPORT(oxaiEncodeCoeffsInter_MPEG4_16s1u, encodeInter)
OXAVC_EXPORT(oxaiEncodeCoeffsIntra_MPEG4_16s1u, encodeIntra)

}  // namespace oxavc
