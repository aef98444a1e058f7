// Scalar models of the MPEG-4 sprite warp (ISO/IEC 14496-2 7.8): the warp parameters from the
// warping points, the prediction of each sample, the global motion vector and the brightness change.
// Integers wrap at 32 bits as the standard's do; every sample is formed on its own from its position.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace oxavc::model {

// Keeps the low 32 bits as a signed value, so 2147483648 becomes -2147483648. Callers compute in
// 64 bits first, which keeps the wrap in one place and avoids signed overflow.
inline std::int32_t w32(std::int64_t v) { return std::int32_t(std::uint32_t(std::uint64_t(v))); }
// Shifts the unsigned pattern, so negative values and bits pushed out at the top wrap instead of
// overflowing.
inline std::int32_t shl32(std::int32_t v, int n) { return std::int32_t(std::uint32_t(v) << n); }

struct Rect {
  std::int32_t x, y, width, height;
};

// What buildWarp derives once and warpBlock and globalVector then only read. points selects the
// motion form, and fields which that form does not use keep their defaults.
struct WarpModel {
  int points = 0, accuracy = 0, rho = 0, roundingFlag = 0, quarterSample = 0, rounding = 128;
  bool staticSprite = false;
  Rect sprite{}, chroma{};
  std::int32_t i0 = 0, j0 = 0, mvMin = 0, mvMax = 0;
  std::int32_t ri0 = 0, rj0 = 0, cx = 0, cy = 0;  // point 0 and the chroma offset, 1/16 sample
  // Fi and Gi are the steps per luma column, Fj and Gj per luma row, in 1/16 sample scaled by
  // 2^sigma. scale is 2^sigma, and half is half a unit of the final shift.
  std::int32_t Fi = 0, Fj = 0, Gi = 0, Gj = 0, sigma = 0, shift = 0, half = 0, scale = 0;
  // The perspective map: (a*u + b*v + c) and (d*u + e*v + f), both over (g*u + h*v + dwh).
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, dwh = 0;
};

// n // d: nearest, halves away from zero.
inline std::int32_t roundDiv(std::int32_t n, std::int32_t d) {
  // The sum wraps before the division, and the division truncates, so 7 / 2 gives 4 and -7 / 2
  // gives -4.
  return n >= 0 ? w32(std::int64_t(n) + d / 2) / d : w32(std::int64_t(n) - d / 2) / d;
}

// du and dv are in half samples. Entry 0 moves the top left corner, and the later entries are
// differences added on top of it, so each corner sums the entries it depends on. Returns early
// once the fields that the number of points needs are set.
inline WarpModel buildWarp(const std::int32_t* du, const std::int32_t* dv, int points, int spriteType, int accuracy,
                           int rounding, int quarterSample, int fcode, Rect sprite, Rect vop) {
  WarpModel m;
  m.points = points, m.accuracy = accuracy, m.rho = 3 - accuracy, m.staticSprite = spriteType == 1;
  m.sprite = sprite;
  // Chroma sizes round up, so a sprite 5 wide has 3 chroma columns.
  m.chroma = {sprite.x / 2, sprite.y / 2, std::int32_t((std::int64_t(sprite.width) + 1) / 2),
              std::int32_t((std::int64_t(sprite.height) + 1) / 2)};
  m.i0 = vop.x, m.j0 = vop.y;
  m.mvMin = -(16 << fcode), m.mvMax = (16 << fcode) - 1;
  if (points == 0) return m;
  m.roundingFlag = spriteType != 1 && rounding != 0;
  // The flag takes one accuracy step off the bilinear rounding: 120 at accuracy 0, 127 at accuracy
  // 3.
  m.rounding = 128 - (m.roundingFlag << m.rho);
  m.quarterSample = quarterSample != 0;
  const std::int64_t i0 = vop.x, j0 = vop.y, W = vop.width, H = vop.height;
  if (points == 4) {
    // Corners are held in units of 1/(2 << accuracy) sample, from half samples at accuracy 0 to
    // 1/16 at accuracy 3.
    auto p = [&](std::int64_t v) { return std::int64_t(shl32(w32(v), accuracy)); };
    const std::int64_t x0 = p(2 * i0 + du[0]), y0 = p(2 * j0 + dv[0]);
    const std::int64_t x1 = p(2 * (i0 + W) + du[0] + du[1]), y1 = p(2 * j0 + dv[0] + dv[1]);
    const std::int64_t x2 = p(2 * i0 + du[0] + du[2]), y2 = p(2 * (j0 + H) + dv[0] + dv[2]);
    const std::int64_t x3 = p(2 * (i0 + W) + du[0] + du[1] + du[2] + du[3]);
    const std::int64_t y3 = p(2 * (j0 + H) + dv[0] + dv[1] + dv[2] + dv[3]);
    // D, g and h solve for the projective map through the four corners. If the corners form a
    // parallelogram, g and h are 0, the denominator stays at dwh and the map is affine.
    const std::int64_t D = (x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3);
    const std::int64_t g = ((x0 - x1 - x2 + x3) * (y2 - y3) - (x2 - x3) * (y0 - y1 - y2 + y3)) * H;
    const std::int64_t h = ((y0 - y1 - y2 + y3) * (x1 - x3) - (x0 - x1 - x2 + x3) * (y1 - y3)) * W;
    const double dD = double(D), dW = double(W), dH = double(H);
    m.g = double(g), m.h = double(h);
    // From here the products are doubles, rounded in the order written. Regrouping the factors can
    // change the last bits and so a predicted sample.
    m.a = m.g * double(x1) + double(x1 - x0) * dD * dH;
    m.b = m.h * double(x2) + double(x2 - x0) * dD * dW;
    m.c = double(x0) * dD * dW * dH;
    m.d = m.g * double(y1) + double(y1 - y0) * dD * dH;
    m.e = m.h * double(y2) + double(y2 - y0) * dD * dW;
    m.f = double(y0) * dD * dW * dH;
    m.dwh = dD * dW * dH;
    return m;
  }
  m.ri0 = w32(8 * (2 * i0 + du[0])), m.rj0 = w32(8 * (2 * j0 + dv[0]));
  auto chromaOf = [&](std::int32_t r) {
    const std::int32_t t = r >> m.rho;
    // Halves the luma position for chroma. A static sprite rounds halves up, while the other form
    // moves them to the odd neighbour: 3 becomes 2 or 1, but 5 becomes 3 in both.
    const std::int32_t c = m.staticSprite ? (t + 1) >> 1 : (t >> 1) | (t & 1);
    return shl32(c, m.rho);
  };
  m.cx = chromaOf(m.ri0), m.cy = chromaOf(m.rj0);
  if (points == 1) return m;
  const std::int64_t ri1 = w32(8 * (2 * (i0 + W) + du[0] + du[1])), rj1 = w32(8 * (2 * j0 + dv[0] + dv[1]));
  // Wp and Hp are the smallest powers of two not below W and H, for example 512 with alpha 9 for a
  // width of 352. Steps taken over them need a shift per sample, not a division.
  std::int64_t Wp = 1, alpha = 0, Hp = 1, beta = 0;
  while (Wp < W) Wp *= 2, ++alpha;
  while (Hp < H) Hp *= 2, ++beta;
  // Extends the displacement linearly from column W to the virtual column Wp. With W = 3, Wp = 4
  // and displacements 0 and 6, the virtual point moves by 4 * 6 / 3 = 8. W must not be 0.
  const std::int32_t i1 =
      w32(16 * (i0 + Wp) + roundDiv(w32((W - Wp) * (m.ri0 - 16 * i0) + Wp * (ri1 - 16 * (i0 + W))), std::int32_t(W)));
  const std::int32_t j1 =
      w32(16 * j0 + roundDiv(w32((W - Wp) * (m.rj0 - 16 * j0) + Wp * (rj1 - 16 * j0)), std::int32_t(W)));
  m.Fi = w32(std::int64_t(i1) - m.ri0), m.Gi = w32(std::int64_t(j1) - m.rj0);
  m.sigma = int(alpha), m.scale = std::int32_t(Wp);
  if (points == 2) {
    // Two points allow only rotation, uniform zoom and translation, so the row steps follow from
    // the column steps: Fj is -Gi and Gj is Fi.
    m.Fj = w32(std::int64_t(m.rj0) - j1), m.Gj = m.Fi;
  } else {
    const std::int64_t ri2 = w32(8 * (2 * i0 + du[0] + du[2])), rj2 = w32(8 * (2 * (j0 + H) + dv[0] + dv[2]));
    const std::int32_t i2 =
        w32(16 * i0 + roundDiv(w32((H - Hp) * (m.ri0 - 16 * i0) + Hp * (ri2 - 16 * i0)), std::int32_t(H)));
    const std::int32_t j2 =
        w32(16 * (j0 + Hp) + roundDiv(w32((H - Hp) * (m.rj0 - 16 * j0) + Hp * (rj2 - 16 * (j0 + H))), std::int32_t(H)));
    m.Fj = w32(std::int64_t(i2) - m.ri0), m.Gj = w32(std::int64_t(j2) - m.rj0);
    // Both directions must share one sigma, because their terms are added before a single shift.
    // The smaller exponent's steps are scaled up: with alpha 5 and beta 6, Fi and Gi double.
    if (beta > alpha) {
      m.Fi = shl32(m.Fi, int(beta - alpha)), m.Gi = shl32(m.Gi, int(beta - alpha));
      m.sigma = int(beta), m.scale = std::int32_t(Hp);
    } else {
      m.Fj = shl32(m.Fj, int(alpha - beta)), m.Gj = shl32(m.Gj, int(alpha - beta));
    }
  }
  m.shift = m.rho + m.sigma;
  // The test avoids a shift by -1 when the shift is 0.
  m.half = m.shift ? 1 << (m.shift - 1) : 0;
  return m;
}

// A plane of the sprite; samples outside repeat the nearest edge.
struct Plane {
  const std::uint8_t* base;
  int step;
  std::int32_t width, height;
  int at(std::int64_t x, std::int64_t y) const {
    // Clamping needs a width and height of at least 1. It also lets bilinear read the neighbour at
    // x + 1 or y + 1 on the last column or row.
    x = std::clamp<std::int64_t>(x, 0, width - 1), y = std::clamp<std::int64_t>(y, 0, height - 1);
    return base[std::ptrdiff_t(y) * step + x];
  }
  // The standard's bilinear rule at (px, py) in 1/16 sample.
  int bilinear(std::int64_t px, std::int64_t py, int R) const {
    // The shift floors and the mask keeps a fraction of 0..15, also for negative positions: -3
    // gives sample -1 and fraction 13.
    const std::int64_t x = px >> 4, y = py >> 4;
    const int fx = int(px & 15), fy = int(py & 15);
    const int A = 16 * at(x, y) + fx * (at(x + 1, y) - at(x, y));
    const int B = 16 * at(x, y + 1) + fx * (at(x + 1, y + 1) - at(x, y + 1));
    // The weights add up to 256, so with R in 0..128 the result stays within 0..255 without a
    // clamp.
    return (16 * A + fy * (B - A) + R) >> 8;
  }
};

// A zero denominator can yield NaN or infinity. NaN becomes 0 and the clamp bounds the rest, so
// the conversion to an integer is defined. The bias just above one half also sends values a hair
// below a tie away from zero.
inline std::int64_t roundPerspective(double t) {
  if (std::isnan(t)) return 0;
  t = std::clamp(t, -67108864.0, 67108864.0);
  return std::int64_t(t >= 0 ? t + 0.5000000001 : t - 0.5000000001);
}

// The prediction of one block: one plane for luma, the two chroma planes (same positions) otherwise.
inline void warpBlock(const WarpModel& m, bool chroma, const Plane* planes, int count, std::uint8_t* const* dst,
                      const int* dstStep, Rect r) {
  const Rect s = chroma ? m.chroma : m.sprite;
  // Clears the position bits finer than the accuracy. As half was added beforehand, this rounds to
  // the nearest step: at accuracy 0, 13/16 becomes 13 + 4 = 17, then 16.
  const std::int64_t mask = ~((std::int64_t(1) << m.rho) - 1);
  for (int row = 0; row < r.height; ++row)
    for (int col = 0; col < r.width; ++col) {
      const std::int64_t x = std::int64_t(r.x) + col, y = std::int64_t(r.y) + row;
      for (int p = 0; p < count; ++p) {
        const Plane& P = planes[p];
        int v = 0;
        if (m.points == 0) {
          v = P.at(x - s.x, y - s.y);
        } else if (m.points == 1 && !chroma) {
          const std::int64_t xs = x - s.x + (m.ri0 >> 4) - m.i0, ys = y - s.y + (m.rj0 >> 4) - m.j0;
          const int p00 = P.at(xs, ys), p01 = P.at(xs + 1, ys), p10 = P.at(xs, ys + 1), p11 = P.at(xs + 1, ys + 1);
          // ri0 and rj0 are multiples of 8, so bit 3 is the only fraction: a half sample.
          const bool hx = m.ri0 & 8, hy = m.rj0 & 8;
          // The flag lowers the rounding term by one: the mean of 10 and 11 is 11 without it and
          // 10 with it.
          const int rf = m.roundingFlag;
          v = hx && hy ? (p00 + p01 + p10 + p11 + 2 - rf) >> 2
              : hx     ? (p00 + p01 + 1 - rf) >> 1
              : hy     ? (p00 + p10 + 1 - rf) >> 1
                       : p00;
        } else if (m.points == 1) {
          const std::int64_t xs = x - s.x + (m.cx >> 4) - m.i0 / 2, ys = y - s.y + (m.cy >> 4) - m.j0 / 2;
          v = P.bilinear(16 * xs + (m.cx & 15), 16 * ys + (m.cy & 15), m.rounding);
        } else if (m.points <= 3 && !chroma) {
          const std::int64_t u = x - m.i0, w = y - m.j0;
          const std::int32_t nf = w32(std::int64_t(shl32(w32(std::int64_t(m.ri0) - 16 * std::int64_t(s.x)), m.sigma)) +
                                      std::int64_t(m.Fi) * u + std::int64_t(m.Fj) * w + m.half);
          const std::int32_t ng = w32(std::int64_t(shl32(w32(std::int64_t(m.rj0) - 16 * std::int64_t(s.y)), m.sigma)) +
                                      std::int64_t(m.Gi) * u + std::int64_t(m.Gj) * w + m.half);
          v = P.bilinear((nf >> m.sigma) & mask, (ng >> m.sigma) & mask, m.rounding);
        } else if (m.points <= 3) {
          const std::int64_t I = 4 * x - 2 * std::int64_t(m.i0) + 1, J = 4 * y - 2 * std::int64_t(m.j0) + 1;
          const int sh = m.sigma + 2;
          const std::int32_t nf =
              w32(std::int64_t(w32((2 * std::int64_t(m.ri0) - 16) * m.scale)) + m.Fi * I + m.Fj * J +
                  4 * std::int64_t(m.half) - std::int64_t(shl32(w32(16 * std::int64_t(s.x)), sh)));
          const std::int32_t ng =
              w32(std::int64_t(w32((2 * std::int64_t(m.rj0) - 16) * m.scale)) + m.Gi * I + m.Gj * J +
                  4 * std::int64_t(m.half) - std::int64_t(shl32(w32(16 * std::int64_t(s.y)), sh)));
          v = P.bilinear((nf >> sh) & mask, (ng >> sh) & mask, m.rounding);
        } else {
          // Perspective: the numerators accumulate along the row and down the block as the decoder's.
          double NF, NG, N;
          if (!chroma) {
            const double u0 = double(r.x - std::int64_t(m.i0)), v0 = double(r.y - std::int64_t(m.j0));
            double rf = m.a * u0 + m.b * v0 + m.c, rg = m.d * u0 + m.e * v0 + m.f, rn = m.g * u0 + m.h * v0 + m.dwh;
            // Repeated addition rounds differently from one multiplication, so these loops must
            // not become products.
            for (int k = 0; k < row; ++k) rf += m.b, rg += m.e, rn += m.h;
            NF = rf, NG = rg, N = rn;
            for (int k = 0; k < col; ++k) NF += m.a, NG += m.d, N += m.g;
          } else {
            const double I = double(4 * std::int64_t(r.x) - 2 * std::int64_t(m.i0) + 1);
            const double J = double(4 * std::int64_t(r.y) - 2 * std::int64_t(m.j0) + 1);
            const double S = double(2 << m.accuracy);
            double rf = 2 * m.a * I + 2 * m.b * J + 4 * m.c - (m.g * I + m.h * J + 2 * m.dwh) * S;
            double rg = 2 * m.d * I + 2 * m.e * J + 4 * m.f - (m.g * I + m.h * J + 2 * m.dwh) * S;
            double rn = 4 * m.g * I + 4 * m.h * J + 8 * m.dwh;
            for (int k = 0; k < row; ++k) rf += 8 * m.b - 4 * S * m.h, rg += 8 * m.e - 4 * S * m.h, rn += 16 * m.h;
            NF = rf, NG = rg, N = rn;
            for (int k = 0; k < col; ++k) NF += 8 * m.a - 4 * S * m.g, NG += 8 * m.d - 4 * S * m.g, N += 16 * m.g;
          }
          // Multiplying by the reciprocal can differ from a division in the last bit.
          const double q = 1.0 / N;
          const std::int64_t Y = roundPerspective(NG * q), X = roundPerspective(q * NF);
          v = P.bilinear((X << m.rho) - 16 * std::int64_t(s.x), (Y << m.rho) - 16 * std::int64_t(s.y), m.rounding);
        }
        dst[p][std::ptrdiff_t(row) * dstStep[p] + col] = std::uint8_t(v);
      }
    }
}

// The global motion vector of the macroblock at (x, y) from the reference point.
inline void globalVector(const WarpModel& m, std::int32_t x, std::int32_t y, std::int16_t& mvx, std::int16_t& mvy) {
  if (m.points == 0) {
    mvx = mvy = 0;
    return;
  }
  if (m.points == 1) {
    // Cut to 16 bits, then clipped as below.
    auto clip = [&](std::int32_t r) {
      // The cut comes first, so 40000 wraps to -25536 and ends at mvMin, not mvMax.
      return std::int16_t(std::clamp<std::int32_t>(std::int16_t(r >> (3 - m.quarterSample)), m.mvMin, m.mvMax));
    };
    mvx = clip(m.ri0), mvy = clip(m.rj0);
    return;
  }
  const std::int64_t s = 2 << m.accuracy;
  std::uint32_t sx = 0, sy = 0;
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col) {
      const std::int64_t u = std::int64_t(x) + col, v = std::int64_t(y) + row;
      const std::int32_t F = w32((m.ri0 >> m.rho) + (w32(m.Fi * u + m.Fj * v + m.half) >> m.shift));
      const std::int32_t G = w32((m.rj0 >> m.rho) + (w32(m.Gi * u + m.Gj * v + m.half) >> m.shift));
      // Adds up each sample's displacement in accuracy units, modulo 2^32.
      sx += std::uint32_t(F - s * u), sy += std::uint32_t(G - s * v);
    }
  // Divides by the 256 samples and converts to half or quarter samples in one shift. At accuracy
  // 1, a shift of one sample sums to 1024, and n = 9 gives 2 half samples.
  const int n = m.accuracy + 8 - m.quarterSample;
  auto round = [&](std::int32_t S) {
    // The -1 sends negative ties away from zero: with n = 9, -256 gives -1 and -255 gives 0.
    const std::int64_t q =
        S < 0 ? (std::int64_t(S) + (1 << (n - 1)) - 1) >> n : (std::int64_t(S) + (1 << (n - 1))) >> n;
    return std::int16_t(std::clamp<std::int64_t>(q, m.mvMin, m.mvMax));
  };
  mvx = round(std::int32_t(sx)), mvy = round(std::int32_t(sy));
}

// b is a percentage turned into a factor over 1024. For b = 10 the factor is 1126, and a sample of
// 100 becomes 110.
inline std::uint8_t brighten(std::uint8_t p, int b) {
  const int m = (b > 0 ? (1024 * b + 50) / 100 : (1024 * b - 50) / 100) + 1024;
  return std::uint8_t(std::clamp((p * m + 520) >> 10, 0, 255));
}

}  // namespace oxavc::model
