// Forward and inverse quantisation of VC-1 blocks, uniform and non-uniform (SMPTE 421M 8.1.3.8): one
// vector per row of 4 or 8 coefficients. The intra forms keep the DC coefficient as it is.
#include <array>
#include <bit>

#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Division by a step q in 2..62 without a divide: with s the smallest shift for which 2^(s+1) >= q and
// R = ceil(2^(16+s) / q), which lies in 2^15..2^16 - 1, floor(v * R / 2^(16+s)) = floor(v / q) for every
// v in 0..32768 (the error v * (R - 2^(16+s) / q) * q stays below 2^(16+s)).
struct Divisor {
  u16 reciprocal;
  u16 shift;
};
inline constexpr auto kDivisors = [] {
  std::array<Divisor, 63> table{};
  for (int q = 2; q <= 62; ++q) {
    int s = 0;
    while ((2 << s) < q) ++s;
    const u32 scale = u32(1) << (16 + s);
    table[std::size_t(q)] = {u16((scale + u32(q) - 1) / u32(q)), u16(s)};
  }
  return table;
}();

// y = sign(x) * floor(max(0, |x| - h) / q): pabsw gives 32768 for -32768 as an unsigned word, and
// psignw restores the sign (and keeps zero). The uniform rule has h = 0.
template <int W, int H, bool Intra, bool Uniform>
void ownQuant_VC1(i16* block, i32 step, i32 q) {
  const Divisor divisor = kDivisors[std::size_t(q)];
  const Vec reciprocal = _mm_set1_epi16(i16(divisor.reciprocal)), shift = _mm_cvtsi32_si128(divisor.shift);
  const Vec half = _mm_set1_epi16(i16(q >> 1));
  const Rows<i16> rows{block, step};
#pragma GCC unroll 8
  for (int y = 0; y < H; ++y) {
    const Vec x = load<2 * W>(rows[y]);
    Vec magnitude = _mm_abs_epi16(x);
    if constexpr (!Uniform) magnitude = _mm_subs_epu16(magnitude, half);
    Vec level = _mm_sign_epi16(_mm_srl_epi16(_mm_mulhi_epu16(magnitude, reciprocal), shift), x);
    if (Intra && y == 0) level = _mm_insert_epi16(level, _mm_extract_epi16(x, 0), 0);
    store<2 * W>(rows[y], level);
  }
}

// x * q16 wrapped to 16 bits, plus sign(x) * (q16 >> 1) for the non-uniform rule. nonZeroSize comes
// from an OR of the rows (columns) and a mask of the rows that hold a non-zero value; an intra row 0
// always counts, and its DC is tested as computed, before the source DC is put back.
template <int W, int H, bool Intra, bool Uniform>
void ownQuantInv_VC1(const i16* source, i32 sourceStep, i16* destination, i32 destinationStep, i32 q,
                     AreaSize* nonZero) {
  const i16 q16 = wrap16(q);
  const Vec scale = _mm_set1_epi16(q16), half = _mm_set1_epi16(i16(q16 >> 1)), zero = _mm_setzero_si128();
  const Rows<const i16> from{source, sourceStep};
  const Rows<i16> to{destination, destinationStep};
  Vec columns = zero;
  u32 rows = Intra ? 1 : 0;
#pragma GCC unroll 8
  for (int y = 0; y < H; ++y) {
    const Vec x = load<2 * W>(from[y]);
    Vec value = _mm_mullo_epi16(x, scale);
    if constexpr (!Uniform) value = _mm_add_epi16(value, _mm_sign_epi16(half, x));
    columns = _mm_or_si128(columns, value);
    rows |= u32(_mm_movemask_epi8(_mm_cmpeq_epi16(value, zero)) != 0xFFFF) << y;
    if (Intra && y == 0) value = _mm_insert_epi16(value, _mm_extract_epi16(x, 0), 0);
    store<2 * W>(to[y], value);
  }
  // Two mask bits for each lane: the width is half the position past the last one set.
  const u32 columnMask = ~u32(_mm_movemask_epi8(_mm_cmpeq_epi16(columns, zero))) & 0xFFFF;
  nonZero->width = i32(std::bit_width(columnMask) / 2);
  nonZero->height = i32(std::bit_width(rows));
}

// Inter sizes are 4 or 8 in each direction.
constexpr bool interSize(AreaSize size) {
  return (size.width == 4 || size.width == 8) && (size.height == 4 || size.height == 8);
}

// Runs body.template operator()<W, H>() for an inter block size that interSize accepts.
template <class Body>
void withInterSize(AreaSize size, Body&& body) {
  if (size.width == 8) size.height == 8 ? body.template operator()<8, 8>() : body.template operator()<8, 4>();
  else size.height == 8 ? body.template operator()<4, 8>() : body.template operator()<4, 4>();
}

constexpr bool stepAccepted(i32 q) { return q >= 2 && q <= 62; }

template <bool Uniform>
PrimStatus quantIntra(i16* block, i32 step, i32 q) {
  if (anyNull(block)) return StatusNullPointer;
  if (!stepAccepted(q)) return StatusParamOutOfBounds;
  ownQuant_VC1<8, 8, true, Uniform>(block, step, q);
  return StatusOk;
}

template <bool Uniform>
PrimStatus quantInter(i16* block, i32 step, i32 q, AreaSize size) {
  if (anyNull(block)) return StatusNullPointer;
  if (!stepAccepted(q)) return StatusParamOutOfBounds;
  if (!interSize(size)) return StatusSizeNotAllowed;
  withInterSize(size, [&]<int W, int H>() { ownQuant_VC1<W, H, false, Uniform>(block, step, q); });
  return StatusOk;
}

template <bool Uniform>
PrimStatus quantInvIntra(const i16* source, i32 sourceStep, i16* destination, i32 destinationStep, i32 q,
                         AreaSize* nonZero) {
  if (anyNull(source, destination, nonZero)) return StatusNullPointer;
  ownQuantInv_VC1<8, 8, true, Uniform>(source, sourceStep, destination, destinationStep, q, nonZero);
  return StatusOk;
}

template <bool Uniform>
PrimStatus quantInvInter(const i16* source, i32 sourceStep, i16* destination, i32 destinationStep, i32 q, AreaSize size,
                         AreaSize* nonZero) {
  if (anyNull(source, destination, nonZero)) return StatusNullPointer;
  if (!interSize(size)) return StatusSizeNotAllowed;
  withInterSize(size, [&]<int W, int H>() {
    ownQuantInv_VC1<W, H, false, Uniform>(source, sourceStep, destination, destinationStep, q, nonZero);
  });
  return StatusOk;
}

// Each row is read whole before it is written, so in place is the same call.
template <bool Uniform>
PrimStatus quantInvIntraInPlace(i16* block, i32 step, i32 q, AreaSize* nonZero) {
  return quantInvIntra<Uniform>(block, step, block, step, q, nonZero);
}

template <bool Uniform>
PrimStatus quantInvInterInPlace(i16* block, i32 step, i32 q, AreaSize size, AreaSize* nonZero) {
  return quantInvInter<Uniform>(block, step, block, step, q, size, nonZero);
}

}  // namespace

OXAVC_EXPORT(oxaiQuantIntraUniform_VC1_16s_C1IR, quantIntra<true>)
OXAVC_EXPORT(oxaiQuantIntraNonuniform_VC1_16s_C1IR, quantIntra<false>)
OXAVC_EXPORT(oxaiQuantInterUniform_VC1_16s_C1IR, quantInter<true>)
OXAVC_EXPORT(oxaiQuantInterNonuniform_VC1_16s_C1IR, quantInter<false>)
OXAVC_EXPORT(oxaiQuantInvIntraUniform_VC1_16s_C1R, quantInvIntra<true>)
OXAVC_EXPORT(oxaiQuantInvIntraNonuniform_VC1_16s_C1R, quantInvIntra<false>)
OXAVC_EXPORT(oxaiQuantInvInterUniform_VC1_16s_C1R, quantInvInter<true>)
OXAVC_EXPORT(oxaiQuantInvInterNonuniform_VC1_16s_C1R, quantInvInter<false>)
OXAVC_EXPORT(oxaiQuantInvIntraUniform_VC1_16s_C1IR, quantInvIntraInPlace<true>)
OXAVC_EXPORT(oxaiQuantInvIntraNonuniform_VC1_16s_C1IR, quantInvIntraInPlace<false>)
OXAVC_EXPORT(oxaiQuantInvInterUniform_VC1_16s_C1IR, quantInvInterInPlace<true>)
OXAVC_EXPORT(oxaiQuantInvInterNonuniform_VC1_16s_C1IR, quantInvInterInPlace<false>)

}  // namespace oxavc
