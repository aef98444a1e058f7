// Mean absolute deviation: the sum of |p - m| over a block, m its mean rounded to nearest.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Both passes are psadbw: against zero for the sum (at most 65280), against m in every byte for the
// deviations. The rows are loaded once and kept for the second pass.
template <int W, int H>
void ownMeanAbsDev_8u32s(const u8* source, i32 sourceStep, i32* result) {
  constexpr int kRows = kRowsPerVec<W, H>, kCount = H / kRows, kShift = W == 16 ? 8 : 6;
  const Rows<const u8> rows{source, sourceStep};
  Vec samples[kCount];
  Vec sum = _mm_setzero_si128();
  for (int k = 0; k < kCount; ++k) {
    samples[k] = loadRows<W, H>(rows, k * kRows);
    sum = _mm_add_epi32(sum, sadBytes(samples[k], _mm_setzero_si128()));
  }
  const Vec mean = _mm_set1_epi8(i8((sumHalves(sum) + (1 << (kShift - 1))) >> kShift));
  Vec deviation = _mm_setzero_si128();
  for (const Vec& row : samples) deviation = _mm_add_epi32(deviation, sadBytes(row, mean));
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
