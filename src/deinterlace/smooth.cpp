// The smoothing denoiser: edges are found with a Roberts cross on a 3x3-lowpassed copy of the region,
// and every other pixel becomes the mean of the pixels of its 3x3 neighbourhood that are not edges.
#include "deinterlace/kernels/lowpass.h"
#include "frame/export.h"
#include "frame/memory.h"

namespace oxavc {
namespace {

constexpr u8 kEdge = 255;

// mask(p, q) = 255 where |S(p, q) - S(p+1, q+1)| or |S(p, q+1) - S(p+1, q)| reaches the threshold.
void ownRobertsEdgeMask_8u(const u8* smooth, u8* mask, i32 rows, i32 cols, i32 step, i32 threshold) {
  const BelowThreshold below(threshold);
  for (int p = 0; p < rows; ++p) {
    const u8 *here = rowOf(smooth, step, p), *next = rowOf(smooth, step, p + 1);
    forRowBlocks<0>(RowSet<4>{{here, here + 1, next, next + 1}, rowOf(mask, step, p)}, 0, cols,
                    [&](const RowSet<4>& r, int x) {
                      const auto at = [&](int k) { return load<16>(r.in[std::size_t(k)] + x); };
                      const Vec flat = _mm_and_si128(below(absDiffU8(at(0), at(3))), below(absDiffU8(at(1), at(2))));
                      store<16>(r.out + x, _mm_andnot_si128(flat, allOnes()));
                    });
  }
}

// t[k] = floor(65535 / k + 0.5): (sum * t[k]) >> 16 is the mean of k samples (one less for some exact
// multiples, as the filter is defined), fetched by byte shuffles of the count.
alignas(16) constexpr u8 kReciprocalLow[16] = {1, 255, 0, 85, 0, 51, 171, 146, 0, 114};
alignas(16) constexpr u8 kReciprocalHigh[16] = {0, 255, 128, 85, 64, 51, 42, 36, 32, 28};

// Rows around ROI row i: the source rows i - 1, i, i + 1 and the mask rows at the same pixels.
enum CombineRow { kSourceAbove, kSource, kSourceBelow, kMaskAbove, kMask, kMaskBelow };

void combineBlock(const RowSet<6>& rows, int x) {
  const Vec zero = _mm_setzero_si128();
  Vec low = zero, high = zero, count = zero;
  for (int k = 0; k < 3; ++k)
    for (int dx = -1; dx <= 1; ++dx) {
      const Vec keep = _mm_cmpeq_epi8(load<16>(rows.in[std::size_t(kMaskAbove + k)] + x + dx), zero);
      const Vec samples = _mm_and_si128(load<16>(rows.in[std::size_t(kSourceAbove + k)] + x + dx), keep);
      low = _mm_add_epi16(low, _mm_unpacklo_epi8(samples, zero));
      high = _mm_add_epi16(high, _mm_unpackhi_epi8(samples, zero));
      count = _mm_sub_epi8(count, keep);
    }
  const Vec reciprocalLow = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const Vec*>(kReciprocalLow)), count);
  const Vec reciprocalHigh = _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const Vec*>(kReciprocalHigh)), count);
  const Vec mean = _mm_packus_epi16(_mm_mulhi_epu16(low, _mm_unpacklo_epi8(reciprocalLow, reciprocalHigh)),
                                    _mm_mulhi_epu16(high, _mm_unpackhi_epi8(reciprocalLow, reciprocalHigh)));
  const Vec edge = _mm_cmpeq_epi8(_mm_cmpeq_epi8(load<16>(rows.in[kMask] + x), zero), zero);
  store<16>(rows.out + x, select(edge, load<16>(rows.in[kSource] + x), mean));
}

PrimStatus smooth(const u8* src, i32 srcStep, u8* dst, i32 dstStep, AreaSize size, const AreaRect* region,
                  i32 threshold, u8* buffer) {
  if (anyNull(src, dst, buffer, region)) return StatusNullPointer;
  if (size.width < 1 || size.height < 1) return StatusSizeNotAllowed;
  const AreaRect roi = *region;
  if (roi.height < 3) return StatusRegionTooSmall;
  if (roi.x < 0 || roi.y < 0 || roi.width < 1 || i64(roi.x) + roi.width > size.width ||
      i64(roi.y) + roi.height > size.height)
    return StatusSizeNotAllowed;
  const int W = size.width, H = size.height, x = roi.x, y = roi.y, w = roi.width, h = roi.height;
  const u8* srcRoi = rowOf(src, srcStep, y) + x;
  u8* dstRoi = rowOf(dst, dstStep, y) + x;
  // Pictures under three columns have only edge columns: the region is a copy.
  if (W < 3) return ownPlaneCopy_8u_C1R(srcRoi, srcStep, dstRoi, dstStep, AreaSize{w, h});
  // The lowpass refuses a source step below 1: then nothing is written.
  if (srcStep < 1) return StatusStepTooSmall;

  const bool left = x == 0, right = x + w == W, top = y == 0, bottom = y + h == H;
  // The planes cover picture rows r0..r1 and columns c0..c1, at step w + 3.
  const int r0 = top ? 0 : y - 1, c0 = left ? 0 : x - 1, r1 = std::min(y + h + 1, H - 1),
            c1 = std::min(x + w + 1, W - 1);
  const int R = r1 - r0 + 1, N = c1 - c0 + 1, step = w + 3;
  u8* mask = buffer;
  u8* smoothed = buffer + i64(h + 3) * step;
  const auto plane = [&](u8* base, int p, int q) { return rowOf(base, step, p) + q; };

  // The smoothed copy of every pixel whose 3x3 block lies inside the picture, the outer rows and
  // columns replicated from their neighbours.
  const int fromRow = std::max(r0, 1), toRow = std::min(r1, H - 2), fromCol = std::max(c0, 1),
            toCol = std::min(c1, W - 2);
  if (toRow >= fromRow && toCol >= fromCol)
    ownFilterLowpass_8u_C1R(rowOf(src, srcStep, fromRow) + fromCol, srcStep,
                            plane(smoothed, fromRow - r0, fromCol - c0), step,
                            AreaSize{toCol - fromCol + 1, toRow - fromRow + 1}, kLowpass3x3);
  if (r0 == 0) ownCopy_8u(plane(smoothed, 1, 0), plane(smoothed, 0, 0), N);
  if (r1 == H - 1) ownCopy_8u(plane(smoothed, R - 2, 0), plane(smoothed, R - 1, 0), N);
  if (c0 == 0) ownPlaneCopy_8u_C1R(plane(smoothed, 0, 1), step, plane(smoothed, 0, 0), step, AreaSize{1, R});
  if (c1 == W - 1)
    ownPlaneCopy_8u_C1R(plane(smoothed, 0, N - 2), step, plane(smoothed, 0, N - 1), step, AreaSize{1, R});

  // The edge mask; next to the picture's last row and column every position is an edge.
  ownRobertsEdgeMask_8u(smoothed, mask, R - 1, N - 1, step, threshold);
  if (y + h >= H - 1) ownSet_8u(kEdge, plane(mask, R - 1, 0), N);
  if (x + w >= W - 1) ownPlaneSet_8u_C1R(kEdge, plane(mask, 0, N - 1), step, AreaSize{1, R});

  // The picture's outer rows and columns keep their source values; the rest is filtered.
  if (top) ownCopy_8u(srcRoi, dstRoi, w);
  if (left) ownPlaneCopy_8u_C1R(srcRoi, srcStep, dstRoi, dstStep, AreaSize{1, h});
  if (right) ownPlaneCopy_8u_C1R(srcRoi + w - 1, srcStep, dstRoi + w - 1, dstStep, AreaSize{1, h});
  if (bottom) ownCopy_8u(rowOf(srcRoi, srcStep, h - 1), rowOf(dstRoi, dstStep, h - 1), w);
  const int a = top ? 0 : 1, b = left ? 0 : 1;
  for (int i = top ? 1 : 0; i < h - (bottom ? 1 : 0); ++i) {
    const RowSet<6> rows{{rowOf(srcRoi, srcStep, i - 1), rowOf(srcRoi, srcStep, i), rowOf(srcRoi, srcStep, i + 1),
                          plane(mask, i + a - 1, b), plane(mask, i + a, b), plane(mask, i + a + 1, b)},
                         rowOf(dstRoi, dstStep, i)};
    forRowBlocks<1>(rows, left ? 1 : 0, w - (right ? 1 : 0), combineBlock);
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilterDenoiseSmooth_8u_C1R, smooth)

}  // namespace oxavc
