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
 *  run-level table stores level << 16 | run << 8 | n (run truncated to 8 bits, level to 16). The
 *  H.264 CAVLC decoders read the same format.
 *  @{ */
/** Builds a table of (code, value) records. The value is kept as a 24-bit two's complement number.
 *  @param pCodeList the code list  @param ppTable receives the table, to release with oxaiHuffmanTableFree_32s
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
/** Releases a table of the DV table builder; the same operation as oxaiHuffmanTableFree_32s.
 *  @retval StatusOk released
 *  @retval StatusNullPointer @p pTable is null */
OXAVC_API PrimStatus oxaiFreeHuffmanTable_DV_32u(uint32_t* pTable);
/** @} */

/** @name Single-code decoders
 *  Decode one code at the caller's position, reading one table level after another.
 *  @{ */
/** Decodes a value of a (code, value) table.
 *  @param ppBitStream the word pointer of the position  @param pOffset its bit index, 0..31
 *  @param pData receives the value (sign-extended from 24 bits)  @param pTable the table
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
 *  @param ppBitStream the word pointer of the position  @param pOffset its bit index, 0..31
 *  @param pTable the table  @param pRun receives the run  @param pLevel receives the level
 *  @retval StatusOk both are written and the position is just past the code
 *  @retval StatusCodeNotInTable the look-ahead starts no code: nothing is written and the position is
 *  unchanged
 *  @retval StatusNullPointer one of the five pointers or the word pointer is null (in that order)
 *  @retval StatusArgNotAllowed the bit index is outside 0..31
 *  On the last two nothing is read or written. */
OXAVC_API PrimStatus oxaiDecodeHuffmanPair_1u16s(uint32_t** ppBitStream, int32_t* pOffset, const uint32_t* pTable,
                                                 uint8_t* pRun, int16_t* pLevel);
/** @} */

#ifdef __cplusplus
}
#endif
#endif
