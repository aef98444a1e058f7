// MPEG-4 sprite coding: the global motion vector of a GMC macroblock (ISO/IEC 14496-2 7.8.7.3) from
// the warp record, and the sprite brightness change (7.8.6) in place.
#include "common/kernel_table.h"
#include "common/simd.h"
#include "frame/export.h"
#include "mpeg4/warp_mpeg4.h"

namespace oxavc {
namespace {

// Sx // 2^n: nearest, halves away from zero; then clipped to the fcode's range.
inline i16 globalComponent(i32 sum, int n, i32 low, i32 high) {
  const i64 half = i64(1) << (n - 1);
  const i64 rounded = (sum < 0 ? sum + half - 1 : sum + half) >> n;
  return i16(clampTo<i64>(rounded, low, high));
}

// The sums over the 16 x 16 samples of ((Fi u + Fj v + half) >> shift) and its G twin, a row of 16 as
// four lanes of four columns, the record's ramps giving the columns' offsets. The shift is a template
// argument: an immediate shift is one micro-operation, a shift by a register two.
template <int Shift>
void ownCalcGlobalMV_MPEG4(const WarpState_MPEG4& w, i32 x, i32 y, i32* sumX, i32* sumY) {
  const Vec fi4 = load<16>(w.Fi4Vec), gi4 = load<16>(w.Gi4Vec), fj = load<16>(w.FjVec), gj = load<16>(w.GjVec);
  Vec f = _mm_add_epi32(_mm_set1_epi32(wrapAdd32(wrapAdd32(wrapMul32(w.Fi, x), wrapMul32(w.Fj, y)), w.half)),
                        load<16>(w.FiRamp));
  Vec g = _mm_add_epi32(_mm_set1_epi32(wrapAdd32(wrapAdd32(wrapMul32(w.Gi, x), wrapMul32(w.Gj, y)), w.half)),
                        load<16>(w.GiRamp));
  Vec sf{}, sg{};
#pragma GCC unroll 4
  for (int row = 0; row < 16; ++row) {
    Vec cf = f, cg = g;
    for (int k = 0; k < 4; ++k) {
      sf = _mm_add_epi32(sf, _mm_srai_epi32(cf, Shift)), sg = _mm_add_epi32(sg, _mm_srai_epi32(cg, Shift));
      cf = _mm_add_epi32(cf, fi4), cg = _mm_add_epi32(cg, gi4);
    }
    f = _mm_add_epi32(f, fj), g = _mm_add_epi32(g, gj);
  }
  // The constant parts: 256 ((r i0' >> rho) - s x), less the samples' own offsets s (0 + ... + 15) 16.
  const int rho = (3 - w.accuracy) & 3;
  const i32 s = 2 << (w.accuracy & 3);
  const auto base = [&](i32 point, i32 at) {
    return wrapSub32(wrapMul32(256, wrapSub32(point >> rho, wrapMul32(s, at))), w.meanOffset);
  };
  *sumX = wrapAdd32(base(w.point[0][0], x), sumI32(sf));
  *sumY = wrapAdd32(base(w.point[0][1], y), sumI32(sg));
}

using GlobalMVKernel = void(const WarpState_MPEG4&, i32, i32, i32*, i32*);
constexpr int shiftOf(int slot) { return slot; }
inline constexpr auto kGlobalMVKernels =
    kernelTable<32, shiftOf>([]<int Shift>() -> GlobalMVKernel* { return ownCalcGlobalMV_MPEG4<Shift>; });

PrimStatus calcGlobalMV(i32 xOffset, i32 yOffset, MvPair16* pMv, const void* pSpec) {
  if (anyNull(pSpec, pMv)) return StatusNullPointer;
  const WarpState_MPEG4& w = *recordIn<const WarpState_MPEG4>(pSpec);
  if (w.tag != kTagWarp) return StatusTagMismatch;
  const int quarter = w.quarterSample & 1;
  switch (w.numPoints) {
    case 0: *pMv = {0, 0}; return StatusOk;
    case 1: {
      // The warping point itself, 2 i0 + du[0] half samples (twice that in quarters), cut to 16 bits,
      // then clipped to the fcode's range as every global vector is.
      const auto component = [&](i32 point) {
        return i16(clampTo<i32>(wrap16(point >> (3 - quarter)), w.mvMin, w.mvMax));
      };
      *pMv = {component(w.point[0][0]), component(w.point[0][1])};
      return StatusOk;
    }
    case 2:
    case 3: {
      i32 sx, sy;
      kGlobalMVKernels[w.shift & 31](w, xOffset, yOffset, &sx, &sy);
      const int n = (w.accuracy & 3) + 8 - quarter;
      *pMv = {globalComponent(sx, n, w.mvMin, w.mvMax), globalComponent(sy, n, w.mvMin, w.mvMax)};
      return StatusOk;
    }
    default:
      // A perspective warp moves the samples of a macroblock apart: no one vector stands for them.
      return StatusParamOutOfBounds;
  }
}

// clip(0, 255, (p m + 520) >> 10): pmaddwd of (p, 1) by (m, 520) gives p m + 520 in 32 bits, and the
// two saturating packs clip. Sixteen samples, then eight, then one at a time to the row's end.
inline Vec brighten8(Vec samples, Vec terms) {
  const Vec ones = _mm_set1_epi16(1);
  const Vec low = _mm_madd_epi16(_mm_unpacklo_epi16(samples, ones), terms);
  const Vec high = _mm_madd_epi16(_mm_unpackhi_epi16(samples, ones), terms);
  return _mm_packs_epi32(_mm_srai_epi32(low, 10), _mm_srai_epi32(high, 10));
}

void ownChangeSpriteBrightness_MPEG4(u8* pSrcDst, i32 step, i32 width, i32 height, i32 m) {
  const Vec terms = _mm_set1_epi32(pairOf16(m, 520)), zero = _mm_setzero_si128();
  for (i32 row = 0; row < height; ++row) {
    u8* p = Rows<u8>{pSrcDst, step}[row];
    i32 col = 0;
    for (; col + 16 <= width; col += 16) {
      const Vec v = load<16>(p + col);
      store<16>(p + col, _mm_packus_epi16(brighten8(_mm_unpacklo_epi8(v, zero), terms),
                                          brighten8(_mm_unpackhi_epi8(v, zero), terms)));
    }
    if (col + 8 <= width) {
      store<8>(p + col, _mm_packus_epi16(brighten8(_mm_unpacklo_epi8(load<8>(p + col), zero), terms), zero));
      col += 8;
    }
    for (; col < width; ++col) p[col] = u8(clampTo((p[col] * m + 520) >> 10, 0, 255));
  }
}

PrimStatus changeSpriteBrightness(u8* pSrcDst, i32 srcDstStep, i32 width, i32 height, i32 brightnessChange) {
  if (anyNull(pSrcDst)) return StatusNullPointer;
  const i32 b = brightnessChange;
  if (b < -112 || b > 1648) return StatusParamOutOfBounds;
  if (b == 0) return StatusOk;
  // 1024 (1 + b / 100), rounded to nearest with halves away from zero: -123..17900, a 16-bit factor.
  const i32 m = (b > 0 ? 1024 * b + 50 : 1024 * b - 50) / 100 + 1024;
  ownChangeSpriteBrightness_MPEG4(pSrcDst, srcDstStep, width, height, m);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiCalcGlobalMV_MPEG4, calcGlobalMV)
OXAVC_EXPORT(oxaiChangeSpriteBrightness_MPEG4_8u_C1IR, changeSpriteBrightness)

}  // namespace oxavc
