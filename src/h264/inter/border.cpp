// Border expansion of a reference plane: replicated edge samples around a frame or one of its fields,
// so that later interpolation may read up to the border's width outside the picture (H.264 clause
// 8.4.2.2 clips reference positions to the picture). Whole rows and runs: memcpy and memset work.
#include "common/simd.h"
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

// A side band of one row: 16-byte stores of the repeated sample, the last one ending at the band's end.
inline void fillSide(u8 value, u8* to, i64 length) {
  if (length < 16) {
    ownFillKernel_8u(value, to, u64(length));
    return;
  }
  const Vec repeated = _mm_set1_epi8(i8(value));
  for (i64 x = 0; x + 16 < length; x += 16) store<16>(to + x, repeated);
  store<16>(to + length - 16, repeated);
}

PrimStatus expandPlane(u8* pSrcDst, i32 width, i32 height, i32 step, i32 border, i32 mode) {
  if (pSrcDst == nullptr) return StatusNullPointer;
  if (height % 2 != 0 || height < 2 || width < 1 || border < 0) return StatusSizeNotAllowed;
  if (border == 0) return StatusOk;
  if (mode < 0 || mode > 2) return StatusArgNotAllowed;
  // A field is every second row; the even field takes the odd middle row of an odd border below, the odd
  // field above, so that the two fields together fill the frame's bands.
  const bool field = mode != 0;
  const i64 rowStep = i64(step) * (field ? 2 : 1), rows = field ? height / 2 : height;
  const i64 below = mode == 0 ? border : mode == 1 ? (border + 1) / 2 : border / 2;
  const i64 above = mode == 0 ? border : mode == 1 ? border / 2 : (border + 1) / 2;
  u8* const first = pSrcDst + (mode == 2 ? i64(step) : 0);
  u8* const last = first + (rows - 1) * rowStep;
  for (i64 k = 1; k <= below; ++k) ownCopyKernel_8u(last, last + k * rowStep, u64(width));
  for (i64 r = 0; r < rows + below; ++r) {
    u8* const row = first + r * rowStep;
    fillSide(row[0], row - border, border);
    fillSide(row[width - 1], row + width, border);
  }
  const u64 expanded = u64(width) + 2 * u64(border);
  for (i64 k = 1; k <= above; ++k) ownCopyKernel_8u(first - border, first - k * rowStep - border, expanded);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiExpandPlane_H264_8u_C1R, expandPlane)

}  // namespace oxavc
