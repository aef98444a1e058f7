// SAD strips: one source block against the reference blocks at N' consecutive whole-sample positions
// of a band of rows, and the first least SAD of a strip.
//
// Every kernel reads each reference row exactly over the strip's N' + W - 1 bytes, with unaligned
// loads: on the processors this library serves, a load that crosses a line costs less than the byte
// joins that would assemble it from aligned chunks, and the sums are the same on every route.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Eight psadbw results, sum k in the low word of each 64-bit half, become eight 16-bit lanes: lanes
// 0-3 hold the low halves of sums 0-3 and lanes 4-7 their high halves; likewise `upper` for sums 4-7.
inline void gatherSums(const Vec (&sums)[8], Vec& lower, Vec& upper) {
  lower = _mm_or_si128(_mm_or_si128(sums[0], _mm_slli_si128(sums[1], 2)),
                       _mm_or_si128(_mm_slli_si128(sums[2], 4), _mm_slli_si128(sums[3], 6)));
  upper = _mm_or_si128(_mm_or_si128(sums[4], _mm_slli_si128(sums[5], 2)),
                       _mm_or_si128(_mm_slli_si128(sums[6], 4), _mm_slli_si128(sums[7], 6)));
}

// Eight positions whose sums stand in both halves of each psadbw result: the halves are added. No
// half exceeds 32640 and no sum 65280, so 16-bit lanes hold them exactly.
inline Vec foldHalves(const Vec (&sums)[8]) {
  Vec lower, upper;
  gatherSums(sums, lower, upper);
  return _mm_add_epi16(_mm_unpacklo_epi64(lower, upper), _mm_unpackhi_epi64(lower, upper));
}

// 16x16: one psadbw per row and position; the source row is loaded once for eight positions.
void ownSADxN16(const u8* src, i32 srcStep, const u8* ref, i32 refStep, u16* dst, i32 count) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  for (i32 base = 0; base < count; base += 8) {
    Vec sums[8] = {};
#pragma GCC unroll 4
    for (int y = 0; y < 16; ++y) {
      const Vec s = load<16>(source[y]);
      const u8* const row = reference[y] + base;
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) sums[k] = _mm_add_epi64(sums[k], sadBytes(load<16>(row + k), s));
    }
    store<16>(dst + base, foldHalves(sums));
  }
}

// 8x8: the source row stands in both halves, so a 16-byte load at position k measures positions k
// and k + 8 at once. A last group of eight (N' / 8 odd) packs two rows into a register instead, so
// that no load runs past the strip.
void ownSADxN8(const u8* src, i32 srcStep, const u8* ref, i32 refStep, u16* dst, i32 count) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  i32 base = 0;
  for (; count - base >= 16; base += 16) {
    Vec sums[8] = {};
#pragma GCC unroll 2
    for (int y = 0; y < 8; ++y) {
      const Vec s = _mm_castpd_si128(_mm_loaddup_pd(reinterpret_cast<const double*>(source[y])));
      const u8* const row = reference[y] + base;
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) sums[k] = _mm_add_epi64(sums[k], sadBytes(load<16>(row + k), s));
    }
    Vec lower, upper;
    gatherSums(sums, lower, upper);
    store<16>(dst + base, _mm_unpacklo_epi64(lower, upper));
    store<16>(dst + base + 8, _mm_unpackhi_epi64(lower, upper));
  }
  if (base < count) {
    Vec sums[8] = {};
    for (int y = 0; y < 8; y += 2) {
      const Vec s = loadRows<8, 8>(source, y);
#pragma GCC unroll 8
      for (int k = 0; k < 8; ++k) sums[k] = _mm_add_epi64(sums[k], sadBytes(loadRows<8, 8>(reference, y, base + k), s));
    }
    store<16>(dst + base, foldHalves(sums));
  }
}

// 4x4: the 4-byte units of two rows are interleaved, (row 0, row 1) at position k and again at k + 4,
// against the source rows packed the same way: one psadbw gives two rows of two positions.
void ownSADxN4(const u8* src, i32 srcStep, const u8* ref, i32 refStep, u16* dst, i32 count) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  const auto twice = [](Vec rows) { return _mm_unpacklo_epi64(rows, rows); };
  const Vec s01 = twice(loadRows<4, 4>(source, 0)), s23 = twice(loadRows<4, 4>(source, 2));
  for (i32 base = 0; base < count; base += 8) {
    Vec sums[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
      const auto pair = [&](int y) {
        return _mm_unpacklo_epi32(load<8>(reference[y] + base + k), load<8>(reference[y + 1] + base + k));
      };
      sums[k] = _mm_add_epi16(sadBytes(pair(0), s01), sadBytes(pair(2), s23));
    }
    const Vec lanes = _mm_or_si128(_mm_or_si128(sums[0], _mm_slli_si128(sums[1], 2)),
                                   _mm_or_si128(_mm_slli_si128(sums[2], 4), _mm_slli_si128(sums[3], 6)));
    store<16>(dst + base, lanes);
  }
}

// 2x2: each source sample, broadcast, against eight reference bytes: the absolute differences of the
// left column at positions 0-7 and of the right column at 1-8, widened and added.
void ownSADxN2(const u8* src, i32 srcStep, const u8* ref, i32 refStep, u16* dst, i32 count) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  const Vec s[4] = {_mm_set1_epi8(char(source[0][0])), _mm_set1_epi8(char(source[0][1])),
                    _mm_set1_epi8(char(source[1][0])), _mm_set1_epi8(char(source[1][1]))};
  const Vec zero = _mm_setzero_si128();
  for (i32 base = 0; base < count; base += 8) {
    Vec sum = zero;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        sum = _mm_add_epi16(sum, _mm_unpacklo_epi8(absDiffU8(load<8>(reference[y] + base + x), s[2 * y + x]), zero));
    store<16>(dst + base, sum);
  }
}

// The first position of the least value of count (a positive multiple of 8) unsigned words. The
// values are compared as signed words with the top bit flipped, since 16x16 sums pass 32767; the
// least one is found first, then its first position.
i32 ownMinIndex(const u16* values, i32 count) {
  const Vec flip = _mm_set1_epi16(i16(0x8000));
  Vec least = _mm_xor_si128(load<16>(values), flip);
  for (i32 i = 8; i < count; i += 8) least = _mm_min_epi16(least, _mm_xor_si128(load<16>(values + i), flip));
  least = _mm_min_epi16(least, _mm_shuffle_epi32(least, 0x4E));
  least = _mm_min_epi16(least, _mm_shuffle_epi32(least, 0xB1));
  least = _mm_min_epi16(least, _mm_shufflelo_epi16(least, 0xB1));
  least = _mm_xor_si128(_mm_shuffle_epi32(_mm_shufflelo_epi16(least, 0), 0), flip);
  for (i32 i = 0;; i += 8)
    if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(load<16>(values + i), least)); mask != 0)
      return i + __builtin_ctz(unsigned(mask)) / 2;
}

using StripKernel = void(const u8*, i32, const u8*, i32, u16*, i32);

template <StripKernel Kernel>
[[gnu::flatten]] PrimStatus strip(const u8* src, i32 srcStep, const u8* ref, i32 refStep, u16* dst, i32 n) {
  if (anyNull(src, ref, dst)) return StatusNullPointer;
  const i32 count = n & ~7;
  if (count <= 0) return StatusSizeNotAllowed;
  Kernel(src, srcStep, ref, refStep, dst, count);
  return StatusOk;
}

template <StripKernel Kernel>
[[gnu::flatten]] PrimStatus stripWithIndex(const u8* src, i32 srcStep, const u8* ref, i32 refStep, u16* dst, i32 n,
                                           i32* index) {
  if (anyNull(src, ref, dst, index)) return StatusNullPointer;
  const i32 count = n & ~7;
  if (count <= 0) return StatusSizeNotAllowed;
  Kernel(src, srcStep, ref, refStep, dst, count);
  *index = ownMinIndex(dst, count);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiSAD2x2xN_8u16u_C1R, strip<ownSADxN2>)
OXAVC_EXPORT(oxaiSAD4x4xN_8u16u_C1R, strip<ownSADxN4>)
OXAVC_EXPORT(oxaiSAD4x4xNI_8u16u_C1R, stripWithIndex<ownSADxN4>)
OXAVC_EXPORT(oxaiSAD8x8xN_8u16u_C1R, strip<ownSADxN8>)
OXAVC_EXPORT(oxaiSAD8x8xNI_8u16u_C1R, stripWithIndex<ownSADxN8>)
OXAVC_EXPORT(oxaiSAD16x16xN_8u16u_C1R, strip<ownSADxN16>)
OXAVC_EXPORT(oxaiSAD16x16xNI_8u16u_C1R, stripWithIndex<ownSADxN16>)

}  // namespace oxavc
