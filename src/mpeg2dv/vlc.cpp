// VLC decode tables: the two builders, their release, and the single-code decoders.
//
// The builders are scalar: they run once per code set. A build walks the caller's code list twice:
// first to check it and size the table (the codes sorted by their left-aligned bits, so that codes
// sharing a prefix that needs a sub-table lie together), then to place every code.
#include <algorithm>

#include "common/bits.h"
#include "frame/export.h"
#include "frame/memory.h"
#include "mpeg2dv/coefficient_pairs.h"

namespace oxavc {
namespace {

// The table's links keep a word index in 24 bits.
constexpr u64 kMostTableWords = u64(1) << 24;
constexpr int kMostCodeBits = 64;

// What a record of the list turns into: (code, value) or (code, run, level).
enum class Records { Values, RunLevels };

template <Records Kind>
constexpr int kRecordWords = Kind == Records::Values ? 2 : 3;

template <Records Kind>
u32 codeEntry(const i32* record, int giveBack) {
  if constexpr (Kind == Records::Values) return u32(record[1]) << 8 | u32(giveBack);
  else return u32(record[2]) << 16 | (u32(record[1]) & 0xFF) << 8 | u32(giveBack);
}

constexpr u64 lowBits(u64 value, int bits) { return bits >= 64 ? value : value & ((u64(1) << bits) - 1); }

// The levels of a code list and a walk over its records in list order.
struct CodeList {
  const i32* list;
  i32 levels;
  const i32* widths;  // bits of each level

  // Calls visit(code, length, record) for every record; stops at the first negative count. Returns
  // false where a record is longer than the levels can hold.
  template <int RecordWords, class Visit>
  bool forEachRecord(Visit&& visit) const {
    i64 capacity = 0;
    for (i32 k = 0; k < levels; ++k) capacity += widths[k];
    const i32* at = widths + levels;
    for (i64 length = 1;; ++length) {
      const i32 count = *at++;
      if (count < 0) return true;
      if (count > 0 && (length > capacity || length > kMostCodeBits)) return false;
      for (i32 r = 0; r < count; ++r, at += RecordWords)
        if (!visit(lowBits(u32(at[0]), int(length)), int(length), at)) return false;
    }
  }
};

// The pair words of a run-level table (see coefficient_pairs.h).

// The code at the top of `bits`, of which `known` are the stream's: its entry and length, or length
// 0 where the known bits do not hold it whole. Bits past the known ones read as 0, which cannot
// change a code that ends among the known ones.
struct FoundCode {
  u32 entry;
  int length;
};
FoundCode codeAt(const u32* table, u64 bits, int known) {
  const u32* level = table;
  for (int used = 0, depth = 0; depth < 32; ++depth) {
    const int width = int(level[0]);
    const u32 entry = level[1 + (bits << used >> (64 - width))];
    if (!(entry & kVlcLink)) {
      const int length = used + width - vlcGiveBack(entry);
      return {entry, length <= known ? length : 0};
    }
    used += width;
    if (used >= known) break;
    level = table + (entry >> 8);
  }
  return {0, 0};
}

// A coefficient that a pair word can hold: run 0..63, level within the second level's 6 bits (the
// first level is also its copy).
bool pairable(u32 entry) {
  const i32 level = i16(entry >> 16);
  return ((entry >> 8) & 0xFF) <= 63 && level >= -kMostPairLevel - 1 && level <= kMostPairLevel;
}

void addPairs(u32* table, int pairBits) {
  u32* const at = const_cast<u32*>(pairBitsAt(table));
  at[0] = u32(pairBits);
  for (u32 v = 0; v < u32(1) << pairBits; ++v) {
    const u64 bits = u64(v) << (64 - pairBits);
    const FoundCode first = codeAt(table, bits, pairBits);
    u32 word = pairWithoutCode();
    if (first.length && ((first.entry >> 8) & 0xFF) == 254) {
      word = packPair({first.length, kPairEndOfBlockFirst, 0, 0, 0});
    } else if (first.length && pairable(first.entry)) {
      const i32 run = i32((first.entry >> 8) & 0xFF), level = i16(first.entry >> 16);
      PairFields pair{first.length, run + 1, 0, level, level};
      const FoundCode second =
          first.length < pairBits ? codeAt(table, bits << first.length, pairBits - first.length) : FoundCode{0, 0};
      if (second.length && ((second.entry >> 8) & 0xFF) == 254) {
        pair.bits += second.length, pair.secondAdvance = kPairEndOfBlock;
      } else if (second.length && pairable(second.entry)) {
        pair.bits += second.length;
        pair.secondAdvance = i32((second.entry >> 8) & 0xFF) + 1, pair.secondLevel = i16(second.entry >> 16);
      }
      word = packPair(pair);
    }
    at[1 + v] = word;
  }
}

struct WorkingCode {
  u64 aligned;  // the code's bits at the top of 64
  int length;
};

template <Records Kind>
PrimStatus buildTable(const i32* list, u32** table) {
  if (anyNull(list, table)) return StatusNullPointer;
  const CodeList codes{list, list[1], list + 2};
  if (codes.levels < 1) return StatusArgNotAllowed;
  for (i32 k = 0; k < codes.levels; ++k)
    if (codes.widths[k] < 1 || codes.widths[k] > 31) return StatusArgNotAllowed;

  i64 records = 0;
  if (!codes.forEachRecord<kRecordWords<Kind>>([&](u64, int, const i32*) { return ++records, true; }))
    return StatusArgNotAllowed;
  if (records == 0 || records * i64(sizeof(WorkingCode)) > INT32_MAX) return StatusAllocFailed;

  // Sizing: each distinct prefix of the first c bits (c the bits of levels 0..k) among codes longer than
  // c needs a sub-table of level k + 1.
  auto* working = reinterpret_cast<WorkingCode*>(ownMalloc_8u(i32(records * i64(sizeof(WorkingCode)))));
  if (!working) return StatusAllocFailed;
  i64 filled = 0;
  codes.forEachRecord<kRecordWords<Kind>>([&](u64 code, int length, const i32*) {
    working[filled++] = {length == 64 ? code : code << (64 - length), length};
    return true;
  });
  std::sort(working, working + records,
            [](const WorkingCode& a, const WorkingCode& b) { return a.aligned < b.aligned; });
  // Run-level tables carry pair words after the first level.
  i64 levelBits = 0;
  for (i32 k = 0; k < codes.levels; ++k) levelBits += codes.widths[k];
  const int pairBits = int(std::min<i64>(levelBits, kMostPairBits));
  const u64 pairWords = Kind == Records::RunLevels ? pairTableWords(pairBits) : 0;
  u64 words = (u64(1) << codes.widths[0]) + 1 + pairWords;
  int prefixBits = 0;
  for (i32 k = 0; k + 1 < codes.levels && words <= kMostTableWords; ++k) {
    prefixBits += codes.widths[k];
    bool any = false;
    u64 previous = 0;
    for (i64 i = 0; i < records; ++i) {
      if (working[i].length <= prefixBits) continue;
      const u64 prefix = working[i].aligned >> (64 - prefixBits);
      if (!any || prefix != previous) words += (u64(1) << codes.widths[k + 1]) + 1;
      any = true, previous = prefix;
    }
  }
  ownFree(working);
  if (words > kMostTableWords) return StatusAllocFailed;

  u32* built = reinterpret_cast<u32*>(ownMalloc_8u(i32(words * 4)));
  if (!built) return StatusAllocFailed;
  std::fill(built, built + words, kVlcEmptyEntry);
  built[0] = u32(codes.widths[0]);
  u64 next = (u64(1) << codes.widths[0]) + 1 + pairWords;

  // Placing, in list order. A code that meets a shorter code on its way is not a prefix code.
  const bool placed = codes.forEachRecord<kRecordWords<Kind>>([&](u64 code, int length, const i32* record) {
    u64 start = 0;
    int bits = 0;
    for (i32 k = 0;; ++k) {
      const int width = codes.widths[k];
      bits += width;
      if (bits >= length) {
        const int giveBack = bits - length;
        u32* first = built + start + 1 + (lowBits(code, width - giveBack) << giveBack);
        const u32 entry = codeEntry<Kind>(record, giveBack);
        for (u32* slot = first; slot != first + (u64(1) << giveBack); ++slot) {
          if (*slot != kVlcEmptyEntry && (*slot & kVlcLink || vlcGiveBack(*slot) > giveBack)) return false;
          *slot = entry;
        }
        return true;
      }
      u32& slot = built[start + 1 + lowBits(code >> (length - bits), width)];
      if (slot == kVlcEmptyEntry) {
        slot = u32(next) << 8 | kVlcLink;
        built[next] = u32(codes.widths[k + 1]);
        start = next;
        next += (u64(1) << codes.widths[k + 1]) + 1;
      } else if (slot & kVlcLink) {
        start = slot >> 8;
      } else {
        return false;
      }
    }
  });
  if (!placed) {
    ownFree(built);
    return StatusArgNotAllowed;
  }
  if (pairWords) addPairs(built, pairBits);
  *table = built;
  return StatusOk;
}

PrimStatus freeTable(u32* table) {
  if (anyNull(table)) return StatusNullPointer;
  ownFree(table);
  return StatusOk;
}

PrimStatus decodeOne(u32** stream, i32* offset, i32* data, const u32* table) {
  if (anyNull(stream, offset, table) || anyNull(*stream, data)) return StatusNullPointer;
  if (*offset < 0 || *offset > 31) return StatusArgNotAllowed;
  WordBits bits(*stream, *offset);
  const u32 entry = vlcLookup(bits, table);
  if (vlcValue(entry) == kVlcNotInTable) {
    *data = kVlcNotInTable;
    bits.store(stream, offset);
    return StatusCodeNotInTable;
  }
  bits.giveBack(vlcGiveBack(entry));
  bits.store(stream, offset);
  *data = vlcValue(entry);
  return StatusOk;
}

PrimStatus decodePair(u32** stream, i32* offset, const u32* table, u8* run, i16* level) {
  if (anyNull(stream, offset, table, run, level) || anyNull(*stream)) return StatusNullPointer;
  if (*offset < 0 || *offset > 31) return StatusArgNotAllowed;
  WordBits bits(*stream, *offset);
  const u32 entry = vlcLookup(bits, table);
  if ((entry >> 8) == u32(kVlcNotInTable)) return StatusCodeNotInTable;
  bits.giveBack(vlcGiveBack(entry));
  bits.store(stream, offset);
  *run = u8(entry >> 8);
  *level = i16(entry >> 16);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiHuffmanTableInitAlloc_32s, buildTable<Records::Values>)
OXAVC_EXPORT(oxaiHuffmanRunLevelTableInitAlloc_32s, buildTable<Records::RunLevels>)
OXAVC_EXPORT(oxaiHuffmanTableFree_32s, freeTable)
OXAVC_EXPORT(oxaiFreeHuffmanTable_DV_32u, freeTable)
OXAVC_EXPORT(oxaiDecodeHuffmanOne_1u32s, decodeOne)
OXAVC_EXPORT(oxaiDecodeHuffmanPair_1u16s, decodePair)

}  // namespace oxavc
