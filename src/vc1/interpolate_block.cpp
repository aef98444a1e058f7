// Block interpolation with intensity compensation and picture edges: a block well inside the plane
// without tables is filtered in place; any other is first copied, mapped and edge-padded into a small
// working block, which the quarter-sample kernels then filter.
#include <cstring>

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
WindowRow windowRow(const Reference& r, i64 v, i64 firstInside) {
  const u8* const fieldTable = r.oddField ? r.odd : r.even;
  const auto tableOf = [&](i64 row) { return r.fieldPlane ? fieldTable : (row & 1) ? r.odd : r.even; };
  const auto stored = [&](i64 frameRow) { return r.origin + (frameRow - i64(r.oddField)) * r.frameStep; };
  if (v >= 0 && v < r.rows) return {r.origin + v * r.planeStep, tableOf(v)};
  if (!r.fieldEdges) return v < 0 ? WindowRow{r.origin, tableOf(0)}
                                  : WindowRow{r.origin + (r.rows - 1) * r.planeStep, tableOf(firstInside + 1)};
  if (r.fieldPlane) return v < 0 ? WindowRow{stored(0), r.even} : WindowRow{stored(r.frameRows - 1), r.odd};
  const i64 row = v < 0 ? (v & 1) : r.frameRows - 2 + ((v - r.frameRows) & 1);
  return {stored(row), tableOf(row)};
}

// Fills rows x columns of the working block, byte j of row i standing for plane byte left + j of plane
// row top + i. Bytes outside the row take the edge sample of their channel: with Pitch 2 the even or odd
// byte of the first or last pair. Table look-ups are scalar: one load per sample is all they are.
template <int Pitch>
void fillWindow(const Reference& r, i64 left, i64 top, int rows, int columns, u8* block, int stride) {
  const i64 firstInside = top > 0 ? top : 0;
  const i64 insideFrom = clampTo<i64>(-left, 0, columns), insideTo = clampTo<i64>(r.rowBytes - left, 0, columns);
  const auto edgeByte = [&](i64 b) { return b < 0 ? (b & (Pitch - 1)) : r.rowBytes - Pitch + (b & (Pitch - 1)); };
  for (int i = 0; i < rows; ++i) {
    const WindowRow source = windowRow(r, top + i, firstInside);
    u8* out = block + i * stride;
    if (source.table == nullptr) {
      if (insideTo > insideFrom)
        std::memcpy(out + insideFrom, source.samples + left + insideFrom, std::size_t(insideTo - insideFrom));
      for (i64 j = 0; j < insideFrom; ++j) out[j] = source.samples[edgeByte(left + j)];
      for (i64 j = insideTo; j < columns; ++j) out[j] = source.samples[edgeByte(left + j)];
    } else {
      for (i64 j = insideFrom; j < insideTo; ++j) out[j] = source.table[source.samples[left + j]];
      for (i64 j = 0; j < insideFrom; ++j) out[j] = source.table[source.samples[edgeByte(left + j)]];
      for (i64 j = insideTo; j < columns; ++j) out[j] = source.table[source.samples[edgeByte(left + j)]];
    }
  }
}

// The window reaches one row above and two below the block, one sample (pair) left and two right.
template <int Pitch, InterpKernel* (*KernelFor)(AreaSize, i32, i32, i32)>
PrimStatus interpolateBlock(const InterpBlockICParams_VC1* params) {
  if (params == nullptr || anyNull(params->pSrc, params->pDst)) return StatusNullPointer;
  const InterpBlockICParams_VC1& p = *params;
  InterpKernel* kernel = KernelFor(p.blockSize, p.dx, p.dy, p.roundControl);
  if (kernel == nullptr) return StatusSizeNotAllowed;
  const bool fieldPlane = p.fieldPlane != 0, fieldEdges = p.fieldEdges != 0;
  const i64 rows = fieldPlane ? p.planeSize.height >> 1 : p.planeSize.height;
  if (p.planeSize.width < 1 || rows < 1 || (fieldEdges && p.planeSize.height < 2)) return StatusSizeNotAllowed;
  const Reference r{p.pSrc,
                    p.srcStep,
                    i64(p.srcStep) * (fieldPlane ? 2 : 1),
                    i64(p.planeSize.width) * Pitch,
                    rows,
                    p.planeSize.height,
                    p.pEvenRowMap,
                    p.pOddRowMap,
                    fieldEdges,
                    fieldPlane,
                    p.oddField != 0};
  const int blockBytes = p.blockSize.width * Pitch, windowRows = p.blockSize.height + 3;
  const int windowBytes = blockBytes + 3 * Pitch;
  const i64 left = i64(p.blockX) - Pitch, top = i64(p.blockY) - 1;
  const bool inside = left >= 0 && left + windowBytes <= r.rowBytes && top >= 0 && top + windowRows <= rows &&
                      r.planeStep == i32(r.planeStep);
  if (inside && p.pEvenRowMap == nullptr && p.pOddRowMap == nullptr) {
    kernel(p.pSrc + i64(p.blockY) * r.planeStep + p.blockX, i32(r.planeStep), p.pDst, p.dstStep, p.roundControl);
    return StatusOk;
  }
  // 19 rows of up to 19 samples or pairs; no part needs clearing, since the kernels read only the window.
  constexpr int kStride = 16 * Pitch + 16;
  alignas(16) u8 block[19 * kStride];
  fillWindow<Pitch>(r, left, top, windowRows, windowBytes, block, kStride);
  kernel(block + kStride + Pitch, kStride, p.pDst, p.dstStep, p.roundControl);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateICBicubicBlock_VC1_8u_C1R, (interpolateBlock<1, bicubicKernelFor>))
OXAVC_EXPORT(oxaiInterpolateICBilinearBlock_VC1_8u_C1R, (interpolateBlock<1, bilinearKernelFor<1>>))
OXAVC_EXPORT(oxaiInterpolateICBilinearBlock_VC1_8u_C2R, (interpolateBlock<2, bilinearKernelFor<2>>))

}  // namespace oxavc
