// Range mapping of a plane region (SMPTE 421M 8.1.1.5): Y = clamp((((Y - 128)(R + 9) + 4) >> 3) + 128).
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Eight samples in words: (s - 128)(R + 9) + 4 lies within -2044..2036, and packuswb clamps.
inline Vec mapWords(Vec samples, Vec scale) {
  const Vec centred = _mm_sub_epi16(samples, _mm_set1_epi16(128));
  const Vec mapped = _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(centred, scale), _mm_set1_epi16(4)), 3);
  return _mm_add_epi16(mapped, _mm_set1_epi16(128));
}

// Each sample depends on its own position only, so the plane may be its own destination. Rows go 16
// samples at a time, then 8, then one by one: no load passes the row's end, and none is done twice.
void ownRangeMapping_VC1(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, AreaSize size,
                         i32 rangeMap) {
  const Vec scale = _mm_set1_epi16(i16(rangeMap + 9)), zero = _mm_setzero_si128();
  const Rows<const u8> from{source, sourceStep};
  const Rows<u8> to{destination, destinationStep};
  for (int y = 0; y < size.height; ++y) {
    int x = 0;
    for (; x + 16 <= size.width; x += 16) {
      const Vec bytes = load<16>(from[y] + x);
      store<16>(to[y] + x, _mm_packus_epi16(mapWords(_mm_unpacklo_epi8(bytes, zero), scale),
                                            mapWords(_mm_unpackhi_epi8(bytes, zero), scale)));
    }
    if (x + 8 <= size.width) {
      const Vec words = mapWords(_mm_unpacklo_epi8(load<8>(from[y] + x), zero), scale);
      store<8>(to[y] + x, _mm_packus_epi16(words, words));
      x += 8;
    }
    for (; x < size.width; ++x) to[y][x] = u8(clampTo((((from[y][x] - 128) * (rangeMap + 9) + 4) >> 3) + 128, 0, 255));
  }
}

PrimStatus rangeMapping(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, AreaSize size,
                        i32 rangeMap) {
  if (anyNull(source, destination)) return StatusNullPointer;
  if (u32(rangeMap) > 7) return StatusParamOutOfBounds;
  if (size.height <= 0 || size.width <= 0) return StatusOk;
  ownRangeMapping_VC1(source, sourceStep, destination, destinationStep, size, rangeMap);
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiRangeMapping_VC1_8u_C1R, rangeMapping)

}  // namespace oxavc
