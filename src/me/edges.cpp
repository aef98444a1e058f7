// Edge detection: whether more than L positions of a 16x16 block differ from their right-hand or
// lower neighbour by more than a threshold T.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Unsigned lane arithmetic of bytes or words: a difference d exceeds T exactly where d -sat T != 0.
template <class Sample>
inline Vec exceeding(Vec difference, Vec threshold) {
  if constexpr (sizeof(Sample) == 1) return _mm_subs_epu8(difference, threshold);
  else return _mm_subs_epu16(difference, threshold);
}
template <class Sample>
inline Vec absDiff(Vec a, Vec b) {
  if constexpr (sizeof(Sample) == 1) return absDiffU8(a, b);
  else return absDiffU16(a, b);
}
template <class Sample>
inline Vec isZero(Vec a) {
  if constexpr (sizeof(Sample) == 1) return _mm_cmpeq_epi8(a, _mm_setzero_si128());
  else return _mm_cmpeq_epi16(a, _mm_setzero_si128());
}

// The number of positions (x, y), x and y in 0..14, whose difference to the sample at x + 1 or to the
// one below exceeds the threshold. A row is sizeof(Sample) registers; the right-hand neighbours are
// the row shifted down by one sample, and the last column's lane is masked off, so the differences
// down column 15 and along row 15 never count. Each lane counts at most 15 positions.
template <class Sample>
i32 ownEdgePositions(Rows<const Sample> rows, Vec threshold) {
  constexpr int kChunks = int(sizeof(Sample)), kSample = int(sizeof(Sample));
  const auto load = [&](int y, Vec(&row)[kChunks]) {
    for (int k = 0; k < kChunks; ++k) row[k] = oxavc::load<16>(reinterpret_cast<const u8*>(rows[y]) + 16 * k);
  };
  const Vec lastColumn = _mm_slli_si128(allOnes(), 16 - kSample);
  Vec counts[kChunks] = {}, upper[kChunks], lower[kChunks];
  load(0, upper);
  // Three rows a turn: unrolled whole, the loads would be hoisted and the rows spilled.
#pragma GCC unroll 3
  for (int y = 0; y < 15; ++y) {
    load(y + 1, lower);
    for (int k = 0; k < kChunks; ++k) {
      const Vec right =
          k + 1 < kChunks ? _mm_alignr_epi8(upper[kChunks - 1], upper[k], kSample) : _mm_srli_si128(upper[k], kSample);
      const Vec either = _mm_or_si128(exceeding<Sample>(absDiff<Sample>(upper[k], right), threshold),
                                      exceeding<Sample>(absDiff<Sample>(upper[k], lower[k]), threshold));
      Vec still = isZero<Sample>(either);
      if (k + 1 == kChunks) still = _mm_or_si128(still, lastColumn);
      // Lanes that count are 0 in `still`: subtracting its complement, -1 there, counts them.
      counts[k] = sizeof(Sample) == 1 ? _mm_sub_epi8(counts[k], _mm_andnot_si128(still, allOnes()))
                                      : _mm_sub_epi16(counts[k], _mm_andnot_si128(still, allOnes()));
    }
    for (int k = 0; k < kChunks; ++k) upper[k] = lower[k];
  }
  if constexpr (sizeof(Sample) == 1) return sumHalves(sadBytes(counts[0], _mm_setzero_si128()));
  else return sumI32(_mm_madd_epi16(_mm_add_epi16(counts[0], counts[1]), _mm_set1_epi16(1)));
}

// Every threshold 0..255 counts a difference above it.
PrimStatus edgesDetect8u(const u8* source, i32 sourceStep, u8 threshold, u8 limit, u8* flag) {
  if (anyNull(source, flag)) return StatusNullPointer;
  *flag = ownEdgePositions(Rows<const u8>{source, sourceStep}, _mm_set1_epi8(i8(threshold))) > limit;
  return StatusOk;
}

// A threshold above 65535 or a limit above 256 is refused; a negative threshold acts by its low 16
// bits and a negative limit gives 1.
PrimStatus edgesDetect16u(const u16* source, i32 sourceStep, i32 threshold, i32 limit, u32* flag) {
  if (anyNull(source, flag)) return StatusNullPointer;
  if (threshold > 65535 || limit > 256) return StatusParamOutOfBounds;
  *flag = ownEdgePositions(Rows<const u16>{source, sourceStep}, _mm_set1_epi16(wrap16(threshold))) > limit;
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiEdgesDetect16x16_8u_C1R, edgesDetect8u)
OXAVC_EXPORT(oxaiEdgesDetect16x16_16u_C1R, edgesDetect16u)

}  // namespace oxavc
