// The median-threshold deinterlacer: a rebuilt sample stays unless it lies a threshold or more outside
// the range of its vertical neighbours, where the median of the three replaces it.
#include "deinterlace/rows.h"
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

PrimStatus medianThreshold(const u8* src, i32 srcStep, u8* dst, i32 dstStep, AreaSize roi, i32 threshold,
                           i32 rebuildField, i32 copyBorder) {
  if (anyNull(src, dst)) return StatusNullPointer;
  if (roi.width < 1 || roi.height < 2) return StatusSizeNotAllowed;
  const int w = roi.width, h = roi.height, kept = (rebuildField & 1) == 1 ? 0 : 1;
  const bool border = copyBorder != 0;
  const BelowThreshold below(threshold);
  // Row by row, so that the rows a rebuilt row reads are still in the cache from their copies.
  for (int y = 0; y < h; ++y) {
    const u8* own = rowOf(src, srcStep, y);
    u8* out = rowOf(dst, dstStep, y);
    if (y % 2 == kept || (border && (y == 0 || y == h - 1))) {
      ownCopy_8u(own, out, w);
      continue;
    }
    forRowBlocks<0>(RowSet<3>{{rowOf(src, srcStep, y - 1), own, rowOf(src, srcStep, y + 1)}, out}, 0, w,
                    [&](const RowSet<3>& rows, int x) {
                      const Vec sample = load<16>(rows.in[1] + x);
                      const Vec median = median3(load<16>(rows.in[0] + x), sample, load<16>(rows.in[2] + x));
                      store<16>(rows.out + x, select(below(absDiffU8(median, sample)), sample, median));
                    });
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDeinterlaceMedianThreshold_8u_C1R, medianThreshold)

}  // namespace oxavc
