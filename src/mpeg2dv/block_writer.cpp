// MPEG-1/2 block writing: the run-level encode table and the intra and non-intra block writers
// (ISO/IEC 13818-2 7.2, Tables B-12 to B-16).
//
// Everything here is scalar: the table builder runs once per code set, and writing codes is serial.
// The writers keep the current word in a register (WordBitWriter) and look each pair up directly: run
// r's header word holds its largest |level|, and the entry of level l lies l words from it.
#include <algorithm>
#include <bit>
#include <cstring>

#include "common/bit_writer.h"
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

constexpr i32 kEscapeRun = 255;
constexpr i32 kEndOfBlockRun = 254;
constexpr i32 kMostRun = 63;

// Calls visit(code, length, run, level) for every (code, run, level) record of a code list, in list
// order; stops at the first negative count, or where visit returns false (then returns false).
template <class Visit>
bool forEachRunLevel(const i32* list, Visit&& visit) {
  const i32* at = list + 2 + list[1];
  for (u32 length = 1;; ++length) {
    const i32 count = *at++;
    if (count < 0) return true;
    for (i32 r = 0; r < count; ++r, at += 3)
      if (!visit(u32(at[0]), length, at[1], at[2])) return false;
  }
}

// The escape and end-of-block fields of word 0: code value << 4 | length, 10 bits each.
constexpr u32 specialField(u32 code, u32 length) { return (code << 4 | length) & 0x3FF; }

PrimStatus createTable(const i32* list, u32** table) {
  if (anyNull(list, table)) return StatusNullPointer;
  if (list[1] < 1) return StatusArgNotAllowed;
  i32 counts[kMostRun + 1] = {};
  i64 largest[kMostRun + 1] = {};
  i64 total = 0;
  i32 maxRun = 0;
  u32 specials = 0;
  const bool valid = forEachRunLevel(list, [&](u32 code, u32 length, i32 run, i32 level) {
    ++total;
    if (run == kEscapeRun || run == kEndOfBlockRun) {
      specials |= specialField(code, length) << (run == kEndOfBlockRun ? 10 : 0);
      return true;
    }
    if (run < 0 || run > kMostRun || level == 0) return false;
    ++counts[run];
    largest[run] = std::max(largest[run], level < 0 ? -i64(level) : i64(level));
    maxRun = std::max(maxRun, run);
    return true;
  });
  if (!valid) return StatusArgNotAllowed;
  // A run's levels must be ±1 .. ±m_r, m_r being half its record count.
  for (i32 run = 0; run <= maxRun; ++run)
    if (largest[run] > counts[run] / 2) return StatusArgNotAllowed;

  const i64 words = 2 * i64(maxRun) + total + 3;
  if (words * 4 > INT32_MAX) return StatusAllocFailed;
  u32* built = reinterpret_cast<u32*>(ownMalloc_8u(i32(words * 4)));
  if (!built) return StatusAllocFailed;
  std::memset(built, 0, std::size_t(words) * 4);
  built[0] = specials | u32(maxRun) << 20;
  // Run r's block: m_r words for levels -m_r .. -1, the header, m_r words for levels 1 .. m_r.
  u32 header = u32(maxRun) + 2 + u32(counts[0] / 2);
  for (i32 run = 0; run <= maxRun; ++run) {
    if (run > 0) header += u32(counts[run - 1] / 2 + counts[run] / 2 + 1);
    built[1 + run] = 4 * header;
    built[header] = counts[run] ? u32(largest[run]) : u32(-1);
  }
  forEachRunLevel(list, [&](u32 code, u32 length, i32 run, i32 level) {
    if (run <= kMostRun) (built + built[1 + run] / 4)[level] = code << 16 | length;
    return true;
  });
  // Every level up to a run's largest needs its code; an entry is never 0, its length being 1 or more.
  for (i32 run = 0; run <= maxRun; ++run) {
    const u32* at = built + built[1 + run] / 4;
    for (i64 level = 1; level <= largest[run]; ++level)
      if (at[level] == 0 || at[-level] == 0) {
        ownFree(built);
        return StatusArgNotAllowed;
      }
  }
  *table = built;
  return StatusOk;
}

// Writes a (run, level) pair through the table, or as an escape: 000001, the run in 6 bits and the
// level's low 12 bits (13818-2 Table B-16).
void putPair(WordBitWriter& writer, const u32* table, i32 run, i32 level) {
  const i32 maxRun = i32(table[0] >> 20);
  if (run <= maxRun) {
    const u32* header = table + table[1 + run] / 4;
    const i32 magnitude = level < 0 ? -level : level;
    if (magnitude <= i32(header[0])) {
      const u32 entry = header[level];
      writer.put(entry >> 16, int(std::min<u32>(entry & 0xFFFF, 32)));
      return;
    }
  }
  writer.put(u32(1) << 18 | u32(run) << 12 | (u32(level) & 0xFFF), 24);
}

// Codes the coefficients at scan indices from..63 until `written` reaches count; run is the count of
// zeros before index from. A zero, the commonest coefficient, costs one test of the index.
void putCoefficients(WordBitWriter& writer, const i16* block, const u32* table, const i32* scan, i32 from, i32 run,
                     i32 written, i32 count) {
  if (written >= count) return;
  for (i32 j = from; j <= 63; ++j) {
    const i32 level = block[scan[j] & 63];
    if (level == 0) {
      ++run;
      continue;
    }
    putPair(writer, table, run, level);
    run = 0;
    if (++written == count) return;
  }
}

// A code length of the caller's, as a bit count the writer can take.
int bitCount(i32 length) { return int(clampTo(length, 0, 32)); }

PrimStatus putIntra(u32** stream, i32* free, const i16* block, i32* predictor, const u32* dcTable, const u32* table,
                    const i32* scan, i32 endLength, i32 endCode, i32 count) {
  if (anyNull(stream, free, block) || anyNull(*stream, predictor, dcTable, table, scan)) return StatusNullPointer;
  if (*free < 1 || *free > 32) return StatusArgNotAllowed;
  const i32 difference = wrapSub32(block[0], *predictor);
  *predictor = block[0];
  WordBitWriter writer(*stream, *free);
  // The size is the bit count of |difference|; a negative difference is sent as difference + 2^s - 1
  // (13818-2 7.2.1).
  const u32 magnitude = difference < 0 ? 0 - u32(difference) : u32(difference);
  const int size = 32 - std::countl_zero(magnitude);
  writer.put(dcTable[2 * size], bitCount(i32(dcTable[2 * size + 1])));
  if (size > 0) writer.put(difference > 0 ? u32(difference) : u32(difference) - 1, size);
  putCoefficients(writer, block, table, scan, 1, 0, 0, count);
  writer.put(u32(endCode), bitCount(endLength));
  writer.store(stream, free);
  return StatusOk;
}

PrimStatus putNonIntra(u32** stream, i32* free, const i16* block, const u32* table, const i32* scan, i32 endLength,
                       i32 endCode, i32 count) {
  if (anyNull(stream, free, block, table, scan) || anyNull(*stream)) return StatusNullPointer;
  if (*free < 1 || *free > 32) return StatusArgNotAllowed;
  WordBitWriter writer(*stream, *free);
  const i32 first = block[0];
  // A first coefficient of ±1 has the short code 1s (13818-2 Table B-14 note).
  if (first == 1 || first == -1) writer.put(first == 1 ? 2 : 3, 2);
  else if (first != 0) putPair(writer, table, 0, first);
  putCoefficients(writer, block, table, scan, 1, first == 0, first != 0, count);
  writer.put(u32(endCode), bitCount(endLength));
  writer.store(stream, free);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiCreateRLEncodeTable, createTable)
OXAVC_EXPORT(oxaiPutIntraBlock, putIntra)
OXAVC_EXPORT(oxaiPutNonIntraBlock, putNonIntra)

}  // namespace oxavc
