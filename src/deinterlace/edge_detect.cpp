// The edge-detecting deinterlacer: the missing field rebuilt from the kept field alone, each pixel
// averaged along the direction across which its two neighbours differ least.
#include "deinterlace/edge_detect.h"

#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {

PrimStatus ownDeinterlaceEdgeDetect_8u(const u8* src, i32 srcStep, u8* dst, i32 dstStep, AreaSize roi, i32 dstField,
                                       i32 copyBorder) {
  if (anyNull(src, dst)) return StatusNullPointer;
  if (roi.width < 1 || roi.height < 1) return StatusSizeNotAllowed;
  // Destination row r lies between source rows r - 1 + field and r + field.
  const int field = dstField & 1, w = roi.width, h = roi.height;
  int first = 0, last = h - 1;
  if (copyBorder != 0) {
    const int border = field == 0 ? 0 : h - 1;
    ownCopy_8u(rowOf(src, srcStep, border), rowOf(dst, dstStep, border), w);
    (field == 0 ? first : last) = field == 0 ? 1 : h - 2;
  }
  for (int r = first; r <= last; ++r) {
    const u8* same = rowOf(src, srcStep, r);
    u8* out = rowOf(dst, dstStep, r);
    out[0] = same[0];
    out[w - 1] = same[w - 1];
    ownEdgeDirectedRow<1>(rowOf(src, srcStep, r - 1 + field), rowOf(src, srcStep, r + field), out, w);
  }
  return StatusOk;
}

OXAVC_EXPORT(oxaiDeinterlaceEdgeDetect_8u_C1R, ownDeinterlaceEdgeDetect_8u)

}  // namespace oxavc
