// The lane arithmetic of the fixed filter kernels. Every kernel body is written once over a lane
// width: Lanes<4> is a 16-byte vector of four 32-bit lanes, Lanes<1> a single element, and
// forElements runs a body four elements at a time and then one at a time, so that a row of any length
// is read and written exactly and the last elements take the same arithmetic as the others.
//
// 32-bit lanes hold every sum of these filters exactly. A result reaches its narrow type through an
// explicit clamp, a kept low half (the 16-bit wrap-around the kernels define) or, for floating-point
// rows, nothing at all: every operation is one single-precision step in the caller's rounding mode.
#pragma once

#include <tmmintrin.h>

#include <cstring>
#include <type_traits>

#include "common/base.h"

namespace oxavc::lanes {

using I32x4 = i32 __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));

template <class T>
inline constexpr bool kFloat = std::is_same_v<T, float>;

// Four elements of T in one vector.
template <class T>
struct Packed4 {
  typedef T type __attribute__((vector_size(4 * sizeof(T))));
};

template <int W>
struct Lanes;

template <>
struct Lanes<4> {
  using Int = I32x4;
  using Float = F32x4;
  template <class T>
  using Of = std::conditional_t<kFloat<T>, Float, Int>;
  template <class T>
  using Packed = typename Packed4<T>::type;

  // Four elements at p, widened (8-bit and 16-bit samples by their own sign).
  template <class T>
  static Of<T> load(const T* p) {
    Packed<T> v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, Of<T>);
  }
  // Four elements at p: the low bits of each lane (callers clamp first where the type asks for it).
  template <class T, class V>
  static void store(T* p, V v) {
    const Packed<T> packed = __builtin_convertvector(v, Packed<T>);
    std::memcpy(p, &packed, sizeof packed);
  }
  static Int splat(i32 v) { return Int{} + v; }
  static Float splat(float v) { return Float{} + v; }
  static Float toFloat(Int v) { return __builtin_convertvector(v, Float); }
  // Rounded by the current rounding mode.
  static Int roundToInt(Float v) { return Int(_mm_cvtps_epi32(__m128(v))); }
  static Int select(Int mask, Int a, Int b) { return (mask & a) | (~mask & b); }
  // Bit by bit, so that no floating-point value passes through an arithmetic operation.
  static Float select(Int mask, Float a, Float b) { return Float(select(mask, Int(a), Int(b))); }
  static Int min(Int a, Int b) { return select(a < b, a, b); }
  static Int max(Int a, Int b) { return select(a > b, a, b); }
  // Lanes of element i .. i + 3 that are the fourth channel of a four-channel pixel (i is a multiple
  // of 4 wherever alpha is kept).
  static Int alphaMask(i32) { return Int{0, 0, 0, -1}; }
  // floor(v * m / 2^32) for lanes v in 0..2^32 - 1 and a multiplier m below 2^32.
  static Int mulHigh(Int v, u32 m) {
    const __m128i mm = _mm_set1_epi32(i32(m));
    const __m128i even = _mm_srli_epi64(_mm_mul_epu32(__m128i(v), mm), 32);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(__m128i(v), 32), mm);
    return Int(_mm_or_si128(even, _mm_and_si128(odd, _mm_set_epi32(-1, 0, -1, 0))));
  }
};

template <>
struct Lanes<1> {
  using Int = i32;
  using Float = float;
  template <class T>
  using Of = std::conditional_t<kFloat<T>, Float, Int>;

  template <class T>
  static Of<T> load(const T* p) {
    return Of<T>(*p);
  }
  template <class T, class V>
  static void store(T* p, V v) {
    if constexpr (kFloat<T>) *p = v;
    else *p = T(u32(v));
  }
  static Int splat(i32 v) { return v; }
  static Float splat(float v) { return v; }
  static Float toFloat(Int v) { return float(v); }
  static Int roundToInt(Float v) { return _mm_cvtss_si32(_mm_set_ss(v)); }
  static Int select(Int mask, Int a, Int b) { return mask ? a : b; }
  static Float select(Int mask, Float a, Float b) { return mask ? a : b; }
  static Int min(Int a, Int b) { return a < b ? a : b; }
  static Int max(Int a, Int b) { return a > b ? a : b; }
  static Int alphaMask(i32 i) { return i % 4 == 3 ? -1 : 0; }
  static Int mulHigh(Int v, u32 m) { return Int((u64(u32(v)) * m) >> 32); }
};

// body(Lanes<W>{}, i) for i = 0, 4, 8, ... while four elements remain, then one at a time up to n.
template <class Body>
inline void forElements(i32 n, Body&& body) {
  i32 i = 0;
  for (; i + 4 <= n; i += 4) body(Lanes<4>{}, i);
  for (; i < n; ++i) body(Lanes<1>{}, i);
}

// The value range of a sample type.
template <class T>
inline constexpr i32 kLowest = std::is_signed_v<T> ? i32(-(1 << (8 * sizeof(T) - 1))) : 0;
template <class T>
inline constexpr i32 kHighest = std::is_signed_v<T> ? i32((1 << (8 * sizeof(T) - 1)) - 1)
                                                    : i32((u32(1) << (8 * sizeof(T))) - 1);

template <class L, class V>
V clampLanes(V v, i32 low, i32 high) {
  return L::min(L::max(v, L::splat(low)), L::splat(high));
}

// v / 2^k rounded to nearest, a half to the even value, for any sign: (v + 2^(k-1) - 1 + bit k) >> k.
template <int K, class V>
V roundHalfEvenShift(V v) {
  return (v + ((1 << (K - 1)) - 1) + ((v >> K) & 1)) >> K;
}

// floor((v + D / 2) / D), the quotient rounded to nearest, for 0 <= v <= 65535 * D and D up to 571:
// (v + ceil(D / 2)) * floor(2^32 / D) / 2^32.
template <int D, class L, class V>
V roundedQuotient(V v) {
  return L::mulHigh(v + (D + 1) / 2, u32((u64(1) << 32) / D));
}

}  // namespace oxavc::lanes
