// H.263 reference picture resampling (Annex P): the three planes of a reference picture warped to the
// current picture's size by the bilinear map of four corner vectors, at half- or 1/16-sample accuracy.
// Scalar: every sample has its own position and four neighbours, and a picture is resampled once.
// Positions advance by constant steps along a row, from row ends formed once per row, which gives
// exactly the closed forms of Annex P.
#include <algorithm>

#include "common/base.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Sides above 2^16 would carry the corner products past 64 bits.
constexpr i32 kLargestSide = 1 << 16;

// v / 2^k and v / d to the nearest integer, halves away from zero.
inline i64 shiftRounded(i64 v, int k) {
  const i64 half = (i64(1) << k) >> 1;
  return v < 0 ? -((half - v) >> k) : (v + half) >> k;
}
inline i64 divideRounded(i64 v, i64 d) { return v < 0 ? -((d / 2 - v) / d) : (v + d / 2) / d; }

// log2 of the smallest power of two not below v (v >= 1).
inline int ceilLog2(i32 v) {
  int k = 0;
  while ((i64(1) << k) < v) ++k;
  return k;
}

// Displacements in 1/32 luma sample at the corners (0, 0), (W', 0), (0, H') and (W', H') of the
// virtual picture, one coordinate.
struct Corners {
  i64 origin, right, bottom, far;
};

// One coordinate's displacements at the four real corners, extended to the virtual ones.
Corners virtualCorners(i64 c00, i64 cW0, i64 c0H, i64 cWH, i64 w, i64 h, int m, int n) {
  const i64 wv = i64(1) << m, hv = i64(1) << n;
  const i64 top = c00 * (w - wv) + cW0 * wv, bottom = c0H * (w - wv) + cWH * wv;
  return {c00, divideRounded(top, w), divideRounded(c00 * (h - hv) + c0H * hv, h),
          divideRounded(top * (h - hv) + bottom * hv, w * h)};
}

// One plane: the reference and its fill (negative: replicate the nearest sample).
struct Plane {
  const u8* src;
  i32 srcStep, width, height;
  u8* dst;
  i32 dstStep, outWidth, outHeight;
  i32 fill;
};

// The reference sample at (x, y), or beyond the plane the fill or the nearest sample.
inline i32 sampleAt(const Plane& p, i64 x, i64 y) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
    if (p.fill >= 0) return p.fill;
    x = clampTo<i64>(x, 0, p.width - 1), y = clampTo<i64>(y, 0, p.height - 1);
  }
  return Rows<const u8>{p.src, p.srcStep}[std::ptrdiff_t(y)][x];
}

// Resamples one plane. rowShift: log2 of the span 2H' (luma) or H' (chroma) of the row ends, columnSpan
// 2W' or W' likewise; positions come out in 1/2^s sample of the plane.
void resamplePlane(const Plane& p, const Corners& cx, const Corners& cy, int m, int rowShift, i64 columnSpan, int s,
                   i32 rounding) {
  const i64 rowSpan = i64(1) << rowShift, wide = i64(64) << m;
  const int shift = m + 6 - s;
  const i64 half = (i64(1) << shift) >> 1, mask = (i64(1) << s) - 1, S = i64(1) << s;
  const i64 bias = S * S / 2 - 1 + rounding;
  const Rows<u8> out{p.dst, p.dstStep};
  for (i32 j = 0; j < p.outHeight; ++j) {
    const i64 upper = rowSpan - 2 * j - 1, lower = 2 * j + 1;
    const i64 uL = shiftRounded(upper * cx.origin + lower * cx.bottom, rowShift);
    const i64 uR = shiftRounded(upper * cx.right + lower * cx.far, rowShift);
    const i64 vL = shiftRounded(upper * cy.origin + lower * cy.bottom, rowShift);
    const i64 vR = shiftRounded(upper * cy.right + lower * cy.far, rowShift);
    i64 ax = (columnSpan - 1) * uL + uR + half, ay = (columnSpan - 1) * vL + vR + wide * j + half;
    const i64 stepX = 2 * (uR - uL) + wide, stepY = 2 * (vR - vL);
    u8* row = out[j];
    for (i32 i = 0; i < p.outWidth; ++i, ax += stepX, ay += stepY) {
      const i64 px = ax >> shift, py = ay >> shift;
      const i64 ix = px >> s, iy = py >> s, fx = px & mask, fy = py & mask;
      i32 a, b, c, d;
      if (ix >= 0 && iy >= 0 && ix + 1 < p.width && iy + 1 < p.height) {
        const u8* at = Rows<const u8>{p.src, p.srcStep}[std::ptrdiff_t(iy)] + ix;
        a = at[0], b = at[1], c = at[p.srcStep], d = at[p.srcStep + 1];
      } else {
        a = sampleAt(p, ix, iy), b = sampleAt(p, ix + 1, iy), c = sampleAt(p, ix, iy + 1),
        d = sampleAt(p, ix + 1, iy + 1);
      }
      const i64 value = (S - fy) * ((S - fx) * a + fx * b) + fy * ((S - fx) * c + fx * d) + bias;
      row[i] = u8(value >> (2 * s));
    }
  }
}

PrimStatus resample(const u8* pSrcY, i32 srcYStep, AreaSize srcYSize, const u8* pSrcCb, i32 srcCbStep, const u8* pSrcCr,
                    i32 srcCrStep, u8* pDstY, i32 dstYStep, AreaSize dstYSize, u8* pDstCb, i32 dstCbStep, u8* pDstCr,
                    i32 dstCrStep, const i16* pWarpParams, i32 accuracy, i32 rounding, i32 fillMode,
                    const i32* pFillColor) {
  if (anyNull(pSrcY, pSrcCb, pSrcCr, pDstY, pDstCb, pDstCr, pWarpParams)) return StatusNullPointer;
  for (const AreaSize size : {srcYSize, dstYSize})
    if (size.width < 4 || size.height < 4 || (size.width | size.height) & 1 || size.width > kLargestSide ||
        size.height > kLargestSide)
      return StatusSizeNotAllowed;
  if (fillMode == 0 && pFillColor == nullptr) return StatusNullPointer;

  // Fill colours of the three planes, or -1 to replicate the nearest reference sample.
  i32 fill[3] = {-1, -1, -1};
  if (fillMode == 1) fill[0] = 16, fill[1] = fill[2] = 128;
  if (fillMode == 2) fill[0] = fill[1] = fill[2] = 128;
  if (fillMode == 0 && pFillColor[0] >= 0)
    for (int k = 0; k < 3; ++k) fill[k] = clampTo(pFillColor[k], 0, 255);

  const i64 wr = srcYSize.width, hr = srcYSize.height, w = dstYSize.width, h = dstYSize.height;
  const i64 dx00 = pWarpParams[0], dy00 = pWarpParams[1], dxH0 = pWarpParams[2], dyH0 = pWarpParams[3];
  const i64 dx0V = pWarpParams[4], dy0V = pWarpParams[5], dxHV = pWarpParams[6], dyHV = pWarpParams[7];
  const int m = ceilLog2(dstYSize.width), n = ceilLog2(dstYSize.height);
  // Corner vectors in half samples, as displacements in 1/32 sample.
  const Corners cx = virtualCorners(16 * dx00, 32 * (wr - w) + 16 * (dx00 + dxH0), 16 * (dx00 + dx0V),
                                    32 * (wr - w) + 16 * (dx00 + dxH0 + dx0V + dxHV), w, h, m, n);
  const Corners cy = virtualCorners(16 * dy00, 16 * (dy00 + dyH0), 32 * (hr - h) + 16 * (dy00 + dy0V),
                                    32 * (hr - h) + 16 * (dy00 + dyH0 + dy0V + dyHV), w, h, m, n);
  const int s = accuracy ? 4 : 1;
  rounding &= 1;
  const i64 wv = i64(1) << m;
  resamplePlane(
      {pSrcY, srcYStep, srcYSize.width, srcYSize.height, pDstY, dstYStep, dstYSize.width, dstYSize.height, fill[0]}, cx,
      cy, m, n + 1, 2 * wv, s, rounding);
  const i32 cw = srcYSize.width / 2, ch = srcYSize.height / 2, ow = dstYSize.width / 2, oh = dstYSize.height / 2;
  resamplePlane({pSrcCb, srcCbStep, cw, ch, pDstCb, dstCbStep, ow, oh, fill[1]}, cx, cy, m, n, wv, s, rounding);
  resamplePlane({pSrcCr, srcCrStep, cw, ch, pDstCr, dstCrStep, ow, oh, fill[2]}, cx, cy, m, n, wv, s, rounding);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiResample_H263_8u_P3R, resample)

}  // namespace oxavc
