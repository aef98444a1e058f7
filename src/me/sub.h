// Block subtraction: byte differences as 16-bit values, which the prediction differences share, and
// the checked 8x8 subtraction with SAD that AVS mode decision calls directly.
#pragma once

#include "common/halfpel.h"

namespace oxavc {

// Sixteen bytes as words: the low eight, then the high eight.
struct Words {
  Vec low, high;
};

// The words a - b of two registers of bytes: pmaddubsw of the interleaved pairs by +1 and -1, exact
// since every difference lies in -255..255.
inline Words differenceWords(Vec a, Vec b) {
  const Vec plusMinus = _mm_set1_epi16(i16(0xFF01));
  return {_mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), plusMinus), _mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), plusMinus)};
}

inline Words widenBytes(Vec a) {
  const Vec zero = _mm_setzero_si128();
  return {_mm_unpacklo_epi8(a, zero), _mm_unpackhi_epi8(a, zero)};
}

// Stores the words of one register of packed Bytes-wide rows (see loadRows) at rows y.. and sample x.
template <int Bytes, int Height>
inline void storeWordRows(Rows<i16> to, int y, int x, Words words) {
  if constexpr (kRowsPerVec<Bytes, Height> == 1) {
    storeRows < 2 * Bytes<16 ? 2 * Bytes : 16, Height>(to, y, words.low, 2 * x);
    if constexpr (Bytes == 16) store<16>(to[y] + x + 8, words.high);
  } else if constexpr (Bytes == 8) {
    store<16>(to[y], words.low);
    store<16>(to[y + 1], words.high);
  } else {
    storeRows<8, Height>(to, y, words.low);
  }
}

// The sink that writes current - prediction for every packed row of a W x H block and then hands the
// row's current and predicted bytes to also(y, current, prediction).
template <int W, int H, class Also>
inline auto differenceSink(Rows<const u8> current, Rows<i16> differences, Also also) {
  constexpr int kBytes = kChunkBytes<u8, W>;
  static_assert(W <= 16, "one chunk a row, so that the rows come in order");
  return [=, samples = RowWalk<const u8, kBytes, H>{current}](int y, int, Vec prediction) mutable {
    const Vec here = samples.load();
    storeWordRows<kBytes, H>(differences, 0, 0, differenceWords(here, prediction));
    also(y, here, prediction);
    samples.next();
    differences.base = differences[samples.kRows];
  };
}

// a - b of two W x H blocks of bytes, and with WithSad their SAD (at most 16320 for 8x8).
template <int W, int H, bool WithSad = false>
void ownSub_8u16s(const u8* a, i32 aStep, const u8* b, i32 bStep, i16* difference, i32 differenceStep,
                  i32* sad = nullptr) {
  Vec sum = _mm_setzero_si128();
  predictRows<W, H, HalfPel{}, 1, true>(
      Rows<const u8>{b, bStep}, differenceSink<W, H>(Rows<const u8>{a, aStep}, Rows<i16>{difference, differenceStep},
                                                     [&](int, Vec samples, Vec prediction) {
                                                       if constexpr (WithSad)
                                                         sum = _mm_add_epi32(sum, sadBytes(samples, prediction));
                                                     }));
  if constexpr (WithSad) *sad = sumHalves(sum);
}

// The checked 8x8 subtraction with SAD behind its export: a null pointer, the SAD's included, is
// refused before anything is written.
inline PrimStatus ownSubSAD8x8_8u16s(const u8* a, i32 aStep, const u8* b, i32 bStep, i16* difference,
                                     i32 differenceStep, i32* sad) {
  if (anyNull(a, b, difference, sad)) return StatusNullPointer;
  ownSub_8u16s<8, 8, true>(a, aStep, b, bStep, difference, differenceStep, sad);
  return StatusOk;
}

}  // namespace oxavc
