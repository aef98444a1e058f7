// Default bi-prediction, H.264 clause 8.4.2.3.1: the rounded average (s1 + s2 + 1) >> 1 of two 8-bit or
// 16-bit prediction blocks of any width and height from 2 to 16.
#include <array>
#include <utility>

#include "frame/export.h"
#include "h264/inter/spans.h"

namespace oxavc {
namespace {

// pavgb and pavgw compute (a + b + 1) >> 1 exactly; rows are read and written in exact chunks, so the
// destination may be a source with that source's step. One kernel for each width, 2 to 16 samples.
template <class Sample, int Width, int Height = 0>
[[gnu::always_inline]] inline void averageRows(const u8* src1, i64 step1, const u8* src2, i64 step2, u8* dst,
                                               i64 dstStep, int rows) {
  constexpr int kBytes = Width * int(sizeof(Sample));
  const int height = Height ? Height : rows;
#pragma GCC unroll 16
  for (int y = 0; y < height; ++y) {
    const u8 *a = src1 + y * step1, *b = src2 + y * step2;
    u8* d = dst + y * dstStep;
    forSpans(kBytes, [&]<int N>(int x) {
      if constexpr (sizeof(Sample) == 1) store<N>(d + x, _mm_avg_epu8(load<N>(a + x), load<N>(b + x)));
      else if constexpr (N >= 2) store<N>(d + x, _mm_avg_epu16(load<N>(a + x), load<N>(b + x)));
    });
  }
}

using AverageKernel = void(const u8*, i64, const u8*, i64, u8*, i64, int);
template <class Sample, int... Width>
constexpr auto averageTable(std::integer_sequence<int, Width...>) {
  return std::array<AverageKernel*, sizeof...(Width)>{averageRows<Sample, Width + 2>...};
}
constexpr auto kAverage8u = averageTable<u8>(std::make_integer_sequence<int, 15>());
constexpr auto kAverage16u = averageTable<u16>(std::make_integer_sequence<int, 15>());

// The other square and half-square sizes of whole partitions have their height built in too; the
// rest call a kernel of their width. Out of line, so that the entries keep few registers of their own.
template <class Sample>
[[gnu::noinline]] void averageOther(const u8* a, i64 step1, const u8* b, i64 step2, u8* d, i64 dstStep, int width,
                                    int height) {
  const auto sized = [&]<int Width, int Height>() {
    averageRows<Sample, Width, Height>(a, step1, b, step2, d, dstStep, Height);
  };
  switch (width * 32 + height) {
    case 16 * 32 + 8: return sized.template operator()<16, 8>();
    case 8 * 32 + 16: return sized.template operator()<8, 16>();
    case 8 * 32 + 4: return sized.template operator()<8, 4>();
    case 4 * 32 + 8: return sized.template operator()<4, 8>();
    case 4 * 32 + 4: return sized.template operator()<4, 4>();
    default: (sizeof(Sample) == 1 ? kAverage8u : kAverage16u)[width - 2](a, step1, b, step2, d, dstStep, height);
  }
}

// The whole macroblock and the 8 x 8 block run inline in the entries.
template <class Sample>
[[gnu::always_inline]] inline void average(const void* src1, i64 step1, const void* src2, i64 step2, void* dst,
                                           i64 dstStep, int width, int height) {
  const u8 *a = static_cast<const u8*>(src1), *b = static_cast<const u8*>(src2);
  u8* d = static_cast<u8*>(dst);
  if (width == 16 && height == 16) [[likely]]
    averageRows<Sample, 16, 16>(a, step1, b, step2, d, dstStep, 16);
  else if (width == 8 && height == 8) averageRows<Sample, 8, 8>(a, step1, b, step2, d, dstStep, 8);
  else averageOther<Sample>(a, step1, b, step2, d, dstStep, width, height);
}

// Both sides in 2..16, as one test.
constexpr bool averagedSize(u32 width, u32 height) { return (width - 2 > 14) + (height - 2 > 14) == 0; }

PrimStatus interpolateBlock2(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 width, u32 height, i32 step) {
  if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
  if (!averagedSize(width, height)) return StatusSizeNotAllowed;
  average<u8>(pSrc1, step, pSrc2, step, pDst, step, int(width), int(height));
  return StatusOk;
}

PrimStatus interpolateBlock3(const u8* pSrc1, const u8* pSrc2, u8* pDst, u32 width, u32 height, i32 src1Step,
                             i32 src2Step, i32 dstStep) {
  if (anyNull(pSrc1, pSrc2, pDst)) return StatusNullPointer;
  if (!averagedSize(width, height)) return StatusSizeNotAllowed;
  average<u8>(pSrc1, src1Step, pSrc2, src2Step, pDst, dstStep, int(width), int(height));
  return StatusOk;
}

PrimStatus bidir16u(const BidirParams_16u* p) {
  if (p == nullptr || anyNull(p->pSrc1, p->pSrc2, p->pDst)) return StatusNullPointer;
  if (!averagedSize(u32(p->width), u32(p->height))) return StatusSizeNotAllowed;
  average<u16>(p->pSrc1, 2 * i64(p->src1Step), p->pSrc2, 2 * i64(p->src2Step), p->pDst, 2 * i64(p->dstStep), p->width,
               p->height);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiInterpolateBlock_H264_8u_P2P1R, interpolateBlock2)
OXAVC_EXPORT(oxaiInterpolateBlock_H264_8u_P3P1R, interpolateBlock3)
OXAVC_EXPORT(oxaiBidir_H264_16u_P2P1R, bidir16u)

}  // namespace oxavc
