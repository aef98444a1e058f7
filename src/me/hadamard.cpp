// Hadamard metrics: the sum of the magnitudes of the unnormalised Walsh-Hadamard coefficients of the
// difference of two blocks, per 4x4 sub-block (SATD) or over one 8x8 block (SAT8x8D).
//
// The transform is separable and its butterfly stages commute, so they may run in any order. Byte
// forms take the first horizontal stage from the bytes themselves (pmaddubsw by +1 +1 and +1 -1) and
// subtract the two blocks after it. The last stage is never computed: for the two values a and b it
// would combine, |a + b| + |a - b| = 2 max(|a|, |b|).
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

inline void butterfly16(Vec& a, Vec& b) {
  const Vec sum = _mm_add_epi16(a, b);
  b = _mm_sub_epi16(a, b);
  a = sum;
}
inline void butterfly32(Vec& a, Vec& b) {
  const Vec sum = _mm_add_epi32(a, b);
  b = _mm_sub_epi32(a, b);
  a = sum;
}

// Adds the folded last stage of the word pairs (2i, 2i + 1) of x, max(|a|, |b|), to both words of
// each pair of sum, which doubles it. The swap is a shuffle, which runs beside the arithmetic.
inline Vec foldWordPairs(Vec sum, Vec x) {
  const Vec magnitude = _mm_abs_epi16(x);
  const Vec swapped = _mm_shuffle_epi8(magnitude, _mm_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13));
  return _mm_add_epi16(sum, _mm_max_epi16(magnitude, swapped));
}

// The sum of the words of sum, read as unsigned: a word gathers at most 32 maxima of 2040 or 8 of 8160.
inline i32 sumWords(Vec sum) {
  return sumI32(_mm_add_epi32(_mm_and_si128(sum, _mm_set1_epi32(0xFFFF)), _mm_srli_epi32(sum, 16)));
}

// The horizontal first stage: the pair sums of the bytes of a register, then their pair differences.
struct FirstStage {
  Vec sums, differences;
};
inline FirstStage firstStage(Vec source, Vec reference) {
  // pmaddubsw multiplies the unsigned bytes by signed ones: +1 +1, and +1 -1 as the word 0xFF01.
  const Vec plus = _mm_set1_epi8(1), minus = _mm_set1_epi16(i16(0xFF01));
  return {_mm_sub_epi16(_mm_maddubs_epi16(source, plus), _mm_maddubs_epi16(reference, plus)),
          _mm_sub_epi16(_mm_maddubs_epi16(source, minus), _mm_maddubs_epi16(reference, minus))};
}

// Four rows of 4x4 sub-blocks side by side, up to four of them (16 bytes a register): the vertical
// stages on whole registers, then the horizontal second stage folded.
inline Vec satdQuad(Vec sum, const Vec (&source)[4], const Vec (&reference)[4]) {
  Vec s[4], d[4];
  for (int y = 0; y < 4; ++y) {
    const FirstStage first = firstStage(source[y], reference[y]);
    s[y] = first.sums, d[y] = first.differences;
  }
  butterfly16(s[0], s[1]), butterfly16(s[2], s[3]), butterfly16(d[0], d[1]), butterfly16(d[2], d[3]);
  butterfly16(s[0], s[2]), butterfly16(s[1], s[3]), butterfly16(d[0], d[2]), butterfly16(d[1], d[3]);
  for (int y = 0; y < 4; ++y) sum = foldWordPairs(foldWordPairs(sum, s[y]), d[y]);
  return sum;
}

// Rows y and y + 4 of an 8-wide block in one register.
inline Vec rowsFourApart(Rows<const u8> rows, int y) {
  return _mm_castpd_si128(
      _mm_loadh_pd(_mm_castsi128_pd(load<8>(rows[y])), reinterpret_cast<const double*>(rows[y + 4])));
}

// Blocks 8 or 16 wide. An 8-wide block of 8 rows or more packs rows y and y + 4 in a register; an 8x4
// block leaves the upper half of each register empty, which adds nothing.
template <int W, int H>
void ownSATD(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* result) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  constexpr int kRowsPerQuad = W == 8 && H >= 8 ? 8 : 4;
  Vec sum = _mm_setzero_si128();
#pragma GCC unroll 4
  for (int band = 0; band < H; band += kRowsPerQuad) {
    Vec s[4], r[4];
    for (int y = 0; y < 4; ++y) {
      if constexpr (W == 16) {
        s[y] = load<16>(source[band + y]), r[y] = load<16>(reference[band + y]);
      } else if constexpr (kRowsPerQuad == 8) {
        s[y] = rowsFourApart(Rows<const u8>{source[band], srcStep}, y);
        r[y] = rowsFourApart(Rows<const u8>{reference[band], refStep}, y);
      } else {
        s[y] = load<8>(source[band + y]), r[y] = load<8>(reference[band + y]);
      }
    }
    sum = satdQuad(sum, s, r);
  }
  *result = sumWords(sum);
}

// Blocks 4 wide: two rows to a register, each 4-byte row spread to (x0 x1 x0 x1 x2 x3 x2 x3), so that
// one pmaddubsw gives the whole first stage. Rows (0, 1) against (2, 3) is then a stage on whole
// registers; the second horizontal stage swaps dwords, and the stage of row 0 against row 1, between
// the register's halves, is folded: both halves hold the same maxima, which doubles them for free.
template <int H>
void ownSATD4(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* result) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  const Vec pattern = _mm_setr_epi8(1, 1, 1, -1, 1, 1, 1, -1, 1, 1, 1, -1, 1, 1, 1, -1);
  const Vec secondSigns = _mm_setr_epi16(1, 1, -1, -1, 1, 1, -1, -1);
  const auto firstStage4 = [&](int y) {
    const Vec s = loadRows<4, 4>(source, y), r = loadRows<4, 4>(reference, y);
    return _mm_sub_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi16(s, s), pattern),
                         _mm_maddubs_epi16(_mm_unpacklo_epi16(r, r), pattern));
  };
  Vec sum = _mm_setzero_si128();
  for (int band = 0; band < H; band += 4) {
    Vec x[2] = {firstStage4(band), firstStage4(band + 2)};
    butterfly16(x[0], x[1]);
    for (Vec& v : x) {
      v = _mm_add_epi16(_mm_shuffle_epi32(v, 0xB1), _mm_sign_epi16(v, secondSigns));
      const Vec magnitude = _mm_abs_epi16(v);
      sum = _mm_add_epi16(sum, _mm_max_epi16(magnitude, _mm_shuffle_epi32(magnitude, 0x4E)));
    }
  }
  // At most 4 maxima of 2040 a word.
  *result = sumI32(_mm_madd_epi16(sum, _mm_set1_epi16(1)));
}

// SAT8x8D, bytes: each row, doubled into both halves, gives by one pmaddubsw the pair sums (low half)
// and pair differences (high half). The three vertical stages run on whole registers; of the two
// horizontal ones left, the dword swap is computed and the word-pair stage folded.
void ownSAT8x8D_8u(const u8* src, i32 srcStep, const u8* ref, i32 refStep, i32* result) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  const Vec pattern = _mm_setr_epi8(1, 1, 1, 1, 1, 1, 1, 1, 1, -1, 1, -1, 1, -1, 1, -1);
  const Vec thirdSigns = _mm_setr_epi16(1, 1, -1, -1, 1, 1, -1, -1);
  const auto doubled = [](const u8* row) {
    return _mm_castpd_si128(_mm_loaddup_pd(reinterpret_cast<const double*>(row)));
  };
  Vec x[8];
  for (int y = 0; y < 8; ++y)
    x[y] = _mm_sub_epi16(_mm_maddubs_epi16(doubled(source[y]), pattern),
                         _mm_maddubs_epi16(doubled(reference[y]), pattern));
  for (int bit = 1; bit < 8; bit *= 2)
    for (int y = 0; y < 8; ++y)
      if (!(y & bit)) butterfly16(x[y], x[y + bit]);
  Vec sum = _mm_setzero_si128();
  for (Vec& v : x) sum = foldWordPairs(sum, _mm_add_epi16(_mm_shuffle_epi32(v, 0xB1), _mm_sign_epi16(v, thirdSigns)));
  *result = sumWords(sum);
}

// Runs the butterflies of all three stages across eight registers.
template <class Butterfly>
inline void allStages(Vec (&v)[8], Butterfly butterfly) {
  for (int bit = 1; bit < 8; bit *= 2)
    for (int y = 0; y < 8; ++y)
      if (!(y & bit)) butterfly(v[y], v[y + bit]);
}

// The 8x8 transform of 16-bit differences in 32-bit lanes, where nothing can overflow (64 * 32768 is
// 2^21): each row's columns 0-3 and 4-7 sign-extended, the vertical stages, a transpose by 4x4
// quarters, and the same stages again on the columns.
[[gnu::noinline]] i32 ownSAT8x8D_32(Rows<const u16> source, Rows<const u16> reference) {
  const auto wide = [](Vec& a, Vec& b) { butterfly32(a, b); };
  Vec low[8], high[8];
  for (int y = 0; y < 8; ++y) {
    const Vec d = _mm_sub_epi16(load<16>(source[y]), load<16>(reference[y]));
    low[y] = _mm_srai_epi32(_mm_unpacklo_epi16(d, d), 16);
    high[y] = _mm_srai_epi32(_mm_unpackhi_epi16(d, d), 16);
  }
  allStages(low, wide);
  allStages(high, wide);
  for (int y = 0; y < 8; y += 4) {
    transpose4x4_32(low[y], low[y + 1], low[y + 2], low[y + 3]);
    transpose4x4_32(high[y], high[y + 1], high[y + 2], high[y + 3]);
  }
  Vec top[8], bottom[8];  // columns 0-7 of rows 0-3 and of rows 4-7
  for (int k = 0; k < 4; ++k) {
    top[k] = low[k], top[k + 4] = high[k];
    bottom[k] = low[k + 4], bottom[k + 4] = high[k + 4];
  }
  allStages(top, wide);
  allStages(bottom, wide);
  Vec sum = _mm_setzero_si128();
  for (int k = 0; k < 8; ++k) sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_abs_epi32(top[k]), _mm_abs_epi32(bottom[k])));
  return sumI32(sum);
}

// SAT8x8D, 16-bit samples: the differences wrap to signed 16 bits. Where every one lies within
// -1023..1023, as for samples of up to 10 bits, five stages stay within 32 * 1023 and the transform
// runs in words: vertical stages, a transpose, two more stages and the folded last. Otherwise it runs
// in 32-bit lanes.
void ownSAT8x8D_16u(const u16* src, i32 srcStep, const u16* ref, i32 refStep, i32* result) {
  const Rows<const u16> source{src, srcStep}, reference{ref, refStep};
  Vec d[8];
  Vec magnitudes = _mm_setzero_si128();  // or-ed: a bit above bit 9 shows a magnitude above 1023
  // The differences are kept as computed, which the compiler would otherwise fold into the butterflies
  // as longer sums of samples.
  for (int y = 0; y < 8; ++y) {
    d[y] = inRegister(_mm_sub_epi16(load<16>(source[y]), load<16>(reference[y])));
    magnitudes = _mm_or_si128(magnitudes, _mm_abs_epi16(d[y]));
  }
  if (!allBelow<10>(magnitudes)) [[unlikely]] {
    *result = ownSAT8x8D_32(source, reference);
    return;
  }
  allStages(d, [](Vec& a, Vec& b) { butterfly16(a, b); });
  transpose8x8_16(d);
  butterfly16(d[0], d[1]), butterfly16(d[2], d[3]), butterfly16(d[4], d[5]), butterfly16(d[6], d[7]);
  butterfly16(d[0], d[2]), butterfly16(d[1], d[3]), butterfly16(d[4], d[6]), butterfly16(d[5], d[7]);
  Vec sum = _mm_setzero_si128();
  for (int y = 0; y < 4; ++y) {
    const Vec most = _mm_max_epi16(_mm_abs_epi16(d[y]), _mm_abs_epi16(d[y + 4]));
    sum = _mm_add_epi32(sum, _mm_madd_epi16(most, _mm_set1_epi16(1)));
  }
  *result = 2 * sumI32(sum);
}

template <class Sample, void (*Kernel)(const Sample*, i32, const Sample*, i32, i32*)>
[[gnu::flatten]] PrimStatus hadamard(const Sample* src, i32 srcStep, const Sample* ref, i32 refStep, i32* result) {
  if (anyNull(src, ref, result)) return StatusNullPointer;
  Kernel(src, srcStep, ref, refStep, result);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiSATD4x4_8u32s_C1R, (hadamard<u8, ownSATD4<4>>))
OXAVC_EXPORT(oxaiSATD4x8_8u32s_C1R, (hadamard<u8, ownSATD4<8>>))
OXAVC_EXPORT(oxaiSATD8x4_8u32s_C1R, (hadamard<u8, ownSATD<8, 4>>))
OXAVC_EXPORT(oxaiSATD8x8_8u32s_C1R, (hadamard<u8, ownSATD<8, 8>>))
OXAVC_EXPORT(oxaiSATD16x8_8u32s_C1R, (hadamard<u8, ownSATD<16, 8>>))
OXAVC_EXPORT(oxaiSATD8x16_8u32s_C1R, (hadamard<u8, ownSATD<8, 16>>))
OXAVC_EXPORT(oxaiSATD16x16_8u32s_C1R, (hadamard<u8, ownSATD<16, 16>>))
OXAVC_EXPORT(oxaiSAT8x8D_8u32s_C1R, (hadamard<u8, ownSAT8x8D_8u>))
OXAVC_EXPORT(oxaiSAT8x8D_16u32s_C1R, (hadamard<u16, ownSAT8x8D_16u>))

}  // namespace oxavc
