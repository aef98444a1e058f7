// The quantiser core of H.263 and of the MPEG-4 H.263 method: division by 2 QP as a multiplication by
// a 16-bit reciprocal.
#pragma once

#include <array>

#include "common/simd.h"

namespace oxavc {

// floor(65536 / (2 QP)) + 1 for QP 1..31; entry 0 is unused.
inline constexpr std::array<u16, 32> kQuantRecipTable = [] {
  std::array<u16, 32> table{};
  for (int qp = 1; qp < 32; ++qp) table[std::size_t(qp)] = u16(65536 / (2 * qp) + 1);
  return table;
}();

// How one quantiser forms the magnitude it divides: less a dead zone, plus a rounding offset.
struct QuantRule {
  i16 deadZone;
  i16 offset;
  i16 limit;  // the largest level magnitude
};

// Quantises the 64 coefficients and returns how many of them are non-zero. The magnitude of -32768 is
// 32768 as an unsigned lane; with Rounding, the sum with the offset saturates at 32767.
template <bool Rounding>
inline i32 quantiseBlock(i16* block, i32 QP, QuantRule rule) {
  // At QP 1 the reciprocal 32768 halves: trunc(c / 2).
  const Vec reciprocal = _mm_set1_epi16(i16(QP == 1 ? 32768 : kQuantRecipTable[QP]));
  const Vec deadZone = _mm_set1_epi16(rule.deadZone), offset = _mm_set1_epi16(rule.offset);
  const Vec limit = _mm_set1_epi16(rule.limit), top = _mm_set1_epi16(32767);
  // Magnitudes of two groups pack into bytes without losing a non-zero; the zero bytes count down.
  Vec zeros{}, magnitudes[2];
  for (int i = 0; i < 64; i += 8) {
    const Vec c = load<16>(block + i);
    Vec t = _mm_subs_epu16(_mm_abs_epi16(c), deadZone);
    if constexpr (Rounding) {
      t = _mm_adds_epu16(t, offset);
      t = _mm_subs_epu16(t, _mm_subs_epu16(t, top));
    }
    const Vec magnitude = _mm_min_epi16(_mm_mulhi_epu16(t, reciprocal), limit);
    magnitudes[i / 8 % 2] = magnitude;
    if (i / 8 % 2) zeros = _mm_sub_epi8(zeros, _mm_cmpeq_epi8(_mm_packus_epi16(magnitudes[0], magnitudes[1]), Vec{}));
    store<16>(block + i, _mm_sign_epi16(magnitude, c));
  }
  return 64 - sumHalves(sadBytes(zeros, Vec{}));
}

}  // namespace oxavc
