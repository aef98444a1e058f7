// MPEG-4 sprite and global-motion warping (ISO/IEC 14496-2 7.8.4, 7.8.7): the warp record, its Init,
// and the luma and chroma predictions of one block for zero to four warping points.
//
// Every prediction is one bilinear rule at positions in 1/16 sample, clamped to the sprite. Two and
// three points and the one-point translation advance integer positions linearly; their vector kernels
// gather the samples of eight positions from one 16-byte window of a row with pshufb, where the
// clamped positions of the eight fit it, and fall back to the scalar rule where they do not (warps
// far from the identity, sprites narrower than 16, positions that wrap). The perspective warp needs a
// division per sample and is rare (static sprites only): scalar, in double precision as written (no
// FMA, no reassociation).
#include "mpeg4/warp_mpeg4.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "common/kernel_table.h"
#include "common/simd.h"
#include "frame/export.h"
#include "frame/memory.h"
#include "me/copy.h"

namespace oxavc {
namespace {

// 16 (a + b): a coordinate in 1/16 sample.
constexpr i32 sixteenth(i32 a, i32 b = 0) { return wrapMul32(16, wrapAdd32(a, b)); }

// n // d of the standard (d > 0): rounded to nearest, halves away from zero.
constexpr i32 roundedQuotient(i32 n, i32 d) { return (n >= 0 ? wrapAdd32(n, d >> 1) : wrapSub32(n, d >> 1)) / d; }

// ---------------------------------------------------------------------------------------------------
// The record.

// 16 (i0 + W') + ((W - W') (r i0' - 16 i0) + W' (r i1' - 16 (i0 + W))) // W, and its three twins: the
// virtual point at distance W' (a power of two) along the side that has length W.
i32 virtualPoint(i32 origin16, i32 side, i32 power, i32 start, i32 end, i32 startBase, i32 endBase) {
  const i32 n =
      wrapAdd32(wrapMul32(side - power, wrapSub32(start, startBase)), wrapMul32(power, wrapSub32(end, endBase)));
  return wrapAdd32(origin16, roundedQuotient(n, side));
}

void initAffine(WarpState_MPEG4& w, i32 numPoints, i32 width, i32 height) {
  const i32 i0 = w.refX, j0 = w.refY, rho = 3 - w.accuracy;
  const i32 wPower = i32(std::bit_ceil(u32(width))), hPower = i32(std::bit_ceil(u32(height)));
  const i32 alpha = std::countr_zero(u32(wPower)), beta = std::countr_zero(u32(hPower));
  const i32 i1 = virtualPoint(sixteenth(i0, wPower), width, wPower, w.point[0][0], w.point[1][0], sixteenth(i0),
                              sixteenth(i0, width));
  const i32 j1 = virtualPoint(sixteenth(j0), width, wPower, w.point[0][1], w.point[1][1], sixteenth(j0), sixteenth(j0));
  w.virtualPoint[0] = i1, w.virtualPoint[1] = j1;
  w.powers[0] = wPower, w.powers[2] = alpha;
  const i32 ri0 = w.point[0][0], rj0 = w.point[0][1];
  i32 Fi = wrapSub32(i1, ri0), Gi = wrapSub32(j1, rj0), Fj, Gj, sigma = alpha;
  if (numPoints == 2) {
    Fj = wrapSub32(rj0, j1), Gj = Fi;
    w.scale = wPower;
  } else {
    const i32 i2 = virtualPoint(sixteenth(i0), height, hPower, ri0, w.point[2][0], sixteenth(i0), sixteenth(i0));
    const i32 j2 =
        virtualPoint(sixteenth(j0, hPower), height, hPower, rj0, w.point[2][1], sixteenth(j0), sixteenth(j0, height));
    w.virtualPoint[2] = i2, w.virtualPoint[3] = j2;
    w.powers[1] = hPower, w.powers[3] = beta;
    Fj = wrapSub32(i2, ri0), Gj = wrapSub32(j2, rj0);
    if (beta > alpha) {
      Fi = wrapShl32(Fi, beta - alpha), Gi = wrapShl32(Gi, beta - alpha), sigma = beta;
      w.scale = hPower;
    } else {
      Fj = wrapShl32(Fj, alpha - beta), Gj = wrapShl32(Gj, alpha - beta);
      w.scale = wPower;
    }
  }
  const i32 shift = rho + sigma;
  w.shift = shift;
  w.half = shift ? 1 << (shift - 1) : 0;  // a shift of 0 has no half term to add
  w.meanOffset = 120 << (w.accuracy + 1) << 4;
  w.Fi = Fi, w.Fj = Fj, w.Gi = Gi, w.Gj = Gj;
  for (int k = 0; k < 4; ++k) {
    w.FjVec[k] = Fj, w.GjVec[k] = Gj;
    w.Fi4Vec[k] = wrapMul32(4, Fi), w.Gi4Vec[k] = wrapMul32(4, Gi);
    w.FiRamp[k] = wrapMul32(k, Fi), w.GiRamp[k] = wrapMul32(k, Gi);
  }
}

// The perspective coefficients: D, g and h exactly in 64 bits (32 would wrap for ordinary pictures),
// the rest in double precision.
void initPerspective(WarpState_MPEG4& w, const i32* du, const i32* dv, i32 width, i32 height) {
  const int accuracy = w.accuracy;
  const auto at = [&](i32 base, i32 a, i32 b = 0, i32 c = 0, i32 d = 0) {
    return i64(wrapShl32(wrapAdd32(wrapAdd32(wrapAdd32(wrapAdd32(wrapMul32(2, base), a), b), c), d), accuracy));
  };
  const i32 i0 = w.refX, j0 = w.refY;
  const i64 x0 = at(i0, du[0]), y0 = at(j0, dv[0]);
  const i64 x1 = at(wrapAdd32(i0, width), du[0], du[1]), y1 = at(j0, dv[0], dv[1]);
  const i64 x2 = at(i0, du[0], du[2]), y2 = at(wrapAdd32(j0, height), dv[0], dv[2]);
  const i64 x3 = at(wrapAdd32(i0, width), du[0], du[1], du[2], du[3]);
  const i64 y3 = at(wrapAdd32(j0, height), dv[0], dv[1], dv[2], dv[3]);
  // Products of 33-bit differences: hostile points may pass 64 bits, where they wrap.
  const auto product = [](i64 a, i64 b) { return i64(u64(a) * u64(b)); };
  const auto difference = [](i64 a, i64 b) { return i64(u64(a) - u64(b)); };
  const i64 D = difference(product(x1 - x3, y2 - y3), product(x2 - x3, y1 - y3));
  const i64 sx = x0 - x1 - x2 + x3, sy = y0 - y1 - y2 + y3;
  const i64 g = product(difference(product(sx, y2 - y3), product(x2 - x3, sy)), height);
  const i64 h = product(difference(product(sy, x1 - x3), product(sx, y1 - y3)), width);
  const double dD = double(D), dg = double(g), dh = double(h), W = double(width), H = double(height);
  double* p = w.perspective;
  p[0] = dg * double(x1) + double(x1 - x0) * dD * H;
  p[1] = dh * double(x2) + double(x2 - x0) * dD * W;
  p[2] = double(x0) * dD * W * H;
  p[3] = dg * double(y1) + double(y1 - y0) * dD * H;
  p[4] = dh * double(y2) + double(y2 - y0) * dD * W;
  p[5] = double(y0) * dD * W * H;
  p[6] = dg, p[7] = dh, p[8] = dD, p[9] = dD * W * H;
}

// The one-point chroma offset from a luma coordinate of warping point 0 (1/16 sample): the halved
// position in 1/s chroma sample, on the half-sample position for global motion compensation.
i32 chromaOffset(i32 point16, i32 rho, bool staticSprite) {
  const i32 t = point16 >> rho;
  const i32 c = staticSprite ? wrapAdd32(t, 1) >> 1 : (t >> 1) | (t & 1);
  return wrapShl32(c, rho);
}

PrimStatus warpGetSize(i32* pSize) {
  if (anyNull(pSize)) return StatusNullPointer;
  *pSize = kWarpStateBytes;
  return StatusOk;
}

PrimStatus warpInit(void* pSpec, const i32* du, const i32* dv, i32 numPoints, i32 spriteType, i32 accuracy,
                    i32 rounding, i32 quarterSample, i32 fcode, const AreaRect* pSpriteRect, const AreaRect* pVopRect) {
  if (anyNull(pSpec)) return StatusNullPointer;
  if (u32(numPoints) > 4 || (numPoints == 4 && spriteType != 1)) return StatusParamOutOfBounds;
  if (u32(accuracy) > 3 || fcode < 1 || fcode > 7) return StatusParamOutOfBounds;
  if (anyNull(pSpriteRect, pVopRect)) return StatusNullPointer;
  const AreaRect sprite = *pSpriteRect, vop = *pVopRect;
  if (sprite.width < 1 || sprite.height < 1 || vop.width < 1 || vop.height < 1) return StatusSizeNotAllowed;
  // Sides above 2^24 would take the shifts of the incremental warp past 32 bits.
  constexpr i32 kLargestAffineSide = 1 << 24;
  if ((numPoints == 2 || numPoints == 3) && (vop.width > kLargestAffineSide || vop.height > kLargestAffineSide))
    return StatusSizeNotAllowed;

  WarpState_MPEG4& w = *recordIn<WarpState_MPEG4>(pSpec);
  w.tag = kTagWarp;
  w.accuracy = accuracy, w.numPoints = numPoints, w.spriteType = spriteType;
  w.spriteRect = sprite;
  w.chromaRect = {sprite.x / 2, sprite.y / 2, i32((u32(sprite.width) + 1) >> 1), i32((u32(sprite.height) + 1) >> 1)};
  w.mvMin = -(16 << fcode), w.mvMax = (16 << fcode) - 1;
  w.refX = vop.x, w.refY = vop.y;
  if (numPoints == 0) return StatusOk;
  if (anyNull(du, dv)) return StatusNullPointer;

  const i32 rho = 3 - accuracy;
  w.roundingFlag = spriteType != 1 && rounding != 0;
  w.bilinearRounding = 128 - (w.roundingFlag << rho);
  w.quarterSample = quarterSample != 0;
  if (numPoints == 4) {
    initPerspective(w, du, dv, vop.width, vop.height);
    return StatusOk;
  }
  // Point k in 1/16 sample: 8 (2 corner + du[0] + du[k]), with corner the VOP corner it moves.
  const i32 corners[3][2] = {
      {vop.x, vop.y}, {wrapAdd32(vop.x, vop.width), vop.y}, {vop.x, wrapAdd32(vop.y, vop.height)}};
  for (int k = 0; k < numPoints; ++k)
    for (int c = 0; c < 2; ++c) {
      const i32* d = c ? dv : du;
      const i32 moved = wrapAdd32(wrapMul32(2, corners[k][c]), k ? wrapAdd32(d[0], d[k]) : d[0]);
      w.point[k][c] = wrapMul32(8, moved);
    }
  w.chromaOffset[0] = chromaOffset(w.point[0][0], rho, spriteType == 1);
  w.chromaOffset[1] = chromaOffset(w.point[0][1], rho, spriteType == 1);
  if (numPoints == 1) return StatusOk;
  initAffine(w, numPoints, vop.width, vop.height);
  return StatusOk;
}

// ---------------------------------------------------------------------------------------------------
// The bilinear rule.

// A plane of the sprite (or reference VOP): base addresses its top-left sample.
struct Sprite {
  const u8* base;
  i32 step;
  i32 width, height;

  const u8* row(i64 y) const { return base + std::ptrdiff_t(y) * step; }
  i64 column(i64 x) const { return x < 0 ? 0 : x >= width ? width - 1 : x; }
  i64 line(i64 y) const { return y < 0 ? 0 : y >= height ? height - 1 : y; }
};

template <int Planes>
struct Targets {
  u8* base[Planes];
  i32 step[Planes];

  u8* at(int plane, i64 row, i64 column) const { return base[plane] + std::ptrdiff_t(row) * step[plane] + column; }
};

// The value at whole-sample position (x0, y0) and fraction (fx, fy) in 1/16 sample, with edge
// repetition: ((16 - fy) A + fy B + R) >> 8 with A = (16 - fx) S(x0, y0) + fx S(x0 + 1, y0) and B the
// same one row down, which is the standard's 16 A + fy (B - A) without an intermediate rounding.
inline u8 bilinearAt(const Sprite& s, i64 x0, i64 y0, i32 fx, i32 fy, i32 rounding) {
  const u8 *top = s.row(s.line(y0)), *bottom = s.row(s.line(y0 + 1));
  const i64 left = s.column(x0), right = s.column(x0 + 1);
  const i32 a = (16 - fx) * top[left] + fx * top[right];
  const i32 b = (16 - fx) * bottom[left] + fx * bottom[right];
  return u8(((16 - fy) * a + fy * b + rounding) >> 8);
}

// The vector rule on eight positions: pairs holds (S(x0), S(x0 + 1)) of a row for each, weights the
// byte pairs (16 - fx, fx). Both products of the vertical pass and their sum with R stay below 65536,
// so unsigned 16-bit lanes hold them.
inline Vec horizontalPass(Vec pairs, Vec weights) { return _mm_maddubs_epi16(pairs, weights); }
inline Vec verticalPass(Vec top, Vec bottom, Vec topWeight, Vec bottomWeight, Vec rounding) {
  const Vec sum = _mm_add_epi16(_mm_mullo_epi16(top, topWeight), _mm_mullo_epi16(bottom, bottomWeight));
  return _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(sum, rounding), 8), _mm_setzero_si128());
}
inline Vec pairWeights(Vec fraction) {
  return _mm_or_si128(_mm_sub_epi16(_mm_set1_epi16(16), fraction), _mm_slli_epi16(fraction, 8));
}

// Stores the first n (1..Bytes) bytes of a register.
template <int Bytes = 8>
inline void storeFirst(u8* to, Vec value, int n) {
  if (n == Bytes) return store<Bytes>(to, value);
  alignas(16) u8 bytes[16];
  _mm_store_si128(reinterpret_cast<Vec*>(bytes), value);
  std::memcpy(to, bytes, std::size_t(n));
}

// ---------------------------------------------------------------------------------------------------
// Translation: every row at the same columns x' + col and fraction, row y' + row.

template <int Planes>
[[gnu::noinline]] void translateScalar(const Sprite (&s)[Planes], const Targets<Planes>& d, i32 width, i32 height,
                                       i64 x, i64 y, i32 fx, i32 fy, i32 rounding) {
  for (i32 row = 0; row < height; ++row)
    for (i32 col = 0; col < width; ++col)
      for (int p = 0; p < Planes; ++p) *d.at(p, row, col) = bilinearAt(s[p], x + col, y + row, fx, fy, rounding);
}

// A translation's fractions are quarter samples (fx = 4 a, fy = 4 b), so the rule is
// ((4 - b) ((4 - a) S00 + a S01) + b ((4 - a) S10 + a S11) + (R >> 4)) >> 4 exactly, with weights of at
// most 16: pmaddubsw of a row's gathered pairs by the upper and the lower weights gives both of its
// contributions at once.
struct QuarterWeights {
  Vec upper, lower, rounding;
  QuarterWeights(i32 fx, i32 fy, i32 r) {
    const i32 a = fx >> 2, b = fy >> 2;
    upper = _mm_set1_epi16(pairOf8((4 - a) * (4 - b), a * (4 - b)));
    lower = _mm_set1_epi16(pairOf8((4 - a) * b, a * b));
    rounding = _mm_set1_epi16(i16(r >> 4));
  }
};

// One column group of eight on one plane: rows from a 16-byte window, gathered by one shuffle.
struct TranslateStream {
  const u8* window;  // the window's column in the sprite's row 0
  i32 step;
  Vec gather;
  u8* out;
  i32 outStep;
};

// Two streams down the block side by side (Cb and Cr, or two column groups of luma), their rows
// packed into one register: each row's pairs give its lower contribution and, kept, the next row's
// upper one.
template <bool kWhole, class Line>
void translateStreams(const TranslateStream (&st)[2], const QuarterWeights& w, i32 height, int n, Line line) {
  // Everything in locals: the byte stores may alias any memory, so fields would be loaded again.
  const u8 *window0 = st[0].window, *window1 = st[1].window;
  const i32 step0 = st[0].step, step1 = st[1].step, outStep0 = st[0].outStep, outStep1 = st[1].outStep;
  const Vec gather0 = st[0].gather, gather1 = st[1].gather, upperWeights = w.upper, lowerWeights = w.lower;
  const Vec rounding = w.rounding;
  u8 *out0 = st[0].out, *out1 = st[1].out;
  const auto pairs = [&](const u8* window, i32 step, Vec gather, i32 row) {
    return _mm_shuffle_epi8(load<16>(window + std::ptrdiff_t(line(row)) * step), gather);
  };
  const auto upper = [&](Vec p) { return _mm_add_epi16(_mm_maddubs_epi16(p, upperWeights), rounding); };
  const auto value = [&](Vec above, Vec p) {
    return _mm_srli_epi16(_mm_add_epi16(above, _mm_maddubs_epi16(p, lowerWeights)), 4);
  };
  Vec above0 = upper(pairs(window0, step0, gather0, 0)), above1 = upper(pairs(window1, step1, gather1, 0));
  for (i32 row = 1; row <= height; ++row) {
    const Vec p0 = pairs(window0, step0, gather0, row), p1 = pairs(window1, step1, gather1, row);
    const Vec both = _mm_packus_epi16(value(above0, p0), value(above1, p1));
    above0 = upper(p0), above1 = upper(p1);
    if constexpr (kWhole) {
      store<8>(out0, both);
      _mm_storeh_pd(reinterpret_cast<double*>(out1), _mm_castsi128_pd(both));
    } else {
      storeFirst(out0, both, n);
      storeFirst(out1, _mm_srli_si128(both, 8), n);
    }
    out0 += outStep0, out1 += outStep1;
  }
}

// One-point chroma: the two planes side by side, column groups of eight down the block.
[[gnu::noinline]] void translateChroma(const Sprite (&s)[2], const Targets<2>& d, i32 width, i32 height, i64 x, i64 y,
                                       i32 fx, i32 fy, i32 rounding) {
  const i32 lastWindow = s[0].width - 16, lastLine = s[0].height - 1;
  const QuarterWeights weights(fx, fy, rounding);
  const Vec lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const Vec zero = _mm_setzero_si128(), fifteen = _mm_set1_epi16(15), one = _mm_set1_epi16(1);
  // Column x + col + k is window column clamp(offset + k, 0, 15): the window lies at the clamped
  // first column, moved left where it would pass the last.
  const auto group = [&](int p, i32 col) {
    const i64 first = x + col;
    const i32 window = i32(first < 0 ? 0 : first > lastWindow ? lastWindow : first);
    const Vec at = _mm_add_epi16(_mm_set1_epi16(i16(clampTo<i64>(first - window, -16, 16))), lanes);
    const Vec left = _mm_min_epi16(_mm_max_epi16(at, zero), fifteen);
    const Vec right = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(at, one), zero), fifteen);
    return TranslateStream{s[p].base + window, s[p].step, _mm_or_si128(left, _mm_slli_epi16(right, 8)), d.at(p, 0, col),
                           d.step[p]};
  };
  const bool inside = y >= 0 && y + height <= lastLine;
  const auto clamped = [y, lastLine](i32 row) { return clampTo<i64>(y + row, 0, lastLine); };
  const auto walked = [y](i32 row) { return y + row; };
  for (i32 col = 0; col < width; col += 8) {
    const int n = width - col < 8 ? width - col : 8;
    const TranslateStream st[2] = {group(0, col), group(1, col)};
    if (n == 8 && inside) translateStreams<true>(st, weights, height, n, walked);
    else if (n == 8) translateStreams<true>(st, weights, height, n, clamped);
    else if (inside) translateStreams<false>(st, weights, height, n, walked);
    else translateStreams<false>(st, weights, height, n, clamped);
  }
}

// The common chroma block: 8 x 8 with its lower and right neighbours inside the sprite and a window
// from its first column: consecutive columns need no clamping and the gather is constant.
[[gnu::noinline]] void translateChroma8x8(const Sprite (&s)[2], const Targets<2>& d, i64 x, i64 y, i32 fx, i32 fy,
                                          i32 rounding) {
  const Vec gather = _mm_setr_epi8(0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8);
  const TranslateStream st[2] = {{s[0].base + x, s[0].step, gather, d.base[0], d.step[0]},
                                 {s[1].base + x, s[1].step, gather, d.base[1], d.step[1]}};
  translateStreams<true>(st, QuarterWeights(fx, fy, rounding), 8, 8, [y](i32 row) { return y + row; });
}

// Whole- and half-sample translation (one-point luma, zero points outside the sprite): the standard's
// averages with edge repetition, sixteen columns a step, rounding down as rounding up of the
// complements. Columns first..first + 15 of a row, clamped, come from one 16-byte window by one
// shuffle, their right neighbours from a second.
struct Columns16 {
  i32 window;
  Vec gather;
};

inline Columns16 columns16(i64 first, i32 spriteWidth) {
  const i32 last = spriteWidth - 16;
  const i32 window = i32(first < 0 ? 0 : first > last ? last : first);
  // clamp(offset + k, 0, 15) on unsigned bytes biased by 16.
  const Vec biased = _mm_add_epi8(_mm_set1_epi8(i8(clampTo<i64>(first - window, -16, 16) + 16)),
                                  _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const Vec bias = _mm_set1_epi8(16);
  return {window, _mm_sub_epi8(_mm_min_epu8(_mm_max_epu8(biased, bias), _mm_set1_epi8(31)), bias)};
}

using HalfTranslateKernel = void(const Sprite&, u8*, i32, i32, i32, i64, i64);

template <HalfPel P>
[[gnu::noinline]] void translateHalf(const Sprite& s, u8* dst, i32 dstStep, i32 width, i32 height, i64 x, i64 y) {
  const u8* base = s.base;
  const i32 step = s.step, spriteWidth = s.width;
  const i64 lastLine = s.height - 1;
  const Vec flip = P.roundDown && (P.dx || P.dy) ? allOnes() : _mm_setzero_si128();
  for (i32 col = 0; col < width; col += 16) {
    const Columns16 left = columns16(x + col, spriteWidth), right = columns16(x + col + 1, spriteWidth);
    const int n = width - col < 16 ? width - col : 16;
    const auto fetch = [&](i32 row, const Columns16& c) {
      const u8* line = base + std::ptrdiff_t(clampTo<i64>(y + row, 0, lastLine)) * step;
      return _mm_xor_si128(_mm_shuffle_epi8(load<16>(line + c.window), c.gather), flip);
    };
    Vec upperLeft = fetch(0, left), upperRight = P.dx ? fetch(0, right) : upperLeft;
    u8* out = dst + col;
    for (i32 row = 0; row < height; ++row, out += dstStep) {
      Vec value = upperLeft;
      if constexpr (P.dy) {
        const Vec lowerLeft = fetch(row + 1, left), lowerRight = P.dx ? fetch(row + 1, right) : lowerLeft;
        value = P.dx ? halfpel::mean4<u8>(upperLeft, upperRight, lowerLeft, lowerRight)
                     : halfpel::average<u8>(upperLeft, lowerLeft);
        upperLeft = lowerLeft, upperRight = lowerRight;
      } else {
        if (row) upperLeft = fetch(row, left), upperRight = P.dx ? fetch(row, right) : upperLeft;
        value = P.dx ? halfpel::average<u8>(upperLeft, upperRight) : upperLeft;
      }
      storeFirst<16>(out, _mm_xor_si128(value, flip), n);
    }
  }
}

// Slots by halfPelSlot(HalfPelAcc, RoundDownFlag).
inline constexpr auto kHalfTranslate =
    kernelTable<8, halfPelPosition>([]<HalfPel P>() -> HalfTranslateKernel* { return translateHalf<P>; });

// ---------------------------------------------------------------------------------------------------
// Two and three points: numerators advanced by integers, position (numerator >> shift) in 1/16
// sample with its fraction masked to the warping accuracy.

struct LinearWarp {
  i32 nf, ng;          // at the block's top-left sample
  i32 fi, gi, fj, gj;  // per column, per row
  i32 shift;
  i32 fractionMask;  // 15 AND NOT (2^rho - 1)
  i32 rounding;
};

// 32-bit arithmetic throughout, wrapping as the standard's integers do.
template <int Planes>
[[gnu::noinline]] void warpLinearScalar(const LinearWarp& w, const Sprite (&s)[Planes], const Targets<Planes>& d,
                                        i32 width, i32 height) {
  const int shift = w.shift & 31;
  for (i32 row = 0; row < height; ++row) {
    const i32 nf = wrapAdd32(w.nf, wrapMul32(w.fj, row)), ng = wrapAdd32(w.ng, wrapMul32(w.gj, row));
    for (i32 col = 0; col < width; ++col) {
      const i32 px = wrapAdd32(nf, wrapMul32(w.fi, col)) >> shift, py = wrapAdd32(ng, wrapMul32(w.gi, col)) >> shift;
      for (int p = 0; p < Planes; ++p)
        *d.at(p, row, col) = bilinearAt(s[p], px >> 4, py >> 4, px & w.fractionMask, py & w.fractionMask, w.rounding);
    }
  }
}

// Where the vector kernel holds: no numerator of the block wraps, so positions move monotonically
// along a row; the clamped columns of eight neighbouring samples and their right neighbours fit one
// 16-byte window, and their rows span at most two (three with the lower neighbours); the sprite is at
// least one window wide and its coordinates fit 16 bits. Interior blocks, whose samples and lower and
// right neighbours all lie inside a sprite below 2048 on each side, need no clamping, and their
// positions in 1/16 sample fit 16 bits.
enum class LinearPath { Scalar, Vector, Interior };

inline LinearPath linearPath(const LinearWarp& w, const Sprite& s, i32 width, i32 height) {
  if (s.width < 16 || s.width > 32767 || s.height > 32767 || width > 65536 || height > 65536) return LinearPath::Scalar;
  if (u32(w.shift) > 26) return LinearPath::Scalar;
  const int unit = w.shift + 4;
  if (((7 * std::abs(i64(w.fi))) >> unit) > 13 || ((7 * std::abs(i64(w.gi))) >> unit) != 0) return LinearPath::Scalar;
  const i64 lastCol = (i64(width) + 7) / 8 * 8 - 1, lastRow = height - 1;
  bool interior = s.width < 2048 && s.height < 2048;
  for (const auto [n, perColumn, perRow, limit] :
       {std::array<i64, 4>{w.nf, w.fi, w.fj, s.width}, std::array<i64, 4>{w.ng, w.gi, w.gj, s.height}})
    for (const i64 c : {i64(0), lastCol})
      for (const i64 r : {i64(0), lastRow}) {
        const i64 value = n + perColumn * c + perRow * r;
        if (value < INT32_MIN || value > INT32_MAX) return LinearPath::Scalar;
        const i64 whole = value >> unit;
        interior = interior && whole >= 0 && whole <= limit - 2;
      }
  return interior ? LinearPath::Interior : LinearPath::Vector;
}

template <bool kInterior, int Planes>
[[gnu::noinline]] void warpLinearVector(const LinearWarp& w, const Sprite (&s)[Planes], const Targets<Planes>& d,
                                        i32 width, i32 height) {
  // Everything in locals: the byte stores may alias any memory, so fields would be loaded again.
  const u8* base[Planes];
  u8* out[Planes];
  i32 step[Planes], outStep[Planes];
  for (int p = 0; p < Planes; ++p) base[p] = s[p].base, step[p] = s[p].step, out[p] = d.base[p], outStep[p] = d.step[p];
  const i32 nf0 = w.nf, ng0 = w.ng, fj = w.fj, gj = w.gj;
  const Vec count = _mm_cvtsi32_si128(w.shift);
  const Vec mask = kInterior ? _mm_set1_epi16(i16(w.fractionMask)) : _mm_set1_epi32(w.fractionMask);
  const Vec fiRamp = _mm_setr_epi32(0, w.fi, wrapMul32(2, w.fi), wrapMul32(3, w.fi));
  const Vec giRamp = _mm_setr_epi32(0, w.gi, wrapMul32(2, w.gi), wrapMul32(3, w.gi));
  const Vec fi4 = _mm_set1_epi32(wrapMul32(4, w.fi)), gi4 = _mm_set1_epi32(wrapMul32(4, w.gi));
  const Vec zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), sixteen = _mm_set1_epi16(16);
  const Vec lastColumn = _mm_set1_epi16(i16(s[0].width - 1)), lastLine = _mm_set1_epi16(i16(s[0].height - 1));
  const Vec round = _mm_set1_epi16(i16(w.rounding));
  const i32 lastWindow = s[0].width - 16, bottomLine = s[0].height - 1;
  for (i32 row = 0; row < height; ++row) {
    Vec nf = _mm_add_epi32(_mm_set1_epi32(wrapAdd32(nf0, wrapMul32(fj, row))), fiRamp);
    Vec ng = _mm_add_epi32(_mm_set1_epi32(wrapAdd32(ng0, wrapMul32(gj, row))), giRamp);
    for (i32 col = 0; col < width; col += 8) {
      const Vec nf4 = _mm_add_epi32(nf, fi4), ng4 = _mm_add_epi32(ng, gi4);
      Vec fx, fy, left, right, top, bottom;
      if constexpr (kInterior) {
        // Positions in 1/16 sample below 32768: one pack, then fraction and whole part in 16 bits.
        const Vec px = _mm_packs_epi32(_mm_sra_epi32(nf, count), _mm_sra_epi32(nf4, count));
        const Vec py = _mm_packs_epi32(_mm_sra_epi32(ng, count), _mm_sra_epi32(ng4, count));
        fx = _mm_and_si128(px, mask), fy = _mm_and_si128(py, mask);
        left = _mm_srai_epi16(px, 4), top = _mm_srai_epi16(py, 4);
        right = _mm_add_epi16(left, one), bottom = _mm_add_epi16(top, one);
      } else {
        const Vec px0 = _mm_sra_epi32(nf, count), px1 = _mm_sra_epi32(nf4, count);
        const Vec py0 = _mm_sra_epi32(ng, count), py1 = _mm_sra_epi32(ng4, count);
        fx = _mm_packs_epi32(_mm_and_si128(px0, mask), _mm_and_si128(px1, mask));
        fy = _mm_packs_epi32(_mm_and_si128(py0, mask), _mm_and_si128(py1, mask));
        // Whole-sample positions saturate to 16 bits, which the clamping to the sprite absorbs.
        const Vec x0 = _mm_packs_epi32(_mm_srai_epi32(px0, 4), _mm_srai_epi32(px1, 4));
        const Vec y0 = _mm_packs_epi32(_mm_srai_epi32(py0, 4), _mm_srai_epi32(py1, 4));
        left = _mm_min_epi16(_mm_max_epi16(x0, zero), lastColumn);
        right = _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(x0, one), zero), lastColumn);
        top = _mm_min_epi16(_mm_max_epi16(y0, zero), lastLine);
        bottom = _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(y0, one), zero), lastLine);
      }
      nf = _mm_add_epi32(nf4, fi4), ng = _mm_add_epi32(ng4, gi4);
      // Monotonic positions: the smallest is at one end of the eight.
      i32 window = i16(_mm_extract_epi16(left, 0)), line = i16(_mm_extract_epi16(top, 0));
      window = std::min(std::min(window, i32(i16(_mm_extract_epi16(left, 7)))), lastWindow);
      line = std::min(line, i32(i16(_mm_extract_epi16(top, 7))));
      const Vec windowAt = _mm_set1_epi16(i16(window)), lineAt = _mm_set1_epi16(i16(line));
      const Vec gather = _mm_or_si128(_mm_sub_epi16(left, windowAt), _mm_slli_epi16(_mm_sub_epi16(right, windowAt), 8));
      const Vec weights = pairWeights(fx), topWeight = _mm_sub_epi16(sixteen, fy);
      const int n = width - col < 8 ? width - col : 8;
      // Most groups read two whole rows; the others choose each sample's rows among three.
      const Vec topFirst = _mm_cmpeq_epi16(top, lineAt),
                bottomNext = _mm_cmpeq_epi16(bottom, _mm_add_epi16(lineAt, one));
      const bool twoRows = _mm_movemask_epi8(kInterior ? topFirst : _mm_and_si128(topFirst, bottomNext)) == 0xFFFF;
      const i32 line1 = kInterior ? line + 1 : std::min(line + 1, bottomLine);
      const i32 line2 = kInterior ? line + 2 : std::min(line + 2, bottomLine);
      for (int p = 0; p < Planes; ++p) {
        const u8* at = base[p] + std::ptrdiff_t(line) * step[p] + window;
        const Vec g0 = _mm_shuffle_epi8(load<16>(at), gather);
        const Vec g1 = _mm_shuffle_epi8(load<16>(at + std::ptrdiff_t(line1 - line) * step[p]), gather);
        Vec upper = g0, lower = g1;
        if (!twoRows) {
          // In the interior the lowest of three rows is read only where a sample's upper row is the second.
          const Vec g2 = _mm_shuffle_epi8(load<16>(at + std::ptrdiff_t(line2 - line) * step[p]), gather);
          upper = select(topFirst, g0, g1);
          lower = select(_mm_cmpeq_epi16(bottom, lineAt), g0, select(bottomNext, g1, g2));
        }
        const Vec value =
            verticalPass(horizontalPass(upper, weights), horizontalPass(lower, weights), topWeight, fy, round);
        storeFirst(out[p] + col, value, n);
      }
    }
    for (int p = 0; p < Planes; ++p) out[p] += outStep[p];
  }
}

template <int Planes>
void warpLinear(const LinearWarp& w, const Sprite (&s)[Planes], const Targets<Planes>& d, i32 width, i32 height) {
  switch (linearPath(w, s[0], width, height)) {
    case LinearPath::Interior: return warpLinearVector<true>(w, s, d, width, height);
    case LinearPath::Vector: return warpLinearVector<false>(w, s, d, width, height);
    case LinearPath::Scalar: return warpLinearScalar(w, s, d, width, height);
  }
}

// ---------------------------------------------------------------------------------------------------
// Four points.

// A perspective coordinate in 1/s sample: rounded to nearest, halves away from zero, after clamping
// to +-2^26 (a zero denominator or a stream's extreme points give no defined position); NaN as 0.
inline i64 perspectiveCoordinate(double t) {
  constexpr double kLimit = 67108864.0;
  if (std::isnan(t)) return 0;
  t = t < -kLimit ? -kLimit : t > kLimit ? kLimit : t;
  return i64(t >= 0 ? t + 0.5000000001 : t - 0.5000000001);
}

struct PerspectiveWarp {
  double nf, ng, n;  // at the block's top-left sample
  double fPerColumn, gPerColumn, nPerColumn, fPerRow, gPerRow, nPerRow;
  int rho;
  i64 originX, originY;  // 16 times the sprite's top-left
  i32 rounding;
};

template <int Planes>
[[gnu::noinline]] void warpPerspective(const PerspectiveWarp& w, const Sprite (&s)[Planes], const Targets<Planes>& d,
                                       i32 width, i32 height) {
  double rowF = w.nf, rowG = w.ng, rowN = w.n;
  for (i32 row = 0; row < height; ++row) {
    double nf = rowF, ng = rowG, n = rowN;
    for (i32 col = 0; col < width; ++col) {
      const double q = 1.0 / n;
      const i64 y = perspectiveCoordinate(ng * q), x = perspectiveCoordinate(q * nf);
      const i64 px = x * (i64(1) << w.rho) - w.originX, py = y * (i64(1) << w.rho) - w.originY;
      for (int p = 0; p < Planes; ++p)
        *d.at(p, row, col) = bilinearAt(s[p], px >> 4, py >> 4, i32(px & 15), i32(py & 15), w.rounding);
      nf += w.fPerColumn, ng += w.gPerColumn, n += w.nPerColumn;
    }
    rowF += w.fPerRow, rowG += w.gPerRow, rowN += w.nPerRow;
  }
}

// ---------------------------------------------------------------------------------------------------
// The exports.

// The block copy of a zero-point block inside the sprite, or of a one-point block whose half-sample
// neighbours are inside: the exported sizes take the block kernels, others the plane copy.
template <int Side>
void copyInside(const u8* from, i32 fromStep, u8* to, i32 toStep, AreaRect rect, i32 halfPelAcc, i32 roundDown) {
  if (rect.width == Side && rect.height == Side)
    copyHPKernel<Side, Side>(halfPelAcc, roundDown)(from, fromStep, to, toStep);
  else ownPlaneCopy_8u_C1R(from, fromStep, to, toStep, AreaSize{rect.width, rect.height});
}

// True where columns x..x + width - 1 + extra and the rows likewise lie inside the plane.
inline bool inside(const Sprite& s, i64 x, i64 y, AreaRect rect, int extra) {
  return x >= 0 && y >= 0 && x + rect.width - 1 + extra <= s.width - 1 && y + rect.height - 1 + extra <= s.height - 1;
}

// The whole- and half-sample translation of every plane, by the rule with R where the sprite is
// narrower than a window.
template <int Planes>
void translateHalfSample(const Sprite (&s)[Planes], const Targets<Planes>& d, AreaRect rect, i64 x, i64 y,
                         i32 halfPelAcc, i32 roundDown) {
  if (s[0].width < 16) {
    const i32 rounding = 128 - ((roundDown & 1) << 3);
    return translateScalar(s, d, rect.width, rect.height, x, y, (halfPelAcc & 1) << 3, (halfPelAcc & 2) << 2, rounding);
  }
  HalfTranslateKernel* kernel = kHalfTranslate[halfPelSlot(halfPelAcc, roundDown)];
  for (int p = 0; p < Planes; ++p) kernel(s[p], d.base[p], d.step[p], rect.width, rect.height, x, y);
}

// The record's bilinear rounding and rho, masked: a changed record still gives valid shifts and sums.
inline i32 bilinearRoundingOf(const WarpState_MPEG4& w) { return w.bilinearRounding & 255; }
inline i32 rhoOf(const WarpState_MPEG4& w) { return (3 - w.accuracy) & 3; }

// Two and three points: the numerators at the block's top-left sample and their steps.
template <int Planes>
[[gnu::noinline]] void warpAffine(const WarpState_MPEG4& w, const Sprite (&s)[Planes], const Targets<Planes>& d,
                                  AreaRect rect, AreaRect sprite) {
  constexpr bool kChroma = Planes == 2;
  const i32 rho = rhoOf(w), sigma = w.shift - rho, scale = w.scale;
  LinearWarp l{};
  if constexpr (kChroma) {
    // Chroma sample (xc, yc) sits at luma (2 xc + 1/2, 2 yc + 1/2): I and J in half luma samples.
    const i32 I = wrapAdd32(wrapSub32(wrapMul32(4, rect.x), wrapMul32(2, w.refX)), 1);
    const i32 J = wrapAdd32(wrapSub32(wrapMul32(4, rect.y), wrapMul32(2, w.refY)), 1);
    const auto numerator = [&](i32 point, i32 perI, i32 perJ, i32 origin) {
      const i32 base = wrapMul32(wrapSub32(wrapMul32(2, point), 16), scale);
      const i32 terms = wrapAdd32(wrapMul32(perI, I), wrapMul32(perJ, J));
      return wrapSub32(wrapAdd32(wrapAdd32(base, terms), wrapMul32(4, w.half)),
                       wrapShl32(sixteenth(origin), sigma + 2));
    };
    l.nf = numerator(w.point[0][0], w.Fi, w.Fj, sprite.x), l.ng = numerator(w.point[0][1], w.Gi, w.Gj, sprite.y);
    l.fi = wrapMul32(4, w.Fi), l.gi = wrapMul32(4, w.Gi), l.fj = wrapMul32(4, w.Fj), l.gj = wrapMul32(4, w.Gj);
    l.shift = (sigma + 2) & 31;
  } else {
    const i32 u = wrapSub32(rect.x, w.refX), v = wrapSub32(rect.y, w.refY);
    const auto numerator = [&](i32 point, i32 perU, i32 perV, i32 origin) {
      const i32 base = wrapShl32(wrapSub32(point, sixteenth(origin)), sigma);
      return wrapAdd32(wrapAdd32(base, wrapAdd32(wrapMul32(perU, u), wrapMul32(perV, v))), w.half);
    };
    l.nf = numerator(w.point[0][0], w.Fi, w.Fj, sprite.x), l.ng = numerator(w.point[0][1], w.Gi, w.Gj, sprite.y);
    l.fi = w.Fi, l.gi = w.Gi, l.fj = w.Fj, l.gj = w.Gj;
    l.shift = sigma & 31;
  }
  l.fractionMask = 15 & ~((1 << rho) - 1);
  l.rounding = bilinearRoundingOf(w);
  warpLinear(l, s, d, rect.width, rect.height);
}

// Four points: the perspective numerators and denominator at the block's top-left sample and their steps.
template <int Planes>
[[gnu::noinline]] void warpFourPoints(const WarpState_MPEG4& w, const Sprite (&s)[Planes], const Targets<Planes>& d,
                                      AreaRect rect, AreaRect sprite) {
  const i64 x = rect.x, y = rect.y;
  const double* c = w.perspective;
  const double a = c[0], b = c[1], cc = c[2], dd = c[3], e = c[4], f = c[5], g = c[6], h = c[7], dwh = c[9];
  PerspectiveWarp p{};
  if constexpr (Planes == 2) {
    const double I = double(4 * x - 2 * i64(w.refX) + 1), J = double(4 * y - 2 * i64(w.refY) + 1);
    const double s4 = double(2 << (w.accuracy & 3)), t = g * I + h * J + 2 * dwh;
    p.nf = 2 * a * I + 2 * b * J + 4 * cc - t * s4;
    p.ng = 2 * dd * I + 2 * e * J + 4 * f - t * s4;
    p.n = 4 * g * I + 4 * h * J + 8 * dwh;
    p.fPerColumn = 8 * a - 4 * s4 * g, p.gPerColumn = 8 * dd - 4 * s4 * g, p.nPerColumn = 16 * g;
    p.fPerRow = 8 * b - 4 * s4 * h, p.gPerRow = 8 * e - 4 * s4 * h, p.nPerRow = 16 * h;
  } else {
    const double u = double(x - w.refX), v = double(y - w.refY);
    p.nf = a * u + b * v + cc, p.ng = dd * u + e * v + f, p.n = g * u + h * v + dwh;
    p.fPerColumn = a, p.gPerColumn = dd, p.nPerColumn = g;
    p.fPerRow = b, p.gPerRow = e, p.nPerRow = h;
  }
  p.rho = rhoOf(w), p.originX = 16 * i64(sprite.x), p.originY = 16 * i64(sprite.y), p.rounding = bilinearRoundingOf(w);
  warpPerspective(p, s, d, rect.width, rect.height);
}

// Luma and chroma differ in the sprite rectangle, the block copies' size, the one-point offset and the
// numerators of the integer and perspective warps: Planes 1 is luma, 2 is chroma. Zero and one point
// stay here, lean for the block copies; the others have their own functions.
template <int Planes>
void warpBlock(const WarpState_MPEG4& w, const Sprite (&s)[Planes], const Targets<Planes>& d, AreaRect rect) {
  constexpr bool kChroma = Planes == 2;
  constexpr int kSide = kChroma ? 8 : 16;
  const AreaRect sprite = kChroma ? w.chromaRect : w.spriteRect;
  const i64 x = rect.x, y = rect.y;
  switch (w.numPoints) {
    case 0: {
      const i64 sx = x - sprite.x, sy = y - sprite.y;
      if (inside(s[0], sx, sy, rect, 0)) {
        for (int p = 0; p < Planes; ++p)
          copyInside<kSide>(s[p].row(sy) + sx, s[p].step, d.base[p], d.step[p], rect, 0, 0);
      } else {
        translateHalfSample(s, d, rect, sx, sy, 0, 0);
      }
      return;
    }
    case 1: {
      const i32 ox = kChroma ? w.chromaOffset[0] : w.point[0][0], oy = kChroma ? w.chromaOffset[1] : w.point[0][1];
      const i32 ix = kChroma ? w.refX / 2 : w.refX, iy = kChroma ? w.refY / 2 : w.refY;
      const i64 sx = x - sprite.x + (ox >> 4) - ix, sy = y - sprite.y + (oy >> 4) - iy;
      // Every record that Init builds has half-sample fractions for luma, quarter-sample ones for chroma.
      const i32 fx = ox & (kChroma ? 12 : 8), fy = oy & (kChroma ? 12 : 8);
      const i32 halfPelAcc = (fx >> 3) + (fy >> 2);
      if (rect.width == kSide && rect.height == kSide && (fx & 7) == 0 && (fy & 7) == 0 &&
          inside(s[0], sx, sy, rect, 1)) {
        for (int p = 0; p < Planes; ++p)
          copyInside<kSide>(s[p].row(sy) + sx, s[p].step, d.base[p], d.step[p], rect, halfPelAcc, w.roundingFlag);
      } else if constexpr (kChroma) {
        const i32 rounding = bilinearRoundingOf(w);
        if (rect.width == 8 && rect.height == 8 && inside(s[0], sx, sy, rect, 1) && sx + 16 <= s[0].width)
          translateChroma8x8(s, d, sx, sy, fx, fy, rounding);
        else if (s[0].width >= 16) translateChroma(s, d, rect.width, rect.height, sx, sy, fx, fy, rounding);
        else translateScalar(s, d, rect.width, rect.height, sx, sy, fx, fy, rounding);
      } else {
        translateHalfSample(s, d, rect, sx, sy, halfPelAcc, w.roundingFlag);
      }
      return;
    }
    case 2:
    case 3: return warpAffine(w, s, d, rect, sprite);
    case 4: return warpFourPoints(w, s, d, rect, sprite);
    default: return;
  }
}

// The record's sprite rectangle names the planes read; a record that the caller changed to an empty
// one has no sample to repeat, and nothing is written.
template <int Planes>
PrimStatus warpChecked(const void* pSpec, const Sprite (&s)[Planes], const Targets<Planes>& d, const AreaRect* pRect) {
  const WarpState_MPEG4& w = *recordIn<const WarpState_MPEG4>(pSpec);
  if (w.tag != kTagWarp) return StatusTagMismatch;
  const AreaRect rect = *pRect, sprite = Planes == 2 ? w.chromaRect : w.spriteRect;
  if (rect.width < 1 || rect.height < 1 || sprite.width < 1 || sprite.height < 1) return StatusOk;
  Sprite planes[Planes];
  for (int p = 0; p < Planes; ++p) planes[p] = {s[p].base, s[p].step, sprite.width, sprite.height};
  warpBlock(w, planes, d, rect);
  return StatusOk;
}

PrimStatus warpLuma(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, const AreaRect* pDstRect, const void* pSpec) {
  if (anyNull(pSpec, pSrc, pDst, pDstRect)) return StatusNullPointer;
  const Sprite s[1] = {{pSrc, srcStep, 0, 0}};
  return warpChecked<1>(pSpec, s, Targets<1>{{pDst}, {dstStep}}, pDstRect);
}

PrimStatus warpChroma(const u8* pSrcCb, i32 srcStepCb, const u8* pSrcCr, i32 srcStepCr, u8* pDstCb, i32 dstStepCb,
                      u8* pDstCr, i32 dstStepCr, const AreaRect* pDstRect, const void* pSpec) {
  if (anyNull(pSpec, pSrcCb, pDstCb, pSrcCr, pDstCr, pDstRect)) return StatusNullPointer;
  const Sprite s[2] = {{pSrcCb, srcStepCb, 0, 0}, {pSrcCr, srcStepCr, 0, 0}};
  return warpChecked<2>(pSpec, s, Targets<2>{{pDstCb, pDstCr}, {dstStepCb, dstStepCr}}, pDstRect);
}

}  // namespace

OXAVC_EXPORT(oxaiWarpGetSize_MPEG4, warpGetSize)
OXAVC_EXPORT(oxaiWarpInit_MPEG4, warpInit)
OXAVC_EXPORT(oxaiWarpLuma_MPEG4_8u_C1R, warpLuma)
OXAVC_EXPORT(oxaiWarpChroma_MPEG4_8u_P2R, warpChroma)

}  // namespace oxavc
