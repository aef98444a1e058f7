// AVS weighted prediction (AVS Part 2, 9.9.2): every sample becomes Clip1(((x w + 16) >> 5) + offset),
// computed as the decoder's 16-bit lanes do: the product and its rounding wrap to 16 bits, the shift
// is unsigned, the offset adds with saturation and the pack clamps to 0..255. With weights up to 256
// nothing wraps, and pmulhrsw of x << 7 by w << 3, (x w 2^10 + 2^14) >> 15, is the rounded shift
// itself; larger weights take the wrapping multiply.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Sixteen weighted samples, from the words of two registers: `weight` is w for the wrapping form, else
// w << 3.
template <bool Wraps>
inline Vec weigh16(Vec low, Vec high, Vec weight, Vec offset) {
  const auto words = [&](Vec x) {
    if constexpr (Wraps) return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, weight), _mm_set1_epi16(16)), 5);
    else return _mm_mulhrs_epi16(_mm_slli_epi16(x, 7), weight);
  };
  return _mm_packus_epi16(_mm_adds_epi16(words(low), offset), _mm_adds_epi16(words(high), offset));
}

// Rows of `Width` (8 or 16) samples, `Height` of them or, for 0, roi.height (a multiple of 4). Each
// kernel is its own small function with the export's arguments, reached by a jump once they are
// checked, so that none needs a saved register or a move of an argument.
template <int Width, int Height, bool Wraps>
[[gnu::noinline]] PrimStatus ownWeightPrediction_AVS(const u8* src, i32 srcStep, u8* dst, i32 dstStep, u32 w, u32 o,
                                                     AreaSize roi) {
  const Vec weight = _mm_set1_epi16(i16(u16(Wraps ? w : w << 3))), offset = _mm_set1_epi16(i16(u16(o)));
  const auto twoRows = [&] {
    const Rows<const u8> from{src, srcStep};
    const Rows<u8> to{dst, dstStep};
    if constexpr (Width == 16) {
      for (int k = 0; k < 2; ++k) {
        const Vec samples = load<16>(from[k]);
        store<16>(to[k],
                  weigh16<Wraps>(_mm_unpacklo_epi8(samples, Vec{}), _mm_unpackhi_epi8(samples, Vec{}), weight, offset));
      }
    } else {
      const Vec upper = _mm_unpacklo_epi8(load<8>(from[0]), Vec{}), lower = _mm_unpacklo_epi8(load<8>(from[1]), Vec{});
      storeRows<8>(to, 0, weigh16<Wraps>(upper, lower, weight, offset));
    }
    src = asComputed(from[2]), dst = asComputed(to[2]);
  };
  if constexpr (Height) {
#pragma GCC unroll 8
    for (int y = 0; y < Height; y += 2) twoRows();
  } else {
    for (int y = 0; y < roi.height; y += 4) twoRows(), twoRows();
  }
  return StatusOk;
}

template <int Width, bool Wraps>
PrimStatus weighBlock(const u8* src, i32 srcStep, u8* dst, i32 dstStep, u32 w, u32 o, AreaSize roi) {
  if (roi.height == 16) return ownWeightPrediction_AVS<Width, 16, Wraps>(src, srcStep, dst, dstStep, w, o, roi);
  if (roi.height == 8) return ownWeightPrediction_AVS<Width, 8, Wraps>(src, srcStep, dst, dstStep, w, o, roi);
  return ownWeightPrediction_AVS<Width, 0, Wraps>(src, srcStep, dst, dstStep, w, o, roi);
}

template <bool Wraps>
PrimStatus weighByWidth(const u8* src, i32 srcStep, u8* dst, i32 dstStep, u32 w, u32 o, AreaSize roi) {
  if (roi.width == 16) return weighBlock<16, Wraps>(src, srcStep, dst, dstStep, w, o, roi);
  return weighBlock<8, Wraps>(src, srcStep, dst, dstStep, w, o, roi);
}

PrimStatus weightPrediction(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, u32 weight, u32 offset, AreaSize roi) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if ((roi.width != 8 && roi.width != 16) || roi.height < 0 || (roi.height & 3) != 0) return StatusSizeNotAllowed;
  if (u16(weight) > 256) return weighByWidth<true>(pSrc, srcStep, pDst, dstStep, weight, offset, roi);
  return weighByWidth<false>(pSrc, srcStep, pDst, dstStep, weight, offset, roi);
}

}  // namespace
}  // namespace oxavc

OXAVC_EXPORT(oxaiWeightPrediction_AVS_8u_C1R, oxavc::weightPrediction)
