// H.261 transform coefficients (H.261 4.2.4.4, Table 5): decoding, decoding with inverse quantisation,
// and encoding, at a byte bit position.
#include "frame/export.h"
#include "mpeg4/coeffs.h"

namespace oxavc {
namespace {

#include "mpeg4/tables/h261.inc"

constexpr u32 kEndOfBlockCode = 0b10;
constexpr int kEndOfBlockLength = 2;
constexpr u32 kEscapeCode = 0b000001;
constexpr int kEscapeLength = 20;  // 6 of code, 6 of RUN, 8 of LEVEL

// The longest code has 13 bits and a sign; v from 256 to 511 is the escape, below 32 no code starts.
constexpr LookAheadLayout kLayoutH261{14, {2560, 512, 32}, {9, 6, 1}};
constexpr bool isEscapeH261(u32 v) { return (v >> 8) == kEscapeCode; }
constexpr DecodeTable<kLayoutH261> kDecodeTableH261 = [] {
  DecodeTable<kLayoutH261> table;
  table.placeRows(kTcoeffCodesH261);
  table.place({kEndOfBlockCode, kEndOfBlockLength}, {0, 0, kEndOfBlockLength, kCodeEnd});
  table.checkFull(isEscapeH261);
  return table;
}();

struct SyntaxH261 {
  static constexpr const LookAheadLayout& kLayout = kLayoutH261;
  static constexpr const DecodeTable<kLayoutH261>& kTable = kDecodeTableH261;
  static bool isEscape(u32 v) { return isEscapeH261(v); }
  static bool readEscape(ByteBits& bits, RunLevel& code) {
    const u32 escape = bits.read(kEscapeLength);
    code = {false, int(escape >> 8 & 63), i8(u8(escape))};
    return code.level != 0 && code.level != -128;
  }
};

// Decodes a block from scan position start (0 or 1). An inter block's first coefficient of +-1 is the
// short code 1s.
template <class Store>
PrimStatus decodeTcoeff(ByteBits& bits, int start, i32* last, Store&& store) {
  int p = start - 1;
  if (start == 0 && bits.peek(1)) {
    store(0, bits.read(2) & 1 ? -1 : 1);
    p = 0;
  }
  return decodeRunLevels<SyntaxH261>(bits, p, last, store);
}

const u8* scanOrder(i32 scan) { return scan == -1 ? kRasterScan8x8.data() : kScanTables8x8.zigzag; }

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

// The escape also codes three pairs that have a code of their own; decoders read either.
constexpr bool escapedPair(const RunLevelCode& row) {
  return (row.run == 1 && (row.level == 6 || row.level == 7)) || (row.run == 2 && row.level == 5);
}

constexpr EncodeTable<mostOf(kTcoeffCodesH261, true), mostOf(kTcoeffCodesH261, false)> kEncodeTable{kTcoeffCodesH261,
                                                                                                    escapedPair};

void putCoefficient(ByteBitWriter& out, u32 run, i16 c) {
  if (!kEncodeTable.put(out, false, run, c)) out.put(kEscapeCode << 14 | run << 8 | (u32(c) & 0xFF), kEscapeLength);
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
    out.put(dcCode(first), 8);
  } else if (first == 1 || first == -1) {
    out.put(2 | u32(first < 0), 2);
  } else if (first) {
    putCoefficient(out, 0, first);
  } else {
    run = 1;
  }
  // The intra DC and a non-zero inter first coefficient count among the coded coefficients.
  encodeRunLevels(pQCoef, order, 1, run, Intra || first ? 1 : 0, countNonZero,
                  [&](bool, u32 r, i16 c) { putCoefficient(out, r, c); });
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
