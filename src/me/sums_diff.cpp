// Sub-block sums and differences: for every 4x4 sub-block of a block, the sum of source minus
// prediction, and optionally the differences themselves in sub-block order.
#include "frame/export.h"
#include "me/sub.h"

namespace oxavc {
namespace {

// The sums and differences of one N x N block, fed one row at a time as N / 8 registers of eight
// 16-bit differences. pmaddwd by ones sums pairs of differences into 32-bit lanes, so a register's
// four lanes hold halves of its two sub-blocks; phaddd of two registers then gives four sums in
// raster order. Sub-block k takes elements 16k..16k+15 of the differences, row by row.
template <int N, bool WithDifferences>
struct SubBlocks {
  static constexpr int kBands = N / 4, kHalves = N / 8;
  Vec sums[kBands * kHalves] = {};
  i16* differences;

  void add(int row, const Vec (&words)[kHalves]) {
    const int band = row / 4;
    for (int h = 0; h < kHalves; ++h) {
      sums[band * kHalves + h] = _mm_add_epi32(sums[band * kHalves + h], _mm_madd_epi16(words[h], _mm_set1_epi16(1)));
      if constexpr (WithDifferences) {
        i16* const at = differences + 16 * (band * kBands + 2 * h) + 4 * (row % 4);
        store<8>(at, words[h]);
        _mm_storeh_pd(reinterpret_cast<double*>(at + 16), _mm_castsi128_pd(words[h]));
      }
    }
  }

  // The (N / 4)^2 sums: 32-bit, or 16-bit for byte samples, whose sums lie within -4080..4080.
  template <class Sum>
  void write(Sum* out) const {
    for (int k = 0; k < kBands * kHalves; k += 2) {
      const Vec four = _mm_hadd_epi32(sums[k], sums[k + 1]);
      if constexpr (sizeof(Sum) == 4) store<16>(out + 2 * k, four);
      else store<8>(out + 2 * k, _mm_packs_epi32(four, four));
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
  SubBlocks<N, WithDifferences> blocks{{}, differences};
  for (int row = 0; row < N; ++row) {
    Vec words[N / 8];
    rowDifferences<N>(sources[row], predictions[row], words);
    blocks.add(row, words);
  }
  blocks.write(sums);
}

// Two interleaved channels: one shuffle moves the even bytes (channel 0) to the low half, and the two
// prediction rows are joined in the same order, so one pmaddubsw pair gives both channels' rows.
template <bool WithDifferences>
void ownSumsDiff8x8_8u16s_C2P2(const u8* source, i32 sourceStep, const u8* first, i32 firstStep, const u8* second,
                               i32 secondStep, i16* firstSums, i16* firstDifferences, i16* secondSums,
                               i16* secondDifferences) {
  const Rows<const u8> sources{source, sourceStep}, firsts{first, firstStep}, seconds{second, secondStep};
  const Vec split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
  SubBlocks<8, WithDifferences> channel0{{}, firstDifferences}, channel1{{}, secondDifferences};
  for (int row = 0; row < 8; ++row) {
    const Words words = differenceWords(_mm_shuffle_epi8(load<16>(sources[row]), split),
                                        _mm_unpacklo_epi64(load<8>(firsts[row]), load<8>(seconds[row])));
    channel0.add(row, {words.low});
    channel1.add(row, {words.high});
  }
  channel0.write(firstSums);
  channel1.write(secondSums);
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
