// The box lowpass of 8-bit planes. Block sums stay in 16 bits (25 * 255 fits), and the division is a
// high-half product: ((S + 5) * 7281) >> 16 is floor((S + 4) / 9) for every 3x3 sum, and
// (((S + 13) * 10485) >> 16) >> 2 is floor((S + 12) / 25) for every 5x5 sum.
#include "deinterlace/kernels/lowpass.h"

namespace oxavc {
namespace {

template <int Radius>
struct BoxMean;
template <>
struct BoxMean<1> {
  static Vec of(Vec sum) { return _mm_mulhi_epi16(_mm_add_epi16(sum, _mm_set1_epi16(5)), _mm_set1_epi16(7281)); }
};
template <>
struct BoxMean<2> {
  static Vec of(Vec sum) {
    return _mm_srli_epi16(_mm_mulhi_epi16(_mm_add_epi16(sum, _mm_set1_epi16(13)), _mm_set1_epi16(10485)), 2);
  }
};

// One output row from the 2 * Radius + 1 source rows around it, 16 pixels at a time.
template <int Radius>
void lowpassRow(const RowSet<2 * Radius + 1>& rows, u8* out, int width) {
  constexpr int kTaps = 2 * Radius + 1;
  forRowBlocks<Radius>(RowSet<kTaps>{rows.in, out}, 0, width, [](const RowSet<kTaps>& r, int x) {
    const Vec zero = _mm_setzero_si128();
    Vec low = zero, high = zero;
    for (int k = 0; k < kTaps; ++k)
      for (int dx = -Radius; dx <= Radius; ++dx) {
        const Vec samples = load<16>(r.in[k] + x + dx);
        low = _mm_add_epi16(low, _mm_unpacklo_epi8(samples, zero));
        high = _mm_add_epi16(high, _mm_unpackhi_epi8(samples, zero));
      }
    store<16>(r.out + x, _mm_packus_epi16(BoxMean<Radius>::of(low), BoxMean<Radius>::of(high)));
  });
}

template <int Radius>
void lowpass(const u8* src, i32 srcStep, u8* dst, i32 dstStep, AreaSize roi) {
  for (int y = 0; y < roi.height; ++y) {
    RowSet<2 * Radius + 1> rows{{}, nullptr};
    for (int k = 0; k <= 2 * Radius; ++k) rows.in[std::size_t(k)] = rowOf(src, srcStep, y + k - Radius);
    lowpassRow<Radius>(rows, rowOf(dst, dstStep, y), roi.width);
  }
}

}  // namespace

PrimStatus ownFilterLowpass_8u_C1R(const u8* src, i32 srcStep, u8* dst, i32 dstStep, AreaSize roi, i32 mask) {
  if (anyNull(src, dst)) return StatusNullPointer;
  if (roi.width < 1 || roi.height < 1) return StatusSizeNotAllowed;
  if (srcStep < 1 || dstStep < 1) return StatusStepTooSmall;
  if (mask == kLowpass3x3) return lowpass<1>(src, srcStep, dst, dstStep, roi), StatusOk;
  if (mask == kLowpass5x5) return lowpass<2>(src, srcStep, dst, dstStep, roi), StatusOk;
  return kStatusMaskNotAllowed;
}

}  // namespace oxavc
