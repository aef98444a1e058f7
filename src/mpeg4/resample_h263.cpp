// H.263 reference picture resampling (Annex P): the three planes of a reference picture warped to the
// current picture's size by the bilinear map of four corner vectors, at half- or 1/16-sample accuracy.
// Positions advance by constant steps along a row, from row ends formed once per row, which gives
// exactly the closed forms of Annex P. Eight samples go at once where their neighbours lie in the
// plane and close together; samples near the plane's edges, or of warps that fold or stretch a row,
// go one by one.
#include <algorithm>

#include "common/base.h"
#include "common/simd.h"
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

// Positions along one output row: sample i is at (ax + i stepX, ay + i stepY) >> shift, in 1/2^s
// sample of the plane, and its bilinear sum is rounded by bias.
struct RowWalk {
  i64 ax, ay, stepX, stepY;
  int shift, s;
  i64 bias;

  // Sample i, on its own: the reference's four neighbours, or beyond the plane the fill or the nearest.
  u8 sample(const Plane& p, i64 i) const {
    const i64 px = (ax + i * stepX) >> shift, py = (ay + i * stepY) >> shift;
    const i64 ix = px >> s, iy = py >> s, S = i64(1) << s, fx = px & (S - 1), fy = py & (S - 1);
    i32 a, b, c, d;
    if (ix >= 0 && iy >= 0 && ix + 1 < p.width && iy + 1 < p.height) {
      const u8* at = Rows<const u8>{p.src, p.srcStep}[std::ptrdiff_t(iy)] + ix;
      a = at[0], b = at[1], c = at[p.srcStep], d = at[p.srcStep + 1];
    } else {
      a = sampleAt(p, ix, iy), b = sampleAt(p, ix + 1, iy), c = sampleAt(p, ix, iy + 1),
      d = sampleAt(p, ix + 1, iy + 1);
    }
    return u8(((S - fy) * ((S - fx) * a + fx * b) + fy * ((S - fx) * c + fx * d) + bias) >> (2 * s));
  }
};

// Eight samples at once, the usual case: their neighbours lie in the plane, in at most three rows, and
// each half of four spans at most 15 bytes forward. Then each row's bytes come by one 16-byte load per
// half, the pairs (a, b) of the upper and (c, d) of the lower row by pshufb, and the sums by pmaddubsw
// and pmullw. The positions stay in 32 bits, which the caller checks for the whole row. Weights are at
// most 16 and every sum below 2^16, so the 16-bit arithmetic is exact. S: the fractions' log2.
template <int S>
class EightSamples {
 public:
  EightSamples(const Plane& p, const RowWalk& walk)
      : in_{p.src, p.srcStep},
        width_(p.width),
        height_(p.height),
        ax_{lanes(walk.ax, walk.stepX, 0), lanes(walk.ax, walk.stepX, 4)},
        ay_{lanes(walk.ay, walk.stepY, 0), lanes(walk.ay, walk.stepY, 4)},
        stepX_(_mm_set1_epi32(i32(8 * walk.stepX))),
        stepY_(_mm_set1_epi32(i32(8 * walk.stepY))),
        positionShift_(_mm_cvtsi32_si128(walk.shift)),
        bias_(_mm_set1_epi16(i16(walk.bias))) {}

  // Samples i..i + 7 of the row into `to`, given the integer columns of samples i, i + 3, i + 4, i + 7
  // and the rows of i and i + 7; false (and nothing written) outside the usual case, which Regular
  // rows are known to be in. Samples whose neighbours leave the row are written wrong. Called for each
  // group of the row in turn.
  template <bool Regular>
  bool put(u8* to, i64 x0, i64 x3, i64 x4, i64 x7, i64 y0, i64 y7) {
    Vec px[2], py[2];
    advance(px, py);
    // Columns never decrease along the group, and the rows differ by at most one.
    const i64 top = std::min(y0, y7), bottom = std::max(y0, y7);
    if (!Regular && (top < 0 || bottom + 1 >= height_ || bottom - top > 1 || x3 < x0 || x4 < x3 || x7 < x4 ||
                     x3 - x0 > 14 || x7 - x4 > 14))
      return false;
    // Each half's bytes from the first of its columns, moved into the row. Lanes whose pair leaves the
    // row (at most a few at either end) come out wrong, and the caller puts them again.
    const i64 baseLow = std::clamp<i64>(x0, 0, width_ - 16), baseHigh = std::clamp<i64>(x4, 0, width_ - 16);
    const u8* line = in_[std::ptrdiff_t(top)];
    blend(to, px, py, line + baseLow, line + baseHigh, _mm_set1_epi32(i32(baseLow)), _mm_set1_epi32(i32(baseHigh)),
          i32(top), bottom != top);
    return true;
  }

  // Groups of a regular row, `groups` of them from the current one, whose columns start at 0 or more
  // and whose upper half's 16 bytes end in the row: then all their neighbours lie in the plane, and the
  // columns and rows come from the lanes.
  void putInner(u8* to, int groups) {
    for (int g = 0; g < groups; ++g, to += 8) {
      Vec px[2], py[2];
      advance(px, py);
      const Vec ix[2] = {_mm_srai_epi32(px[0], S), _mm_srai_epi32(px[1], S)};
      const Vec iy[2] = {_mm_srai_epi32(py[0], S), _mm_srai_epi32(py[1], S)};
      const i32 y0 = _mm_cvtsi128_si32(iy[0]), y7 = _mm_cvtsi128_si32(_mm_shuffle_epi32(iy[1], 0xFF));
      const i32 top = std::min(y0, y7);
      const u8* line = in_[top];
      blend(to, px, py, line + _mm_cvtsi128_si32(ix[0]), line + _mm_cvtsi128_si32(ix[1]), _mm_shuffle_epi32(ix[0], 0),
            _mm_shuffle_epi32(ix[1], 0), top, y0 != y7);
    }
  }

 private:
  // The positions of the group's samples in 1/2^S sample, and the lanes moved to the next group.
  void advance(Vec (&px)[2], Vec (&py)[2]) {
    for (int k = 0; k < 2; ++k) {
      px[k] = _mm_sra_epi32(ax_[k], positionShift_), py[k] = _mm_sra_epi32(ay_[k], positionShift_);
      ax_[k] = _mm_add_epi32(ax_[k], stepX_), ay_[k] = _mm_add_epi32(ay_[k], stepY_);
    }
  }

  // The group's bilinear sums into `to`. Each half's 16 bytes of row `top` start at low (high), whose
  // column is in every lane of lowBase (highBase); with twoRows, the lanes below top take the rows one
  // further down.
  void blend(u8* to, const Vec (&px)[2], const Vec (&py)[2], const u8* low, const u8* high, Vec lowBase, Vec highBase,
             i32 top, bool twoRows) const {
    const Vec fraction = _mm_set1_epi32((1 << S) - 1), one = _mm_set1_epi16(1 << S);
    const Vec offsets = _mm_packs_epi32(_mm_sub_epi32(_mm_srai_epi32(px[0], S), lowBase),
                                        _mm_sub_epi32(_mm_srai_epi32(px[1], S), highBase));
    // Byte pairs (d, d + 1) of each sample's offset d, each half's shuffle zeroing the other's lanes.
    const Vec pairs = _mm_add_epi16(_mm_or_si128(offsets, _mm_slli_epi16(offsets, 8)), _mm_set1_epi16(0x0100));
    const Vec pickLow = _mm_or_si128(pairs, _mm_set_epi32(-1, -1, 0, 0));
    const Vec pickHigh = _mm_or_si128(pairs, _mm_set_epi32(0, 0, -1, -1));
    const auto gather = [&](std::ptrdiff_t down) {
      return _mm_or_si128(_mm_shuffle_epi8(load<16>(low + down), pickLow),
                          _mm_shuffle_epi8(load<16>(high + down), pickHigh));
    };
    Vec upper = gather(0), lower = gather(in_.step);
    if (twoRows) {
      const Vec above = _mm_set1_epi32(top);
      const Vec down = _mm_packs_epi32(_mm_cmpgt_epi32(_mm_srai_epi32(py[0], S), above),
                                       _mm_cmpgt_epi32(_mm_srai_epi32(py[1], S), above));
      upper = select(down, lower, upper), lower = select(down, gather(2 * in_.step), lower);
    }
    const Vec fx = _mm_packs_epi32(_mm_and_si128(px[0], fraction), _mm_and_si128(px[1], fraction));
    const Vec fy = _mm_packs_epi32(_mm_and_si128(py[0], fraction), _mm_and_si128(py[1], fraction));
    // pmaddubsw weights: 2^S - fx for the left sample in the low byte, fx for the right one.
    const Vec weights = _mm_add_epi16(_mm_sub_epi16(one, fx), _mm_slli_epi16(fx, 8));
    const Vec sum = _mm_add_epi16(_mm_mullo_epi16(_mm_maddubs_epi16(upper, weights), _mm_sub_epi16(one, fy)),
                                  _mm_mullo_epi16(_mm_maddubs_epi16(lower, weights), fy));
    const Vec value = _mm_srli_epi16(_mm_add_epi16(sum, bias_), 2 * S);
    store<8>(to, _mm_packus_epi16(value, value));
  }

  // Lane k: the position of sample first + k, in 32 bits.
  static Vec lanes(i64 at, i64 step, int first) {
    return _mm_set_epi32(i32(at + (first + 3) * step), i32(at + (first + 2) * step), i32(at + (first + 1) * step),
                         i32(at + first * step));
  }

  Rows<const u8> in_;
  i64 width_, height_;
  Vec ax_[2], ay_[2];  // positions of the group's samples, four to a register
  Vec stepX_, stepY_;  // eight steps
  Vec positionShift_, bias_;
};

// Resamples one plane. rowShift: log2 of the span 2H' (luma) or H' (chroma) of the row ends, columnSpan
// 2W' or W' likewise; positions come out in 1/2^s sample of the plane.
template <int s>
void resamplePlane(const Plane& p, const Corners& cx, const Corners& cy, int m, int rowShift, i64 columnSpan,
                   i32 rounding) {
  const i64 rowSpan = i64(1) << rowShift, wide = i64(64) << m;
  const int shift = m + 6 - s;
  const i64 half = (i64(1) << shift) >> 1, S = i64(1) << s;
  const auto fits32 = [](i64 v) { return v >= INT32_MIN && v <= INT32_MAX; };
  const Rows<u8> out{p.dst, p.dstStep};
  for (i32 j = 0; j < p.outHeight; ++j) {
    const i64 upper = rowSpan - 2 * j - 1, lower = 2 * j + 1;
    const i64 uL = shiftRounded(upper * cx.origin + lower * cx.bottom, rowShift);
    const i64 uR = shiftRounded(upper * cx.right + lower * cx.far, rowShift);
    const i64 vL = shiftRounded(upper * cy.origin + lower * cy.bottom, rowShift);
    const i64 vR = shiftRounded(upper * cy.right + lower * cy.far, rowShift);
    const RowWalk walk{(columnSpan - 1) * uL + uR + half,
                       (columnSpan - 1) * vL + vR + wide * j + half,
                       2 * (uR - uL) + wide,
                       2 * (vR - vL),
                       shift,
                       s,
                       S * S / 2 - 1 + rounding};
    u8* row = out[j];
    i32 i = 0;
    // Positions are linear in i: the row's ends bound them all.
    const i64 last = p.outWidth - 1;
    if (p.outWidth >= 8 && p.width >= 16 && fits32(walk.ax) && fits32(walk.ay) && fits32(walk.ax + last * walk.stepX) &&
        fits32(walk.ay + last * walk.stepY) && fits32(8 * walk.stepX) && fits32(8 * walk.stepY)) {
      EightSamples<s> eight(p, walk);
      const int toColumn = shift + s;
      const i64 unit = i64(1) << toColumn, lastLine = (walk.ay + last * walk.stepY) >> toColumn;
      // Every group of a regular row is in the usual case but for the ends of its columns: columns
      // advance by less than 14 / 3 in each half, rows by less than one in a group, and both ends' rows
      // lie in the plane.
      const bool regular = walk.stepX >= 0 && 3 * walk.stepX < 14 * unit && 7 * std::abs(walk.stepY) < unit &&
                           std::min(walk.ay >> toColumn, lastLine) >= 0 &&
                           std::max(walk.ay >> toColumn, lastLine) + 1 < p.height;
      // The inner groups of a regular row: from the first whose column is 0 or more to the last whose
      // upper half's bytes end in the row.
      const int groups = p.outWidth / 8;
      const auto column = [&](i64 at) { return (walk.ax + at * walk.stepX) >> toColumn; };
      int first = groups, end = 0;
      if (regular) {
        first = 0, end = groups;
        while (first < groups && column(8 * first) < 0) ++first;
        while (end > first && column(8 * end - 4) + 16 > p.width) --end;
      }
      for (int g = 0; g < groups; ++g, i += 8) {
        if (g == first && first < end) {
          eight.putInner(row + i, end - first);
          g = end - 1, i += 8 * (end - first - 1);
          continue;
        }
        const i64 x = walk.ax + i * walk.stepX, y = walk.ay + i * walk.stepY;
        const i64 x0 = x >> toColumn, x7 = (x + 7 * walk.stepX) >> toColumn, x3 = (x + 3 * walk.stepX) >> toColumn;
        const i64 x4 = (x + 4 * walk.stepX) >> toColumn, y0 = y >> toColumn, y7 = (y + 7 * walk.stepY) >> toColumn;
        if (!(regular ? eight.template put<true>(row + i, x0, x3, x4, x7, y0, y7)
                      : eight.template put<false>(row + i, x0, x3, x4, x7, y0, y7))) {
          for (int k = 0; k < 8; ++k) row[i + k] = walk.sample(p, i + k);
        } else if (x0 < 0 || x7 + 1 >= p.width) [[unlikely]] {
          // The samples at the row's ends, on their own.
          for (int k = 0; k < 8; ++k)
            if (column(i + k) < 0 || column(i + k) + 1 >= p.width) row[i + k] = walk.sample(p, i + k);
        }
      }
    }
    for (; i < p.outWidth; ++i) row[i] = walk.sample(p, i);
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
  // Positions in 1/16 or 1/2 sample.
  const auto plane = accuracy ? resamplePlane<4> : resamplePlane<1>;
  rounding &= 1;
  const i64 wv = i64(1) << m;
  plane({pSrcY, srcYStep, srcYSize.width, srcYSize.height, pDstY, dstYStep, dstYSize.width, dstYSize.height, fill[0]},
        cx, cy, m, n + 1, 2 * wv, rounding);
  const i32 cw = srcYSize.width / 2, ch = srcYSize.height / 2, ow = dstYSize.width / 2, oh = dstYSize.height / 2;
  plane({pSrcCb, srcCbStep, cw, ch, pDstCb, dstCbStep, ow, oh, fill[1]}, cx, cy, m, n, wv, rounding);
  plane({pSrcCr, srcCrStep, cw, ch, pDstCr, dstCrStep, ow, oh, fill[2]}, cx, cy, m, n, wv, rounding);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiResample_H263_8u_P3R, resample)

}  // namespace oxavc
