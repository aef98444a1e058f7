// The DV VLC table builder: a two-part look-up table, in the entry format of the segment decoders'
// built-in table, from two code lists. Scalar: it runs once per code set.
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

// Look-up bits beyond this would take the table's byte count past a 32-bit signed number.
constexpr i32 kMostLookupBits = 27;
constexpr u32 kUnfilled = 255;  // length byte of an entry that no code fills

// An entry: length, run (low 8 bits), level x 64 (low 16 bits).
constexpr u32 entry(u32 length, i32 run, i32 level) {
  return (length & 0xFF) | (u32(run) & 0xFF) << 8 | (u32(level) * 64) << 16;
}

// Fills a part of 2^b entries from a list: for each code length L = 1..b a count, then that many
// (code, run, level) records; each code fills every b-bit look-ahead that starts with it, later
// records over earlier ones. lengthBias is added to the stored lengths.
void fillPart(const i32* list, u32* part, u32 lengthBias) {
  const i32 bits = list[0];
  const i32* at = list + 3;
  for (i32 length = 1; length <= bits; ++length) {
    const i32 count = *at++;
    for (i32 r = 0; r < count; ++r, at += 3) {
      const int spare = bits - length;
      const u32 first = (u32(at[0]) << spare) & ((u32(1) << bits) - 1);
      const u32 value = entry(u32(length) + lengthBias, at[1], at[2]);
      for (u32 k = 0; k < u32(1) << spare; ++k) part[first + k] = value;
    }
  }
}

PrimStatus buildTable(const i32* first, const i32* second, u32** table) {
  if (anyNull(first, second, table)) return StatusNullPointer;
  const i32 b1 = first[0], b2 = second[0];
  if (b1 < 0 || b1 > kMostLookupBits || b2 < 0 || b2 > kMostLookupBits) return StatusArgNotAllowed;
  const u32 entries1 = u32(1) << b1, entries = entries1 + (u32(1) << b2);
  u32* built = reinterpret_cast<u32*>(ownMalloc_8u(i32(entries * 4)));
  *table = built;
  if (!built) return StatusAllocFailed;
  for (u32 k = 0; k < entries; ++k) built[k] = kUnfilled;
  fillPart(first, built, 0);
  // The second part holds the codes that follow the prefix 1111, with their full lengths.
  fillPart(second, built + entries1, 4);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiInitAllocHuffmanTable_DV_32u, buildTable)

}  // namespace oxavc
