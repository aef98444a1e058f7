// Mean absolute deviation: the sum of |p - m| over a block, m its mean rounded to nearest.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Both passes are psadbw: against zero for the sum (at most 65280), against m in every byte for the
// deviations. An 8x8 block's four registers stay in registers for the second pass; a 16x16 block's
// sixteen would not, so its rows are loaded again rather than spilled.
template <int W, int H>
void ownMeanAbsDev_8u32s(const u8* source, i32 sourceStep, i32* result) {
  constexpr int kRows = kRowsPerVec<W, H>, kCount = H / kRows, kShift = W == 16 ? 8 : 6;
  constexpr bool kKeep = kCount <= 8;
  const Rows<const u8> rows{source, sourceStep};
  Vec kept[kKeep ? kCount : 1];
  const auto row = [&](int k) {
    if constexpr (kKeep) return kept[k];
    else return loadRows<W, H>(rows, k * kRows);
  };
  Vec sum = _mm_setzero_si128();
#pragma GCC unroll 8
  for (int k = 0; k < kCount; ++k) {
    const Vec samples = loadRows<W, H>(rows, k * kRows);
    if constexpr (kKeep) kept[k] = samples;
    sum = _mm_add_epi32(sum, sadBytes(samples, _mm_setzero_si128()));
  }
  const Vec mean = _mm_set1_epi8(i8((sumHalves(sum) + (1 << (kShift - 1))) >> kShift));
  Vec deviation = _mm_setzero_si128();
#pragma GCC unroll 8
  for (int k = 0; k < kCount; ++k) deviation = _mm_add_epi32(deviation, sadBytes(row(k), mean));
  *result = sumHalves(deviation);
}

template <int W, int H>
PrimStatus meanAbsDev(const u8* source, i32 sourceStep, i32* result) {
  if (anyNull(source, result)) return StatusNullPointer;
  ownMeanAbsDev_8u32s<W, H>(source, sourceStep, result);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiMeanAbsDev16x16_8u32s_C1R, (meanAbsDev<16, 16>))
OXAVC_EXPORT(oxaiMeanAbsDev8x8_8u32s_C1R, (meanAbsDev<8, 8>))

}  // namespace oxavc
