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

/** @name MPEG-4 deblocking post-filter
 *  Filter the 8 lines across an 8-sample edge in place with the deblocking filter of ISO/IEC 14496-2
 *  Annex F. For a horizontal edge @p pSrcDst is the first sample of the row below it and the lines are
 *  the 8 columns from there; for a vertical edge it is the sample right of it in the first row and the
 *  lines are the 8 rows from there. Each line has the samples x0..x9 at -5..4 across the edge: all ten
 *  are read, x1..x8 (-4..3) may be written, every new value from the values before the call.
 *  A line whose count of the pairs (x(i), x(i+1)) with |x(i) - x(i+1)| <= @p THR1 reaches @p THR2 is
 *  in the DC-offset mode: unless max - min of x1..x8 reaches 2 @p QP, x1..x8 are smoothed with taps
 *  1 1 2 2 4 2 2 1 1 (/16, halves up), the line going on beyond x1 with x0 and beyond x8 with x9 where
 *  these lie within @p QP of them, else with x1 and x8. Any other line is in the default mode: with
 *  a0, a1, a2 = (2a - 5b + 5c - 2d) // 8 over x3..x6, x1..x4, x5..x8 (// rounding halves away from
 *  zero), where |a0| < @p QP, x4 -= d and x5 += d, d = 5 (a0' - a0) // 8 with a0' the least magnitude of
 *  the three with the sign of a0, clamped between 0 and (x4 - x5) / 2 truncated. Every value of the
 *  thresholds is allowed: a negative @p THR1 counts no pair, @p THR2 of 0 or less puts every line in
 *  the DC-offset mode, above 9 none. The step is signed.
 *  @param pSrcDst the first sample after the edge
 *  @param srcDstStep the row step in bytes
 *  @param QP the quantiser, 1..31
 *  @param THR1 the flatness threshold of a pair
 *  @param THR2 the count of flat pairs that selects the DC-offset mode
 *  @retval StatusOk the edge is filtered
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeblocking8x8HorEdge_MPEG4_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t QP,
                                                                  int32_t THR1, int32_t THR2);
OXAVC_API PrimStatus oxaiFilterDeblocking8x8VerEdge_MPEG4_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t QP,
                                                                  int32_t THR1, int32_t THR2);
/** @} */

/** @name MPEG-4 deringing thresholds
 *  The binarisation thresholds of the six 8x8 blocks of a 4:2:0 macroblock for the deringing filter of
 *  ISO/IEC 14496-2 Annex F: (max + min + 1) >> 1 of each block, written in the order of the four luma
 *  blocks (top left, top right, bottom left, bottom right), Cb, Cr. The luma thresholds are then
 *  rearranged: all 0 when every luma range (max - min) is below 16; when the widest range reaches 64,
 *  each luma block with a range below 32 takes the threshold of the first widest block. Reads the 16x16
 *  luma area and the two 8x8 chroma blocks; steps are signed.
 *  @param pSrcY the top-left luma sample of the macroblock
 *  @param srcYStep its row step in bytes
 *  @param pSrcCb the Cb block
 *  @param srcCbStep its row step in bytes
 *  @param pSrcCr the Cr block
 *  @param srcCrStep its row step in bytes
 *  @param pThreshold six thresholds, 0..255
 *  @retval StatusOk the thresholds are written
 *  @retval StatusNullPointer a pointer is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeringingThreshold_MPEG4_8u_P3R(const uint8_t* pSrcY, int32_t srcYStep,
                                                               const uint8_t* pSrcCb, int32_t srcCbStep,
                                                               const uint8_t* pSrcCr, int32_t srcCrStep,
                                                               int32_t* pThreshold);
/** @} */

/** @name MPEG-4 deringing smoothing
 *  Smooths one 8x8 block from @p pSrc into @p pDst with the deringing filter of ISO/IEC 14496-2
 *  Annex F: where all nine samples of the 3x3 neighbourhood of a source sample p lie on one side of
 *  @p threshold (each sample compared as sample >= threshold), the output is (1 2 1 / 2 4 2 / 1 2 1
 *  weighted sum + 8) >> 4 clamped to p -+ @p QP / 2; elsewhere it is p. Reads the 10x10 window of
 *  rows and columns -1..8 around the block (with @p QP 1 only the block, which is copied), writes the
 *  8x8 destination block; the source and destination must not overlap. Steps are signed.
 *  @param pSrc the top-left sample of the source block
 *  @param srcStep its row step in bytes
 *  @param pDst the destination block
 *  @param dstStep its row step in bytes
 *  @param QP the quantiser, 1..31
 *  @param threshold the block's threshold; 0 or less, or above 255, smooths every sample
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc or @p pDst is null
 *  @retval StatusBadQuantiser @p QP is outside 1..31; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiFilterDeringingSmooth8x8_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                               int32_t dstStep, int32_t QP, int32_t threshold);
/** @} */

/** @name H.263 spatial interpolation
 *  Enlarges a plane of @p srcSize (w x h) by two for the spatial scalability of H.263 Annex O, with the
 *  bilinear weights 3/4, 1/4 and the samples beyond the plane's edges replicated. @p interpType 2
 *  doubles the height (y(2i) = (x(i-1) + 3x(i) + 2) >> 2, y(2i+1) = (3x(i) + x(i+1) + 2) >> 2 down each
 *  column), 3 both dimensions ((9A + 3B + 3C + D + 8) >> 4 over the source sample and its neighbours
 *  toward the output sample), any other value the width (as for the height, along each row). Reads the
 *  w x h source and writes exactly the 2w x h, w x 2h or 2w x 2h result; steps are signed.
 *  @param pSrc the source plane
 *  @param srcStep its row step in bytes
 *  @param srcSize its width and height, each even and at least 4
 *  @param pDst the enlarged plane
 *  @param dstStep its row step in bytes
 *  @param interpType 2 down, 3 both ways, anything else across
 *  @retval StatusOk the plane is enlarged
 *  @retval StatusNullPointer @p pSrc or @p pDst is null
 *  @retval StatusSizeNotAllowed the width or height is odd or below 4; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiSpatialInterpolation_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, AreaSize srcSize,
                                                          uint8_t* pDst, int32_t dstStep, int32_t interpType);
/** @} */

/** @name H.263 reference picture resampling
 *  Warps the three planes of a 4:2:0 reference picture of @p srcYSize (W_R x H_R, chroma W_R/2 x
 *  H_R/2) to the size @p dstYSize (W x H, chroma W/2 x H/2) of the current picture with the bilinear
 *  map of H.263 Annex P. @p pWarpParams holds eight values in half samples: dx00, dy00, dxH0, dyH0,
 *  dx0V, dy0V, dxHV, dyHV, the upper-left corner's vector and the differences that give the upper-right,
 *  lower-left and lower-right ones; the map is extended to the virtual picture of the next powers of two
 *  and every sample interpolated from the reference at half-sample (@p accuracy 0) or 1/16-sample
 *  (any other value) accuracy, halves rounded up with @p rounding 1 and down with 0. Reference samples
 *  beyond the planes take the fill colour: @p pFillColor (Y, Cb, Cr, clamped to 0..255) with
 *  @p fillMode 0, black (16, 128, 128) with 1, grey (128, 128, 128) with 2; any other mode, or mode 0
 *  with a negative luma colour, takes the nearest reference sample instead. Reads only the reference
 *  planes and writes exactly the result planes; steps are signed.
 *  @param pSrcY the reference luma plane
 *  @param srcYStep its row step in bytes
 *  @param srcYSize its width and height, each even and 4..65536
 *  @param pSrcCb the reference Cb plane
 *  @param srcCbStep its row step in bytes
 *  @param pSrcCr the reference Cr plane
 *  @param srcCrStep its row step in bytes
 *  @param pDstY the result luma plane
 *  @param dstYStep its row step in bytes
 *  @param dstYSize its width and height, each even and 4..65536
 *  @param pDstCb the result Cb plane
 *  @param dstCbStep its row step in bytes
 *  @param pDstCr the result Cr plane
 *  @param dstCrStep its row step in bytes
 *  @param pWarpParams the eight warping parameters
 *  @param accuracy 0 half-sample, otherwise 1/16-sample positions
 *  @param rounding 1 rounds halves up, 0 down (only its low bit is used)
 *  @param fillMode 0 caller's colour, 1 black, 2 grey, otherwise the nearest sample
 *  @param pFillColor the caller's colour, read with @p fillMode 0 only
 *  @retval StatusOk the planes are resampled
 *  @retval StatusNullPointer a plane or @p pWarpParams is null, or @p pFillColor with @p fillMode 0
 *  @retval StatusSizeNotAllowed a width or height is odd, below 4 or above 65536 (tested before
 *          @p pFillColor); nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiResample_H263_8u_P3R(const uint8_t* pSrcY, int32_t srcYStep, AreaSize srcYSize,
                                              const uint8_t* pSrcCb, int32_t srcCbStep, const uint8_t* pSrcCr,
                                              int32_t srcCrStep, uint8_t* pDstY, int32_t dstYStep, AreaSize dstYSize,
                                              uint8_t* pDstCb, int32_t dstCbStep, uint8_t* pDstCr, int32_t dstCrStep,
                                              const int16_t* pWarpParams, int32_t accuracy, int32_t rounding,
                                              int32_t fillMode, const int32_t* pFillColor);
/** @} */

/** @name MPEG-4 quarter-sample block copies
 *  Copy a 16x16, 16x8 or 8x8 block at a quarter-sample position with the interpolation of ISO/IEC
 *  14496-2 7.6.2.1: the 8-tap half-sample filter (-1, 3, -6, 20, 20, -6, 3, -1) / 32, clipped to
 *  0..255, over a reference area mirrored at its own edges, quarter positions as the average of a
 *  half-sample value and its nearer whole or horizontally interpolated neighbour; the horizontal stage
 *  comes first. @p pSrc is the reference at the whole-sample part of the vector. Reads W x H samples,
 *  one more column where the horizontal fraction is not 0 and one more row where the vertical one is
 *  not 0; writes exactly the W x H block. Steps are in bytes and may be negative; nothing needs
 *  alignment. A 16x8 block mirrors its area at its own rows 0 and 8.
 *  @param pSrc the reference block
 *  @param srcStep its row step
 *  @param pDst the destination block
 *  @param dstStep its row step
 *  @param acc the position: bits 0-1 the horizontal quarters, bits 2-3 the vertical ones; higher bits
 *  are ignored
 *  @param rounding the rounding control of the standard; only bit 0 counts: 1 takes 15 in place of 16
 *  before each shift by 5 and 0 in place of 1 before each shift by 1
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc or @p pDst is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiCopy16x16QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                  int32_t acc, int32_t rounding);
OXAVC_API PrimStatus oxaiCopy16x8QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                 int32_t acc, int32_t rounding);
OXAVC_API PrimStatus oxaiCopy8x8QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                int32_t acc, int32_t rounding);
/** @} */

/** @name MPEG-4 overlapped block motion compensation
 *  Predict a block from five vectors and blend the predictions with the weights of ITU-T H.263 Annex F
 *  (Table F.1; each weight of the 16x16 form covers 2x2 samples): out = (q H0 + t H1 + s H2 + 4) >> 3,
 *  q the prediction with the current vector, t whose upper half is predicted with the upper vector and
 *  whose lower half with the lower one, s whose left half is predicted with the left vector and whose
 *  right half with the right one. A half whose vector equals the current one is that half of q, and
 *  when all four equal it the block is q. @p pSrc is the reference sample at the block's own top-left
 *  position; a vector's whole part is added to it (v >> 1 for the half-sample forms, v >> 2 for the
 *  quarter-sample form, arithmetic shifts). The half-sample forms predict each half at its own size
 *  and position, as oxaiCopy8x8HP_8u_C1R does at (v.x & 1) + 2 (v.y & 1); the quarter-sample form
 *  predicts the whole 8x8 block with each differing neighbour vector as oxaiCopy8x8QP_MPEG4_8u_C1R
 *  does at (v.x & 3) + 4 (v.y & 3) and takes the half it needs. Each prediction reads its block or
 *  half at its vector's position, one more column or row where that vector has a fraction in that
 *  direction; the caller keeps all of it inside the reference plane. Writes exactly the block.
 *  Steps are in bytes and may be negative; nothing needs alignment.
 *  @param pSrc the reference plane at the block's position
 *  @param srcStep its row step
 *  @param pDst the destination block
 *  @param dstStep its row step
 *  @param pMvCur the block's vector
 *  @param pMvLeft the left neighbour's vector
 *  @param pMvRight the right neighbour's vector
 *  @param pMvAbove the upper neighbour's vector
 *  @param pMvBelow the lower neighbour's vector
 *  @param rounding the rounding control; only bit 0 counts: the RoundDownFlag of the half-sample
 *  predictions, the rounding of oxaiCopy8x8QP_MPEG4_8u_C1R for the quarter-sample form
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer a pointer is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiOBMC8x8HP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                const MvPair16* pMvCur, const MvPair16* pMvLeft,
                                                const MvPair16* pMvRight, const MvPair16* pMvAbove,
                                                const MvPair16* pMvBelow, int32_t rounding);
OXAVC_API PrimStatus oxaiOBMC16x16HP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                  const MvPair16* pMvCur, const MvPair16* pMvLeft,
                                                  const MvPair16* pMvRight, const MvPair16* pMvAbove,
                                                  const MvPair16* pMvBelow, int32_t rounding);
OXAVC_API PrimStatus oxaiOBMC8x8QP_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                                const MvPair16* pMvCur, const MvPair16* pMvLeft,
                                                const MvPair16* pMvRight, const MvPair16* pMvAbove,
                                                const MvPair16* pMvBelow, int32_t rounding);
/** @} */

/** @name H.263 PB-frame backward prediction
 *  Complete the bidirectional prediction of a B-block (ITU-T H.263 Annex G.5) in place: form the
 *  backward prediction b of the P-picture at @p acc, a HalfPelAcc rounding up ((a + b + 1) >> 1,
 *  (a + b + c + d + 2) >> 2), and replace each destination sample d, the forward prediction, by
 *  (b + d) >> 1. Reads w x h source samples, one more column where @p acc is 1 or 3 and one more row
 *  where it is 2 or 3; reads and writes exactly the w x h destination samples. Steps are in bytes and
 *  may be negative.
 *  @param pSrc the P-picture at the whole-sample position of the backward vector
 *  @param srcStep its row step
 *  @param srcSize the block, any size of 1 x 1 or more
 *  @param pSrcDst the forward prediction, replaced by the bidirectional one
 *  @param srcDstStep its row step
 *  @param acc the half-sample position: 0 whole, 1 horizontal, 2 vertical, 3 both
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc or @p pSrcDst is null; nothing is written
 *  @retval StatusSizeNotAllowed the width or the height is below 1; nothing is written
 *  @retval StatusArgNotAllowed @p acc is outside 0..3; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiAddBackPredPB_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, AreaSize srcSize,
                                                   uint8_t* pSrcDst, int32_t srcDstStep, int32_t acc);
/** @} */

/** @name H.263 reduced-resolution residual scaling
 *  Scale a residual block by two for the reduced-resolution update of ITU-T H.263 Annex Q, 16-bit
 *  samples, steps in bytes (signed; no alignment needed). oxaiDownsampleFour16x16_H263_16s_C1R writes
 *  the 8x8 block (x00 + x01 + x10 + x11 + 2) >> 2 of each 2x2 group of the 16x16 source, the sum and
 *  the shift in wrapping 16-bit arithmetic (residuals of -8192..8191 never wrap).
 *  oxaiUpsampleFour8x8_H263_16s_C1R writes the 16x16 upsampling of Annex Q.6 of the 8x8 source, which
 *  looks at no sample outside the block: each output sample lies in a quadrant of its source sample A
 *  toward the horizontal, vertical and diagonal neighbours B, C, D and is (9 A + 3 B + 3 C + D + 8) / 16,
 *  on the first and last output rows (3 A + B + 2) / 4, on the first and last output columns
 *  (3 A + C + 2) / 4, and A at the four corners; the divisions truncate toward zero and every result
 *  fits in 16 bits. Each reads exactly its source block and writes exactly its destination block.
 *  @param pSrc the source block
 *  @param srcStep its row step
 *  @param pDst the destination block
 *  @param dstStep its row step
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer @p pSrc or @p pDst is null; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiDownsampleFour16x16_H263_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                          int32_t dstStep);
OXAVC_API PrimStatus oxaiUpsampleFour8x8_H263_16s_C1R(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                                      int32_t dstStep);
/** @} */

/** @name H.263 plane halving
 *  Halve a plane of bytes: write w / 2 x h / 2 samples (both rounded down), each
 *  (x00 + x01 + x10 + x11 + 1 + rounding) >> 2 of its 2x2 group; a last odd column or row is not read.
 *  Steps are in bytes and may be negative; source and destination must not overlap.
 *  @param pSrc the source region
 *  @param srcStep its row step
 *  @param srcSize the source region's width and height
 *  @param pDst the destination
 *  @param dstStep its row step
 *  @param rounding 1 rounds halves up, 0 down; only bit 0 counts
 *  @retval StatusOk the plane is written (nothing where the width or the height is 1)
 *  @retval StatusNullPointer @p pSrc or @p pDst is null; nothing is written
 *  @retval StatusSizeNotAllowed the width or the height is below 1; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiDownsampleFour_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, AreaSize srcSize,
                                                    uint8_t* pDst, int32_t dstStep, int32_t rounding);
/** @} */

/** @name H.263 plane doubling
 *  Double a plane of bytes with the bilinear 9-3-3-1 weights: write 2w x 2h samples, output
 *  (2i + a, 2j + b) being (9 S(i, j) + 3 S(i, j + dx) + 3 S(i + dy, j) + S(i + dy, j + dx) + 7 +
 *  rounding) >> 4 with dy = -1 for a = 0 and +1 for a = 1, dx likewise for b. Outside the source, S is
 *  the nearest source sample (row and column clamped) when @p fill is negative, else @p fill (values
 *  above 255 count as 255). Reads only the source region. Steps are in bytes and may be negative;
 *  source and destination must not overlap.
 *  @param pSrc the source region
 *  @param srcStep its row step
 *  @param srcSize the source region's width and height, each even and at least 4
 *  @param pDst the destination
 *  @param dstStep its row step
 *  @param rounding 1 rounds halves up, 0 down; only bit 0 counts
 *  @param fill the value outside the source, or negative to replicate its edges
 *  @retval StatusOk the plane is written
 *  @retval StatusNullPointer @p pSrc or @p pDst is null; nothing is written
 *  @retval StatusSizeNotAllowed the width or the height is below 4 or odd; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiUpsampleFour_H263_8u_C1R(const uint8_t* pSrc, int32_t srcStep, AreaSize srcSize, uint8_t* pDst,
                                                  int32_t dstStep, int32_t rounding, int32_t fill);
/** @} */

/** @name MPEG-4 warp record size
 *  The bytes of a caller buffer that holds a warp record: 384, the record and the slack to place it at
 *  a 16-byte boundary.
 *  @param pSize receives the buffer size in bytes
 *  @retval StatusOk the size is written
 *  @retval StatusNullPointer @p pSize is null
 *  @{ */
OXAVC_API PrimStatus oxaiWarpGetSize_MPEG4(int32_t* pSize);
/** @} */

/** @name MPEG-4 warp record
 *  The sprite or global-motion warp of one VOP (ISO/IEC 14496-2 7.8), described once from its zero
 *  to four warping points and read by the warps and the global motion vector below. The record is
 *  built in a caller buffer of the size that oxaiWarpGetSize_MPEG4() gives (384 bytes), at the first
 *  16-byte boundary in it; it needs no release. The warping-point differences @p du and @p dv are in
 *  half samples; point k moves the VOP corner (i0, j0), (i0 + W, j0), (i0, j0 + H) for k = 0, 1, 2 and
 *  (i0 + W, j0 + H) for k = 3 by du[0] + du[k] (du[0] alone for k = 0), and likewise dv. The sprite
 *  rectangle is the area of the plane that the warps read (for global motion compensation the
 *  reference VOP), in the coordinates of the VOP rectangle and of the warps' destination rectangles.
 *  Two and three points work in wrapping 32-bit integers, four points in double precision.
 *  @param pSpec the caller's buffer
 *  @param du horizontal differences, @p numPoints of them (not read for 0 points)
 *  @param dv vertical differences, as @p du
 *  @param numPoints 0..4 (4 only for a static sprite)
 *  @param spriteType 1 for a static sprite, any other value for global motion compensation
 *  @param accuracy warping accuracy 0..3: 1/2, 1/4, 1/8 or 1/16 sample
 *  @param rounding non-zero for rounding control (ignored for a static sprite)
 *  @param quarterSample non-zero where the VOP's vectors are in quarter samples
 *  @param fcode 1..7: global vectors lie in -(16 << fcode)..(16 << fcode) - 1
 *  @param pSpriteRect the sprite rectangle
 *  @param pVopRect the VOP rectangle: its top-left is the reference point
 *  @retval StatusOk the record is built
 *  @retval StatusNullPointer @p pSpec or a rectangle pointer is null (nothing written), or
 *  @p du or @p dv is null with 1 to 4 points: the record is then tagged but unusable
 *  @retval StatusParamOutOfBounds @p numPoints is outside 0..4 or 4 with a @p spriteType other than
 *  1, @p accuracy is outside 0..3 or @p fcode outside 1..7; nothing is written
 *  @retval StatusSizeNotAllowed a side of either rectangle is below 1, or with 2 or 3 points a VOP side
 *  is above 2^24; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiWarpInit_MPEG4(void* pSpec, const int32_t* du, const int32_t* dv, int32_t numPoints,
                                        int32_t spriteType, int32_t accuracy, int32_t rounding, int32_t quarterSample,
                                        int32_t fcode, const AreaRect* pSpriteRect, const AreaRect* pVopRect);
/** @} */

/** @name MPEG-4 sprite and global-motion luma warping
 *  Predict one block through the warp of a record built by oxaiWarpInit_MPEG4(): every destination
 *  sample maps to a position of the sprite, interpolated bilinearly in 1/16 sample (ISO/IEC 14496-2
 *  7.8.4) with the record's rounding. Zero points copy the co-located samples, one point translates
 *  by whole and half samples (chroma: by quarter samples too), two and three points warp by rotation
 *  and zoom or affinely, four points in perspective. Positions outside the sprite take the nearest
 *  edge sample, so only the sprite rectangle is read: each source addresses its top-left sample and
 *  spans its width and height (chroma: half of each, rounded up) at its step. The destination
 *  rectangle gives the block's top-left in the common coordinates (chroma samples for chroma) and its
 *  size; the destination addresses that sample, and width x height samples are written, nothing
 *  where a side is below 1. Both chroma planes take the same positions. Steps are in bytes and may
 *  be negative; nothing needs alignment. A record that was changed or whose Init failed gives
 *  meaningless samples, still read only inside its sprite rectangle.
 *  @param pSrc the sprite's top-left luma sample
 *  @param srcStep its row step
 *  @param pDst the block's top-left sample
 *  @param dstStep its row step
 *  @param pDstRect the block's rectangle
 *  @param pSpec the buffer that holds the record
 *  @retval StatusOk the block is predicted
 *  @retval StatusNullPointer a pointer is null; nothing is written
 *  @retval StatusTagMismatch @p pSpec holds no warp record; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiWarpLuma_MPEG4_8u_C1R(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                                               const AreaRect* pDstRect, const void* pSpec);
/** @} */

/** @name MPEG-4 sprite and global-motion chroma warping
 *  As the luma warping, for the co-located block of both chroma planes, in chroma samples: the chroma
 *  sprite rectangle is the luma one's halved (x and y truncated toward zero, the sides rounded up), and
 *  both planes take the same positions and rounding.
 *  @param pSrcCb the chroma sprite's top-left Cb sample
 *  @param srcStepCb its row step
 *  @param pSrcCr the same of Cr
 *  @param srcStepCr its row step
 *  @param pDstCb the Cb block
 *  @param dstStepCb its row step
 *  @param pDstCr the Cr block
 *  @param dstStepCr its row step
 *  @param pDstRect the block's rectangle
 *  @param pSpec the buffer that holds the record
 *  @retval StatusOk the block is predicted
 *  @retval StatusNullPointer a pointer is null; nothing is written
 *  @retval StatusTagMismatch @p pSpec holds no warp record; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiWarpChroma_MPEG4_8u_P2R(const uint8_t* pSrcCb, int32_t srcStepCb, const uint8_t* pSrcCr,
                                                 int32_t srcStepCr, uint8_t* pDstCb, int32_t dstStepCb, uint8_t* pDstCr,
                                                 int32_t dstStepCr, const AreaRect* pDstRect, const void* pSpec);
/** @} */

/** @name MPEG-4 global motion vector
 *  The vector that a macroblock coded with global motion compensation carries for the prediction of
 *  later vectors (ISO/IEC 14496-2 7.8.7.3): the mean displacement of its 256 luma samples under the
 *  record's warp, rounded to half samples (quarter samples where the record's VOP uses them) with
 *  halves away from zero and clipped to the record's fcode range. Zero points give (0, 0); one point
 *  the warping point itself in those units, 2 i0 + du[0] half samples (the VOP's reference point
 *  included), cut to 16 bits and then clipped. The sums are 32-bit.
 *  @param xOffset the macroblock's left column, from the VOP's reference point
 *  @param yOffset its top row, likewise
 *  @param pMv receives the vector
 *  @param pSpec the buffer that holds a record of oxaiWarpInit_MPEG4()
 *  @retval StatusOk the vector is written
 *  @retval StatusNullPointer @p pMv or @p pSpec is null
 *  @retval StatusTagMismatch @p pSpec holds no warp record; nothing is written
 *  @retval StatusParamOutOfBounds the record has four points, which define no global vector;
 *  nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiCalcGlobalMV_MPEG4(int32_t xOffset, int32_t yOffset, MvPair16* pMv, const void* pSpec);
/** @} */

/** @name MPEG-4 sprite brightness change
 *  Scale a plane in place by 1 + @p brightnessChange / 100 (ISO/IEC 14496-2 7.8.6): each sample p
 *  becomes clip(0, 255, (p m + 520) >> 10) with m = 1024 + 1024 b / 100 rounded to nearest, halves
 *  away from zero. Rows are @p srcDstStep bytes apart (signed); width x height samples are read and
 *  written, none where a side is below 1 or the change is 0.
 *  @param pSrcDst the plane's first sample
 *  @param srcDstStep its row step
 *  @param width samples a row
 *  @param height rows
 *  @param brightnessChange b in per cent, -112..1648
 *  @retval StatusOk the plane is scaled
 *  @retval StatusNullPointer @p pSrcDst is null
 *  @retval StatusParamOutOfBounds @p brightnessChange is outside -112..1648; nothing is written
 *  @{ */
OXAVC_API PrimStatus oxaiChangeSpriteBrightness_MPEG4_8u_C1IR(uint8_t* pSrcDst, int32_t srcDstStep, int32_t width,
                                                              int32_t height, int32_t brightnessChange);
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
