// The CAST denoisers: a region is cut into blocks; a block that did not move against the previous frame
// is blended with it in time, by a weight that grows while the block stays still, and a block that moved
// is filtered in space, each sample mixed with the mean of its similar 3x3 neighbours of its own channel.
//
// One engine serves one plane and interleaved 4:2:2 (Y0 U Y1 V): a layout says which channel each byte
// of a block belongs to and how far its same-channel neighbours lie. Blocks are decided a chunk of a block
// row at a time; then each row of the chunk is filtered 16 bytes at a time under per-byte masks.
#include <algorithm>

#include "deinterlace/rows.h"
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

constexpr DenoiseCASTParams kDefaults{16, 0, 8, 4, 4, 128, 16, 12, 6, 192};

// One plane: every byte one sample of one channel, neighbours one byte away.
struct OnePlane {
  static constexpr int kBytesPerPixel = 1, kChannelBlocks = 1, kReach = 1;
  static int blockBytes(int bw) { return bw; }
  static int channelBlock(int, int) { return 0; }
  static bool isLuma(int) { return true; }
  static int pitch(int) { return 1; }
};

// Y0 U Y1 V: luma at even bytes, two bytes apart; U and V at bytes 4k + 1 and 4k + 3, four apart. A block
// of bw pixel pairs holds the left luma, U, right luma and V channel blocks, numbered 0 to 3.
struct Interleaved422 {
  static constexpr int kBytesPerPixel = 2, kChannelBlocks = 4, kReach = 4;
  static int blockBytes(int bw) { return 4 * bw; }
  static int channelBlock(int offset, int bw) {
    return offset % 2 == 0 ? (offset < 2 * bw ? 0 : 2) : offset % 4 == 1 ? 1 : 3;
  }
  static bool isLuma(int x) { return x % 2 == 0; }
  static int pitch(int x) { return x % 2 == 0 ? 2 : 4; }
};

// (x * (256 - w) + y * w + 128) >> 8 in unsigned words, which never pass 255 * 256 + 128.
inline Vec mixWords(Vec x, Vec y, Vec w) {
  const Vec keep = _mm_sub_epi16(_mm_set1_epi16(256), w);
  return _mm_srli_epi16(
      _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, keep), _mm_mullo_epi16(y, w)), _mm_set1_epi16(128)), 8);
}
inline Vec mixBytes(Vec x, Vec y, Vec wLow, Vec wHigh) {
  const Vec zero = _mm_setzero_si128();
  return _mm_packus_epi16(mixWords(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero), wLow),
                          mixWords(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero), wHigh));
}

// ceil(65536 / k) for k = 2..9 gives floor(X / k) for every X up to 2299 (the largest rounded sum);
// a count of 1 takes the sum itself.
alignas(16) constexpr u8 kQuotientLow[16] = {0, 0, 0, 86, 0, 52, 171, 147, 0, 114};
alignas(16) constexpr u8 kQuotientHigh[16] = {0, 0, 128, 85, 64, 51, 42, 36, 32, 28};

// The spatial filter of 16 bytes: `rows` point at the same byte of rows y - 1, y, y + 1, `kReach` readable
// bytes on either side, with positions beyond the channel's ends already replaced by its end samples.
template <class Layout>
Vec spatialBlock(const u8* const rows[3], const u8* detail, const DenoiseCASTParams& p) {
  const Vec zero = _mm_setzero_si128();
  // Per-byte neighbour distance and threshold: 4:2:2 rows start on a luma byte.
  const Vec luma = Layout::kReach == 1 ? allOnes() : _mm_set1_epi16(0x00FF);
  const auto limitOf = [](int t) { return clampTo(t - 1, 0, 255); };
  const Vec limit = select(luma, _mm_set1_epi8(char(limitOf(p.similarityThreshold))),
                           _mm_set1_epi8(char(limitOf(p.chromaSimilarityThreshold))));
  const Vec valid =
      select(luma, p.similarityThreshold > 0 ? allOnes() : zero, p.chromaSimilarityThreshold > 0 ? allOnes() : zero);
  const Vec centre = load<16>(rows[1]);
  Vec low = zero, high = zero, count = zero;
  for (int k = 0; k < 3; ++k) {
    const u8* r = rows[k];
    const Vec left = Layout::kReach == 1 ? load<16>(r - 1) : select(luma, load<16>(r - 2), load<16>(r - 4));
    const Vec right = Layout::kReach == 1 ? load<16>(r + 1) : select(luma, load<16>(r + 2), load<16>(r + 4));
    for (const Vec n : {left, load<16>(r), right}) {
      const Vec take = _mm_and_si128(valid, lessEqualU8(absDiffU8(n, centre), limit));
      const Vec taken = _mm_and_si128(n, take);
      low = _mm_add_epi16(low, _mm_unpacklo_epi8(taken, zero));
      high = _mm_add_epi16(high, _mm_unpackhi_epi8(taken, zero));
      count = _mm_sub_epi8(count, take);
    }
  }
  const Vec countLow = _mm_unpacklo_epi8(count, zero), countHigh = _mm_unpackhi_epi8(count, zero);
  const Vec quotient[2] = {_mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const Vec*>(kQuotientLow)), count),
                           _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const Vec*>(kQuotientHigh)), count)};
  const auto meanOf = [&](Vec sum, Vec k, Vec reciprocal) {
    const Vec rounded = _mm_add_epi16(sum, _mm_srli_epi16(k, 1));
    return select(_mm_cmpeq_epi16(k, _mm_set1_epi16(1)), rounded, _mm_mulhi_epu16(rounded, reciprocal));
  };
  const Vec meanLow = meanOf(low, countLow, _mm_unpacklo_epi8(quotient[0], quotient[1]));
  const Vec meanHigh = meanOf(high, countHigh, _mm_unpackhi_epi8(quotient[0], quotient[1]));
  // The centre's weight: flat where the detail map is at or below its threshold.
  const Vec flat = lessEqualU8(load<16>(detail), _mm_set1_epi8(char(p.detailThreshold)));
  const Vec weight = select(flat, _mm_set1_epi8(char(p.flatCentreWeight)), _mm_set1_epi8(char(p.detailCentreWeight)));
  const Vec out =
      _mm_packus_epi16(mixWords(meanLow, _mm_unpacklo_epi8(centre, zero), _mm_unpacklo_epi8(weight, zero)),
                       mixWords(meanHigh, _mm_unpackhi_epi8(centre, zero), _mm_unpackhi_epi8(weight, zero)));
  return select(_mm_cmpeq_epi8(count, zero), centre, out);
}

// Blocks are decided and filtered in chunks of a block row, so that the decisions fit small arrays.
constexpr int kChunkBytes = 256;

// A channel block's decision: filtered in time with a weight, or in space.
struct Decision {
  bool temporal;
  u8 weight;
};

// Decides the channel blocks of blocks [first, last) of block row `band` and updates their entries. The
// moving flags of a row are found 16 bytes at a time; the counts per channel block are then plain sums.
template <class Layout>
void decide(const u8* src, const u8* prev, i32 srcStep, int rowBytes, int height, int band, int first, int last,
            u8* weights, int columns, const DenoiseCASTParams& p, Decision* decisions) {
  const int bw = p.blockWidth, bh = p.blockHeight, blockBytes = Layout::blockBytes(bw);
  const int blocks = last - first;
  if (!prev) {
    for (int i = 0; i < blocks * Layout::kChannelBlocks; ++i) decisions[i] = {false, 0};
    return;
  }
  const int top = band * bh, rows = std::min(bh, height - top);
  const int from = first * blockBytes, to = std::min(last * blockBytes, rowBytes), bytes = to - from;
  // The moving flags of every byte summed over the block row's rows, 16 bytes at a time (at most 255 rows).
  // The flags are found out of place (the row driver may visit a byte twice), then added up.
  alignas(16) u8 movingSum[kChunkBytes + 1024 + 16] = {}, flags[kChunkBytes + 1024 + 16] = {};
  const Vec limit = _mm_set1_epi8(char(p.motionThreshold)), one = _mm_set1_epi8(1);
  for (int y = top; y < top + rows; ++y) {
    const u8 *c = rowOf(src, srcStep, y) + from, *q = rowOf(prev, srcStep, y) + from;
    forRowBlocks<0>(RowSet<2>{{c, q}, flags}, 0, bytes, [&](const RowSet<2>& r, int x) {
      store<16>(r.out + x,
                _mm_andnot_si128(lessEqualU8(absDiffU8(load<16>(r.in[0] + x), load<16>(r.in[1] + x)), limit), one));
    });
    for (int x = 0; x < bytes; x += 16)
      _mm_store_si128(reinterpret_cast<Vec*>(movingSum + x),
                      _mm_add_epi8(load<16>(movingSum + x), load<16>(flags + x)));
  }
  // Counts as if both frames went on past the region's right and bottom edges with their last column and
  // row: the last in-region sample of a row counts for the missing ones, the last row for missing rows.
  // Whole blocks need no extension; the blocks at the edges are counted row by row.
  i32 count[kChunkBytes];
  std::fill(count, count + blocks * Layout::kChannelBlocks, 0);
  for (int b = 0; b < blocks; ++b) {
    const int x0 = b * blockBytes, x1 = std::min(x0 + blockBytes, bytes);
    i32* counted = count + b * Layout::kChannelBlocks;
    if (x1 - x0 == blockBytes && rows == bh) {
      for (int x = x0; x < x1; ++x)
        counted[Layout::kChannelBlocks == 1 ? 0 : Layout::channelBlock(x - x0, bw)] += movingSum[x];
      continue;
    }
    i32 lastRow[Layout::kChannelBlocks] = {};
    for (int y = top; y < top + rows; ++y) {
      const u8 *c = rowOf(src, srcStep, y) + from, *q = rowOf(prev, srcStep, y) + from;
      i32 inRow[Layout::kChannelBlocks] = {}, seen[Layout::kChannelBlocks] = {},
          lastMoving[Layout::kChannelBlocks] = {};
      for (int x = x0; x < x1; ++x) {
        const int k = Layout::channelBlock(x - x0, bw), flag = std::abs(c[x] - q[x]) > p.motionThreshold;
        inRow[k] += flag, lastMoving[k] = flag, ++seen[k];
      }
      for (int k = 0; k < Layout::kChannelBlocks; ++k) {
        if (seen[k] > 0) inRow[k] += (bw - seen[k]) * lastMoving[k];
        counted[k] += inRow[k], lastRow[k] = inRow[k];
      }
    }
    for (int k = 0; k < Layout::kChannelBlocks; ++k) counted[k] += (bh - rows) * lastRow[k];
  }
  for (int i = 0; i < blocks * Layout::kChannelBlocks; ++i) {
    const bool moving = count[i] > i32(p.motionCount);
    if (!weights) {
      decisions[i] = {!moving, p.temporalWeight};
      continue;
    }
    u8& entry = weights[(band * columns + first) * Layout::kChannelBlocks + i];
    if (moving) {
      entry = entry < 128 ? 128 : u8(entry >> 1);
      decisions[i] = {false, 0};
    } else {
      entry = entry < 128 ? 128 : u8(std::min(entry + 4, 200));
      decisions[i] = {true, entry};
    }
  }
}

// The three rows around row y with a byte window [x - kReach, x + 16 + kReach), positions beyond the row
// replaced by the same channel's end sample, for blocks at a row's ends.
template <class Layout>
struct Window {
  static constexpr int kSpan = 16 + 2 * Layout::kReach;
  alignas(16) u8 bytes[3][kSpan];
  Window(const u8* const rows[3], int x, int rowBytes) {
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < kSpan; ++i) {
        int at = x - Layout::kReach + i;
        while (at < 0) at += Layout::pitch(at + 64);
        while (at >= rowBytes) at -= Layout::pitch(at);
        bytes[k][i] = rows[k][at];
      }
  }
};

// The decisions of a chunk spread over its bytes, once for all rows of a block row.
struct ChunkMasks {
  alignas(16) u8 inTime[kChunkBytes + 1024 + 16];
  alignas(16) u8 weight[kChunkBytes + 1024 + 16];
};

template <class Layout>
void spread(const Decision* decisions, int bytes, int bw, ChunkMasks& masks) {
  const int blockBytes = Layout::blockBytes(bw);
  for (int x0 = 0, b = 0; x0 < bytes; x0 += blockBytes, ++b) {
    const int span = std::min(blockBytes, bytes - x0);
    const Decision* d = decisions + b * Layout::kChannelBlocks;
    if constexpr (Layout::kChannelBlocks == 1) {
      const u8 inTime = d->temporal ? 0xFF : 0, weight = d->weight;
      for (int o = 0; o < span; ++o) masks.inTime[x0 + o] = inTime, masks.weight[x0 + o] = weight;
    } else {
      for (int o = 0; o < span; ++o) {
        const Decision& mine = d[Layout::channelBlock(o, bw)];
        masks.inTime[x0 + o] = mine.temporal ? 0xFF : 0, masks.weight[x0 + o] = mine.weight;
      }
    }
  }
  std::memset(masks.inTime + bytes, 0, 16), std::memset(masks.weight + bytes, 0, 16);
}

// Filters bytes [from, to) of row y under the chunk's masks, which start at byte `from`.
template <class Layout>
void filterRow(const u8* src, const u8* prev, i32 srcStep, const u8* detail, u8* out, int rowBytes, int height, int y,
               int from, int to, const ChunkMasks& masks, const DenoiseCASTParams& p) {
  const u8* rows[3] = {rowOf(src, srcStep, std::max(y - 1, 0)), rowOf(src, srcStep, y),
                       rowOf(src, srcStep, std::min(y + 1, height - 1))};
  const u8* before = prev ? rowOf(prev, srcStep, y) : nullptr;
  const Vec zero = _mm_setzero_si128();
  for (int x = from; x < to; x += 16) {
    const int n = std::min(16, to - x);
    const Vec inTime = load<16>(masks.inTime + (x - from));
    const int timeBits = _mm_movemask_epi8(inTime);
    // A last block of fewer than 16 bytes works on copies.
    alignas(16) u8 centreBytes[16] = {}, detailBytes[16] = {}, previousBytes[16] = {};
    const u8 *centrePtr = rows[1] + x, *detailPtr = detail + x, *previousPtr = before ? before + x : nullptr;
    if (n < 16) {
      std::memcpy(centreBytes, centrePtr, std::size_t(n)), std::memcpy(detailBytes, detailPtr, std::size_t(n));
      if (before) std::memcpy(previousBytes, previousPtr, std::size_t(n));
      centrePtr = centreBytes, detailPtr = detailBytes, previousPtr = previousBytes;
    }
    const Vec centre = load<16>(centrePtr);
    Vec result = centre;
    if ((timeBits & ((1 << n) - 1)) != ((1 << n) - 1)) {
      if (x >= Layout::kReach && x + 16 + Layout::kReach <= rowBytes) {
        const u8* at[3] = {rows[0] + x, rows[1] + x, rows[2] + x};
        result = spatialBlock<Layout>(at, detailPtr, p);
      } else {
        const Window<Layout> window(rows, x, rowBytes);
        const u8* at[3] = {window.bytes[0] + Layout::kReach, window.bytes[1] + Layout::kReach,
                           window.bytes[2] + Layout::kReach};
        result = spatialBlock<Layout>(at, detailPtr, p);
      }
    }
    if (timeBits != 0) {
      const Vec w = load<16>(masks.weight + (x - from));
      const Vec blended =
          mixBytes(centre, load<16>(previousPtr), _mm_unpacklo_epi8(w, zero), _mm_unpackhi_epi8(w, zero));
      result = select(inTime, blended, result);
    }
    if (n == 16) {
      store<16>(out + x, result);
    } else {
      alignas(16) u8 bytes[16];
      store<16>(bytes, result);
      std::memcpy(out + x, bytes, std::size_t(n));
    }
  }
}

template <class Layout>
PrimStatus cast(const u8* src, const u8* prev, i32 srcStep, const u8* detail, i32 detailStep, AreaSize roi, u8* dst,
                i32 dstStep, u8* weights, const DenoiseCASTParams* params) {
  if (anyNull(src, detail, dst)) return StatusNullPointer;
  // A 4:2:2 row holds whole pixel pairs.
  if (roi.width < 1 || roi.height < 1 || (Layout::kChannelBlocks == 4 && roi.width % 2 != 0))
    return StatusSizeNotAllowed;
  const DenoiseCASTParams p = params ? *params : kDefaults;
  // A block of no width or height gives no grid.
  if (p.blockWidth == 0 || p.blockHeight == 0) return StatusSizeNotAllowed;
  const int rowBytes = roi.width * Layout::kBytesPerPixel, blockBytes = Layout::blockBytes(p.blockWidth);
  const int columns = (rowBytes + blockBytes - 1) / blockBytes,
            bands = (roi.height + p.blockHeight - 1) / p.blockHeight;
  if (!prev && weights) ownSet_8u(p.temporalWeight, weights, columns * bands * Layout::kChannelBlocks);
  // At most kChunkBytes channel blocks in a chunk.
  const int chunkBlocks = std::max(1, kChunkBytes / blockBytes);
  Decision decisions[kChunkBytes];
  ChunkMasks masks;
  for (int band = 0; band < bands; ++band)
    for (int first = 0; first < columns; first += chunkBlocks) {
      const int last = std::min(columns, first + chunkBlocks);
      decide<Layout>(src, prev, srcStep, rowBytes, roi.height, band, first, last, weights, columns, p, decisions);
      const int from = first * blockBytes, to = std::min(last * blockBytes, rowBytes);
      spread<Layout>(decisions, to - from, p.blockWidth, masks);
      for (int y = band * p.blockHeight; y < std::min(roi.height, (band + 1) * p.blockHeight); ++y)
        filterRow<Layout>(src, prev, srcStep, rowOf(detail, detailStep, y), rowOf(dst, dstStep, y), rowBytes,
                          roi.height, y, from, to, masks, p);
    }
  return StatusOk;
}

PrimStatus init(DenoiseCASTParams* params) {
  if (anyNull(params)) return StatusNullPointer;
  *params = kDefaults;
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilterDenoiseCASTInit, init)
OXAVC_EXPORT(oxaiFilterDenoiseCAST_8u_C1R, cast<OnePlane>)
OXAVC_EXPORT(oxaiFilterDenoiseCASTYUV422_8u_C2R, cast<Interleaved422>)

}  // namespace oxavc
