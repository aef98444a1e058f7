// Sub-block sums and differences: for every 4x4 sub-block of a block, the sum of source minus
// prediction, and optionally the differences themselves in sub-block order.
#include "frame/export.h"
#include "me/sub.h"

namespace oxavc {
namespace {

// The sums and differences of one N x N block, fed one row at a time as N / 8 registers of eight
// 16-bit differences. pmaddwd by ones sums pairs of differences into 32-bit lanes, so a register's
// four lanes hold halves of its two sub-blocks; after each band of four rows phaddd gives the band's
// sums in raster order, and the band's accumulators start again. Sub-block k takes elements
// 16k..16k+15 of the differences, row by row.
template <int N, bool WithDifferences, class Sum>
struct SubBlocks {
  static constexpr int kPerBand = N / 4, kHalves = N / 8;
  Sum* sums;
  i16* differences;
  Vec band[kHalves] = {};

  void add(int row, const Vec (&words)[kHalves]) {
    for (int h = 0; h < kHalves; ++h) {
      band[h] = _mm_add_epi32(band[h], _mm_madd_epi16(words[h], _mm_set1_epi16(1)));
      if constexpr (WithDifferences) {
        i16* const at = differences + 16 * (row / 4 * kPerBand + 2 * h) + 4 * (row % 4);
        store<8>(at, words[h]);
        _mm_storeh_pd(reinterpret_cast<double*>(at + 16), _mm_castsi128_pd(words[h]));
      }
    }
    if (row % 4 == 3) {
      // 32-bit sums, or 16-bit for byte samples, whose sums lie within -4080..4080.
      const Vec four = _mm_hadd_epi32(band[0], band[kHalves - 1]);
      Sum* const to = sums + row / 4 * kPerBand;
      if constexpr (sizeof(Sum) == 4) store<4 * kPerBand>(to, four);
      else store<2 * kPerBand>(to, _mm_packs_epi32(four, four));
      for (Vec& accumulator : band) accumulator = _mm_setzero_si128();
    }
  }
};

// One row's differences as N / 8 registers of words. Bytes: the exact differences of pmaddubsw.
// 16-bit samples: psubw, so each difference is taken modulo 65536 before it is summed in 32 bits.
template <int N, class Sample>
inline void rowDifferences(const Sample* source, const Sample* prediction, Vec (&words)[N / 8]) {
  if constexpr (sizeof(Sample) == 1) {
    const Words both = differenceWords(load<N>(source), load<N>(prediction));
    words[0] = both.low;
    if constexpr (N == 16) words[1] = both.high;
  } else {
    for (int h = 0; h < N / 8; ++h) words[h] = _mm_sub_epi16(load<16>(source + 8 * h), load<16>(prediction + 8 * h));
  }
}

// The 16-bit forms clear the steps' lowest bits.
template <int N, bool WithDifferences, class Sample, class Sum>
void ownSumsDiff(const Sample* source, i32 sourceStep, const Sample* prediction, i32 predictionStep, Sum* sums,
                 i16* differences) {
  constexpr i32 kStepMask = sizeof(Sample) == 2 ? ~1 : ~0;
  const Rows<const Sample> sources{source, sourceStep & kStepMask}, predictions{prediction, predictionStep & kStepMask};
  SubBlocks<N, WithDifferences, Sum> blocks{sums, differences};
  for (int row = 0; row < N; ++row) {
    Vec words[N / 8];
    rowDifferences<N>(sources[row], predictions[row], words);
    blocks.add(row, words);
  }
}

// Two interleaved channels: one shuffle moves the even bytes (channel 0) to the low half, and the two
// prediction rows are joined in the same order, so one pmaddubsw pair gives both channels' rows.
template <bool WithDifferences>
void ownSumsDiff8x8_8u16s_C2P2(const u8* source, i32 sourceStep, const u8* first, i32 firstStep, const u8* second,
                               i32 secondStep, i16* firstSums, i16* firstDifferences, i16* secondSums,
                               i16* secondDifferences) {
  const Rows<const u8> sources{source, sourceStep}, firsts{first, firstStep}, seconds{second, secondStep};
  const Vec split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
  SubBlocks<8, WithDifferences, i16> channel0{firstSums, firstDifferences}, channel1{secondSums, secondDifferences};
#pragma GCC unroll 8
  for (int row = 0; row < 8; ++row) {
    const Words words = differenceWords(_mm_shuffle_epi8(load<16>(sources[row]), split),
                                        _mm_unpacklo_epi64(load<8>(firsts[row]), load<8>(seconds[row])));
    channel0.add(row, {words.low});
    channel1.add(row, {words.high});
  }
}

template <int N, class Sample, class Sum>
PrimStatus sumsDiff(const Sample* source, i32 sourceStep, const Sample* prediction, i32 predictionStep, Sum* sums,
                    i16* differences) {
  if (anyNull(source, prediction, sums)) return StatusNullPointer;
  if (differences) ownSumsDiff<N, true>(source, sourceStep, prediction, predictionStep, sums, differences);
  else ownSumsDiff<N, false>(source, sourceStep, prediction, predictionStep, sums, differences);
  return StatusOk;
}

// The steps are signed, as in the other forms. Differences are written only when both planes are given.
PrimStatus sumsDiffTwoChannels(const u8* source, i32 sourceStep, const u8* first, i32 firstStep, const u8* second,
                               i32 secondStep, i16* firstSums, i16* firstDifferences, i16* secondSums,
                               i16* secondDifferences) {
  if (anyNull(source, first, firstSums, second, secondSums)) return StatusNullPointer;
  if (firstDifferences && secondDifferences)
    ownSumsDiff8x8_8u16s_C2P2<true>(source, sourceStep, first, firstStep, second, secondStep, firstSums,
                                    firstDifferences, secondSums, secondDifferences);
  else
    ownSumsDiff8x8_8u16s_C2P2<false>(source, sourceStep, first, firstStep, second, secondStep, firstSums, nullptr,
                                     secondSums, nullptr);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiSumsDiff16x16Blocks4x4_8u16s_C1, (sumsDiff<16, u8, i16>))
OXAVC_EXPORT(oxaiSumsDiff8x8Blocks4x4_8u16s_C1, (sumsDiff<8, u8, i16>))
OXAVC_EXPORT(oxaiSumsDiff16x16Blocks4x4_16u32s_C1R, (sumsDiff<16, u16, i32>))
OXAVC_EXPORT(oxaiSumsDiff8x8Blocks4x4_16u32s_C1R, (sumsDiff<8, u16, i32>))
OXAVC_EXPORT(oxaiSumsDiff8x8Blocks4x4_8u16s_C2P2, sumsDiffTwoChannels)

}  // namespace oxavc
