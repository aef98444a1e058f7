// H.263 transform coefficients (H.263 5.4.2, Table 16; Annex I Table I.2; Annex T.4): decoding,
// decoding with inverse quantisation, encoding, and the 8-bit intra DC, at a byte bit position.
#include "frame/export.h"
#include "mpeg4/coeffs.h"
#include "mpeg4/levels.h"

namespace oxavc {
namespace {

#include "mpeg4/tables/h263.inc"

constexpr u32 kEscapeCode = kTcoefEscapeCode;
constexpr int kEscapeLength = 22;         // 7 of code, LAST, 6 of RUN, 8 of LEVEL
constexpr int kExtendedLevelLength = 11;  // Annex T: 5 low bits, then 6 high bits
constexpr u32 kExtendedLevelMark = 0x80;  // LEVEL -128 announces the extended level

template <const auto& Rows, bool Extended>
struct SyntaxH263 {
  static constexpr const LookAheadLayout& kLayout = kLayoutTcoef;
  static constexpr const DecodeTable<kLayoutTcoef>& kTable = kTcoefDecodeTable<Rows>;
  static bool isEscape(u32 v) { return isTcoefEscape(v); }
  static bool readEscape(ByteBits& bits, RunLevel& code) {
    const u32 escape = bits.read(kEscapeLength);
    code = {(escape >> 14 & 1) != 0, int(escape >> 8 & 63), i8(u8(escape))};
    if (code.level == 0) return false;
    if (code.level != -128) return true;
    if (!Extended) return false;
    const u32 extended = bits.read(kExtendedLevelLength);
    code.level = 32 * ((i32(extended & 63) ^ 32) - 32) + i32(extended >> 6);
    return true;
  }
};

// The scan argument of the decoders and encoders; reconstruction in advanced intra mode reads any
// other value as zigzag.
template <bool OtherZigzag = false>
const u8* scanOrder(i32 scan) {
  switch (scan) {
    case 0: return kScanTables8x8.zigzag;
    case 1: return kScanTables8x8.alternateVertical;
    case 2: return kScanTables8x8.alternateHorizontal;
    default: return OtherZigzag ? kScanTables8x8.zigzag : kRasterScan8x8.data();
  }
}

// Decodes with the rows and escape of the syntax from scan position start, after zeroing the block,
// storing each level through convert. The position moves only on success.
template <const auto& Rows, bool Extended, class Convert>
PrimStatus decodeBlock(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pLast, int start, const u8* order,
                       Convert convert) {
  zeroBlock(pCoef);
  ByteBits bits(*ppBitStream, *pBitOffset);
  const PrimStatus status = decodeRunLevels<SyntaxH263<Rows, Extended>>(
      bits, start - 1, pLast, [&](int p, i32 level) { pCoef[order[p]] = convert(level); });
  if (status == StatusOk) bits.store(ppBitStream, pBitOffset);
  return status;
}

template <const auto& Rows, class Convert>
PrimStatus decodeBlock(bool extended, u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pLast, int start,
                       const u8* order, Convert convert) {
  return extended ? decodeBlock<Rows, true>(ppBitStream, pBitOffset, pCoef, pLast, start, order, convert)
                  : decodeBlock<Rows, false>(ppBitStream, pBitOffset, pCoef, pLast, start, order, convert);
}

constexpr auto kPlainLevel = [](i32 level) { return i16(level); };

PrimStatus decodeInter(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 modQuantFlag,
                       i32 scan) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  return decodeBlock<kTcoefCodesH263>(modQuantFlag != 0, ppBitStream, pBitOffset, pCoef, pIndxLastNonZero, 0,
                                      scanOrder(scan), kPlainLevel);
}

PrimStatus decodeIntra(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 advIntraFlag,
                       i32 modQuantFlag, i32 scan) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  if (advIntraFlag)
    return decodeBlock<kAdvancedIntraCodesH263>(modQuantFlag != 0, ppBitStream, pBitOffset, pCoef, pIndxLastNonZero, 0,
                                                scanOrder(scan), kPlainLevel);
  // The DC is read apart and stays as the caller left it.
  const i16 dc = pCoef[0];
  const PrimStatus status = decodeBlock<kTcoefCodesH263>(modQuantFlag != 0, ppBitStream, pBitOffset, pCoef,
                                                         pIndxLastNonZero, 1, scanOrder(scan), kPlainLevel);
  pCoef[0] = dc;
  return status;
}

PrimStatus decodeDC(u8** ppBitStream, i32* pBitOffset, i16* pDC) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pDC, pDC)) return status;
  const u32 code = ByteBits(*ppBitStream, *pBitOffset).peek(8);
  if (!validDC(code)) return StatusStreamSyntax;
  *pDC = dcLevel(code);
  ++*ppBitStream;
  return StatusOk;
}

// H.263 6.2.1 and Annex T.5: the modified quantisation mode does not clip, and stores the low 16 bits.
struct Dequantise {
  i32 qp;
  i16 operator()(i32 level) const { return dequantiseH263(level, qp); }
};
struct DequantiseUnclipped {
  i32 qp;
  i16 operator()(i32 level) const { return wrap16(dequantiseUnclippedH263(level, qp)); }
};
// Annex I.3: twice QP times the level, for every coefficient, also the DC.
struct DequantiseAdvancedIntra {
  i32 qp;
  i16 operator()(i32 level) const { return wrap16(2 * qp * level); }
};

// Baseline or modified quantisation, in zigzag order from position start.
PrimStatus reconstructBlock(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pLast, int start, i32 QP,
                            i32 modQuantFlag) {
  const u8* zigzag = kScanTables8x8.zigzag;
  if (modQuantFlag)
    return decodeBlock<kTcoefCodesH263, true>(ppBitStream, pBitOffset, pCoef, pLast, start, zigzag,
                                              DequantiseUnclipped{QP});
  return decodeBlock<kTcoefCodesH263, false>(ppBitStream, pBitOffset, pCoef, pLast, start, zigzag, Dequantise{QP});
}

PrimStatus reconstructInter(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 QP,
                            i32 modQuantFlag) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  return reconstructBlock(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero, 0, QP, modQuantFlag);
}

PrimStatus reconstructIntra(u8** ppBitStream, i32* pBitOffset, i16* pCoef, i32* pIndxLastNonZero, i32 cbp, i32 QP,
                            i32 advIntraFlag, i32 scan, i32 modQuantFlag) {
  if (const PrimStatus status = checkReader(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero)) return status;
  if (QP < 1 || QP > 31) return StatusBadQuantiser;
  if (advIntraFlag)
    return decodeBlock<kAdvancedIntraCodesH263>(modQuantFlag != 0, ppBitStream, pBitOffset, pCoef, pIndxLastNonZero, 0,
                                                scanOrder<true>(scan), DequantiseAdvancedIntra{QP});
  const u32 code = ByteBits(*ppBitStream, *pBitOffset).peek(8);
  if (!validDC(code)) {
    *pIndxLastNonZero = -1;
    return StatusStreamSyntax;
  }
  ++*ppBitStream;
  // H.263 6.2.1: the intra DC is 8 times its level.
  const i16 dc = i16(8 * dcLevel(code));
  PrimStatus status = StatusOk;
  if (cbp) status = reconstructBlock(ppBitStream, pBitOffset, pCoef, pIndxLastNonZero, 1, QP, modQuantFlag);
  else *pIndxLastNonZero = 0;
  pCoef[0] = dc;
  return status;
}

// Encoding.
constexpr EncodeTable<mostOf(kTcoefCodesH263, true), mostOf(kTcoefCodesH263, false)> kEncodeTable16{
    kTcoefCodesH263, [](const LastRunLevelCode&) { return false; }};
constexpr EncodeTable<mostOf(kAdvancedIntraCodesH263, true), mostOf(kAdvancedIntraCodesH263, false)>
    kEncodeTableAdvancedIntra{kAdvancedIntraCodesH263, [](const LastRunLevelCode&) { return false; }};

// The coefficients that a block holds in the scan positions from start (0 or 1; position 0 is raster
// index 0 in every scan).
i32 nonZeroFrom(const i16* block, int start) { return nonZeroLevels(block) - (start && block[0] ? 1 : 0); }

template <class Table>
PrimStatus encodeBlock(const i16* pQCoef, u8** ppBitStream, i32* pBitOffset, i32 countNonZero, const Table& table,
                       bool extended, int start, i32 scan) {
  if (anyNull(pQCoef, ppBitStream, pBitOffset) || anyNull(*ppBitStream)) return StatusNullPointer;
  if (u32(*pBitOffset) > 7) return StatusBadBitIndex;
  // A count beyond the coefficients present would leave the block without LAST.
  if (countNonZero < 1 || countNonZero > 64 || countNonZero > nonZeroFrom(pQCoef, start)) return StatusParamOutOfBounds;
  ByteBitWriter out(*ppBitStream, *pBitOffset);
  encodeRunLevels(pQCoef, scanOrder(scan), start, 0, 0, countNonZero, [&](bool last, u32 run, i16 c) {
    if (table.put(out, last, run, c)) return;
    const u32 escape = kEscapeCode << 15 | u32(last) << 14 | run << 8;
    if (extended && (c < -127 || c > 127)) {
      out.put(escape | kExtendedLevelMark, kEscapeLength);
      out.put((u32(c) & 31) << 6 | (u32(c) >> 5 & 63), kExtendedLevelLength);
    } else {
      out.put(escape | (u32(c) & 0xFF), kEscapeLength);
    }
  });
  out.finish(ppBitStream, pBitOffset);
  return StatusOk;
}

PrimStatus encodeInter(const i16* pQCoef, u8** ppBitStream, i32* pBitOffset, i32 countNonZero, i32 modQuantFlag,
                       i32 scan) {
  return encodeBlock(pQCoef, ppBitStream, pBitOffset, countNonZero, kEncodeTable16, modQuantFlag != 0, 0, scan);
}

PrimStatus encodeIntra(const i16* pQCoef, u8** ppBitStream, i32* pBitOffset, i32 countNonZero, i32 advIntraFlag,
                       i32 modQuantFlag, i32 scan) {
  if (advIntraFlag)
    return encodeBlock(pQCoef, ppBitStream, pBitOffset, countNonZero, kEncodeTableAdvancedIntra, modQuantFlag != 0, 0,
                       scan);
  return encodeBlock(pQCoef, ppBitStream, pBitOffset, countNonZero, kEncodeTable16, modQuantFlag != 0, 1, scan);
}

PrimStatus encodeDC(i16 dc, u8** ppBitStream, i32* pBitOffset) {
  if (anyNull(ppBitStream, pBitOffset) || anyNull(*ppBitStream)) return StatusNullPointer;
  if (u32(*pBitOffset) > 7) return StatusBadBitIndex;
  ByteBitWriter out(*ppBitStream, *pBitOffset);
  out.put(dcCode(dc), 8);
  out.finish(ppBitStream, pBitOffset);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDecodeCoeffsInter_H263_1u16s, decodeInter)
OXAVC_EXPORT(oxaiDecodeCoeffsIntra_H263_1u16s, decodeIntra)
OXAVC_EXPORT(oxaiDecodeDCIntra_H263_1u16s, decodeDC)
OXAVC_EXPORT(oxaiReconstructCoeffsInter_H263_1u16s, reconstructInter)
OXAVC_EXPORT(oxaiReconstructCoeffsIntra_H263_1u16s, reconstructIntra)
OXAVC_EXPORT(oxaiEncodeCoeffsInter_H263_16s1u, encodeInter)
OXAVC_EXPORT(oxaiEncodeCoeffsIntra_H263_16s1u, encodeIntra)
OXAVC_EXPORT(oxaiEncodeDCIntra_H263_16s1u, encodeDC)

}  // namespace oxavc
