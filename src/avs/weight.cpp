// AVS weighted prediction (AVS Part 2, 9.9.2): every sample becomes Clip1(((x w + 16) >> 5) + offset),
// computed as the decoder's 16-bit lanes do: the product and its rounding wrap to 16 bits, the shift
// is unsigned, the offset adds with saturation and the pack clamps to 0..255. With weights up to 256
// nothing wraps, and pmulhrsw of x << 7 by w << 3, (x w 2^10 + 2^14) >> 15, is the rounded shift
// itself; larger weights take the wrapping multiply.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Sixteen weighted samples: `weight` is w for the wrapping form, else w << 3.
template <bool Wraps>
inline Vec weigh16(Vec samples, Vec weight, Vec offset) {
  const Vec zero = _mm_setzero_si128();
  const auto words = [&](Vec x) {
    if constexpr (Wraps) return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, weight), _mm_set1_epi16(16)), 5);
    else return _mm_mulhrs_epi16(_mm_slli_epi16(x, 7), weight);
  };
  return _mm_packus_epi16(_mm_adds_epi16(words(_mm_unpacklo_epi8(samples, zero)), offset),
                          _mm_adds_epi16(words(_mm_unpackhi_epi8(samples, zero)), offset));
}

// Rows of `Width` (8 or 16) samples, `Height` of them or, for 0, `height` (a multiple of 4); 8-wide
// rows go two to a register.
template <int Width, int Height, bool Wraps>
void ownWeightPrediction_AVS(const u8* src, i32 srcStep, u8* dst, i32 dstStep, int height, Vec weight, Vec offset) {
  const Rows<const u8> from{src, srcStep};
  const Rows<u8> to{dst, dstStep};
  const int rows = Height ? Height : height;
  if constexpr (Width == 16) {
#pragma GCC unroll 16
    for (int y = 0; y < rows; ++y) {
      store<16>(to[y], weigh16<Wraps>(load<16>(from[y]), weight, offset));
    }
  } else {
#pragma GCC unroll 8
    for (int y = 0; y < rows; y += 2) storeRows<8>(to, y, weigh16<Wraps>(loadRows<8>(from, y), weight, offset));
  }
}

template <int Width, bool Wraps>
void weighBlock(const u8* src, i32 srcStep, u8* dst, i32 dstStep, int height, Vec weight, Vec offset) {
  if (height == 16) ownWeightPrediction_AVS<Width, 16, Wraps>(src, srcStep, dst, dstStep, height, weight, offset);
  else if (height == 8) ownWeightPrediction_AVS<Width, 8, Wraps>(src, srcStep, dst, dstStep, height, weight, offset);
  else ownWeightPrediction_AVS<Width, 0, Wraps>(src, srcStep, dst, dstStep, height, weight, offset);
}

PrimStatus weightPrediction(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep, u32 weight, u32 offset, AreaSize roi) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  if ((roi.width != 8 && roi.width != 16) || roi.height < 0 || (roi.height & 3) != 0) return StatusSizeNotAllowed;
  const u16 w = u16(weight);
  const Vec o = _mm_set1_epi16(i16(u16(offset)));
  const bool wraps = w > 256;
  const Vec scale = _mm_set1_epi16(i16(wraps ? w : w << 3));
  if (roi.width == 16) {
    if (wraps) weighBlock<16, true>(pSrc, srcStep, pDst, dstStep, roi.height, scale, o);
    else weighBlock<16, false>(pSrc, srcStep, pDst, dstStep, roi.height, scale, o);
  } else {
    if (wraps) weighBlock<8, true>(pSrc, srcStep, pDst, dstStep, roi.height, scale, o);
    else weighBlock<8, false>(pSrc, srcStep, pDst, dstStep, roi.height, scale, o);
  }
  return StatusOk;
}

}  // namespace
}  // namespace oxavc

OXAVC_EXPORT(oxaiWeightPrediction_AVS_8u_C1R, oxavc::weightPrediction)
