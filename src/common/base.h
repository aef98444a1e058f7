// The library's vocabulary of plain types and argument checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "oxavc/types.h"

namespace oxavc {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

// True when any of the pointers is null; the checks of every export start here.
template <class... Pointer>
constexpr bool anyNull(const Pointer*... pointers) {
  return ((pointers == nullptr) || ...);
}

// A plane seen as rows: row y starts at base + y * step bytes, for any sign of the step. The step is
// in bytes whatever the sample type, since callers may pass odd steps for 16-bit data.
template <class Sample>
struct Rows {
  Sample* base;
  i32 step;

  Sample* operator[](std::ptrdiff_t y) const {
    using Byte = std::conditional_t<std::is_const_v<Sample>, const char, char>;
    return reinterpret_cast<Sample*>(reinterpret_cast<Byte*>(base) + y * step);
  }
};
template <class Sample>
Rows(Sample*, i32) -> Rows<Sample>;

// Keeps a pointer as computed: the compiler would otherwise form it again from its parts in each
// access of a loop, an addition on the loop's chain.
template <class T>
inline T* asComputed(T* pointer) {
  asm("" : "+r"(pointer));
  return pointer;
}

// Wrapping arithmetic, spelled out: the standards' 16-bit conventions are modular, and signed
// overflow is never left to the compiler.
constexpr i16 wrap16(i32 value) { return i16(u16(u32(value))); }
constexpr i32 wrapAdd32(i32 a, i32 b) { return i32(u32(a) + u32(b)); }
constexpr i32 wrapSub32(i32 a, i32 b) { return i32(u32(a) - u32(b)); }
constexpr i32 wrapMul32(i32 a, i32 b) { return i32(u32(a) * u32(b)); }

template <class T>
constexpr T clampTo(T value, T low, T high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace oxavc
