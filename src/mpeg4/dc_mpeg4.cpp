// The MPEG-4 intra DC difference (ISO/IEC 14496-2 7.4.3.1, Tables B-13 and B-14): dct_dc_size, then
// dct_dc_differential and, above size 8, a marker bit, at a byte bit position. Scalar: one element.
#include "common/byte_bits.h"
#include "frame/export.h"

namespace oxavc {
namespace {

constexpr int kLargestSize = 12;  // a magnitude of 4095

// Size codes: luminance 011, 11, 10, 010, then size - 2 zeros and a one; chrominance 11, 10, then
// size - 1 zeros and a one.
struct SizeCode {
  u8 bits, length;
};
constexpr SizeCode sizeCode(bool chroma, int size) {
  if (chroma) return size < 2 ? SizeCode{u8(3 - size), 2} : SizeCode{1, u8(size)};
  constexpr SizeCode kFirst[4] = {{0b011, 3}, {0b11, 2}, {0b10, 2}, {0b010, 3}};
  return size < 4 ? kFirst[size] : SizeCode{1, u8(size - 1)};
}

// The size that a 12-bit look-ahead starts with, and its code length; -1 where it is all zeros too long.
struct SizeRead {
  int size, length;
};
SizeRead readSize(u32 v, bool chroma) {
  const int zeros = v ? __builtin_clz(v) - 20 : 12;
  if (chroma) {
    if (zeros < 2) return {zeros ? 2 : 1 - int(v >> 10 & 1), 2};
    return zeros >= 12 ? SizeRead{-1, 0} : SizeRead{zeros + 1, zeros + 1};
  }
  if (zeros == 0) return {2 - int(v >> 10 & 1), 2};
  if (zeros == 1) return {v >> 9 & 1 ? 0 : 3, 3};
  return zeros >= 11 ? SizeRead{-1, 0} : SizeRead{zeros + 2, zeros + 1};
}

PrimStatus decodeDC(u8** ppBitStream, i32* pBitOffset, i16* pDC, i32 blockType) {
  if (anyNull(ppBitStream, pBitOffset) || anyNull(*ppBitStream, pDC)) return StatusNullPointer;
  if (u32(*pBitOffset) > 7) return StatusBadBitIndex;
  ByteBits bits(*ppBitStream, *pBitOffset);
  const SizeRead size = readSize(bits.peek(kLargestSize), blockType != 0);
  if (size.size < 0) return StatusStreamSyntax;
  bits.skip(size.length);
  i32 dc = 0;
  if (size.size) {
    const u32 value = bits.read(size.size);
    // A first bit of 0 marks a negative difference, coded as its low bits less one.
    dc = value >> (size.size - 1) ? i32(value) : i32(value) - (1 << size.size) + 1;
  }
  *pDC = i16(dc);
  if (size.size > 8 && !bits.read(1)) return StatusStreamSyntax;
  bits.store(ppBitStream, pBitOffset);
  return StatusOk;
}

PrimStatus encodeDC(i16 dcCoeff, u8** ppBitStream, i32* pBitOffset, i32 blockType) {
  if (anyNull(ppBitStream, pBitOffset) || anyNull(*ppBitStream)) return StatusNullPointer;
  if (u32(*pBitOffset) > 7) return StatusBadBitIndex;
  const u32 magnitude = dcCoeff < 0 ? u32(-i32(dcCoeff)) : u32(dcCoeff);
  const int size = magnitude ? 32 - __builtin_clz(magnitude) : 0;
  if (size > kLargestSize) return StatusParamOutOfBounds;
  const SizeCode code = sizeCode(blockType == 1, size);
  ByteBitWriter out(*ppBitStream, *pBitOffset);
  out.put(code.bits, code.length);
  if (size) out.put(dcCoeff > 0 ? u32(dcCoeff) : u32(dcCoeff - 1), size);
  if (size > 8) out.put(1, 1);
  out.finish(ppBitStream, pBitOffset);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDecodeDCIntra_MPEG4_1u16s, decodeDC)
OXAVC_EXPORT(oxaiEncodeDCIntra_MPEG4_16s1u, encodeDC)

}  // namespace oxavc
