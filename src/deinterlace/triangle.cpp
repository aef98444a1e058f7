// The triangle-filter deinterlacer: a vertical three-tap low-pass over whole pictures or slices.
#include "deinterlace/rows.h"
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

inline constexpr i32 kFirstSlice = 1, kMiddleSlice = 4, kLastSlice = 16;

// ((above + below) * wo + centre * wc) >> 8 in unsigned words: 2 * wo + wc is at most 256, so the sum
// stays within 255 * 256.
void triangleRow(const u8* above, const u8* centre, const u8* below, u8* out, int rowBytes, u32 centreWeight) {
  const Vec outer = _mm_set1_epi16(i16((256 - centreWeight) >> 1)), middle = _mm_set1_epi16(i16(centreWeight));
  forRowBlocks<0>(RowSet<3>{{above, centre, below}, out}, 0, rowBytes, [&](const RowSet<3>& rows, int x) {
    const Vec zero = _mm_setzero_si128();
    const Vec a = load<16>(rows.in[0] + x), c = load<16>(rows.in[1] + x), b = load<16>(rows.in[2] + x);
    const auto weigh = [&](Vec up, Vec middleRow, Vec down) {
      const Vec sum = _mm_add_epi16(up, down);
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sum, outer), _mm_mullo_epi16(middleRow, middle)), 8);
    };
    const Vec low = weigh(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(b, zero));
    const Vec high = weigh(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(b, zero));
    store<16>(rows.out + x, _mm_packus_epi16(low, high));
  });
}

// Rows -1..h-2 are filtered in middle and last slices (row -1 left over by the slice above), rows 1..h-2
// otherwise; the first row of a first or whole picture and the last row of a last or whole one are copied.
template <int Channels>
PrimStatus triangle(const u8* src, i32 srcStep, u8* dst, i32 dstStep, AreaSize roi, u32 weight, i32 sliceCode) {
  if (anyNull(src, dst)) return StatusNullPointer;
  if (roi.height < 3 || roi.width < 1) return StatusSizeNotAllowed;
  const int rowBytes = Channels * roi.width, h = roi.height;
  const bool continues = sliceCode == kMiddleSlice || sliceCode == kLastSlice;
  const bool endsPicture = sliceCode != kFirstSlice && sliceCode != kMiddleSlice;
  const u32 centreWeight = std::min<u32>(weight, 256);
  if (!continues) ownPlaneCopy_8u_C1R(src, srcStep, dst, dstStep, AreaSize{rowBytes, 1});
  for (int y = continues ? -1 : 1; y <= h - 2; ++y)
    triangleRow(rowOf(src, srcStep, y - 1), rowOf(src, srcStep, y), rowOf(src, srcStep, y + 1), rowOf(dst, dstStep, y),
                rowBytes, centreWeight);
  if (endsPicture)
    ownPlaneCopy_8u_C1R(rowOf(src, srcStep, h - 1), srcStep, rowOf(dst, dstStep, h - 1), dstStep,
                        AreaSize{rowBytes, 1});
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiDeinterlaceFilterTriangle_8u_C1R, triangle<1>)
OXAVC_EXPORT(oxaiDeinterlaceFilterTriangle_8u_C2R, triangle<2>)

}  // namespace oxavc
