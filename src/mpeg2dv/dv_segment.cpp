// DV segment decoding (IEC 61834-2, SMPTE 370M): the five compressed macroblocks of a video segment
// to coefficient blocks, in three passes. Pass 1 decodes each block in its own area; pass 2 gives the
// unused bits of a macroblock's finished blocks to its unfinished ones; pass 3 does the same across
// the segment.
//
// Decoding is serial and scalar. Each code is found with one or two look-ups of a built-in table of
// the standard's code set (the escape decoded directly) in the next 16 bits. Only the segment's 400
// bytes are read: bits come from byte ranges that never pass the end of a block's area.
#include <algorithm>
#include <array>
#include <type_traits>

#include "common/byte_bits.h"
#include "common/tables.h"
#include "frame/export.h"
#include "mpeg2dv/dv_codes.h"

namespace oxavc {
namespace {

constexpr int kSegmentBytes = 400, kMacroblockBytes = 80;

// A code: its length (sign included), its advance and its value (+-A * 64, or 0).
struct Code {
  u8 length, advance;
  i16 value;
};

// The look-up table: entries 0..511 by the next 9 bits (codes of up to 9 bits; 480..511 unused), then
// entries 512.. by the 9 bits after a leading 1111 (codes of 10 to 13 bits).
constexpr int kSecondPart = 512;
constexpr std::array<Code, 1024> kCodes = [] {
  std::array<Code, 1024> table{};
  const auto place = [&](u32 code, int length, int advance, int value) {
    const Code entry{u8(length), u8(advance), i16(value)};
    const u32 base = length <= 9 ? 0 : kSecondPart;
    const int bits = length <= 9 ? length : length - 4;
    const u32 at = (code & ((u32(1) << bits) - 1)) << (9 - bits);
    for (u32 k = 0; k < u32(1) << (9 - bits); ++k) table[base + at + k] = entry;
  };
  for (const DvCodeRow& row : kDvCodeRows)
    for (int i = 0; i < row.count; ++i) {
      const u32 base = row.first + u32(i);
      const int advance = row.pairs[i][0], amplitude = row.pairs[i][1];
      if (!row.sign) {
        place(base, row.baseLength, advance, 0);
        continue;
      }
      place(base << 1, row.baseLength + 1, advance, amplitude * 64);
      place(base << 1 | 1, row.baseLength + 1, advance, -amplitude * 64);
    }
  // 1111110 and a 6-bit run R: R + 1 zeros.
  for (u32 r = 0; r < 64; ++r) place(0b1111110u << 6 | r, 13, int(r) + 1, 0);
  return table;
}();

// The next code of 16 bits (first bit highest); first is their top 9 bits, which a reader may form
// in one step. The three cases are formed together and selected
// without a branch: which one applies depends on the stream.
inline Code lookUp(u32 bits, u32 first) {
  const Code shortCode = kCodes[first];
  const Code longCode = kCodes[kSecondPart + ((bits >> 3) & 0x1FF)];
  // The escape 1111111: an 8-bit amplitude and the sign.
  const i32 amplitude = i32((bits >> 1) & 0xFF) * 64;
  const Code escape{16, 1, i16(bits & 1 ? -amplitude : amplitude)};
  const auto word = [](Code c) { return u32(c.length) | u32(c.advance) << 8 | u32(u16(c.value)) << 16; };
  const u32 chosen = first < 480 ? word(shortCode) : first < 508 ? word(longCode) : word(escape);
  return {u8(chosen), u8(chosen >> 8), i16(chosen >> 16)};
}

// Pairs: for each look-ahead of kPairBits bits, the codes it holds whole, so that pass 1 moves past
// two short codes per look-up. An entry is first length | both lengths << 8 | first advance << 16 |
// second advance << 24 | first value << 32 | second value << 48, and 0 where the first code is longer
// or the escape. Without a second code its advance is 0 and its value the first's: placing it anyway
// writes the first again, unchanged.
constexpr int kPairBits = 12;
constexpr bool isEscape(u32 bits16) { return bits16 >> 9 == 0x7F; }
constexpr std::array<u64, 1 << kPairBits> kPairs = [] {
  std::array<u64, 1 << kPairBits> pairs{};
  constexpr u32 kMask = (1u << kPairBits) - 1;
  for (u32 v = 0; v <= kMask; ++v) {
    const u32 bits = v << (16 - kPairBits);
    const Code first = kCodes[bits >> 7 < 480 ? bits >> 7 : kSecondPart + ((bits >> 3) & 0x1FF)];
    if (isEscape(bits) || first.length == 0 || first.length > kPairBits) continue;
    Code second{0, 0, first.value};
    const u32 after = ((v << first.length) & kMask) << (16 - kPairBits);
    const Code next = kCodes[after >> 7 < 480 ? after >> 7 : kSecondPart + ((after >> 3) & 0x1FF)];
    if (!isEscape(after) && first.length + next.length <= kPairBits) second = next;
    pairs[v] = u64(first.length) | u64(first.length + second.length) << 8 | u64(first.advance) << 16 |
               u64(second.advance) << 24 | u64(u16(first.value)) << 32 | u64(u16(second.value)) << 48;
  }
  return pairs;
}();

// The 2-4-8 scan: even indices follow a zigzag over rows 0..3 (the field sums), each odd index the
// same position in rows 4..7 (the differences).
constexpr u8 kFieldSumZigzag[32] = {0,  1, 8, 2,  9,  16, 24, 17, 10, 3, 4,  11, 18, 25, 26, 19,
                                    12, 5, 6, 13, 20, 27, 28, 21, 14, 7, 15, 22, 29, 30, 23, 31};
constexpr std::array<u8, 64> kScan248 = [] {
  std::array<u8, 64> scan{};
  for (std::size_t i = 0; i < 32; ++i) scan[2 * i] = kFieldSumZigzag[i], scan[2 * i + 1] = u8(kFieldSumZigzag[i] + 32);
  return scan;
}();

// Bits [position, end) of the segment.
struct Range {
  u32 position, end;
};

// n (1..16) bits of the segment from a bit position, all inside one range.
inline u32 segmentBits(const u8* segment, u32 position, int n) {
  const u32 last = (position + u32(n) - 1) / 8;
  u32 window = 0;
  for (u32 byte = position / 8; byte <= last; ++byte) window = window << 8 | segment[byte];
  const u32 after = (last + 1) * 8 - (position + u32(n));
  return (window >> after) & ((u32(1) << n) - 1);
}

struct Block {
  i16* out;
  const u8* scan;
  i32 k;
  bool finished, endOfBlock;
  u32 kept;  // the bits of an unfinished code, right-aligned
  int keptBits;
};

// The bits a block decodes from: its kept bits, then the donors' ranges in order.
struct Source {
  const u8* segment;
  Range* donors;
  int donorCount, donor;

  // The next 16 bits (zeros past the end) and how many of them exist.
  u32 peek(const Block& b, int& available) const {
    // The common case: no kept bits, and 16 bits of one range, read as three bytes that all lie in
    // the segment.
    if (b.keptBits == 0 && donor < donorCount) {
      const Range& r = donors[donor];
      if (r.end - r.position >= 16 && r.position / 8 + 3 <= u32(kSegmentBytes)) {
        const u8* at = segment + r.position / 8;
        const u32 window = u32(at[0]) << 16 | u32(at[1]) << 8 | at[2];
        available = 16;
        return (window >> (8 - r.position % 8)) & 0xFFFF;
      }
    }
    u32 bits = b.kept;
    int got = b.keptBits;
    for (int d = donor; d < donorCount && got < 16; ++d) {
      const int take = int(std::min<u32>(u32(16 - got), donors[d].end - donors[d].position));
      if (take > 0) bits = bits << take | segmentBits(segment, donors[d].position, take), got += take;
    }
    available = got;
    return bits << (16 - got);
  }

  static u32 first(u32 bits) { return bits >> 7; }

  // Consumes n bits: the kept ones first.
  void skip(Block& b, int n) {
    if (b.keptBits == 0 && donor < donorCount && donors[donor].end - donors[donor].position > u32(n)) {
      donors[donor].position += u32(n);
      return;
    }
    const int fromKept = std::min(n, b.keptBits);
    b.keptBits -= fromKept, b.kept &= (u32(1) << b.keptBits) - 1, n -= fromKept;
    while (n > 0) {
      Range& r = donors[donor];
      const int take = int(std::min<u32>(u32(n), r.end - r.position));
      r.position += u32(take), n -= take;
      if (r.position == r.end) ++donor;
    }
    while (donor < donorCount && donors[donor].position == donors[donor].end) ++donor;
  }

  void exhaust() {
    for (; donor < donorCount; ++donor) donors[donor].position = donors[donor].end;
  }
};

// A block's own area in pass 1: its bytes (at most 16) in a 128-bit register whose top bits are the
// next ones, read from bit 12.
struct AreaSource {
  u64 high, low = 0;
  u32 at = 0, end;

  // bytes is 8..16: the second word is the area's last 8 bytes, moved up past the first word's.
  AreaSource(const u8* area, int bytes) : high(loadBigEndian64(area)), end(u32(bytes) * 8) {
    if (bytes > 8) low = loadBigEndian64(area + bytes - 8) << (8 * (16 - bytes));
    skip(12);
  }
  u32 peek(int& available) const {
    available = int(std::min<u32>(16, end - at));  // the bits past the area are zero
    return u32(high >> 48);
  }
  // n is 1..16.
  void skip(int n) {
    high = high << n | low >> (64 - n);
    low <<= n;
    at += u32(n);
  }
  u32 peek(const Block&, int& available) const { return peek(available); }
  u32 first(u32) const { return u32(high >> 55); }
  void skip(Block&, int n) { skip(n); }
  void exhaust() { at = end; }
};

// Decodes codes until the block finishes or its bits run out; the bits of an unfinished code are kept.
template <class Bits>
void decode(Block& b, Bits& source, i32 limit) {
  if (b.finished) return;
  i32 k = b.k;
  i16* const out = b.out;
  const u8* const scan = b.scan;
  for (;;) {
    if constexpr (std::is_same_v<Bits, AreaSource>) {
      // Pass 1: a pair of codes where the look-ahead holds them and the area has their bits.
      const u64 pair = kPairs[source.high >> (64 - kPairBits)];
      const u32 both = u32(pair >> 8) & 0xFF;
      if (pair != 0 && both <= source.end - source.at) [[likely]] {
        const i32 first = i32(pair >> 16) & 0xFF, second = i32(pair >> 24) & 0xFF;
        if (k + first >= limit) [[unlikely]] {
          source.skip(int(pair & 0xFF));
          b.finished = true, b.endOfBlock = first == kDvEndOfBlockAdvance;
          break;
        }
        k += first;
        out[scan[k]] = i16(pair >> 32);
        if (k + second >= limit) [[unlikely]] {
          source.skip(int(both));
          b.finished = true, b.endOfBlock = second == kDvEndOfBlockAdvance;
          break;
        }
        k += second;
        out[scan[k]] = i16(pair >> 48);
        source.skip(int(both));
        continue;
      }
    }
    int available;
    const u32 bits = source.peek(b, available);
    const Code code = lookUp(bits, source.first(bits));
    if (code.length > available) {
      // The source has run out inside a code: its bits wait for the next source.
      b.kept = available ? bits >> (16 - available) : 0, b.keptBits = available;
      source.exhaust();
      break;
    }
    source.skip(b, code.length);
    if (k + code.advance >= limit) {
      b.finished = true, b.endOfBlock = code.advance == kDvEndOfBlockAdvance;
      break;
    }
    k += code.advance;
    out[scan[k]] = code.value;
  }
  b.k = k;
}

// Gives the donors' bits, in order, to the needers in order; a needer that finishes passes the rest
// on. Leaves the unfinished needers and the donors that still hold bits in the two lists.
struct Lists {
  int needers[40], neederCount = 0;
  Range donors[40];
  int donorCount = 0;
};

void distribute(const u8* segment, Block* blocks, Lists& lists, i32 limit) {
  Source source{segment, lists.donors, lists.donorCount, 0};
  int unfinished = 0;
  for (int n = 0; n < lists.neederCount; ++n) {
    Block& b = blocks[lists.needers[n]];
    decode(b, source, limit);
    if (!b.finished) lists.needers[unfinished++] = lists.needers[n];
  }
  lists.neederCount = unfinished;
  int left = 0;
  for (int d = 0; d < lists.donorCount; ++d)
    if (lists.donors[d].position < lists.donors[d].end) lists.donors[left++] = lists.donors[d];
  lists.donorCount = left;
}

// The areas of a macroblock's blocks: byte offsets and sizes.
struct Format {
  int blocks;
  u8 offsets[8], sizes[8];
  bool fieldScan;  // 2-4-8 blocks take the 2-4-8 scan
};
constexpr Format kDv = {6, {4, 18, 32, 46, 60, 70}, {14, 14, 14, 14, 10, 10}, true};
constexpr Format kDv100 = {8, {4, 14, 24, 34, 44, 54, 64, 72}, {10, 10, 10, 10, 10, 10, 8, 8}, false};

template <const Format& F>
void decodeSegment(const u8* segment, i16* out, u32* params, i32 limit, bool onePass) {
  constexpr int kBlocks = 5 * F.blocks;
  Block blocks[kBlocks];
  Lists segmentLists;
  for (int m = 0; m < 5; ++m) {
    const u8* macroblock = segment + kMacroblockBytes * m;
    const u32 qno = macroblock[3] & 0xF;
    Lists lists;
    for (int k = 0; k < F.blocks; ++k) {
      const int index = F.blocks * m + k;
      const u8* area = macroblock + F.offsets[k];
      params[index] = qno << 16 | (area[1] & 0x70);
      const bool field = F.fieldScan && (area[1] & 0x40);
      Block& b = blocks[index];
      b = {out + 64 * index, field ? kScan248.data() : kScanTables8x8.zigzag, 0, false, false, 0, 0};
      // The DC: 9 bits, two's complement, written as DC * 128.
      b.out[0] = i16(u16(u32(area[0]) << 8 | (area[1] & 0x80)));
      const u32 start = u32(kMacroblockBytes * m + F.offsets[k]) * 8;
      AreaSource own(area, F.sizes[k]);
      decode(b, own, limit);
      if (!b.finished) lists.needers[lists.neederCount++] = index;
      else if (own.at < own.end) lists.donors[lists.donorCount++] = {start + own.at, start + own.end};
    }
    if (onePass) continue;
    distribute(segment, blocks, lists, limit);
    for (int n = 0; n < lists.neederCount; ++n) segmentLists.needers[segmentLists.neederCount++] = lists.needers[n];
    for (int d = 0; d < lists.donorCount; ++d) segmentLists.donors[segmentLists.donorCount++] = lists.donors[d];
  }
  if (!onePass && segmentLists.neederCount && segmentLists.donorCount) distribute(segment, blocks, segmentLists, limit);
  for (int index = 0; index < kBlocks; ++index)
    params[index] |= u32(blocks[index].endOfBlock) | u32(blocks[index].k) << 8;
}

PrimStatus segmentDv(const u8* source, const u32*, const u32*, i16* blocks, u32* params) {
  if (anyNull(source, blocks, params)) return StatusNullPointer;
  decodeSegment<kDv>(source, blocks, params, 64, false);
  return StatusOk;
}

// The scan limit is the low 8 bits of the argument, at most 64.
PrimStatus segmentDvOnePass(const u8* source, const u32*, const u32*, i16* blocks, u32* params, i32 scanLimit) {
  if (anyNull(source, blocks, params)) return StatusNullPointer;
  decodeSegment<kDv>(source, blocks, params, std::min<i32>(scanLimit & 0xFF, 64), true);
  return StatusOk;
}

PrimStatus segmentDv100(const u8* source, const u32*, const u32*, i16* blocks, u32* params) {
  if (anyNull(source, blocks, params)) return StatusNullPointer;
  decodeSegment<kDv100>(source, blocks, params, 64, false);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiHuffmanDecodeSegment_DV_8u16s, segmentDv)
OXAVC_EXPORT(oxaiHuffmanDecodeSegmentOnePass_DV_8u16s, segmentDvOnePass)
OXAVC_EXPORT(oxaiHuffmanDecodeSegment_DV100_8u16s, segmentDv100)

}  // namespace oxavc
