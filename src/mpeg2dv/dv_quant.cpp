// DV dequantisation and inverse weighting of one block in place, eight values at a time
// (IEC 61834-2 and SMPTE 370M scaling of the decoded amplitudes back to DCT coefficients).
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

// Applies row(value, entry...) to the eight rows of a block in place.
template <class Row>
inline void eachRow(i16* block, Row&& row) {
  for (int y = 0; y < 8; ++y) store<16>(block + 8 * y, row(load<16>(block + 8 * y), y));
}

// c = low 16 of ((high 16 of c * t) << 2).
PrimStatus dequantise(i16* block, const i16* table) {
  if (anyNull(block, table)) return StatusNullPointer;
  eachRow(block, [&](Vec c, int y) { return _mm_slli_epi16(_mm_mulhi_epi16(c, load<16>(table + 8 * y)), 2); });
  return StatusOk;
}

// c = high 16 of ((low 16 of (c >> 3) * q) * w), w in units of 1/65536.
PrimStatus dequantiseWeighted(i16* block, const u16* steps, const i16* weights) {
  if (anyNull(block, steps, weights)) return StatusNullPointer;
  eachRow(block, [&](Vec c, int y) {
    const Vec b = _mm_mullo_epi16(_mm_srai_epi16(c, 3), load<16>(steps + 8 * y));
    return _mm_mulhi_epi16(b, load<16>(weights + 8 * y));
  });
  return StatusOk;
}

// AC: c = sat16(((low 16 of (c >> 6) * Q) * w) >> 5), w in units of 1/32; DC: c >> 5.
PrimStatus dequantiseWeighted100(i16* block, const i16* weights, i32 step) {
  if (anyNull(block, weights)) return StatusNullPointer;
  const i16 dc = i16(block[0] >> 5);
  const Vec q = _mm_set1_epi16(i16(u16(u32(step))));
  eachRow(block, [&](Vec c, int y) {
    const Vec b = _mm_mullo_epi16(_mm_srai_epi16(c, 6), q), w = load<16>(weights + 8 * y);
    const Vec low = _mm_mullo_epi16(b, w), high = _mm_mulhi_epi16(b, w);
    return _mm_packs_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(low, high), 5),
                           _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 5));
  });
  block[0] = dc;
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiQuantInv_DV_16s_C1I, dequantise)
OXAVC_EXPORT(oxaiQuantWeightBlockInv_DV_16s_C1I, dequantiseWeighted)
OXAVC_EXPORT(oxaiQuantWeightBlockInv_DV100_16s_C1I, dequantiseWeighted100)

}  // namespace oxavc
