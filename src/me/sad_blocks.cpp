// Sub-block SADs: the SAD of every 8x8 or 4x4 sub-block of a 16x16 block pair, in raster order.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Bytes: psadbw of a 16-byte row gives the left and right 8x8 quadrants at once. No quadrant passes
// 16320, so the 16-bit words of the sums hold them.
void ownSADBlocks8x8_8u(const u8* src, i32 srcStep, const u8* ref, i32 refStep, u16* dst) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  Vec half[2] = {};
#pragma GCC unroll 16
  for (int y = 0; y < 16; ++y)
    half[y / 8] = _mm_add_epi32(half[y / 8], sadBytes(load<16>(source[y]), load<16>(reference[y])));
  // Words 0, 4 of the top half and, moved up by two words, of the bottom half.
  const Vec all = _mm_or_si128(half[0], _mm_slli_si128(half[1], 4));
  store<8>(dst, _mm_shuffle_epi8(all, _mm_setr_epi8(0, 1, 8, 9, 4, 5, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1)));
}

// Bytes, 4x4: the absolute differences of two rows are interleaved by 4-byte units, so that each half
// of one psadbw against zero covers 4 x 2 samples of one sub-block.
void ownSADBlocks4x4_8u(const u8* src, i32 srcStep, const u8* ref, i32 refStep, u16* dst) {
  const Rows<const u8> source{src, srcStep}, reference{ref, refStep};
  const Vec zero = _mm_setzero_si128();
  const auto difference = [&](int y) { return absDiffU8(load<16>(source[y]), load<16>(reference[y])); };
  // One row of sub-blocks in words 0, 4 (columns 0-3, 4-7) and 2, 6 (8-11, 12-15).
  const auto blockRow = [&](int y) {
    Vec left = zero, right = zero;
    for (int k = y; k < y + 4; k += 2) {
      const Vec a = difference(k), b = difference(k + 1);
      left = _mm_add_epi32(left, sadBytes(_mm_unpacklo_epi32(a, b), zero));
      right = _mm_add_epi32(right, sadBytes(_mm_unpackhi_epi32(a, b), zero));
    }
    return _mm_or_si128(left, _mm_slli_si128(right, 4));
  };
  const Vec order = _mm_setr_epi8(0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 10, 11, 6, 7, 14, 15);
#pragma GCC unroll 2
  for (int y = 0; y < 16; y += 8)
    store<16>(dst + y, _mm_shuffle_epi8(_mm_or_si128(blockRow(y), _mm_slli_si128(blockRow(y + 4), 2)), order));
}

// 16-bit samples: the magnitude of the wrapped difference, 0 to 32768, is added into 32-bit lanes by
// pmaddwd, which is signed: the words are biased by -32768 and the bias is added back at the end.
inline Vec magnitudePairs(const u8* s, const u8* r) {
  const Vec magnitude = _mm_abs_epi16(_mm_sub_epi16(load<16>(s), load<16>(r)));
  return _mm_madd_epi16(_mm_xor_si128(magnitude, _mm_set1_epi16(i16(-32768))), _mm_set1_epi16(1));
}

// The step of a 16-bit form counts whole samples: its low bit is cleared.
constexpr i32 sampleStep(i32 step) { return step & ~1; }

void ownSADBlocks8x8_16u(const u16* src, i32 srcStep, const u16* ref, i32 refStep, u32* dst) {
  const Rows<const u16> source{src, sampleStep(srcStep)}, reference{ref, sampleStep(refStep)};
  Vec sums[2][2] = {};  // [top or bottom][left or right]
  for (int y = 0; y < 16; ++y) {
    const u8* const s = reinterpret_cast<const u8*>(source[y]);
    const u8* const r = reinterpret_cast<const u8*>(reference[y]);
    for (int x = 0; x < 2; ++x) sums[y / 8][x] = _mm_add_epi32(sums[y / 8][x], magnitudePairs(s + 16 * x, r + 16 * x));
  }
  // Each quadrant took 8 rows of 4 pmaddwd lanes, each biased by -65536.
  const Vec quadrants = _mm_hadd_epi32(_mm_hadd_epi32(sums[0][0], sums[0][1]), _mm_hadd_epi32(sums[1][0], sums[1][1]));
  store<16>(dst, _mm_add_epi32(quadrants, _mm_set1_epi32(8 * 8 * 32768)));
}

void ownSADBlocks4x4_16u(const u16* src, i32 srcStep, const u16* ref, i32 refStep, u32* dst) {
  const Rows<const u16> source{src, sampleStep(srcStep)}, reference{ref, sampleStep(refStep)};
  for (int by = 0; by < 16; by += 4) {
    Vec sums[2] = {};  // sub-blocks 0, 1 and 2, 3 of the row, two lanes each
    for (int y = by; y < by + 4; ++y)
      for (int x = 0; x < 2; ++x)
        sums[x] = _mm_add_epi32(sums[x], magnitudePairs(reinterpret_cast<const u8*>(source[y]) + 16 * x,
                                                        reinterpret_cast<const u8*>(reference[y]) + 16 * x));
    // 4 rows of 2 pmaddwd lanes, each biased by -65536.
    store<16>(dst + by, _mm_add_epi32(_mm_hadd_epi32(sums[0], sums[1]), _mm_set1_epi32(4 * 4 * 32768)));
  }
}

template <class Sample, class Sum, void (*Kernel)(const Sample*, i32, const Sample*, i32, Sum*)>
[[gnu::flatten]] PrimStatus blocks(const Sample* src, i32 srcStep, const Sample* ref, i32 refStep, Sum* dst) {
  if (anyNull(src, ref, dst)) return StatusNullPointer;
  Kernel(src, srcStep, ref, refStep, dst);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiSAD16x16Blocks8x8_8u16u, (blocks<u8, u16, ownSADBlocks8x8_8u>))
OXAVC_EXPORT(oxaiSAD16x16Blocks4x4_8u16u, (blocks<u8, u16, ownSADBlocks4x4_8u>))
OXAVC_EXPORT(oxaiSAD16x16Blocks8x8_16u32u_C1R, (blocks<u16, u32, ownSADBlocks8x8_16u>))
OXAVC_EXPORT(oxaiSAD16x16Blocks4x4_16u32u_C1R, (blocks<u16, u32, ownSADBlocks4x4_16u>))

}  // namespace oxavc
