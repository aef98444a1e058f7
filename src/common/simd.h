// SSSE3 vocabulary: exact-width loads and stores, packed rows, horizontal sums, absolute
// differences and selects. Kernels read as their arithmetic with these words.
#pragma once

#include <tmmintrin.h>

#include <cstring>

#include "common/base.h"

namespace oxavc {

using Vec = __m128i;

// Loads exactly Bytes bytes (1, 2, 4, 8 or 16) into the low end of a register, the rest zero. No wide
// load runs past the end of a row: at a picture's edge the next byte may not exist.
template <int Bytes>
inline Vec load(const void* from) {
  static_assert(Bytes == 1 || Bytes == 2 || Bytes == 4 || Bytes == 8 || Bytes == 16);
  if constexpr (Bytes == 1) {
    return _mm_cvtsi32_si128(*static_cast<const u8*>(from));
  } else if constexpr (Bytes == 16) {
    return _mm_loadu_si128(static_cast<const Vec*>(from));
  } else if constexpr (Bytes == 8) {
    return _mm_loadl_epi64(static_cast<const Vec*>(from));
  } else if constexpr (Bytes == 4) {
    i32 word;
    std::memcpy(&word, from, 4);
    return _mm_cvtsi32_si128(word);
  } else {
    u16 half;
    std::memcpy(&half, from, 2);
    return _mm_cvtsi32_si128(half);
  }
}

// Stores the low Bytes bytes of a register, and nothing else.
template <int Bytes>
inline void store(void* to, Vec value) {
  static_assert(Bytes == 1 || Bytes == 2 || Bytes == 4 || Bytes == 8 || Bytes == 16);
  if constexpr (Bytes == 1) {
    *static_cast<u8*>(to) = u8(_mm_cvtsi128_si32(value));
  } else if constexpr (Bytes == 16) {
    _mm_storeu_si128(static_cast<Vec*>(to), value);
  } else if constexpr (Bytes == 8) {
    _mm_storel_epi64(static_cast<Vec*>(to), value);
  } else if constexpr (Bytes == 4) {
    const i32 word = _mm_cvtsi128_si32(value);
    std::memcpy(to, &word, 4);
  } else {
    const u16 half = u16(_mm_cvtsi128_si32(value));
    std::memcpy(to, &half, 2);
  }
}

// A register holds two rows of 8, 4 or 2 bytes ("packed rows"): the rows of a 4-wide block fill its low
// half, where one psadbw sums them; packing four would cost more shuffles than it saves.
template <int Bytes, int Height = 16>
inline constexpr int kRowsPerVec = Bytes == 16 || Height == 1 ? 1 : 2;

// Loads the packed rows y, y + 1, ... of a plane, each exactly Bytes wide. Aligned says that the
// plane's pointer and step are multiples of 16, so that a 16-byte row can be an instruction's operand.
template <int Bytes, int Height = 16, bool Aligned = false, class Sample>
inline Vec loadRows(Rows<Sample> rows, int y, std::ptrdiff_t offset = 0) {
  const auto at = [&](int k) { return reinterpret_cast<const u8*>(rows[y + k]) + offset; };
  constexpr int kRows = kRowsPerVec<Bytes, Height>;
  if constexpr (kRows == 1 && Bytes == 16 && Aligned) {
    return _mm_load_si128(reinterpret_cast<const Vec*>(at(0)));
  } else if constexpr (kRows == 1) {
    return load<Bytes>(at(0));
  } else if constexpr (Bytes == 8) {
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(load<8>(at(0))), reinterpret_cast<const double*>(at(1))));
  } else if constexpr (Bytes == 4) {
    return _mm_unpacklo_epi32(load<4>(at(0)), load<4>(at(1)));
  } else if constexpr (Bytes == 2) {
    return _mm_unpacklo_epi16(load<2>(at(0)), load<2>(at(1)));
  } else {
    static_assert(Bytes == 16, "rows of 2, 4, 8 or 16 bytes");
  }
}

// Stores packed rows y, y + 1, ...; the inverse of loadRows.
template <int Bytes, int Height = 16, class Sample>
inline void storeRows(Rows<Sample> rows, int y, Vec value, std::ptrdiff_t offset = 0) {
  constexpr int kRows = kRowsPerVec<Bytes, Height>;
  const auto at = [&](int k) { return reinterpret_cast<u8*>(rows[y + k]) + offset; };
  store<Bytes>(at(0), value);
  if constexpr (kRows == 2 && Bytes == 8) _mm_storeh_pd(reinterpret_cast<double*>(at(1)), _mm_castsi128_pd(value));
  else if constexpr (kRows == 2) store<Bytes>(at(1), _mm_srli_si128(value, Bytes));
}

// Sum of absolute differences of bytes, one partial sum in each 64-bit half.
inline Vec sadBytes(Vec a, Vec b) { return _mm_sad_epu8(a, b); }

// Keeps a value in a register: the compiler would otherwise load it again for every instruction that
// can take it from memory.
inline Vec inRegister(Vec value) {
  asm("" : "+x"(value));
  return value;
}

// |a - b| of unsigned bytes and unsigned words.
inline Vec absDiffU8(Vec a, Vec b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }
inline Vec absDiffU16(Vec a, Vec b) { return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a)); }

inline bool allZero(Vec v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF; }

// Whether every unsigned 16-bit lane lies below 2^Bits: one at or above it reaches bit 15 with
// 2^15 - 2^Bits added, saturating.
template <int Bits>
inline bool allBelow(Vec lanes) {
  static_assert(Bits >= 0 && Bits < 16);
  return !(_mm_movemask_epi8(_mm_adds_epu16(lanes, _mm_set1_epi16(i16(0x8000 - (1 << Bits))))) & 0xaaaa);
}

// Horizontal sums.
inline i32 sumHalves(Vec twoSums) { return _mm_cvtsi128_si32(_mm_add_epi32(twoSums, _mm_srli_si128(twoSums, 8))); }
inline i32 sumI32(Vec fourSums) {
  const Vec two = _mm_add_epi32(fourSums, _mm_srli_si128(fourSums, 8));
  return _mm_cvtsi128_si32(_mm_add_epi32(two, _mm_srli_si128(two, 4)));
}
// Eight unsigned 16-bit lanes: pmaddwd is signed, so the words are biased by -32768 and the bias is
// added back.
inline i32 sumU16(Vec eight) {
  return sumI32(_mm_madd_epi16(_mm_xor_si128(eight, _mm_set1_epi16(i16(-32768))), _mm_set1_epi16(1))) + 8 * 32768;
}

// Transposes: rows in, columns out.
// Four rows of four 32-bit lanes.
inline void transpose4x4_32(Vec& r0, Vec& r1, Vec& r2, Vec& r3) {
  const Vec a = _mm_unpacklo_epi32(r0, r1), b = _mm_unpackhi_epi32(r0, r1);
  const Vec c = _mm_unpacklo_epi32(r2, r3), d = _mm_unpackhi_epi32(r2, r3);
  r0 = _mm_unpacklo_epi64(a, c), r1 = _mm_unpackhi_epi64(a, c);
  r2 = _mm_unpacklo_epi64(b, d), r3 = _mm_unpackhi_epi64(b, d);
}

// Eight rows of eight 16-bit lanes.
inline void transpose8x8_16(Vec (&r)[8]) {
  Vec a[8], b[8];
  for (int k = 0; k < 4; ++k) {
    a[2 * k] = _mm_unpacklo_epi16(r[2 * k], r[2 * k + 1]);
    a[2 * k + 1] = _mm_unpackhi_epi16(r[2 * k], r[2 * k + 1]);
  }
  for (int k = 0; k < 2; ++k)
    for (int h = 0; h < 2; ++h) {
      b[4 * k + 2 * h] = _mm_unpacklo_epi32(a[4 * k + h], a[4 * k + h + 2]);
      b[4 * k + 2 * h + 1] = _mm_unpackhi_epi32(a[4 * k + h], a[4 * k + h + 2]);
    }
  for (int k = 0; k < 4; ++k) {
    r[2 * k] = _mm_unpacklo_epi64(b[k], b[k + 4]);
    r[2 * k + 1] = _mm_unpackhi_epi64(b[k], b[k + 4]);
  }
}

// Bitwise select: where mask bits are set take a, else b.
inline Vec select(Vec mask, Vec a, Vec b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

// True where a plane's pointer and step allow aligned 16-byte rows.
template <class Sample>
inline bool aligned16(Rows<Sample> rows) {
  return ((reinterpret_cast<std::uintptr_t>(rows.base) | std::uintptr_t(rows.step)) & 15) == 0;
}

// Two 16-bit multipliers as one 32-bit lane, the low one first: the operand of pmaddwd on pairs.
constexpr i32 pairOf16(i32 low, i32 high) { return i32(u32(u16(low)) | u32(u16(high)) << 16); }
// Two byte multipliers as one 16-bit lane, the first one low: the signed operand of pmaddubsw.
constexpr i16 pairOf8(i32 first, i32 second) { return i16(u16(u8(first)) | u16(u8(second)) << 8); }

inline Vec allOnes() {
  const Vec any = _mm_setzero_si128();
  return _mm_cmpeq_epi32(any, any);
}

}  // namespace oxavc
