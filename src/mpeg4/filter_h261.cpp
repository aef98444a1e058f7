// The H.261 loop filter (H.261 3.2.3): separable 1/4, 1/2, 1/4 taps over an 8x8 block, a direction left
// unfiltered where a tap would fall outside it. Eight 16-bit lanes hold a row.
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// The horizontal pass at four times scale: x(j-1) + 2 x(j) + x(j+1) inside, 4 x(j) at the two ends.
inline Vec filterRow(Vec x, Vec ends) {
  const Vec twice = _mm_add_epi16(x, x);
  const Vec inner = _mm_add_epi16(_mm_add_epi16(_mm_slli_si128(x, 2), _mm_srli_si128(x, 2)), twice);
  return select(ends, _mm_add_epi16(twice, twice), inner);
}

PrimStatus filter8x8(const u8* pSrc, i32 srcStep, u8* pDst, i32 dstStep) {
  if (anyNull(pSrc, pDst)) return StatusNullPointer;
  const Rows source{pSrc, srcStep};
  const Rows destination{pDst, dstStep};
  const Vec ends = _mm_setr_epi16(-1, 0, 0, 0, 0, 0, 0, -1);
  Vec h[8];
  for (int y = 0; y < 8; ++y) h[y] = filterRow(_mm_unpacklo_epi8(load<8>(source[y]), Vec{}), ends);
  // The vertical pass rounds once: (sum + 8) >> 4 inside, (h + 2) >> 2 on the first and last rows.
  const Vec two = _mm_set1_epi16(2), eight = _mm_set1_epi16(8);
  Vec out[8];
  out[0] = _mm_srli_epi16(_mm_add_epi16(h[0], two), 2);
  out[7] = _mm_srli_epi16(_mm_add_epi16(h[7], two), 2);
  for (int y = 1; y < 7; ++y) {
    const Vec sum = _mm_add_epi16(_mm_add_epi16(h[y - 1], h[y + 1]), _mm_add_epi16(h[y], h[y]));
    out[y] = _mm_srli_epi16(_mm_add_epi16(sum, eight), 4);
  }
  for (int y = 0; y < 8; y += 2) {
    const Vec packed = _mm_packus_epi16(out[y], out[y + 1]);
    store<8>(destination[y], packed);
    store<8>(destination[y + 1], _mm_srli_si128(packed, 8));
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiFilter8x8_H261_8u_C1R, filter8x8)

}  // namespace oxavc
