/** @file
 *  MPEG-1/2, DV and the 8x8 DCTs.
 *
 *  The word stream. MPEG-1/2 readers take the bitstream as an array of 32-bit words in the machine's
 *  byte order; within a word, bit 31 comes first. A position is a word pointer and the index (31..0)
 *  of the next unread bit of that word, both held by the caller and updated in place. A read that
 *  reaches bit 0 of a word also loads the next word: keep the stream readable one word past the data,
 *  and past the look-ahead of a table (the sum of its level widths). */
#ifndef OXAVC_MPEG2DV_H
#define OXAVC_MPEG2DV_H

#include "oxavc/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @name VLC decode tables
 *  A code list (`VlcCodeList`) describes a set of codes: word 0 is not read; word 1 is N, the number of
 *  look-up levels (1 or more); words 2..N+1 are the bits each level looks at (1..31); then, for code
 *  lengths 1, 2, 3, ... in turn, a count M followed by M records, until a negative count. A record is
 *  (code, value) for oxaiHuffmanTableInitAlloc_32s and (code, run, level) for
 *  oxaiHuffmanRunLevelTableInitAlloc_32s; the code is the code word as a number, its first bit highest.
 *  The codes must form a prefix code no longer than the levels' sum of bits; a repeated code replaces
 *  the earlier one.
 *
 *  The table (`VlcDecodeTable`) is an array of 32-bit words: word 0 is the first level's bit count b,
 *  and the entry of a b-bit look-ahead v is word v + 1. An entry is value << 8 | n, n being the
 *  look-ahead bits to give back; n with bit 7 set marks a link, whose value is the word index of a
 *  sub-table that starts with its own bit count. 0xF0F101 is a look-ahead that starts no code. A
 *  run-level table stores level << 16 | run << 8 | n (run truncated to 8 bits, level to 16), and holds
 *  between its first level and its sub-tables words of its own that let the MPEG-1/2 block readers
 *  resolve two short codes at once: those readers take only tables of
 *  oxaiHuffmanRunLevelTableInitAlloc_32s. The H.264 CAVLC decoders read the same format.
 *  @{ */
/** Builds a table of (code, value) records. The value is kept as a 24-bit two's complement number.
 *  @param pCodeList the code list
 *  @param ppTable receives the table, to release with oxaiHuffmanTableFree_32s
 *  @retval StatusOk the table is built
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusArgNotAllowed N is below 1, a level width is outside 1..31, a code is longer than the
 *  levels' sum (or than 64 bits), or a code continues a shorter one; nothing is allocated or written
 *  @retval StatusAllocFailed the list holds no record, memory ran out, or the table would exceed 2^24 words;
 *  @p ppTable is not written */
OXAVC_API PrimStatus oxaiHuffmanTableInitAlloc_32s(const int32_t* pCodeList, uint32_t** ppTable);
/** Builds a table of (code, run, level) records, with the checks and statuses of
 *  oxaiHuffmanTableInitAlloc_32s. */
OXAVC_API PrimStatus oxaiHuffmanRunLevelTableInitAlloc_32s(const int32_t* pCodeList, uint32_t** ppTable);
/** Releases a table of either builder.
 *  @retval StatusOk released
 *  @retval StatusNullPointer @p pTable is null */
OXAVC_API PrimStatus oxaiHuffmanTableFree_32s(uint32_t* pTable);
/** Builds a DV look-up table of 2^b1 + 2^b2 entries from two code lists (`DVCodeList`): word 0 is b,
 *  the part's look-up bits (0..27); words 1 and 2 are not read; then for code lengths L = 1..b a count
 *  (0 or less for none) followed by that many (code, run, level) records. A code of length L fills the
 *  2^(b - L) entries of its part whose b-bit index starts with it, later records over earlier ones. An
 *  entry is length | run << 8 | (level x 64) << 16 (run and product cut to 8 and 16 bits); the length
 *  is L in the first part and L + 4 in the second (which holds codes after the prefix 1111); 255 marks
 *  an entry that no code fills. The lists' records are not otherwise checked.
 *  @param pCodeList1 the first part's list
 *  @param pCodeList2 the second part's list
 *  @param ppTable receives the table, to release with oxaiFreeHuffmanTable_DV_32u
 *  @retval StatusOk built
 *  @retval StatusNullPointer a pointer is null; @p ppTable is untouched
 *  @retval StatusArgNotAllowed b1 or b2 is outside 0..27; @p ppTable is untouched
 *  @retval StatusAllocFailed memory ran out; @p ppTable receives null */
OXAVC_API PrimStatus oxaiInitAllocHuffmanTable_DV_32u(const int32_t* pCodeList1, const int32_t* pCodeList2,
                                                      uint32_t** ppTable);
/** Releases a table of the DV table builder; the same operation as oxaiHuffmanTableFree_32s.
 *  @retval StatusOk released
 *  @retval StatusNullPointer @p pTable is null */
OXAVC_API PrimStatus oxaiFreeHuffmanTable_DV_32u(uint32_t* pTable);
/** @} */

/** @name Single-code decoders
 *  Decode one code at the caller's position, reading one table level after another.
 *  @{ */
/** Decodes a value of a (code, value) table.
 *  @param ppBitStream the word pointer of the position
 *  @param pOffset its bit index, 0..31
 *  @param pData receives the value (sign-extended from 24 bits)
 *  @param pTable the table
 *  @retval StatusOk the value is written and the position is just past the code
 *  @retval StatusCodeNotInTable the look-ahead starts no code: 0xF0F1 is written and the position is past
 *  every bit looked at
 *  @retval StatusNullPointer @p ppBitStream, @p pOffset, @p pTable, the word pointer or @p pData is null
 *  (tested in that order)
 *  @retval StatusArgNotAllowed the bit index is outside 0..31
 *  On the last two nothing is read or written. */
OXAVC_API PrimStatus oxaiDecodeHuffmanOne_1u32s(uint32_t** ppBitStream, int32_t* pOffset, int32_t* pData,
                                                const uint32_t* pTable);
/** Decodes a run and a level of a run-level table.
 *  @param ppBitStream the word pointer of the position
 *  @param pOffset its bit index, 0..31
 *  @param pTable the table
 *  @param pRun receives the run
 *  @param pLevel receives the level
 *  @retval StatusOk both are written and the position is just past the code
 *  @retval StatusCodeNotInTable the look-ahead starts no code: nothing is written and the position is
 *  unchanged
 *  @retval StatusNullPointer one of the five pointers or the word pointer is null (in that order)
 *  @retval StatusArgNotAllowed the bit index is outside 0..31
 *  On the last two nothing is read or written. */
OXAVC_API PrimStatus oxaiDecodeHuffmanPair_1u16s(uint32_t** ppBitStream, int32_t* pOffset, const uint32_t* pTable,
                                                 uint8_t* pRun, int16_t* pLevel);
/** @} */

/** @name MPEG-1/2 block reconstruction
 *  Each call reads one coded 8x8 block at the caller's word-stream position, places its coefficients
 *  through the scan (64 raster indices 0..63, by scan index) and writes the 64 dequantised
 *  coefficients of @p pDstBlock in raster order, zeroed first. Weights are 64 values in raster order.
 *  QP is quantiser_scale itself (MPEG-1 1..31, MPEG-2 1..112), not its code; it is not tested.
 *
 *  The AC table is a run-level table whose runs are 0..63, 254 for end of block and 255 for the
 *  escape, each level carrying its sign (the code includes the sign bit). The intra forms read the DC
 *  size (0..11) with @p pDCSizeTable; the non-intra forms read a first coefficient that does not start
 *  with a 1 bit with @p pDCTable (runs 0..63 or 255), and the code 1s as run 0, level 1 or -1 (s = 1).
 *  Escapes: MPEG-1 a 6-bit run and an 8-bit level, 0x00 or 0x80 followed by 8 more bits; MPEG-2 a
 *  6-bit run and a 12-bit level. MPEG-1 reads levels of table entries as 8 bits, as does MPEG-2 intra;
 *  MPEG-2 non-intra as 16 bits.
 *
 *  Dequantisation, in exact arithmetic, divisions truncating toward zero: intra AC level x W x 2QP / d,
 *  non-intra (2 level + sign(level)) x W x QP / d, d 16 for MPEG-1 and 32 for MPEG-2. MPEG-1 moves an
 *  even value one step toward 0 and saturates it to -2048..2047; MPEG-2 saturates it to -2048..2047 and
 *  applies the mismatch control to the block (an even sum toggles the lowest bit of coefficient 63).
 *  Intra DC: MPEG-1 writes and keeps in @p pDCPred the predictor plus 8 x differential (16 bits);
 *  MPEG-2 keeps the predictor plus the differential and writes it shifted left by @p shiftDCVal (16 bits).
 *
 *  On success the position is just past the end-of-block code and @p pIndxLastNonZero receives the
 *  scan index of the last coefficient (MPEG-2 non-intra: 1 where it is 0). The stream is read one word
 *  past the block and past the tables' look-ahead.
 *  @retval StatusOk the block is written
 *  @retval StatusNullPointer a pointer is null (the non-intra MPEG-2 weights may be null: 64 weights of 16)
 *  @retval StatusArgNotAllowed the bit index is outside 0..31
 *  @retval StatusCodeNotInTable a code is not in its table, a DC size is above 11, or a run takes the
 *  scan index past 63: the block holds the coefficients placed so far, the last index is not written
 *  and the position is left after the failed code. A failed DC size leaves the predictor as it was;
 *  a later failure finds it updated.
 * *  On StatusNullPointer and StatusArgNotAllowed nothing is read or written.
 *  @{ */
/** MPEG-1 intra block. */
OXAVC_API PrimStatus oxaiReconstructDCTBlockIntra_MPEG1_32s(uint32_t** ppBitStream, int32_t* pOffset,
                                                            const uint32_t* pDCSizeTable, const uint32_t* pACTable,
                                                            const int32_t* pScanMatrix, int32_t QP,
                                                            const int16_t* pQPMatrix, int16_t* pDCPred,
                                                            int16_t* pDstBlock, int32_t* pIndxLastNonZero);
/** MPEG-2 intra block; @p shiftDCVal is 3 minus intra_dc_precision (0..3). */
OXAVC_API PrimStatus oxaiReconstructDCTBlockIntra_MPEG2_32s(uint32_t** ppBitStream, int32_t* pOffset,
                                                            const uint32_t* pDCSizeTable, const uint32_t* pACTable,
                                                            const int32_t* pScanMatrix, int32_t QP,
                                                            const int16_t* pQPMatrix, int16_t* pDCPred,
                                                            int32_t shiftDCVal, int16_t* pDstBlock,
                                                            int32_t* pIndxLastNonZero);
/** MPEG-1 non-intra block. */
OXAVC_API PrimStatus oxaiReconstructDCTBlock_MPEG1_32s(uint32_t** ppBitStream, int32_t* pOffset,
                                                       const uint32_t* pDCTable, const uint32_t* pACTable,
                                                       const int32_t* pScanMatrix, int32_t QP, const int16_t* pQPMatrix,
                                                       int16_t* pDstBlock, int32_t* pIndxLastNonZero);
/** MPEG-2 non-intra block; @p pQPMatrix may be null. */
OXAVC_API PrimStatus oxaiReconstructDCTBlock_MPEG2_32s(uint32_t** ppBitStream, int32_t* pOffset,
                                                       const uint32_t* pDCTable, const uint32_t* pACTable,
                                                       const int32_t* pScanMatrix, int32_t QP, const int16_t* pQPMatrix,
                                                       int16_t* pDstBlock, int32_t* pIndxLastNonZero);
/** @} */

/** @name MPEG-1/2 block writing
 *  The writers append to a word stream at a word pointer and a count of free bits (1..32, 32 for an
 *  empty word): the stream that the readers take, filled from bit 31 of each word down. Bits are ORed
 *  into the current word, so every bit from the position on must be 0; a code that crosses into the
 *  next word sets that word, and a code that fills a word exactly leaves the position at the next word
 *  (32 free) without touching it.
 *
 *  The run-level encode table: word 0 holds the largest ordinary run R in bits 31..20, the end-of-block
 *  code (value << 4 | length) in bits 19..10 and the escape code in bits 9..0; word 1 + r (r = 0..R) is
 *  the byte offset of run r's header, which holds the run's largest |level| m_r (-1 for none); the word
 *  at the header's offset + 4 x level holds code << 16 | length. Pairs beyond the table are written as
 *  escapes: 000001, the run in 6 bits, the level's low 12 bits.
 *  @{ */
/** Builds an encode table from a code list of (code, run, level) records (see VLC decode tables),
 *  in which run 255 marks the escape and run 254 the end of block.
 *  @param pSrcTable the code list
 *  @param ppDstSpec receives the table, to release with oxaiHuffmanTableFree_32s
 *  @retval StatusOk built
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusArgNotAllowed N is below 1, a run is neither 0..63 nor a special, a level is 0, or the
 *  levels of a run are not ±1 .. ±m_r with m_r at most half its record count; nothing is allocated and
 *  @p ppDstSpec is unchanged
 *  @retval StatusAllocFailed memory ran out; @p ppDstSpec is unchanged */
OXAVC_API PrimStatus oxaiCreateRLEncodeTable(const int32_t* pSrcTable, uint32_t** ppDstSpec);
/** Writes an intra block: the DC size and differential against @p pDCPred (which receives block[0]),
 *  the first @p countNonZero non-zero AC coefficients in scan order, then the end-of-block code.
 *  @p pDCSizeTable holds (code, length) pairs for the sizes 0, 1, ..., indexed by the size of the
 *  differential without a check: give it a pair for every size the block can need (MPEG-2 0..11). The
 *  walk ends at scan index 63 whatever the count.
 *  @retval StatusOk written
 *  @retval StatusNullPointer a pointer or the word pointer is null
 *  @retval StatusArgNotAllowed the free count is outside 1..32
 *  On a refusal nothing is written, the predictor included. */
OXAVC_API PrimStatus oxaiPutIntraBlock(uint32_t** ppBitStream, int32_t* pOffset, const int16_t* pBlock,
                                       int32_t* pDCPred, const uint32_t* pDCSizeTable, const uint32_t* pACTable,
                                       const int32_t* pScanMatrix, int32_t EOBLen, int32_t EOBCode,
                                       int32_t countNonZero);
/** Writes a non-intra block: the coefficient at raster position 0 (a level of ±1 as the code 1s), then
 *  the following non-zero coefficients in scan order until @p countNonZero are written (at least the
 *  first, where it is not 0; the walk ends at scan index 63), then the end-of-block code.
 *  @retval StatusOk written
 *  @retval StatusNullPointer a pointer or the word pointer is null
 *  @retval StatusArgNotAllowed the free count is outside 1..32 */
OXAVC_API PrimStatus oxaiPutNonIntraBlock(uint32_t** ppBitStream, int32_t* pOffset, const int16_t* pBlock,
                                          const uint32_t* pACTable, const int32_t* pScanMatrix, int32_t EOBLen,
                                          int32_t EOBCode, int32_t countNonZero);
/** @} */

/** @name Scans
 *  Reorder an 8x8 block of 16-bit coefficients between raster order and a scan order: @p scan 1 the
 *  alternate vertical scan (the MPEG-2 alternate scan), 2 the alternate horizontal scan, any other
 *  value the zigzag scan. Source and destination are 64 values each and must not overlap.
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusParamOutOfBounds the count or index is out of range
 *  On a refusal nothing is written.
 *  @{ */
/** Raster to scan order. A count of 20 or more copies the whole block; a smaller count keeps only the
 *  first @p countNonZero non-zero coefficients in scan order, the rest of the destination 0.
 *  @param pSrc the block in raster order
 *  @param pDst receives it in scan order
 *  @param countNonZero 1..64
 *  @param scan the scan selector */
OXAVC_API PrimStatus oxaiScanFwd_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t countNonZero, int32_t scan);
/** Scan to raster order: the destination receives scan indices 0..@p indxLastNonZero, the rest 0.
 *  @param pSrc the block in scan order
 *  @param pDst receives it in raster order
 *  @param indxLastNonZero 0..63
 *  @param scan the scan selector */
OXAVC_API PrimStatus oxaiScanInv_16s_C1(const int16_t* pSrc, int16_t* pDst, int32_t indxLastNonZero, int32_t scan);
/** @} */

/** @name MPEG-2 quantisation
 *  In place on 64 coefficients in raster order. QP is quantiser_scale (1..112); only the forward
 *  functions test it, against 0.
 *
 *  Forward, with weights given as 64 reciprocals 1/W: each quantised coefficient becomes
 *  (c x (16 / QP)) x (1/W) in single precision, truncated toward zero and clamped to -2047..2047.
 *  The intra function keeps the DC and uses, for null weights, the reciprocals of the default intra
 *  matrix rounded to six decimals. The non-intra function without weights computes
 *  sign(c) x min(min(|c|, 32767) x r >> 16, 2047) with r = (QP / 2 + 65536) / QP, and leaves the block
 *  unchanged for QP below 2. @p pCount receives the non-zero coefficients left: AC only for intra.
 *
 *  Inverse (ISO/IEC 13818-2 7.4.2, 7.4.3), in exact arithmetic: intra AC (c x QP x W) / 16,
 *  non-intra (2c + sign(c)) x W x QP / 32, both truncated toward zero and saturated to -2048..2047;
 *  the intra DC is kept. Then the mismatch control: where the sum of the block (saturating 16-bit
 *  column sums) is even, the lowest bit of coefficient 63 is toggled. Non-intra: null weights stand for
 *  64 weights of 16; a product W x QP below 0 or above 65535 is outside the standard and counts as 0 or
 *  65535.
 *  @retval StatusNullPointer a required pointer is null
 *  @retval StatusZeroDivisor a forward function was given QP 0
 *  On a refusal nothing is written.
 *  @{ */
/** Forward intra quantisation. */
OXAVC_API PrimStatus oxaiQuantIntra_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const float* pQPMatrix,
                                                  int32_t* pCount);
/** Forward non-intra quantisation. */
OXAVC_API PrimStatus oxaiQuant_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const float* pQPMatrix, int32_t* pCount);
/** Inverse intra quantisation; the weights are required. */
OXAVC_API PrimStatus oxaiQuantInvIntra_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const int16_t* pQPMatrix);
/** Inverse non-intra quantisation; the weights may be null. */
OXAVC_API PrimStatus oxaiQuantInv_MPEG2_16s_C1I(int16_t* pSrcDst, int32_t QP, const int16_t* pQPMatrix);
/** @} */

/** @name Inverse 8x8 DCT of transposed blocks
 *  The coefficient block is 64 values with element 8u + v holding the coefficient of horizontal
 *  frequency u and vertical frequency v (the transpose of the usual order). Output (r, c) lies at
 *  destination + r x step bytes + c elements (8-bit samples saturated to 0..255, or 16-bit values
 *  saturated to -256..255); the two-channel forms put the first block on the even elements of each row
 *  and the second on the odd ones. Steps are in bytes and may be odd; nothing needs alignment. Nothing
 *  but the 64 (128) outputs is written.
 *
 *  Each block's count chooses its path: 10 or more the full transform; 1..9 a reduced one that reads
 *  only the 4x4 corner (u, v <= 3) and equals the full transform for a block that holds nothing
 *  outside it; 0 a fill with coefficient 0 / 8 (truncated toward zero, then saturated), reading no
 *  other coefficient; below 0 the same fill for 8-bit output and zeros for 16-bit output, reading
 *  nothing. The scan position of the last non-zero coefficient (-1 for none) is always a valid count
 *  in the zigzag and alternate scans.
 *
 *  The transform is the direct even-odd form with Q16 cosines (65536 cos(k pi / 16), truncated), in
 *  wrapping 32-bit arithmetic: pass 1 over the stored rows keeps (y + 32768) >> 16, pass 2
 *  (y + 163840) >> 18. That rounding is biased, so the transform does not meet IEEE 1180; a DC of 100
 *  alone gives 13 by transform and 12 by the fill. Every read of a block comes before its first
 *  store, and the second block of a pair is read after the first is stored, so a destination may
 *  overlap the coefficients.
 *  @retval StatusOk done
 *  @retval StatusNullPointer a pointer is null
 *  @retval StatusStepTooSmall the step is below 1
 *  On a refusal nothing is written.
 *  @{ */
/** One block to 8-bit samples. */
OXAVC_API PrimStatus oxaiDCT8x8Inv_AANTransposed_16s8u_C1R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep,
                                                           int32_t count);
/** One block to 16-bit values. */
OXAVC_API PrimStatus oxaiDCT8x8Inv_AANTransposed_16s_C1R(const int16_t* pSrc, int16_t* pDst, int32_t dstStep,
                                                         int32_t count);
/** Two blocks to interleaved 8-bit samples, 16 bytes a row. */
OXAVC_API PrimStatus oxaiDCT8x8Inv_AANTransposed_16s8u_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV,
                                                             uint8_t* pDstUV, int32_t dstStep, int32_t countU,
                                                             int32_t countV);
/** Two blocks to interleaved 16-bit values, 32 bytes a row. */
OXAVC_API PrimStatus oxaiDCT8x8Inv_AANTransposed_16s_P2C2R(const int16_t* pSrcU, const int16_t* pSrcV, int16_t* pDstUV,
                                                           int32_t dstStep, int32_t countU, int32_t countV);
/** @} */

/** @name Two-channel 8x8 DCT
 *  A two-channel block is 8 rows of 16 bytes, the first channel's sample (r, c) at byte 2c of row r and
 *  the second channel's at byte 2c + 1; the step is in bytes and is used as it comes (pass a positive
 *  one). A coefficient block is 64 values, element 8u + v holding vertical frequency u and horizontal
 *  frequency v. Nothing needs alignment.
 *
 *  Both transforms are separable fixed-point approximations of the 2-D DCT with the normalisation of
 *  MPEG-1/2: a column pass in saturating 16-bit arithmetic on 65536 tan(pi/16), tan(pi/8), tan(3 pi/16)
 *  and cos(pi/4), and a row pass with four scaled-cosine matrices in 32-bit sums. The forward DC is
 *  (S + 4) >> 3 for the sum S of the 64 samples.
 *  @retval StatusOk done
 *  @retval StatusNullPointer a pointer is null; nothing is written
 *  @{ */
/** Splits a two-channel block and transforms each channel into its coefficient block (128 bytes each). */
OXAVC_API PrimStatus oxaiDCT8x8Fwd_8u16s_C2P2(const uint8_t* pSrc, int32_t srcStep, int16_t* pDstU, int16_t* pDstV);
/** Writes a two-channel block from two coefficient blocks. Bit 1 of @p flag fills the first channel
 *  and bit 0 the second with clamp(F >> 3, 0, 255), F being element 0 of its block (no other element
 *  is read); a channel whose bit is clear is inverse-transformed and saturated to 0..255. Rows are
 *  written whole, from row 0 to row 7. */
OXAVC_API PrimStatus oxaiDCT8x8InvOrSet_16s8u_P2C2(const int16_t* pSrcU, const int16_t* pSrcV, uint8_t* pDstUV,
                                                   int32_t dstStep, int32_t flag);
/** @} */

/** @name DV segment decoding
 *  Decodes one compressed video segment: five macroblocks of 80 bytes at @p pSrc (exactly these 400
 *  bytes are read). Each block's area holds its DC (9 bits), DCT mode and class, then its AC codes;
 *  a block whose codes overflow its area continues in the bits that other blocks left: first of its
 *  own macroblock (pass 2), then of the whole segment (pass 3). DV macroblocks have six blocks (Y0, Y1,
 *  Y2, Y3, Cr, Cb) at bytes 4, 18, 32, 46, 60, 70; DV100 eight at 4, 14, ..., 64, 72.
 *
 *  @p pDst receives 30 (DV100: 40) blocks of 64 values, block 6m + k (8m + k) for block k of
 *  macroblock m, position 8 row + column: the DC as DC x 128 at position 0 and each AC code's value
 *  (+-amplitude x 64, or 0) at the position its scan index addresses (DV 2-4-8 blocks take the 2-4-8
 *  scan, all others the zigzag); nothing else is written, so pass cleared blocks. @p pBlockParam
 *  receives one word per block: bit 0 set when its codes ended with the end-of-block code; bits 4..6
 *  the DCT mode and class (bits 6..4 of the area's second byte); bits 8..15 the scan index of its last
 *  value; bits 16..19 the macroblock's quantisation number. Damaged data never fails a call: a block
 *  that cannot finish has bit 0 clear. The two arguments after @p pSrc are not read and may be null.
 *  @retval StatusOk decoded
 *  @retval StatusNullPointer @p pSrc, @p pDst or @p pBlockParam is null;
 *  nothing is written
 *  @{ */
/** DV, three passes. */
OXAVC_API PrimStatus oxaiHuffmanDecodeSegment_DV_8u16s(const uint8_t* pSrc, const uint32_t* pUnused1,
                                                       const uint32_t* pUnused2, int16_t* pDst, uint32_t* pBlockParam);
/** DV, pass 1 only: each block decodes from its own area, and a code that takes its scan index to
 *  min(@p scanLimit & 255, 64) or beyond ends it. */
OXAVC_API PrimStatus oxaiHuffmanDecodeSegmentOnePass_DV_8u16s(const uint8_t* pSrc, const uint32_t* pUnused1,
                                                              const uint32_t* pUnused2, int16_t* pDst,
                                                              uint32_t* pBlockParam, int32_t scanLimit);
/** DV100, three passes, every block in the zigzag scan. */
OXAVC_API PrimStatus oxaiHuffmanDecodeSegment_DV100_8u16s(const uint8_t* pSrc, const uint32_t* pUnused1,
                                                          const uint32_t* pUnused2, int16_t* pDst,
                                                          uint32_t* pBlockParam);
/** @} */

/** @name DV dequantisation and inverse weighting
 *  In place on one block of 64 values (position 8 row + column), with tables of 64 entries by
 *  position. Products are formed in 32 bits from 16-bit operands; the low 16 bits of a product wrap,
 *  its high 16 bits are the product shifted right by 16, and shifts are arithmetic. Nothing needs
 *  alignment.
 *  @retval StatusOk done
 *  @retval StatusNullPointer a pointer is null; the block is untouched
 *  @{ */
/** c becomes the low 16 bits of ((high 16 of c x t) << 2), at every position. */
OXAVC_API PrimStatus oxaiQuantInv_DV_16s_C1I(int16_t* pSrcDst, const int16_t* pDequantTable);
/** c becomes the high 16 of ((low 16 of (c >> 3) x q) x w): q an integer step, w a weight in units of
 *  1/65536; at every position. */
OXAVC_API PrimStatus oxaiQuantWeightBlockInv_DV_16s_C1I(int16_t* pSrcDst, const uint16_t* pQuantTable,
                                                        const int16_t* pWeightTable);
/** Positions 1..63: c becomes ((low 16 of (c >> 6) x Q) x w) >> 5 saturated to 16 bits, Q the low 16
 *  bits of @p quantStep and w a weight in units of 1/32; position 0 becomes c >> 5. */
OXAVC_API PrimStatus oxaiQuantWeightBlockInv_DV100_16s_C1I(int16_t* pSrcDst, const int16_t* pWeightTable,
                                                           int32_t quantStep);
/** @} */

/** @name 2-4-8 DCTs
 *  In place on one block of 64 values (8 y + x). A 2-4-8 coefficient block holds in rows 0..3 the
 *  coefficients of the sum of the two fields (lines 2z and 2z + 1) and in rows 4..7 those of their
 *  difference, horizontal frequency by column. The results are defined bit for bit by fixed-point
 *  procedures with 16-bit wraps and floor rounding: the inverse is faithful while the odd rows' row
 *  results stay within -8192..8191 (legal DV blocks stay there), and the reduced inverse is biased
 *  (a DC of 256 gives 31). Nothing needs alignment.
 *  @retval StatusOk done
 *  @retval StatusNullPointer the pointer is null
 *  @{ */
/** Forward: samples in, 2-4-8 coefficients out. */
OXAVC_API PrimStatus oxaiDCT2x4x8Frw_16s_C1I(int16_t* pSrcDst);
/** Inverse: 2-4-8 coefficients in, samples out. */
OXAVC_API PrimStatus oxaiDCT2x4x8Inv_16s_C1I(int16_t* pSrcDst);
/** Reduced inverse: reads rows 0..3 (values 0..31) and writes a 4x4 block at half size in values 0..15
 *  (4 z + i for line pair z and column pair i); values 16..63 are left as they were. */
OXAVC_API PrimStatus oxaiDCT8x4x2To4x4Inv_DV_16s_C1I(int16_t* pSrcDst);
/** @} */

/** @name DV output conversion
 *  Converts decoded DV macroblocks to packed 4:2:2 pixels: each pair of pixels is 4 bytes, Y of the
 *  left pixel, Cb, Y of the right pixel, Cr. A macroblock is six slots of 64 values (Y0, Y1, Y2, Y3,
 *  Cr, Cb; DV100 eight: Y0..Y3, Cr0, Cr1, Cb0, Cb1), samples minus 128 in rows of 8 (rows of 4 in the
 *  first 16 values for the forms from 4x4 blocks); each becomes clamp(v + 128, 0, 255). A destination
 *  addresses the top-left byte of its macroblock's area; rows are @p dstStep bytes apart (which may be
 *  negative). Exactly the area's bytes are written. 4:1:1 chroma is widened to twice its width by the
 *  floor of the mean of neighbours, the last sample repeated; the other forms repeat chroma samples.
 *
 *  The five-macroblock forms take arrays of five source and five destination pointers, macroblock k
 *  from @p pSrc[k] to @p pDst[k], converted in order. A null array returns StatusNullPointer. Entries
 *  are tested just before their macroblock: in the 4:1:1 forms a null source entry ends the call with
 *  StatusOk, then a null destination entry gives StatusNullPointer; in the other forms a null entry
 *  gives StatusNullPointer. Earlier macroblocks stay written.
 *  @retval StatusOk converted
 *  @retval StatusNullPointer as above
 *  @{ */
/** 4:1:1, 32x8 pixels a macroblock: slots 0..3 side by side. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                              int32_t dstStep);
/** One 4:1:1 edge macroblock, 16x16: slots 0 and 1 above 2 and 3; chroma columns 0..3 for the upper
 *  rows, 4..7 for the lower, each group widened alone. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep);
/** 4:1:1 from 4x4 blocks, 16x4; each chroma sample serves two pixel pairs. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_16x4x5MB_DV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                    int32_t dstStep);
/** One 4:1:1 edge macroblock from 4x4 blocks, 8x8: upper rows take chroma samples 0 and 1, lower rows
 *  2 and 3, each for two pixel pairs. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R(const int16_t* pSrc, uint8_t* pDst, int32_t dstStep);
/** 4:2:0, 16x16: output row y takes chroma row 2 (y / 4) + y % 2, the row of its own field. */
OXAVC_API PrimStatus oxaiYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                              int32_t dstStep);
/** 4:2:0 from 4x4 blocks, 8x8: output row y takes chroma row y / 2. */
OXAVC_API PrimStatus oxaiYCrCb420ToYCbCr422_8x8x5MB_DV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                   int32_t dstStep);
/** 4:2:2, 16x8 from slots 0 and 2 (slots 1 and 3 are not read). */
OXAVC_API PrimStatus oxaiYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                              int32_t dstStep);
/** 4:2:2 from 4x4 blocks, 8x4 from slots 0 and 2. */
OXAVC_API PrimStatus oxaiYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                   int32_t dstStep);
/** DV100: five macroblocks one after another from @p pSrc (512 values each), each as two 16x8 halves:
 *  half 0 (slots 0, 1, Cr0, Cb0) to @p pDst[2k], half 1 (slots 2, 3, Cr1, Cb1) to @p pDst[2k + 1].
 *  A null destination entry gives StatusNullPointer before its macroblock. */
OXAVC_API PrimStatus oxaiYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R(const int16_t* pSrc, uint8_t* const* pDst,
                                                                             int32_t dstStep);
/** @} */

/** @name DV output conversion with zoom-out
 *  The DV output conversion (same sources, output format and tests of pointers) of macroblocks scaled
 *  down by 2, 4 or 8 in both directions. Each output value averages a group of one slot's values;
 *  scaled by 8, it is value 0 of the slot. The 4:1:1 and 4:2:0 forms round the average down and sum in
 *  saturating 16-bit arithmetic: the group's rows from the top down, then its column sums in pairs
 *  ((V(c) + V(c + 2)) + (V(c + 1) + V(c + 3)) for four columns). The 4:2:2 forms divide the exact sum,
 *  truncating toward zero. Groups: luma 2x2 or 4x4; chroma by rows x columns 2x1 and 4x2 (4:1:1), 2x2
 *  and 2x4 (4:2:0), 2x2 and 4x4 (4:2:2). The forms that write one row per macroblock take no step; in
 *  the 4:1:1 one a null destination entry skips its macroblock, then a null source entry gives
 *  StatusNullPointer.
 *  @retval StatusOk converted
 *  @retval StatusNullPointer a pointer or entry is null, as above
 *  @{ */
/** 4:1:1 by 2: 16x4 a macroblock. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                       int32_t dstStep);
/** 4:1:1 by 4: 8x2 a macroblock. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                       int32_t dstStep);
/** 4:1:1 by 8: one row of 8 bytes a macroblock, Y0, Cb, Y1, Cr, Y2, Cb, Y3, Cr. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc,
                                                                       uint8_t* const* pDst);
/** One 4:1:1 edge macroblock by 2: 8x8; chroma columns 0..3 for the upper rows, 4..7 for the lower. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_ZoomOut2_EdgeDV_16s8u_P3C2R(const int16_t* pSrc, uint8_t* pDst,
                                                                        int32_t dstStep);
/** One 4:1:1 edge macroblock by 4: 4x4. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_ZoomOut4_EdgeDV_16s8u_P3C2R(const int16_t* pSrc, uint8_t* pDst,
                                                                        int32_t dstStep);
/** One 4:1:1 edge macroblock by 8: 2x2, Y0, Cb, Y1, Cr above Y2, Cb, Y3, Cr. */
OXAVC_API PrimStatus oxaiYCrCb411ToYCbCr422_ZoomOut8_EdgeDV_16s8u_P3C2R(const int16_t* pSrc, uint8_t* pDst,
                                                                        int32_t dstStep);
/** 4:2:0 by 2: 8x8; output rows 2m and 2m + 1 share their chroma. */
OXAVC_API PrimStatus oxaiYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                       int32_t dstStep);
/** 4:2:0 by 4: 4x4. */
OXAVC_API PrimStatus oxaiYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                       int32_t dstStep);
/** 4:2:0 by 8: 2x2 as the 4:1:1 edge form. */
OXAVC_API PrimStatus oxaiYCrCb420ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                       int32_t dstStep);
/** 4:2:2 by 2: 8x4 from slots 0 and 2. */
OXAVC_API PrimStatus oxaiYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                       int32_t dstStep);
/** 4:2:2 by 4: 4x2 from slots 0 and 2. */
OXAVC_API PrimStatus oxaiYCrCb422ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc, uint8_t* const* pDst,
                                                                       int32_t dstStep);
/** 4:2:2 by 8: one row of 4 bytes a macroblock, Y0, Cb, Y2, Cr. */
OXAVC_API PrimStatus oxaiYCrCb422ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R(const int16_t* const* pSrc,
                                                                       uint8_t* const* pDst);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
