// Scalar model of the H.263 reference picture resampling (Annex P): the closed forms per sample.
#pragma once

#include <algorithm>
#include <cstdint>

namespace oxavc::model {

// Rounds to the nearest integer with halves away from zero, so -7 / 2 gives -4. d must be
// positive.
inline std::int64_t nearestDivide(std::int64_t v, std::int64_t d) {
  const std::int64_t q = (2 * (v < 0 ? -v : v) + d) / (2 * d);
  return v < 0 ? -q : q;
}

struct ResamplePlane {
  const std::uint8_t* src;
  int srcStep, width, height;
  std::uint8_t* dst;
  int dstStep;
  // Otherwise the value that R returns for positions outside the source.
  int fill;  // negative: nearest sample
};

// params: dx00, dy00, dxH0, dyH0, dx0V, dy0V, dxHV, dyHV; planes: Y, Cb, Cr.
inline void resampleH263(const ResamplePlane (&planes)[3], int W, int H, const std::int16_t* params, int accuracy,
                         int rounding) {
  using I = std::int64_t;
  const I WR = planes[0].width, HR = planes[0].height;
  // Params are differences in half samples, so each corner sums those it depends on.
  const I cx00 = params[0], cy00 = params[1], cxH0 = cx00 + params[2], cyH0 = cy00 + params[3];
  const I cx0V = cx00 + params[4], cy0V = cy00 + params[5];
  const I cxHV = cx00 + params[2] + params[4] + params[6], cyHV = cy00 + params[3] + params[5] + params[7];
  // Corner displacements in 1/32 sample. The right and bottom corners also take up the size
  // difference between source and output.
  const I X00 = 16 * cx00, Y00 = 16 * cy00, XW0 = 32 * (WR - W) + 16 * cxH0, YW0 = 16 * cyH0;
  const I X0H = 16 * cx0V, Y0H = 32 * (HR - H) + 16 * cy0V, XWH = 32 * (WR - W) + 16 * cxHV,
          YWH = 32 * (HR - H) + 16 * cyHV;
  int m = 0, n = 0;
  while ((I(1) << m) < W) ++m;
  while ((I(1) << n) < H) ++n;
  // Extending the corners to power-of-two sizes lets the horizontal interpolation end in a shift.
  const I Wv = I(1) << m, Hv = I(1) << n;
  const I XWv0 = nearestDivide(X00 * (W - Wv) + XW0 * Wv, W), YWv0 = nearestDivide(Y00 * (W - Wv) + YW0 * Wv, W);
  const I X0Hv = nearestDivide(X00 * (H - Hv) + X0H * Hv, H), Y0Hv = nearestDivide(Y00 * (H - Hv) + Y0H * Hv, H);
  // Extends in both directions before one division; rounding twice could change the result.
  const I XWvHv = nearestDivide((X00 * (W - Wv) + XW0 * Wv) * (H - Hv) + (X0H * (W - Wv) + XWH * Wv) * Hv, I(W) * H);
  const I YWvHv = nearestDivide((Y00 * (W - Wv) + YW0 * Wv) * (H - Hv) + (Y0H * (W - Wv) + YWH * Wv) * Hv, I(W) * H);
  const int s = accuracy ? 4 : 1;
  const I S = I(1) << s;
  // Removes the weight sum and the 1/32 unit but keeps s fraction bits.
  const int sh = m + 6 - s;
  for (int k = 0; k < 3; ++k) {
    const ResamplePlane& p = planes[k];
    const int chroma = k > 0, outW = chroma ? W / 2 : W, outH = chroma ? H / 2 : H;
    // Chroma halves the weight sum under the same shift, which halves the displacement as its grid
    // requires.
    const I rows = chroma ? Hv : 2 * Hv, cols = chroma ? Wv : 2 * Wv;
    auto R = [&](I x, I y) -> I {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
        if (p.fill >= 0) return p.fill;
        x = std::clamp<I>(x, 0, p.width - 1), y = std::clamp<I>(y, 0, p.height - 1);
      }
      return p.src[y * p.srcStep + x];
    };
    for (int j = 0; j < outH; ++j)
      for (int i = 0; i < outW; ++i) {
        // Displacements at the left and virtual right edges, taken at the centre of row j, hence 2
        // * j + 1.
        const I uL = nearestDivide((rows - 2 * j - 1) * X00 + (2 * j + 1) * X0Hv, rows);
        const I uR = nearestDivide((rows - 2 * j - 1) * XWv0 + (2 * j + 1) * XWvHv, rows);
        const I vL = nearestDivide((rows - 2 * j - 1) * Y00 + (2 * j + 1) * Y0Hv, rows);
        const I vR = nearestDivide((rows - 2 * j - 1) * YWv0 + (2 * j + 1) * YWvHv, rows);
        const I px = ((cols - 2 * i - 1) * uL + (2 * i + 1) * uR + 64 * Wv * i + (I(1) << (sh - 1))) >> sh;
        const I py = ((cols - 2 * i - 1) * vL + (2 * i + 1) * vR + 64 * Wv * j + (I(1) << (sh - 1))) >> sh;
        // Floors, so the fraction is never negative, even left of the picture.
        const I ix = px >> s, fx = px & (S - 1), iy = py >> s, fy = py & (S - 1);
        // At half-sample accuracy, 10, 10, 11 and 11 sum to 42, giving 10 with rounding 0 and 11
        // with rounding 1.
        const I v = (S - fy) * ((S - fx) * R(ix, iy) + fx * R(ix + 1, iy)) +
                    fy * ((S - fx) * R(ix, iy + 1) + fx * R(ix + 1, iy + 1)) + S * S / 2 - 1 + rounding;
        p.dst[j * p.dstStep + i] = std::uint8_t(v >> (2 * s));
      }
  }
}

}  // namespace oxavc::model
