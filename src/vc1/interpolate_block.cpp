// Block interpolation with intensity compensation and picture edges: a block well inside the plane
// without tables is filtered in place; any other is first copied, mapped and edge-padded into a small
// working block, which the quarter-sample kernels then filter.
#include <algorithm>

#include "frame/export.h"
#include "vc1/interpolate.h"

namespace oxavc {
namespace {

// The reference as the record describes it, positions widened to 64 bits so that no block position
// can overflow. Frame rows are `frameStep` bytes apart; plane rows `planeStep` (twice that for a field).
struct Reference {
  const u8* origin;
  i64 frameStep, planeStep;
  i64 rowBytes, rows, frameRows;  // plane row bytes; plane rows H'; frame rows H
  const u8 *even, *odd;           // the frame's even-row and odd-row tables, or null
  bool fieldEdges, fieldPlane, oddField;
};

struct WindowRow {
  const u8* samples;
  const u8* table;
};

// The stored row that stands for plane row v, and its table. Rows inside the plane are themselves, by
// the table of their field. Outside, without fieldEdges, the first or last plane row (below: through the
// table of the row after the window's first one inside). With fieldEdges in a frame, the rows keep their
// parity: -1 and -2 take rows 1 and 0, H and H + 1 take H - 2 and H - 1, each by its own field's table;
// in a field, frame row 0 (even table) above and frame row H - 1 (odd table) below. With fieldEdges the
// frame is taken to start oddField rows above the plane's origin.
[[gnu::always_inline]] inline WindowRow windowRow(const Reference& r, i64 v, i64 firstInside) {
  const u8* const fieldTable = r.oddField ? r.odd : r.even;
  const auto tableOf = [&](i64 row) { return r.fieldPlane ? fieldTable : (row & 1) ? r.odd : r.even; };
  const auto stored = [&](i64 frameRow) { return r.origin + (frameRow - i64(r.oddField)) * r.frameStep; };
  if (v >= 0 && v < r.rows) return {r.origin + v * r.planeStep, tableOf(v)};
  if (!r.fieldEdges)
    return v < 0 ? WindowRow{r.origin, tableOf(0)}
                 : WindowRow{r.origin + (r.rows - 1) * r.planeStep, tableOf(firstInside + 1)};
  if (r.fieldPlane) return v < 0 ? WindowRow{stored(0), r.even} : WindowRow{stored(r.frameRows - 1), r.odd};
  const i64 row = v < 0 ? (v & 1) : r.frameRows - 2 + ((v - r.frameRows) & 1);
  return {stored(row), tableOf(row)};
}

// The 16-byte chunk of window columns from plane byte start on, for rows of rowBytes >= 16 bytes: it
// reads the 16 bytes from base on, which lie inside the row. With d the chunk's first byte less base,
// lane j takes byte j + d where that lies in 0..15, and the edge byte of its channel where it does not;
// d is drawn into -17..17 with its parity kept. Returns the lanes' byte shuffle.
template <int Pitch>
Vec chunkShuffle(i64 start, i64 rowBytes, i64& base) {
  base = clampTo<i64>(start, 0, rowBytes - 16);
  const i64 d = start - base, kept = d < -16 ? -16 - (d & 1) : d > 16 ? 16 + (d & 1) : d;
  const Vec lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const Vec t = _mm_add_epi8(lanes, _mm_set1_epi8(i8(kept)));
  const Vec parity = _mm_and_si128(t, _mm_set1_epi8(Pitch - 1));
  const Vec beyond = select(_mm_cmpgt_epi8(t, _mm_set1_epi8(15)), _mm_add_epi8(parity, _mm_set1_epi8(16 - Pitch)), t);
  return select(_mm_cmpgt_epi8(_mm_setzero_si128(), t), parity, beyond);
}

// Fills rows x columns of the working block, byte j of row i standing for plane byte left + j of plane
// row top + i. Bytes outside the row take the edge sample of their channel: with Pitch 2 the even or odd
// byte of the first or last pair. The source byte of each column is fixed for the call, so a row is
// 16-byte loads that stay inside the row and one byte shuffle per load; rows shorter than 16 bytes go
// byte by byte. Table look-ups are scalar: one load per sample is all they are.
// firstInside is the first plane row of the full window (one row above the block), clamped to row 0.
template <int Pitch>
void fillWindow(const Reference& r, i64 left, i64 top, i64 firstInside, int rows, int columns, u8* block, int stride) {
  // Without tables or field edges every row is the nearest plane row, found without a branch. Otherwise
  // rows outside the plane depend on the parity of their position at most, and are worked out once,
  // where the window reaches them; rows inside take the table of their parity.
  const bool plain = !r.fieldEdges && r.even == nullptr && r.odd == nullptr;
  WindowRow above[2]{}, below[2]{};
  const u8* inside[2]{};
  if (!plain) {
    if (top < 0) above[0] = windowRow(r, -2, firstInside), above[1] = windowRow(r, -1, firstInside);
    if (top + rows > r.rows)
      below[0] = windowRow(r, r.frameRows, firstInside), below[1] = windowRow(r, r.frameRows + 1, firstInside);
    const u8* const fieldTable = r.oddField ? r.odd : r.even;
    inside[0] = r.fieldPlane ? fieldTable : r.even, inside[1] = r.fieldPlane ? fieldTable : r.odd;
  }
  const auto rowAt = [&](i64 v) {
    if (plain) return WindowRow{r.origin + clampTo<i64>(v, 0, r.rows - 1) * r.planeStep, nullptr};
    if (v < 0) return above[v & 1];
    if (v >= r.rows) return below[(v - r.frameRows) & 1];
    return WindowRow{r.origin + v * r.planeStep, inside[v & 1]};
  };
  const auto mapRow = [&](const u8* table, u8* out) {
    if (table != nullptr)
#pragma GCC unroll 4
      for (int j = 0; j < columns; ++j) out[j] = table[out[j]];
  };
  if (r.rowBytes < 16) {
    for (int i = 0; i < rows; ++i) {
      const WindowRow source = rowAt(top + i);
      u8* out = block + i * stride;
      for (int j = 0; j < columns; ++j) {
        const i64 b = left + j;
        out[j] = source.samples[b < 0             ? (b & (Pitch - 1))
                                : b >= r.rowBytes ? r.rowBytes - Pitch + (b & (Pitch - 1))
                                                  : b];
      }
      mapRow(source.table, out);
    }
    return;
  }
  const int chunks = (columns + 15) / 16;
  i64 base[3];
  Vec shuffle[3];
  for (int k = 0; k < chunks; ++k) shuffle[k] = chunkShuffle<Pitch>(left + 16 * k, r.rowBytes, base[k]);
  for (int i = 0; i < rows; ++i) {
    const WindowRow source = rowAt(top + i);
    u8* out = block + i * stride;
    for (int k = 0; k < chunks; ++k)
      store<16>(out + 16 * k, _mm_shuffle_epi8(load<16>(source.samples + base[k]), shuffle[k]));
    mapRow(source.table, out);
  }
}

// The window is what the filter reads around the block: one row and one sample (pair) before and two
// after for the bicubic filter, one row and one after for the bilinear one. A block whose window
// reaches out of the plane, or whose samples are mapped, is filtered from a working block: the window
// copied, mapped and padded. Kept out of line, so that the common call inside the plane saves no
// registers and reserves no working block.
template <int Pitch, int Before, int After>
[[gnu::noinline]] PrimStatus interpolateOutside(const InterpBlockICParams_VC1& p, InterpCall call) {
  const bool fieldPlane = p.fieldPlane != 0, fieldEdges = p.fieldEdges != 0;
  const i64 rows = fieldPlane ? p.planeSize.height >> 1 : p.planeSize.height;
  if (p.planeSize.width < 1 || rows < 1 || (fieldEdges && p.planeSize.height < 2)) return StatusSizeNotAllowed;
  const int windowRows = p.blockSize.height + Before + After;
  const int windowBytes = (p.blockSize.width + Before + After) * Pitch;
  const i64 left = i64(p.blockX) - Before * Pitch, top = i64(p.blockY) - Before;
  // Up to 19 rows of 19 samples or pairs, in rows of whole 16-byte chunks; nothing needs clearing,
  // since the kernels read only the window.
  constexpr int kStride = 16 * Pitch + 16;
  alignas(16) u8 block[19 * kStride];
  const i64 planeStep = i64(p.srcStep) * (fieldPlane ? 2 : 1), rowBytes = i64(p.planeSize.width) * Pitch;
  if (windowBytes <= 16 && rowBytes >= 16 && !fieldEdges && p.pEvenRowMap == nullptr && p.pOddRowMap == nullptr) {
    // The common case at a picture's edge, one chunk of each nearest plane row, without the
    // bookkeeping of field edges and tables.
    i64 base;
    const Vec shuffle = chunkShuffle<Pitch>(left, rowBytes, base);
    for (int i = 0; i < windowRows; ++i) {
      const u8* const samples = p.pSrc + clampTo<i64>(top + i, 0, rows - 1) * planeStep + base;
      store<16>(block + i * kStride, _mm_shuffle_epi8(load<16>(samples), shuffle));
    }
    return call.window(block + Before * (kStride + Pitch), kStride, p.pDst, p.dstStep, call.argument);
  }
  const Reference r{p.pSrc,        p.srcStep,    planeStep,  rowBytes,   rows,           p.planeSize.height,
                    p.pEvenRowMap, p.pOddRowMap, fieldEdges, fieldPlane, p.oddField != 0};
  fillWindow<Pitch>(r, left, top, std::max<i64>(i64(p.blockY) - 1, 0), windowRows, windowBytes, block, kStride);
  return call.window(block + Before * (kStride + Pitch), kStride, p.pDst, p.dstStep, call.argument);
}

// A window wholly inside the plane without tables is filtered in place: its samples would be copied
// unchanged. Such a window also shows that the plane's size is one that is allowed, which is tested
// only for the others.
template <int Pitch, int Before, int After, InterpCall (*KernelFor)(AreaSize, i32, i32, i32)>
PrimStatus interpolateBlock(const InterpBlockICParams_VC1* params) {
  if (params == nullptr || anyNull(params->pSrc, params->pDst)) return StatusNullPointer;
  const InterpBlockICParams_VC1& p = *params;
  const InterpCall call = KernelFor(p.blockSize, p.dx, p.dy, p.roundControl);
  if (call.kernel == nullptr) return StatusSizeNotAllowed;
  const bool fieldPlane = p.fieldPlane != 0;
  const i64 rows = i64(p.planeSize.height) >> int(fieldPlane), planeStep = fieldPlane ? 2 * i64(p.srcStep) : p.srcStep;
  // One product on the way to the source, doubled for a field.
  const i64 rowOffset = i64(p.blockY) * p.srcStep, offset = fieldPlane ? 2 * rowOffset : rowOffset;
  const i64 left = i64(p.blockX) - Before * Pitch, top = i64(p.blockY) - Before;
  const i64 windowBytes = (p.blockSize.width + Before + After) * Pitch,
            windowRows = p.blockSize.height + Before + After;
  // One branch for all the tests.
  const bool inside = (left >= 0) & (left + windowBytes <= i64(p.planeSize.width) * Pitch) & (top >= 0) &
                      (top + windowRows <= rows) & (planeStep == i32(planeStep)) &
                      ((std::uintptr_t(p.pEvenRowMap) | std::uintptr_t(p.pOddRowMap)) == 0);
  if (!inside) return interpolateOutside<Pitch, Before, After>(p, call);
  return call.kernel(p.pSrc + offset + p.blockX, i32(planeStep), p.pDst, p.dstStep, call.argument);
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateICBicubicBlock_VC1_8u_C1R, (interpolateBlock<1, 1, 2, bicubicKernelFor>))
OXAVC_EXPORT(oxaiInterpolateICBilinearBlock_VC1_8u_C1R, (interpolateBlock<1, 0, 1, bilinearKernelFor<1>>))
OXAVC_EXPORT(oxaiInterpolateICBilinearBlock_VC1_8u_C2R, (interpolateBlock<2, 0, 1, bilinearKernelFor<2>>))

}  // namespace oxavc
