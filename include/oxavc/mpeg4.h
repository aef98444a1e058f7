/** @file
 *  MPEG-4 Part 2, H.263 and H.261.
 *
 *  Coefficient coders work at a byte bit position: a byte pointer and a count 0..7 of the bits of that
 *  byte already used, bits taken most significant first. A coder that succeeds leaves the pair at the
 *  first bit after its last code. Readers may load up to four bytes past the byte that holds the last
 *  bit they consume, so the stream must be readable that far. Writers keep the leading bits of the
 *  position's byte (the only byte they read), write every further byte that their codes reach, zero
 *  the bits after the last code in its byte, and touch nothing beyond it; the output needs no clearing.
 *  A coefficient block is 64 signed 16-bit coefficients in raster order (8 x row + column). The scan
 *  orders are those of the standards: zigzag (0, 1, 8, 16, 9, ...), alternate vertical (0, 8, 16, 24,
 *  1, ...) and alternate horizontal (0, 1, 2, 3, 8, ...); "scan order" means position p is index p. */
#ifndef OXAVC_MPEG4_H
#define OXAVC_MPEG4_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @name H.261 coefficient decoding
 *  Decode one block's TCOEFF codes (H.261 Table 5, the 20-bit escape and EOB) into @p pCoef, after
 *  zeroing it. The inter form decodes from scan position 0, where +1 and -1 have the short codes 10
 *  and 11; the intra form first reads the 8-bit DC (1..254, 255 standing for 128) and stores it in
 *  coefficient 0, then decodes from position 1. @p scan -1 stores in scan order, any other value
 *  through the zigzag scan. A block's codes take at
 *  most 1282 bits.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last
 *  coefficient decoded (-1 where only the intra DC is)  @param scan the scan
 *  @retval StatusOk the block is decoded and the position stands after EOB
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusStreamSyntax an intra DC of 0 or 128 (only -1 is written, to @p pIndxLastNonZero), or
 *  a code that is not in the table, an escape level of 0 or -128, or a run past position 63: the
 *  coefficients decoded so far stay, the last index is the last of them, and the position stands
 *  where the coefficients start (after the intra DC)
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeCoeffsInter_H261_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                      int32_t* pIndxLastNonZero, int32_t scan);
OXAVC_API PrimStatus oxaiDecodeCoeffsIntra_H261_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                      int32_t* pIndxLastNonZero, int32_t scan);
/** @} */

/** @name H.261 coefficient reconstruction
 *  Decode one block as the H.261 decoders above, in zigzag order, and store every level L inverse
 *  quantised (H.261 6.2.4): the sign of L times 2 QP |L| + QP, less 1 where QP is even, clipped to
 *  -2048..2047. The intra form stores 8 times its DC in coefficient 0 (1024 for the code 255). The
 *  block is zeroed first.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last
 *  coefficient decoded  @param QP the quantiser, 1..31
 *  @retval StatusOk the block is reconstructed and the position stands after EOB
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @retval StatusStreamSyntax an invalid intra DC (the last index is -1), code, escape level or run:
 *  the coefficients stored so far stay, the last index is the last of them, and the position is
 *  unchanged
 *  @{ */
OXAVC_API PrimStatus oxaiReconstructCoeffsInter_H261_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                           int32_t* pIndxLastNonZero, int32_t QP);
OXAVC_API PrimStatus oxaiReconstructCoeffsIntra_H261_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                           int32_t* pIndxLastNonZero, int32_t QP);
/** @} */

/** @name H.261 coefficient encoding
 *  Write the codes of the first @p countNonZero non-zero coefficients of @p pQCoef, then EOB. The inter
 *  form codes a non-zero coefficient 0 as the first coefficient (10 or 11 for +1 or -1); the intra form
 *  writes coefficient 0 as the 8-bit DC (128 as 255, other values as their low 8 bits), and the DC
 *  counts among the @p countNonZero. Pairs without a code, and (1, 6), (1, 7) and (2, 5), take the
 *  escape with the low 8 bits of the level, so levels must lie in -127..127 and not be 0 where counted.
 *  A count above the coefficients present ends at position 63. @p scan -1 reads in scan order, any
 *  other value through the zigzag scan. Writes at most 1282 bits.
 *  @param pQCoef the block read
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param countNonZero coefficients to code, 1..64
 *  @param scan the scan
 *  @retval StatusOk the codes are written and the position stands after EOB
 *  @retval StatusNullPointer @p pQCoef, an address or the byte pointer is null; nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusParamOutOfBounds @p countNonZero is outside 1..64; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiEncodeCoeffsInter_H261_16s1u(const int16_t* pQCoef, uint8_t** ppBitStream, int32_t* pBitOffset,
                                                      int32_t countNonZero, int32_t scan);
OXAVC_API PrimStatus oxaiEncodeCoeffsIntra_H261_16s1u(const int16_t* pQCoef, uint8_t** ppBitStream, int32_t* pBitOffset,
                                                      int32_t countNonZero, int32_t scan);
/** @} */

/** @name H.263 inter coefficient decoding
 *  Decode one inter block's TCOEF codes (H.263 Table 16 with the 22-bit escape) from scan position 0
 *  into @p pCoef, after zeroing it, until the code with LAST = 1. With @p modQuantFlag non-zero an
 *  escape level of -128 announces the 11-bit extended level of Annex T. @p scan: 0 zigzag, 1 alternate
 *  vertical, 2 alternate horizontal, any other value scan order. A block's codes take at most 2112
 *  bits.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last
 *  coefficient
 *  @param modQuantFlag non-zero for modified quantisation
 *  @param scan the scan
 *  @retval StatusOk the block is decoded and the position stands after its last code
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusStreamSyntax a code that is not in the table, an escape level of 0 (or -128 without
 *  modified quantisation), or a run past position 63: the coefficients decoded so far stay, the last
 *  index is the last of them (-1 where there is none), and the position is unchanged
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeCoeffsInter_H263_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                      int32_t* pIndxLastNonZero, int32_t modQuantFlag, int32_t scan);
/** @} */

/** @name H.263 intra coefficient decoding
 *  As the inter decoding, for an intra block: with @p advIntraFlag non-zero (Annex I) from scan
 *  position 0 with Table I.2; otherwise from position 1 with Table 16, coefficient 0 (the DC, read
 *  apart) staying as the caller left it and the last index being 0 where no coefficient is decoded.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last
 *  coefficient
 *  @param advIntraFlag non-zero for advanced intra coding
 *  @param modQuantFlag non-zero
 *  for modified quantisation  @param scan the scan
 *  @retval StatusOk the block is decoded and the position stands after its last code
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusStreamSyntax invalid coefficient data, as for the inter decoding
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeCoeffsIntra_H263_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                      int32_t* pIndxLastNonZero, int32_t advIntraFlag,
                                                      int32_t modQuantFlag, int32_t scan);
/** @} */

/** @name H.263 intra DC decoding
 *  Read the 8-bit intra DC (1..254, 255 standing for 128) into @p pDC; the byte pointer moves on by
 *  one and the bit count stays.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pDC receives the DC
 *  @retval StatusOk the DC is read
 *  @retval StatusNullPointer an address, the byte pointer or @p pDC is null; nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusStreamSyntax the code is 0 or 128; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeDCIntra_H263_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pDC);
/** @} */

/** @name H.263 inter coefficient reconstruction
 *  Decode one inter block as the H.263 inter decoding, in zigzag order, and store every level L
 *  inverse quantised (H.263 6.2.1): the sign of L times QP (2 |L| + 1), less 1 where QP is even,
 *  clipped to -2048..2047, or with @p modQuantFlag unclipped and stored as its low 16 bits.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last
 *  coefficient
 *  @param QP the quantiser, 1..31
 *  @param modQuantFlag non-zero for modified quantisation
 *  @retval StatusOk the block is reconstructed and the position stands after its last code
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @retval StatusStreamSyntax invalid coefficient data, as for the decoding
 *  @{ */
OXAVC_API PrimStatus oxaiReconstructCoeffsInter_H263_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                           int32_t* pIndxLastNonZero, int32_t QP, int32_t modQuantFlag);
/** @} */

/** @name H.263 intra coefficient reconstruction
 *  Read the 8-bit intra DC and store 8 times it in coefficient 0 (the byte pointer moves on by one);
 *  with @p cbp 0 stop there (last index 0, coefficients 1..63 untouched), else zero the block and
 *  reconstruct from position 1 as the inter reconstruction. In advanced intra mode (Annex I) ignore
 *  @p cbp, zero the block and decode every coefficient from position 0 with Table I.2 as 2 QP L, stored
 *  as its low 16 bits, in the order of @p scan (0 zigzag, 1 alternate vertical, 2 alternate
 *  horizontal, any other value zigzag).
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last
 *  coefficient
 *  @param cbp zero where the block has no coded AC coefficients
 *  @param QP the quantiser,
 *  1..31
 *  @param advIntraFlag non-zero for advanced intra coding
 *  @param scan the scan
 *  @param modQuantFlag non-zero for modified quantisation
 *  @retval StatusOk the block is reconstructed and the position stands after its last code
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @retval StatusStreamSyntax an intra DC of 0 or 128 (only -1 is written, to @p pIndxLastNonZero), or
 *  invalid coefficient data as for the decoding: the coefficients stored so far stay and the position
 *  stands after the DC where one was read
 *  @{ */
OXAVC_API PrimStatus oxaiReconstructCoeffsIntra_H263_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                           int32_t* pIndxLastNonZero, int32_t cbp, int32_t QP,
                                                           int32_t advIntraFlag, int32_t scan, int32_t modQuantFlag);
/** @} */

/** @name H.263 inter coefficient encoding
 *  Write the codes of the first @p countNonZero non-zero coefficients of @p pQCoef from scan position
 *  0 with Table 16, the last with LAST = 1. Triples without a code word take the 22-bit escape with the
 *  low 8 bits of the level, so levels must lie in -127..127; with @p modQuantFlag a level outside it
 *  takes the 33-bit extended escape of Annex T, levels lying in -1024..1023. @p scan: 0 zigzag, 1
 *  alternate vertical, 2 alternate horizontal, any other value scan order. Writes at most 2112 bits.
 *  @param pQCoef the block read
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param countNonZero coefficients to code, 1..64
 *  @param modQuantFlag non-zero for modified quantisation
 *  @param scan the scan
 *  @retval StatusOk the codes are written and the position stands after the last
 *  @retval StatusNullPointer @p pQCoef, an address or the byte pointer is null; nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusParamOutOfBounds @p countNonZero is outside 1..64 or above the non-zero coefficients
 *  of the coded positions; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiEncodeCoeffsInter_H263_16s1u(const int16_t* pQCoef, uint8_t** ppBitStream, int32_t* pBitOffset,
                                                      int32_t countNonZero, int32_t modQuantFlag, int32_t scan);
/** @} */

/** @name H.263 intra coefficient encoding
 *  As the inter encoding, for an intra block: from position 1 with Table 16 (the DC is written apart),
 *  or with @p advIntraFlag non-zero from position 0 with Table I.2 of Annex I.
 *  @param pQCoef the block read
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param countNonZero coefficients to code, 1..64
 *  @param advIntraFlag non-zero for advanced intra coding
 *  @param modQuantFlag non-zero for modified
 *  quantisation  @param scan the scan
 *  @retval StatusOk the codes are written and the position stands after the last
 *  @retval StatusNullPointer @p pQCoef, an address or the byte pointer is null; nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusParamOutOfBounds @p countNonZero is outside 1..64 or above the non-zero coefficients
 *  of the coded positions; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiEncodeCoeffsIntra_H263_16s1u(const int16_t* pQCoef, uint8_t** ppBitStream, int32_t* pBitOffset,
                                                      int32_t countNonZero, int32_t advIntraFlag, int32_t modQuantFlag,
                                                      int32_t scan);
/** @} */

/** @name H.263 intra DC encoding
 *  Write the 8-bit intra DC: 128 as 255, any other value as its low 8 bits (give 1..254 or 128). The
 *  byte pointer moves on by one and the bit count stays.
 *  @param dc the DC
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the
 *  bit count
 *  @retval StatusOk the DC is written
 *  @retval StatusNullPointer an address or the byte pointer is null; nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiEncodeDCIntra_H263_16s1u(int16_t dc, uint8_t** ppBitStream, int32_t* pBitOffset);
/** @} */

/** @name MPEG-4 intra DC decoding
 *  Read an intra DC difference (ISO/IEC 14496-2 7.4.3.1): dct_dc_size from Table B-13 (@p blockType
 *  0, luminance) or B-14 (any other value, chrominance), then that many bits of dct_dc_differential
 *  and, above size 8, a marker bit 1. Reads at most 25 bits.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pDC receives the difference
 *  @param blockType 0 luminance, other chrominance
 *  @retval StatusOk the difference is read and the position stands after it
 *  @retval StatusNullPointer an address, the byte pointer or @p pDC is null; nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusStreamSyntax a size code of eleven (luminance) or twelve (chrominance) zeros, where
 *  nothing is written, or a marker bit 0, where the difference is written; the position is unchanged
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeDCIntra_MPEG4_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pDC,
                                                   int32_t blockType);
/** @} */

/** @name MPEG-4 intra DC encoding
 *  Write an intra DC difference of magnitude up to 4095 as the decoding reads it: the size code of
 *  Table B-14 for @p blockType 1 (chrominance) or B-13 for any other value, the value bits (the
 *  difference, or the low bits of the difference less one where it is negative) and, above size 8, the
 *  marker bit. Writes at most 25 bits.
 *  @param dcCoeff the difference
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param blockType 1 chrominance, other luminance
 *  @retval StatusOk the difference is written and the position stands after it
 *  @retval StatusNullPointer an address or the byte pointer is null; nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusParamOutOfBounds the magnitude is above 4095; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiEncodeDCIntra_MPEG4_16s1u(int16_t dcCoeff, uint8_t** ppBitStream, int32_t* pBitOffset,
                                                   int32_t blockType);
/** @} */

/** @name H.263 inter quantisation
 *  Quantise the 64 coefficients of @p pSrcDst in place with the dead zone: level = sign(c) ((|c| -
 *  QP/2) R >> 16), 0 where |c| <= QP/2, R = floor(65536 / 2QP) + 1 (trunc(c / 2) at QP 1). Levels are
 *  clamped to -127..127 where QP is below 8 and @p modQuant is 0. Writes the number of non-zero levels
 *  to @p pCount.
 *  @param pSrcDst the block
 *  @param QP the quantiser, 1..31
 *  @param pCount receives the count
 *  @param modQuant non-zero for modified quantisation
 *  @retval StatusOk the block is quantised
 *  @retval StatusNullPointer @p pSrcDst or @p pCount is null; nothing is written
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInter_H263_16s_C1I(int16_t* pSrcDst, int32_t QP, int32_t* pCount, int32_t modQuant);
/** @} */

/** @name H.263 intra quantisation
 *  Quantise an intra block in place. Without @p advIntra: the AC coefficients as sign(c) (|c| R >> 16)
 *  (R as for the inter quantisation), clamped to -127..127 where QP is below 8 and @p modQuant is 0;
 *  the DC as (dc + 4) >> 3 clamped to 1..254; the count is 1 + the non-zero AC levels. With
 *  @p advIntra (Annex I): all 64 as sign(c) ((|c| + 3QP/4) R >> 16), the sum saturated at 32767 and
 *  levels clamped to -127..127 unless @p modQuant; the count is the non-zero levels.
 *  @param pSrcDst the block
 *  @param QP the quantiser, 1..31
 *  @param pCount receives the count
 *  @param advIntra non-zero for advanced intra coding
 *  @param modQuant non-zero for modified
 *  quantisation
 *  @retval StatusOk the block is quantised
 *  @retval StatusNullPointer @p pSrcDst or @p pCount is null; nothing is written
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiQuantIntra_H263_16s_C1I(int16_t* pSrcDst, int32_t QP, int32_t* pCount, int32_t advIntra,
                                                 int32_t modQuant);
/** @} */

/** @name H.263 inter inverse quantisation
 *  Rewrite in place every group of eight coefficients (0..7, 8..15, ...) whose first index is at most
 *  @p lastIndex (above 63 reads as 63): c 2QP on 16 bits, then QP (odd QP) or QP - 1 (even QP) added
 *  with the sign of c and 16-bit saturation, then clipped to -2048..2047 unless @p modQuant (H.263
 *  6.2.1). Zeros stay zero.
 *  @param pSrcDst the block
 *  @param lastIndex index of the last coefficient that may be non-zero
 *  @param QP the quantiser, 1..31
 *  @param modQuant non-zero for modified quantisation
 *  @retval StatusOk the block is dequantised
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @retval StatusParamOutOfBounds @p lastIndex is negative; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInvInter_H263_16s_C1I(int16_t* pSrcDst, int32_t lastIndex, int32_t QP, int32_t modQuant);
/** @} */

/** @name H.263 intra inverse quantisation
 *  Without @p advIntra: the AC coefficients as the inter inverse quantisation (only where @p lastIndex
 *  is above 0), and the DC as the low 16 bits of 8 times its level. With @p advIntra (Annex I): every
 *  coefficient of the groups, the DC included, as the low 16 bits of c 2QP, with no offset and no clip.
 *  @param pSrcDst the block
 *  @param lastIndex index of the last coefficient that may be non-zero
 *  @param QP the quantiser, 1..31
 *  @param advIntra non-zero for advanced intra coding
 *  @param modQuant non-zero for modified quantisation
 *  @retval StatusOk the block is dequantised
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @retval StatusParamOutOfBounds @p lastIndex is negative; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInvIntra_H263_16s_C1I(int16_t* pSrcDst, int32_t lastIndex, int32_t QP, int32_t advIntra,
                                                    int32_t modQuant);
/** @} */

/** @name MPEG-4 quantiser record sizes
 *  Write the bytes a caller provides for a quantiser record: 412 for the forward records, 156 for the
 *  inverse ones, 16 bytes of slack included. Records sit at the first 16-byte boundary of the buffer;
 *  every function that takes one rounds the caller's pointer up the same way.
 *  @param pSize receives the size
 *  @retval StatusOk the size is written
 *  @retval StatusNullPointer @p pSize is null
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInterGetSize_MPEG4(int32_t* pSize);
OXAVC_API PrimStatus oxaiQuantIntraGetSize_MPEG4(int32_t* pSize);
OXAVC_API PrimStatus oxaiQuantInvInterGetSize_MPEG4(int32_t* pSize);
OXAVC_API PrimStatus oxaiQuantInvIntraGetSize_MPEG4(int32_t* pSize);
/** @} */

/** @name MPEG-4 forward quantiser records
 *  Build an inter or intra forward record in @p pSpec: its kind, @p bitDepth (stored as given; the
 *  quantisers accept 4..12) and, where @p pQuantMatrix is not null, the 64 weights (one byte each, in
 *  the coefficient order of the blocks) as half-weights and 16-bit reciprocals (bit depth 8 or less) or
 *  as weights and single-precision reciprocals. A null matrix selects the H.263 method.
 *  @param pQuantMatrix the weights, or null
 *  @param pSpec the caller's buffer
 *  @param bitDepth bits per sample
 *  @retval StatusOk the record is built
 *  @retval StatusNullPointer @p pSpec is null; nothing is written
 *  @retval StatusBadQuantiser a weight is 0; the record holds its kind, bit depth and the weights before
 *  it, and is not fit for use
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInterInit_MPEG4(const uint8_t* pQuantMatrix, void* pSpec, int32_t bitDepth);
OXAVC_API PrimStatus oxaiQuantIntraInit_MPEG4(const uint8_t* pQuantMatrix, void* pSpec, int32_t bitDepth);
/** @} */

/** @name MPEG-4 inverse quantiser records
 *  Build an inter or intra inverse record in @p pSpec: its kind, @p bitDepth and, where
 *  @p pQuantMatrix is not null, the 64 weights (one byte each, in the coefficient order of the blocks).
 *  A null matrix selects the H.263 method. Only the kind is tested by the users of a record: an inverse
 *  record must not be passed where a forward one is read, nor the other way round.
 *  @param pQuantMatrix the weights, or null
 *  @param pSpec the caller's buffer
 *  @param bitDepth bits per sample, 4..12
 *  @retval StatusOk the record is built
 *  @retval StatusNullPointer @p pSpec is null; nothing is written
 *  @retval StatusParamOutOfBounds @p bitDepth is outside 4..12; nothing is written
 *  @retval StatusBadQuantiser a weight is 0; the record holds its kind, bit depth and the weights before
 *  it, and is not fit for use
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInvInterInit_MPEG4(const uint8_t* pQuantMatrix, void* pSpec, int32_t bitDepth);
OXAVC_API PrimStatus oxaiQuantInvIntraInit_MPEG4(const uint8_t* pQuantMatrix, void* pSpec, int32_t bitDepth);
/** @} */

/** @name MPEG-4 inter quantisation
 *  Quantise an inter block in place with a forward inter record. Up to bit depth 8: without a matrix
 *  the H.263 dead-zone rule (sign(c) ((|c| - QP/2) R >> 16), R = floor(65536 / 2QP) + 1, trunc(c / 2)
 *  at QP 1), unclamped; with one sign(c) min((((16 |c| + w/2) Rw >> 16) R) >> 16, 2047), Rw the
 *  record's reciprocal of weight w. Above 8 bits in single precision: trunc((c -+ QP/2) 0.5000001/QP)
 *  or trunc(c 8.00001/QP / w), clamped to -2047..2047. Writes the number of non-zero levels.
 *  @param pSrcDst the block
 *  @param pSpec the caller's buffer of the record
 *  @param QP the quantiser, 1..2^(bitDepth-3) - 1
 *  @param pCount receives the count
 *  @retval StatusOk the block is quantised
 *  @retval StatusNullPointer @p pSrcDst, @p pSpec or @p pCount is null
 *  @retval StatusTagMismatch the record is not a forward inter record; nothing is written
 *  @retval StatusBadQuantiser the record's bit depth is outside 4..12 or @p QP out of its range; nothing
 *  is written
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInter_MPEG4_16s_C1I(int16_t* pSrcDst, const void* pSpec, int32_t QP, int32_t* pCount);
/** @} */

/** @name MPEG-4 intra quantisation
 *  Quantise an intra block in place with a forward intra record: the AC coefficients as the inter
 *  quantisation without the dead zone, the matrix method adding (3QP + 2) / 4 before the division by 2QP
 *  (0.501 of a level above 8 bits); the DC by dc_scaler s of QP and @p blockType (0 luminance, other
 *  chrominance) as sign(dc) ((|dc| + s/2) / s), 0 where |dc| is below (s + 1) / 2, clamped to
 *  -2047..2047. The count is the non-zero AC levels, plus 1 for a non-zero DC level.
 *  @param pSrcDst the block
 *  @param pSpec the caller's buffer of the record
 *  @param QP the quantiser, 1..2^(bitDepth-3) - 1
 *  @param pCount receives the count
 *  @param blockType 0 luminance, other chrominance
 *  @retval StatusOk the block is quantised
 *  @retval StatusNullPointer @p pSrcDst, @p pSpec or @p pCount is null
 *  @retval StatusTagMismatch the record is not a forward intra record; nothing is written
 *  @retval StatusBadQuantiser the record's bit depth is outside 4..12 or @p QP out of its range; nothing
 *  is written
 *  @{ */
OXAVC_API PrimStatus oxaiQuantIntra_MPEG4_16s_C1I(int16_t* pSrcDst, const void* pSpec, int32_t QP, int32_t* pCount,
                                                  int32_t blockType);
/** @} */

/** @name MPEG-4 inter inverse quantisation
 *  Dequantise an inter block in place (ISO/IEC 14496-2 7.4.4) with an inverse inter record. Without a
 *  matrix: the groups of eight up to @p lastIndex (above 63 reads as 63) as the sign of c times
 *  |c| 2QP + QP, less 1 where QP is even. With one: the coefficients of those groups as
 *  ((2c + sign(c)) W QP) / 16 truncated, then mismatch control: where the sum of the results is even,
 *  coefficient 63 has its low bit toggled (also for a negative @p lastIndex). Results are clipped to
 *  -2^(bitDepth+3)..2^(bitDepth+3) - 1. Above QP 128 the matrix method rewrites exactly the indexes up
 *  to @p lastIndex. Levels beyond -2047..2047 give values within that range.
 *  @param pSrcDst the block
 *  @param lastIndex the highest index that may hold a level
 *  @param pSpec the caller's buffer of the record
 *  @param QP the quantiser, 1..2^(bitDepth-3) - 1
 *  @retval StatusOk the block is dequantised
 *  @retval StatusNullPointer @p pSrcDst or @p pSpec is null
 *  @retval StatusTagMismatch the record is not an inverse inter record; nothing is written
 *  @retval StatusBadQuantiser @p QP is out of range for the record's bit depth; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInvInter_MPEG4_16s_C1I(int16_t* pSrcDst, int32_t lastIndex, const void* pSpec,
                                                     int32_t QP);
/** @} */

/** @name MPEG-4 intra inverse quantisation
 *  Dequantise an intra block in place with an inverse intra record: the DC as dc_scaler times its level
 *  (Table 7-1 by QP and @p blockType: 0 luminance, other chrominance), clipped; where @p lastIndex is
 *  above 0, the AC coefficients as the inter inverse quantisation, or with a matrix as (c W QP) / 8
 *  truncated, mismatch control counting the DC. With a matrix and @p lastIndex 0 or below, coefficient
 *  63 is set to 1 where the DC is even.
 *  @param pSrcDst the block
 *  @param lastIndex the highest index that may hold a level
 *  @param pSpec the caller's buffer of the record
 *  @param QP the quantiser, 1..2^(bitDepth-3) - 1
 *  @param blockType 0 luminance, other chrominance
 *  @retval StatusOk the block is dequantised
 *  @retval StatusNullPointer @p pSrcDst or @p pSpec is null
 *  @retval StatusTagMismatch the record is not an inverse intra record; nothing is written
 *  @retval StatusBadQuantiser @p QP is out of range for the record's bit depth; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiQuantInvIntra_MPEG4_16s_C1I(int16_t* pSrcDst, int32_t lastIndex, const void* pSpec, int32_t QP,
                                                     int32_t blockType);
/** @} */

/** @name H.261 loop filter
 *  Filter an 8x8 block (H.261 3.2.3) from @p pSrc into @p pDst: separable taps 1/4, 1/2, 1/4, a
 *  direction left unfiltered at the block's first and last row or column, halves rounding up, one
 *  rounding for both directions. Inner samples take the 3x3 weights 1 2 1 / 2 4 2 / 1 2 1 over 16;
 *  edge samples the three taps along their edge; the corners are copied. Reads and writes exactly the
 *  two blocks; steps are signed.
 *  @param pSrc the source block
 *  @param srcStep its row step
 *  @param pDst the destination block
 *  @param dstStep its row step
 *  @retval StatusOk the block is filtered
 *  @retval StatusNullPointer @p pSrc or @p pDst is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiFilter8x8_H261_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep);
/** @} */

/** @name H.263 block-boundary filters
 *  Filter the 16 lines across an edge in place with the block-boundary filter of Annex Q: B' = (3B + C
 *  + 2) >> 2, C' = (B + 3C + 2) >> 2, B the sample before the edge and C the one after. For a
 *  horizontal edge @p pSrcDst is the first sample of the row below it and the lines are 16 columns;
 *  for a vertical edge it is the sample right of it in the first row and the lines are 16 rows. Reads
 *  and writes only B and C; the step is signed.
 *  @param pSrcDst the first sample after the edge
 *  @param srcDstStep the row step
 *  @retval StatusOk the edge is filtered
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @{ */
OXAVC_API PrimStatus oxaiFilterBlockBoundaryHorEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep);
OXAVC_API PrimStatus oxaiFilterBlockBoundaryVerEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep);
/** @} */

/** @name H.263 deblocking across a 16-sample edge
 *  Filter the 16 lines across an edge in place with the deblocking filter without a strength limit,
 *  on the samples A, B before the edge and C, D after it: d = (A - 4B + 4C - D) / 8, d2 = (A - D) / 4
 *  clamped to |d| / 2, B += d, C -= d, A -= d2, D += d2, clamped to 0..255 (divisions truncate). The
 *  edge and @p pSrcDst are as for the block-boundary filters; reads and writes A..D.
 *  @param pSrcDst the first sample after the edge
 *  @param srcDstStep the row step
 *  @retval StatusOk the edge is filtered
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblocking16x16HorEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep);
OXAVC_API PrimStatus oxaiFilterDeblocking16x16VerEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep);
/** @} */

/** @name H.263 deblocking across an 8-sample edge
 *  Filter the 8 lines across an edge in place with the deblocking filter of Annex J: as the 16-sample
 *  deblocking, with d replaced by UpDownRamp(d, S) (|d| less twice its excess over S, not below 0, with
 *  the sign of d), S the STRENGTH of Table J.2 for @p QP, and d2 clamped to half of its magnitude.
 *  @param pSrcDst the first sample after the edge
 *  @param srcDstStep the row step
 *  @param QP the quantiser, 1..31
 *  @retval StatusOk the edge is filtered
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblocking8x8HorEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t QP);
OXAVC_API PrimStatus oxaiFilterDeblocking8x8VerEdge_H263_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t QP);
/** @} */

/** @name MPEG-4 inter coefficient decoding
 *  Decode one inter block (ISO/IEC 14496-2 7.4.1) into @p pCoef, after zeroing it, from scan position
 *  0 until the code with LAST = 1: with @p rvlcFlag 0 the codes of Table B-17 and their three escape
 *  modes (LEVEL + LMAX, RUN + RMAX + 1, or LAST, RUN and a 12-bit LEVEL between markers), otherwise
 *  the reversible codes of Table B-23 (inter column) and their 30-bit escape. @p scan: 0 zigzag, 1
 *  alternate vertical, any other value scan order. A block's codes take at most 1920 bits; a reader
 *  loads up to four bytes past the byte holding its last bit. The last index is a scan position.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last coefficient
 *  @param rvlcFlag non-zero for the reversible code
 *  @param scan the scan
 *  @retval StatusOk the block is decoded and the position stands after its last code
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusStreamSyntax a code that is not in the table, an escape where an escape mode expects
 *  a table code, a zero marker bit, a fixed-length LEVEL of 0 or -2048 (0 in the reversible escape,
 *  whose last five bits must be 0000 and the sign), or a run that reaches position 64: the
 *  coefficients decoded so far stay, the last index is the last of them (-1 where there is none) or
 *  the position the run reached (64 to 145), and the position is unchanged
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeCoeffsInter_MPEG4_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                       int32_t* pIndxLastNonZero, int32_t rvlcFlag, int32_t scan);
/** @} */

/** @name MPEG-4 intra coefficient decoding
 *  As the inter decoding, for an intra block with Table B-16 or the intra column of Table B-23. With
 *  @p noDCFlag non-zero the DC was read apart: coefficient 0 stays as the caller left it and the codes
 *  start at position 1 (the last index is 0 where none is stored); otherwise they start at position 0.
 *  @p scan: 0 zigzag, 1 alternate vertical, 2 alternate horizontal, any other value scan order.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last coefficient
 *  @param rvlcFlag non-zero for the reversible code
 *  @param noDCFlag non-zero where the DC is decoded apart
 *  @param scan the scan
 *  @retval StatusOk the block is decoded and the position stands after its last code
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusStreamSyntax invalid coefficient data, as for the inter decoding
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeCoeffsIntra_MPEG4_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                       int32_t* pIndxLastNonZero, int32_t rvlcFlag, int32_t noDCFlag,
                                                       int32_t scan);
/** @} */

/** @name MPEG-4 backward reversible inter decoding
 *  Decode one block's reversible codes (Table B-23, inter column) backwards, from the position, which
 *  designates the sign bit of the block's last code word, to the last code word of the previous
 *  block, which must carry LAST = 1, as the first one read must. The block is zeroed and returned in
 *  scan order, its first coefficient placed after its RUN from position 0. The position then
 *  designates the sign bit of the previous block's last code word, ready for the next call. Reads only
 *  the position's byte and bytes below it: up to four bytes before the first bit of the previous
 *  block's code word, never more than 250 bytes below the position.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last coefficient
 *  @retval StatusOk the block is decoded and the position moved back over it
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusStreamSyntax a code word that is not in the table or a bad escape, a first code word
 *  with LAST = 0, more coefficients than the block holds, or a run that reaches before the start: the
 *  coefficients stored so far stay at their positions counted down from 63, the last index is the
 *  position reached, and the position is unchanged
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeCoeffsInterRVLCBack_MPEG4_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset,
                                                               int16_t* pCoef, int32_t* pIndxLastNonZero);
/** @} */

/** @name MPEG-4 backward reversible intra decoding
 *  As the backward inter decoding, with the intra column of Table B-23. With @p noDCFlag non-zero the
 *  DC was read apart: coefficient 0 stays as the caller left it and the block starts at position 1.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last coefficient
 *  @param noDCFlag non-zero where the DC is decoded apart
 *  @retval StatusOk the block is decoded and the position moved back over it
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null;
 *  nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusStreamSyntax invalid coefficient data, as for the backward inter decoding
 *  @{ */
OXAVC_API PrimStatus oxaiDecodeCoeffsIntraRVLCBack_MPEG4_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset,
                                                               int16_t* pCoef, int32_t* pIndxLastNonZero,
                                                               int32_t noDCFlag);
/** @} */

/** @name MPEG-4 inter coefficient reconstruction
 *  Decode one inter block as the inter decoding (@p scan 1 alternate vertical, any other value zigzag)
 *  and dequantise it with an inverse inter record (7.4.4), the block equalling the decoding followed
 *  by oxaiQuantInvInter_MPEG4_16s_C1I with last index 63. Without @p rvlcFlag the record is tested
 *  first and each level is dequantised as it is stored, mismatch control following the last; on a
 *  stream error the levels stored so far stay dequantised, without mismatch control. With it the
 *  block is decoded first and then dequantised in place, so that the record and @p QP are tested only
 *  after the decoding and a refusal leaves the decoded levels.
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param pCoef the block written
 *  @param pIndxLastNonZero receives the scan position of the last coefficient
 *  @param rvlcFlag non-zero for the reversible code
 *  @param scan the scan
 *  @param pQuantInvInterSpec the caller's buffer of an inverse inter record
 *  @param QP the quantiser, 1..2^(bitDepth-3) - 1
 *  @retval StatusOk the block is reconstructed and the position stands after its last code
 *  @retval StatusNullPointer an address, the byte pointer, @p pCoef or @p pIndxLastNonZero is null
 *  (nothing is written), or @p pQuantInvInterSpec is (without @p rvlcFlag nothing is written)
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusTagMismatch the record is not an inverse inter record
 *  @retval StatusBadQuantiser @p QP is out of range for the record's bit depth
 *  @retval StatusStreamSyntax invalid coefficient data, as for the decoding
 *  @{ */
OXAVC_API PrimStatus oxaiReconstructCoeffsInter_MPEG4_1u16s(uint8_t** ppBitStream, int32_t* pBitOffset, int16_t* pCoef,
                                                            int32_t* pIndxLastNonZero, int32_t rvlcFlag, int32_t scan,
                                                            const void* pQuantInvInterSpec, int32_t QP);
/** @} */

/** @name MPEG-4 inter coefficient encoding
 *  Write the codes of the first @p countNonZero non-zero coefficients of @p pQCoef from scan position
 *  0, the last with LAST = 1 (7.4.1): with @p rvlcFlag 0 the codes of Table B-17, a level beyond them
 *  taking the first escape mode where it is at most twice LMAX, else the second where the run allows
 *  it, else the 30-bit third mode with the low 12 bits of the level (levels must lie in -2047..2047);
 *  otherwise the reversible codes of Table B-23, a triple without a code word taking the 30-bit
 *  reversible escape with the low 11 bits of the magnitude. @p scan: -1 scan order, 1 alternate
 *  vertical, any other value zigzag. Writes at most 1920 bits.
 *  @param pQCoef the block read
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param countNonZero coefficients to code, 1..64
 *  @param rvlcFlag non-zero for the reversible code
 *  @param scan the scan
 *  @retval StatusOk the codes are written and the position stands after the last
 *  @retval StatusNullPointer @p pQCoef, an address or the byte pointer is null; nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusParamOutOfBounds @p countNonZero is outside 1..64 or above the non-zero coefficients
 *  of the coded positions; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiEncodeCoeffsInter_MPEG4_16s1u(const int16_t* pQCoef, uint8_t** ppBitStream,
                                                       int32_t* pBitOffset, int32_t countNonZero, int32_t rvlcFlag,
                                                       int32_t scan);
/** @} */

/** @name MPEG-4 intra coefficient encoding
 *  As the inter encoding, with Table B-16 or the intra column of Table B-23, from position 1 where
 *  @p noDCFlag is non-zero (the DC is written apart), else from position 0. @p scan: -1 scan order, 1
 *  alternate vertical, 2 alternate horizontal, any other value zigzag.
 *  @param pQCoef the block read
 *  @param ppBitStream address of the byte pointer
 *  @param pBitOffset address of the bit count
 *  @param countNonZero coefficients to code, 1..64 (1..63 from position 1)
 *  @param rvlcFlag non-zero for the reversible code
 *  @param noDCFlag non-zero where the DC is written apart
 *  @param scan the scan
 *  @retval StatusOk the codes are written and the position stands after the last
 *  @retval StatusNullPointer @p pQCoef, an address or the byte pointer is null; nothing is written
 *  @retval StatusBadBitIndex the bit count is outside 0..7; nothing is written
 *  @retval StatusParamOutOfBounds @p countNonZero is outside its range or above the non-zero
 *  coefficients of the coded positions; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiEncodeCoeffsIntra_MPEG4_16s1u(const int16_t* pQCoef, uint8_t** ppBitStream,
                                                       int32_t* pBitOffset, int32_t countNonZero, int32_t rvlcFlag,
                                                       int32_t noDCFlag, int32_t scan);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
