// The mosquito-noise denoiser: blocks of 8x8 are analysed on smoothed copies (edge pixels by a Sobel
// gradient, flat pixels, the strongest gradient, the change against the previous frame); blocks with
// edges, or beside a block with a strong edge, are then smoothed away from their edges.
//
// The analysis sweep smooths a window in place, so that each pixel sees its neighbours' new values: that
// is serial, and so is this file's per-pixel work on 12x12 windows; the kernels run eight pixels of a core
// row at a time.
#include <algorithm>
#include <cstring>

#include "deinterlace/rows.h"
#include "frame/export.h"
#include "frame/memory.h"

struct DenoiseMosquitoState;

namespace oxavc {
namespace {

constexpr int kWindow = 12, kCore = 8, kBorder = 2;

struct MosquitoBlock {
  i32 changed, flat, edge, strongEdge, neighbours;
};

struct MosquitoState {
  i32 width, height;
  i32 blockWidth, blockHeight, edgeCountLimit, edgeThreshold, strongEdgeThreshold, flatThreshold, spare, flatWeight,
      flatMinimum, changeHigh, changedLimit, pixelChange, changeLow;
  MosquitoBlock* blocks;
  u8* edgeMap;  // (w + 8) x (h + 8); region pixel (X, Y) at row Y + 2, column X + 2
  i32 edgeMapStep;
  u8* start;  // the allocation
};

constexpr i64 roundUp16(i64 n) { return (n + 15) & ~i64(15); }

PrimStatus initAlloc(DenoiseMosquitoState** state, AreaSize roi) {
  if (anyNull(state)) return StatusNullPointer;
  if (roi.width < 1 || roi.height < 1) return StatusSizeNotAllowed;
  const i64 blocks = (i64(roi.width) / 8 + 1) * (i64(roi.height) / 8 + 1);
  const i64 map = (i64(roi.width) + 8) * (i64(roi.height) + 8);
  const i64 bytes =
      16 + roundUp16(sizeof(MosquitoState)) + roundUp16(blocks * i64(sizeof(MosquitoBlock))) + roundUp16(map);
  if (bytes > INT32_MAX) return StatusSizeNotAllowed;
  u8* start = ownMalloc_8u(i32(bytes));
  if (!start) return StatusAllocFailed;
  ownZero_8u(start, i32(bytes));
  u8* at = start + (16 - (reinterpret_cast<std::uintptr_t>(start) & 15)) % 16;
  auto* s = reinterpret_cast<MosquitoState*>(at);
  at += roundUp16(sizeof(MosquitoState));
  *s = {roi.width, roi.height,    8,    8, 4, 12, 16, 4, 32, 1, 32, 20, 2, 16, 6, reinterpret_cast<MosquitoBlock*>(at),
        nullptr,   roi.width + 8, start};
  s->edgeMap = at + roundUp16(blocks * i64(sizeof(MosquitoBlock)));
  *state = reinterpret_cast<DenoiseMosquitoState*>(s);
  return StatusOk;
}

PrimStatus release(DenoiseMosquitoState* state) {
  if (anyNull(state)) return StatusNullPointer;
  auto* s = reinterpret_cast<MosquitoState*>(state);
  if (anyNull(s->start)) return StatusNullPointer;
  ownFree(s->start);
  return StatusOk;
}

// The grid along one direction: windows start at first + 8k, k < count, relative to the region.
struct Grid {
  int first, count;
};

// The first window starts 0, 1 or 2 samples before the region; the last ends with the region, or up to
// seven samples beyond it where the picture has room for whole blocks.
Grid gridOf(int position, int length, int picture) {
  const int first = position == 0 ? 0 : position == 1 ? -1 : -2;
  const int excess = length - kWindow, rest = excess % 8, pad = rest != 0 ? 8 - rest : 0;
  const int last = i64(position) + length + pad <= picture ? excess + pad : excess;
  return {first, last - first < 8 ? 0 : (last + 8 - first) / 8};
}

using Window = u8[kWindow][kWindow];

void copyWindow(const u8* picture, i32 step, int x, int y, Window& window) {
  for (int r = 0; r < kWindow; ++r) std::memcpy(window[r], rowOf(picture, step, y + r) + x, kWindow);
}

template <int N>
int medianOf(int (&values)[N]) {
  std::nth_element(values, values + N / 2, values + N);
  return values[N / 2];
}

// The median of the 3x3 neighbourhood of (r, c), and its sum without the lower-right sample, >> 3.
int median3x3(const Window& w, int r, int c) {
  int values[9];
  for (int i = 0; i < 9; ++i) values[i] = w[r - 1 + i / 3][c - 1 + i % 3];
  return medianOf(values);
}
int sum8(const Window& w, int r, int c) {
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += w[r - 1 + i / 3][c - 1 + i % 3];
  return sum >> 3;
}

// Up to eight blocks of a block row side by side: lane j of every register is block j's window sample.
constexpr int kLanes = 8;
struct Lanes {
  Vec at[kWindow][kWindow];
};

// Loads the windows of `blocks` neighbouring blocks, the first at region (x, y): window columns of block j
// lie 8 j further on, so a row's 8 j + 12 bytes, seen as an 8-byte-row matrix, transpose into the lanes.
// Each row is read straight from the plane, exactly its 8 blocks + 4 bytes; lanes of absent blocks are 0.
void gather(const u8* plane, i32 step, int x, int y, int blocks, Lanes& lanes) {
  const Vec zero = _mm_setzero_si128();
  for (int r = 0; r < kWindow; ++r) {
    const u8* const row = rowOf(plane, step, y + r) + x;
    Vec first[8], second[8];
    for (int j = 0; j < 8; ++j) {
      const bool present = blocks == kLanes || j < blocks;
      first[j] = present ? _mm_unpacklo_epi8(load<8>(row + 8 * j), zero) : zero;
      second[j] = present ? _mm_unpacklo_epi8(load<4>(row + 8 * j + 8), zero) : zero;
    }
    transpose8x8_16(first);
    transpose8x8_16(second);
    for (int c = 0; c < 8; ++c) lanes.at[r][c] = first[c];
    for (int c = 8; c < kWindow; ++c) lanes.at[r][c] = second[c - 8];
  }
}

inline Vec absWords(Vec a, Vec b) { return _mm_abs_epi16(_mm_sub_epi16(a, b)); }

// The analysis of a group: the change count, the in-place smoothing sweep (columns outermost, each pixel
// seeing its upper and left neighbours' new values), and the Sobel gradients of the core. Writes the
// blocks' flags and their edge pixels (2) into the edge map rows of the core.
void analyse(const MosquitoState& s, Lanes& current, const Lanes& previous, int blocks, MosquitoBlock* flags,
             u8* edgeMapCore) {
  const Vec pixelChange = _mm_set1_epi16(i16(s.pixelChange)), edgeThreshold = _mm_set1_epi16(i16(s.edgeThreshold)),
            flatThreshold = _mm_set1_epi16(i16(s.flatThreshold));
  Vec changed = _mm_setzero_si128(), edges = changed, flats = changed, strongest = changed;
  for (int r = kBorder; r < kBorder + kCore; ++r)
    for (int c = kBorder; c < kBorder + kCore; ++c)
      changed = _mm_sub_epi16(changed, _mm_cmpgt_epi16(absWords(current.at[r][c], previous.at[r][c]), pixelChange));
  auto& w = current.at;
  for (int c = 1; c < kWindow - 1; ++c)
    for (int r = 1; r < kWindow - 1; ++r) {
      const Vec sides = _mm_add_epi16(_mm_add_epi16(w[r - 1][c], w[r][c - 1]), _mm_add_epi16(w[r][c + 1], w[r + 1][c]));
      const Vec corners = _mm_add_epi16(_mm_add_epi16(w[r - 1][c - 1], w[r - 1][c + 1]),
                                        _mm_add_epi16(w[r + 1][c - 1], w[r + 1][c + 1]));
      w[r][c] = _mm_srli_epi16(
          _mm_add_epi16(_mm_add_epi16(corners, _mm_slli_epi16(sides, 1)), _mm_slli_epi16(w[r][c], 2)), 4);
    }
  Vec edge[kCore][kCore];
  for (int r = kBorder; r < kBorder + kCore; ++r)
    for (int c = kBorder; c < kBorder + kCore; ++c) {
      const Vec right = _mm_add_epi16(_mm_add_epi16(w[r - 1][c + 1], w[r + 1][c + 1]), _mm_slli_epi16(w[r][c + 1], 1));
      const Vec left = _mm_add_epi16(_mm_add_epi16(w[r - 1][c - 1], w[r + 1][c - 1]), _mm_slli_epi16(w[r][c - 1], 1));
      const Vec below = _mm_add_epi16(_mm_add_epi16(w[r + 1][c - 1], w[r + 1][c + 1]), _mm_slli_epi16(w[r + 1][c], 1));
      const Vec above = _mm_add_epi16(_mm_add_epi16(w[r - 1][c - 1], w[r - 1][c + 1]), _mm_slli_epi16(w[r - 1][c], 1));
      const Vec g = _mm_add_epi16(absWords(right, left), absWords(below, above));
      const Vec isEdge = _mm_cmpgt_epi16(g, edgeThreshold);
      edge[r - kBorder][c - kBorder] = isEdge;
      edges = _mm_sub_epi16(edges, isEdge);
      flats = _mm_sub_epi16(flats, _mm_cmpgt_epi16(flatThreshold, g));
      strongest = _mm_max_epi16(strongest, g);
    }
  alignas(16) i16 laneChanged[8], laneEdges[8], laneFlats[8], laneStrongest[8];
  _mm_store_si128(reinterpret_cast<Vec*>(laneChanged), changed);
  _mm_store_si128(reinterpret_cast<Vec*>(laneEdges), edges);
  _mm_store_si128(reinterpret_cast<Vec*>(laneFlats), flats);
  _mm_store_si128(reinterpret_cast<Vec*>(laneStrongest), strongest);
  for (int j = 0; j < blocks; ++j) {
    MosquitoBlock& b = flags[j];
    b.changed = laneChanged[j] > s.changedLimit;
    b.edge = laneEdges[j] > s.edgeCountLimit;
    b.strongEdge = laneStrongest[j] > s.strongEdgeThreshold;
    b.flat = s.flatWeight * (s.blockWidth * s.blockHeight - laneEdges[j] - laneFlats[j]) < laneFlats[j] &&
             laneFlats[j] > s.flatMinimum;
  }
  // Edge pixels into the map: each core row's registers, transposed, give each block's 8 marks.
  for (int r = 0; r < kCore; ++r) {
    Vec row[8];
    for (int c = 0; c < kCore; ++c) row[c] = _mm_and_si128(edge[r][c], _mm_set1_epi16(2));
    transpose8x8_16(row);
    for (int j = 0; j < blocks; ++j)
      store<8>(edgeMapCore + i64(r) * s.edgeMapStep + 8 * j, _mm_packus_epi16(row[j], row[j]));
  }
}

// Writes the filtered core pixels of a selected block whose window starts at region (x, y).
void filterBlock(const MosquitoState& s, const MosquitoBlock& block, const Window& current, const Window& previous,
                 u8* dst, i32 dstStep, int x, int y) {
  for (int r = kBorder; r < kBorder + kCore; ++r)
    for (int c = kBorder; c < kBorder + kCore; ++c) {
      const int X = x + c, Y = y + r;
      if (X >= s.width - 2 || Y >= s.height - 2 || s.edgeMap[i64(Y + 2) * s.edgeMapStep + X + 2] != 0) continue;
      int cls = 0;
      if (block.flat) {
        int d = 0;
        for (const auto& [dr, dc] : {std::pair{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}})
          d += std::abs(current[r + dr][c + dc] - previous[r + dr][c + dc]);
        cls = d > s.changeHigh ? 2 : d > s.changeLow ? 1 : 0;
      }
      if (cls == 2) continue;
      int value;
      if (cls == 0) {
        value = 8 * current[r][c];
        for (int i = 0; i < 9; ++i)
          if (i != 4) value += current[r - 1 + i / 3][c - 1 + i % 3];
        value >>= 4;
      } else if (!block.edge) {
        int v[7] = {sum8(current, r - 1, c - 1), sum8(current, r - 1, c + 1), sum8(current, r, c),
                    sum8(current, r + 1, c - 1), sum8(current, r + 1, c + 1), sum8(previous, r, c - 1),
                    sum8(previous, r, c)};
        value = medianOf(v);
      } else if (!block.changed) {
        int v[9] = {
            median3x3(current, r - 1, c - 1),  median3x3(current, r - 1, c + 1), median3x3(current, r, c),
            median3x3(current, r + 1, c - 1),  median3x3(current, r + 1, c + 1), median3x3(previous, r - 1, c - 1),
            median3x3(previous, r - 1, c + 1), median3x3(previous, r, c - 1),    median3x3(previous, r, c)};
        value = medianOf(v);
      } else {
        int v[9];
        for (int i = 0; i < 9; ++i) v[i] = median3x3(current, r - 1 + i / 3, c - 1 + i % 3);
        value = medianOf(v);
      }
      rowOf(dst, dstStep, Y)[X] = u8(value);
    }
}

PrimStatus filter(const u8* const frames[2], i32 srcStep, u8* dst, i32 dstStep, AreaSize size, const AreaRect* region,
                  DenoiseMosquitoState* state) {
  if (anyNull(state)) return StatusNullPointer;
  auto& s = *reinterpret_cast<MosquitoState*>(state);
  if (anyNull(s.blocks, s.edgeMap)) return StatusNullPointer;
  if (anyNull(frames, dst, region) || anyNull(frames[0], frames[1])) return StatusNullPointer;
  if (s.width < 1 || s.height < 1) return StatusSizeNotAllowed;
  const AreaRect roi = *region;
  if (roi.x < 0 || roi.y < 0 || i64(roi.x) + roi.width > size.width || i64(roi.y) + roi.height > size.height ||
      roi.height != s.height || roi.width != s.width)
    return StatusSizeNotAllowed;
  if (roi.width < kWindow || roi.height < kWindow) return StatusRegionTooSmall;
  const Grid across = gridOf(roi.x, roi.width, size.width), down = gridOf(roi.y, roi.height, size.height);
  if (across.count == 0 || down.count == 0) return StatusRegionTooSmall;

  const u8* current = rowOf(frames[1], srcStep, roi.y) + roi.x;
  const u8* previous = rowOf(frames[0], srcStep, roi.y) + roi.x;
  u8* out = rowOf(dst, dstStep, roi.y) + roi.x;
  // Analysis, eight blocks at a time: flags per block, edge pixels into the edge map (2), then their
  // neighbours (1).
  Lanes lanesCurrent, lanesPrevious;
  for (int m = 0; m < down.count; ++m)
    for (int k = 0; k < across.count; k += kLanes) {
      const int blocks = std::min(kLanes, across.count - k), x = across.first + 8 * k, y = down.first + 8 * m;
      gather(current, srcStep, x, y, blocks, lanesCurrent), gather(previous, srcStep, x, y, blocks, lanesPrevious);
      analyse(s, lanesCurrent, lanesPrevious, blocks, s.blocks + m * across.count + k,
              s.edgeMap + i64(y + kBorder + 2) * s.edgeMapStep + x + kBorder + 2);
    }
  Window cur, prev;
  // Core pixels run from first + 2 for 8 * count in each direction.
  const int left = across.first + kBorder, top = down.first + kBorder, right = left + 8 * across.count,
            bottom = top + 8 * down.count;
  const auto markRow = [&](int Y) { return s.edgeMap + i64(Y + 2) * s.edgeMapStep + 2; };
  // Positions beside the cores count as no edge: clear the ring around them, which an earlier call with
  // another grid may have marked.
  const int ring = right - left + 2;
  std::memset(markRow(top - 1) + left - 1, 0, std::size_t(ring));
  std::memset(markRow(bottom) + left - 1, 0, std::size_t(ring));
  for (int Y = top; Y < bottom; ++Y) markRow(Y)[left - 1] = 0, markRow(Y)[right] = 0;
  // Marks in place: only 2s are read, and only 0s become 1s. A block's left neighbours come from the
  // bytes that the block before it read, not from memory it has just written.
  const Vec two = _mm_set1_epi8(2), one = _mm_set1_epi8(1);
  const auto mark = [&](u8* here, const u8* above, const u8* below, int X, Vec leftOf, Vec self) {
    const auto edgeAt = [&](Vec v) { return _mm_cmpeq_epi8(v, two); };
    const Vec isEdge = edgeAt(self);
    const Vec touches = _mm_or_si128(_mm_or_si128(edgeAt(leftOf), edgeAt(load<16>(here + X + 1))),
                                     _mm_or_si128(edgeAt(load<16>(above + X)), edgeAt(load<16>(below + X))));
    store<16>(here + X,
              _mm_or_si128(_mm_and_si128(isEdge, two), _mm_andnot_si128(isEdge, _mm_and_si128(touches, one))));
  };
  // A grid holds no block or at least two across, so each row spans 16 or more.
  for (int Y = top; Y < bottom; ++Y) {
    u8* here = markRow(Y);
    const u8 *above = markRow(Y - 1), *below = markRow(Y + 1);
    Vec before = load<16>(here + left - 1), self = load<16>(here + left);
    int X = left;
    for (; X + 16 < right; X += 16) {
      const Vec next = load<16>(here + X + 16);
      mark(here, above, below, X, before, self);
      before = _mm_alignr_epi8(next, self, 15), self = next;
    }
    mark(here, above, below, right - 16, load<16>(here + right - 17), load<16>(here + right - 16));
  }
  // Selection, then the destination: the current frame, with every selected block's filtered core.
  for (int m = 0; m < down.count; ++m)
    for (int k = 0; k < across.count; ++k) {
      MosquitoBlock& b = s.blocks[m * across.count + k];
      b.neighbours = 0;
      if (b.edge) continue;
      const auto strong = [&](int mm, int kk) { return s.blocks[mm * across.count + kk].strongEdge; };
      b.neighbours = (k > 0 && strong(m, k - 1)) + (k + 1 < across.count && strong(m, k + 1));
      if (m > 0)
        b.neighbours +=
            (k > 0 && strong(m - 1, k - 1)) + strong(m - 1, k) + (k + 1 < across.count && strong(m - 1, k + 1));
    }
  ownPlaneCopy_8u_C1R(current, srcStep, out, dstStep, AreaSize{roi.width, roi.height});
  for (int m = 0; m < down.count; ++m)
    for (int k = 0; k < across.count; ++k) {
      const MosquitoBlock& b = s.blocks[m * across.count + k];
      if (!b.edge && b.neighbours == 0) continue;
      const int x = across.first + 8 * k, y = down.first + 8 * m;
      copyWindow(current, srcStep, x, y, cur), copyWindow(previous, srcStep, x, y, prev);
      filterBlock(s, b, cur, prev, out, dstStep, x, y);
    }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilterDenoiseMosquitoInitAlloc_8u_C1, initAlloc)
OXAVC_EXPORT(oxaiFilterDenoiseMosquitoFree_8u_C1, release)
OXAVC_EXPORT(oxaiFilterDenoiseMosquito_8u_C1R, filter)

}  // namespace oxavc
