// H.261 transform coefficients (H.261 4.2.4.4, Table 5): decoding, decoding with inverse quantisation,
// and encoding, at a byte bit position.
//
// The coders are scalar: each code's position depends on the one before it. A decode takes one look-up
// for a code from a 14-bit look-ahead; an encode one look-up for a (run, level) pair.
#include "common/byte_bits.h"
#include "common/simd.h"
#include "frame/export.h"
#include "mpeg4/coeffs.h"

namespace oxavc {
namespace {

#include "mpeg4/tables/h261.inc"

constexpr u32 kEndOfBlockCode = 0b10;
constexpr int kEndOfBlockLength = 2;
constexpr u32 kEscapeCode = 0b000001;
constexpr int kEscapeLength = 20;  // 6 of code, 6 of RUN, 8 of LEVEL

// Decoding. The longest code has 13 bits and a sign, so a 14-bit look-ahead v holds every code. Codes
// with few leading zeros are short: v is looked up at three resolutions, each fine enough for the
// codes that start in its range. v from 256 to 511 is the escape; below 32 no code starts.
constexpr int kLookAhead = 14;
constexpr u32 kNoCodeBelow = 32;
constexpr int kEndOfBlockRun = 127;

struct DecodeEntry {
  u8 run;     // kEndOfBlockRun for the end of block
  u8 level;   // magnitude
  u8 length;  // bits with the sign; 0 where no code starts
};

constexpr int decodeIndex(u32 v) { return v >= 2560 ? int(v >> 9) : v >= 512 ? int(v >> 6) + 24 : int(v >> 1) + 48; }
constexpr int decodeShift(u32 v) { return v >= 2560 ? 9 : v >= 512 ? 6 : 1; }

using DecodeTable = std::array<DecodeEntry, 176>;

// Not constexpr: a table built in a constant expression that calls it fails to compile.
inline void tableFault(const char*) {}

constexpr void placeCode(DecodeTable& table, u32 code, int length, DecodeEntry entry) {
  const u32 first = code << (kLookAhead - length), end = (code + 1) << (kLookAhead - length);
  for (u32 v = first; v < end; v += u32(1) << decodeShift(v)) {
    if (length > kLookAhead - decodeShift(v)) tableFault("a code is longer than its range resolves");
    DecodeEntry& slot = table[std::size_t(decodeIndex(v))];
    if (slot.length) tableFault("two codes share a look-ahead");
    slot = entry;
  }
}

constexpr DecodeTable kDecodeTable = [] {
  DecodeTable table{};
  for (const RunLevelCode& row : kTcoeffCodesH261)
    placeCode(table, row.code.bits, row.code.length, {u8(row.run), u8(row.level), u8(row.code.length + 1)});
  placeCode(table, kEndOfBlockCode, kEndOfBlockLength, {kEndOfBlockRun, 0, kEndOfBlockLength});
  for (u32 v = kNoCodeBelow; v < u32(1) << kLookAhead; ++v)
    if ((v >> 8) != kEscapeCode && !table[std::size_t(decodeIndex(v))].length) tableFault("a look-ahead has no code");
  return table;
}();

// Decodes the codes of a block from scan position start (0 or 1) to its end of block, passing each
// (position, level) to store. An inter block's first coefficient of +-1 is the short code 1s. On
// success the reader stands after the end of block; *last receives the last position stored.
template <class Store>
PrimStatus decodeTcoeff(ByteBits& bits, int start, i32* last, Store&& store) {
  int p = start - 1;
  if (start == 0 && bits.peek(1)) {
    store(0, bits.read(2) & 1 ? -1 : 1);
    p = 0;
  }
  for (;;) {
    const u32 v = bits.peek(kLookAhead);
    int run;
    i32 level;
    if ((v >> 8) == kEscapeCode) {
      const u32 escape = bits.read(kEscapeLength);
      run = int(escape >> 8 & 63);
      level = i8(u8(escape));
      if (level == 0 || level == -128) break;
    } else {
      if (v < kNoCodeBelow) break;
      const DecodeEntry entry = kDecodeTable[std::size_t(decodeIndex(v))];
      bits.skip(entry.length);
      if (entry.run == kEndOfBlockRun) {
        *last = p;
        return StatusOk;
      }
      run = entry.run;
      level = v >> (kLookAhead - entry.length) & 1 ? -i32(entry.level) : i32(entry.level);
    }
    if (p + run + 1 > 63) break;
    p += run + 1;
    store(p, level);
  }
  *last = p;
  return StatusStreamSyntax;
}

// The intra DC (H.261 4.2.4.4, Table 6): 8 bits 1..254, 255 standing for 128; 0 and 128 are invalid.
constexpr bool validDC(u32 code) { return (code & 127) != 0; }
constexpr i16 dcLevel(u32 code) { return code == 255 ? 128 : i16(code); }

PrimStatus checkReader(u8** ppBitStream, const i32* pBitOffset, const void* pCoef, const i32* pLast) {
  if (anyNull(ppBitStream, pBitOffset) || anyNull(*ppBitStream, pCoef, pLast)) return StatusNullPointer;
  if (u32(*pBitOffset) > 7) return StatusBadBitIndex;
  return StatusOk;
}

const u8* scanOrder(i32 scan) { return scan == -1 ? kRasterScan8x8.data() : kScanTables8x8.zigzag; }

void zeroBlock(i16* block) {
  for (int i = 0; i < 64; i += 8) store<16>(block + i, Vec{});
}

PrimStatus decodeInter(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 scan) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  const u8* order = scanOrder(scan);
  zeroBlock(pCoef);
  ByteBits bits(*ppBitStream, *pBitOffset);
  const PrimStatus status =
      decodeTcoeff(bits, 0, pIndxLastNonZero, [&](int p, i32 level) { pCoef[order[p]] = i16(level); });
  if (status == StatusOk) bits.store(ppBitStream, pBitOffset);
  return status;
}

PrimStatus decodeIntra(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 scan) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  const u8* order = scanOrder(scan);
  const u32 dc = ByteBits(*ppBitStream, *pBitOffset).peek(8);
  if (!validDC(dc)) {
    *pIndxLastNonZero = -1;
    return StatusStreamSyntax;
  }
  // The position stays after the DC whatever the coefficients hold.
  ++*ppBitStream;
  zeroBlock(pCoef);
  ByteBits bits(*ppBitStream, *pBitOffset);
  const PrimStatus status =
      decodeTcoeff(bits, 1, pIndxLastNonZero, [&](int p, i32 level) { pCoef[order[p]] = i16(level); });
  if (status == StatusOk) bits.store(ppBitStream, pBitOffset);
  pCoef[0] = dcLevel(dc);
  return status;
}

template <bool Intra>
PrimStatus reconstruct(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 QP) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  zeroBlock(pCoef);
  ByteBits bits(*ppBitStream, *pBitOffset);
  if constexpr (Intra) {
    const u32 dc = bits.read(8);
    if (!validDC(dc)) {
      *pIndxLastNonZero = -1;
      return StatusStreamSyntax;
    }
    // H.261 6.2.4: the intra DC is 8 times its level.
    pCoef[0] = i16(8 * dcLevel(dc));
  }
  const u8* zigzag = kScanTables8x8.zigzag;
  const PrimStatus status = decodeTcoeff(bits, Intra ? 1 : 0, pIndxLastNonZero,
                                         [&](int p, i32 level) { pCoef[zigzag[p]] = dequantiseH263(level, QP); });
  // Only a whole block moves the position: an error leaves it where the call found it.
  if (status == StatusOk) bits.store(ppBitStream, pBitOffset);
  return status;
}

// Encoding: the code of each (RUN, |LEVEL|) pair that is not escaped, with a zero sign bit.
constexpr int kTableRuns = 27, kTableLevels = 16;

struct EncodeEntry {
  u16 code;
  u8 length;  // 0: escaped
};

using EncodeTable = std::array<std::array<EncodeEntry, kTableLevels>, kTableRuns>;

// The escape also codes three pairs that have a code of their own; decoders read either.
constexpr bool escapedPair(int run, int level) {
  return (run == 1 && (level == 6 || level == 7)) || (run == 2 && level == 5);
}

constexpr EncodeTable kEncodeTable = [] {
  EncodeTable table{};
  for (const RunLevelCode& row : kTcoeffCodesH261)
    if (!escapedPair(row.run, row.level))
      table[std::size_t(row.run)][std::size_t(row.level)] = {u16(row.code.bits << 1), u8(row.code.length + 1)};
  return table;
}();

void putCoefficient(ByteBitWriter& out, u32 run, i16 c) {
  const u32 magnitude = magnitudeOf(c);
  if (run < kTableRuns && magnitude < kTableLevels) {
    const EncodeEntry entry = kEncodeTable[run][magnitude];
    if (entry.length) return out.put(entry.code | u32(c < 0), entry.length);
  }
  out.put(kEscapeCode << 14 | run << 8 | (u32(c) & 0xFF), kEscapeLength);
}

template <bool Intra>
PrimStatus encode(const i16* pQCoef, u8** ppBitStream, i32* pBitOffset, i32 countNonZero, i32 scan) {
  if (anyNull(pQCoef, ppBitStream, pBitOffset) || anyNull(*ppBitStream)) return StatusNullPointer;
  if (u32(*pBitOffset) > 7) return StatusBadBitIndex;
  if (countNonZero < 1 || countNonZero > 64) return StatusParamOutOfBounds;
  const u8* order = scanOrder(scan);
  ByteBitWriter out(*ppBitStream, *pBitOffset);
  const i16 first = pQCoef[0];
  u32 run = 0;
  if (Intra) {
    out.put(first == 128 ? 255 : u32(first) & 0xFF, 8);
  } else if (first == 1 || first == -1) {
    out.put(2 | u32(first < 0), 2);
  } else if (first) {
    putCoefficient(out, 0, first);
  } else {
    run = 1;
  }
  // The intra DC and a non-zero inter first coefficient count among the coded coefficients.
  i32 coded = Intra || first ? 1 : 0;
  for (int q = 1; q < 64 && coded < countNonZero; ++q) {
    const i16 c = pQCoef[order[q]];
    if (!c) {
      ++run;
      continue;
    }
    putCoefficient(out, run, c);
    run = 0;
    ++coded;
  }
  out.put(kEndOfBlockCode, kEndOfBlockLength);
  out.finish(ppBitStream, pBitOffset);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDecodeCoeffsInter_H261_1u16s, decodeInter)
OXAVC_EXPORT(oxaiDecodeCoeffsIntra_H261_1u16s, decodeIntra)
OXAVC_EXPORT(oxaiReconstructCoeffsInter_H261_1u16s, reconstruct<false>)
OXAVC_EXPORT(oxaiReconstructCoeffsIntra_H261_1u16s, reconstruct<true>)
OXAVC_EXPORT(oxaiEncodeCoeffsInter_H261_16s1u, encode<false>)
OXAVC_EXPORT(oxaiEncodeCoeffsIntra_H261_16s1u, encode<true>)

}  // namespace oxavc
