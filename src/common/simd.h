// SSSE3 vocabulary: exact-width loads and stores, packed rows, horizontal sums, absolute
// differences and selects. Kernels read as their arithmetic with these words.
#pragma once

#include <tmmintrin.h>

#include <cstring>

#include "common/base.h"

namespace oxavc {

using Vec = __m128i;

// Loads exactly Bytes bytes (2, 4, 8 or 16) into the low end of a register, the rest zero. No wide
// load runs past the end of a row: at a picture's edge the next byte may not exist.
template <int Bytes>
inline Vec load(const void* from) {
  static_assert(Bytes == 2 || Bytes == 4 || Bytes == 8 || Bytes == 16);
  if constexpr (Bytes == 16) {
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
  static_assert(Bytes == 2 || Bytes == 4 || Bytes == 8 || Bytes == 16);
  if constexpr (Bytes == 16) {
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

// A register holds 16 / Bytes rows of Bytes bytes each (at most Height of them): "packed rows".
// Narrow blocks fill a register with two 8-byte or four 4-byte rows.
template <int Bytes, int Height = 16>
inline constexpr int kRowsPerVec = (16 / Bytes < Height) ? 16 / Bytes : Height;

// Loads the packed rows y, y + 1, ... of a plane, each exactly Bytes wide.
template <int Bytes, int Height = 16, class Sample>
inline Vec loadRows(Rows<Sample> rows, int y, std::ptrdiff_t offset = 0) {
  const auto at = [&](int k) { return reinterpret_cast<const u8*>(rows[y + k]) + offset; };
  constexpr int kRows = kRowsPerVec<Bytes, Height>;
  if constexpr (kRows == 1) {
    return load<Bytes>(at(0));
  } else if constexpr (Bytes == 8) {
    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(load<8>(at(0))), reinterpret_cast<const double*>(at(1))));
  } else if constexpr (Bytes == 4 && kRows == 2) {
    return _mm_unpacklo_epi32(load<4>(at(0)), load<4>(at(1)));
  } else if constexpr (Bytes == 4) {
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(load<4>(at(0)), load<4>(at(1))),
                              _mm_unpacklo_epi32(load<4>(at(2)), load<4>(at(3))));
  } else {
    static_assert(Bytes == 16, "rows of 4, 8 or 16 bytes");
  }
}

// Stores packed rows y, y + 1, ...; the inverse of loadRows.
template <int Bytes, int Height = 16, class Sample>
inline void storeRows(Rows<Sample> rows, int y, Vec value, std::ptrdiff_t offset = 0) {
  constexpr int kRows = kRowsPerVec<Bytes, Height>;
  for (int k = 0; k < kRows; ++k) {
    store<Bytes>(reinterpret_cast<u8*>(rows[y + k]) + offset, value);
    value = _mm_srli_si128(value, Bytes % 16);
  }
}

// Sum of absolute differences of bytes, one partial sum in each 64-bit half.
inline Vec sadBytes(Vec a, Vec b) { return _mm_sad_epu8(a, b); }

// |a - b| of unsigned bytes and unsigned words.
inline Vec absDiffU8(Vec a, Vec b) { return _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)); }
inline Vec absDiffU16(Vec a, Vec b) { return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a)); }

// Horizontal sums.
inline i32 sumHalves(Vec twoSums) { return _mm_cvtsi128_si32(_mm_add_epi32(twoSums, _mm_srli_si128(twoSums, 8))); }
inline i32 sumI32(Vec fourSums) {
  const Vec two = _mm_add_epi32(fourSums, _mm_srli_si128(fourSums, 8));
  return _mm_cvtsi128_si32(_mm_add_epi32(two, _mm_srli_si128(two, 4)));
}

// Bitwise select: where mask bits are set take a, else b.
inline Vec select(Vec mask, Vec a, Vec b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

inline Vec allOnes() {
  const Vec any = _mm_setzero_si128();
  return _mm_cmpeq_epi32(any, any);
}

}  // namespace oxavc
