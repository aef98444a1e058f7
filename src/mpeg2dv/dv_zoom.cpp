// DV output conversion with zoom-out: the decoded macroblocks of a segment straight into packed 4:2:2
// pixels scaled down by 2, 4 or 8 in both directions.
//
// Each output value is the average of a group of one slot's values (or, scaled by 8, value 0 of the
// slot). The 4:1:1 and 4:2:0 forms take rounded-down averages of saturating 16-bit sums: the rows of
// the group from the top down, then its column sums in pairs, (V(c) + V(c + 2)) + (V(c + 1) + V(c + 3))
// for four columns; the 4:2:2 forms divide exact sums with truncation toward zero.
#include "common/simd.h"
#include "frame/export.h"
#include "mpeg2dv/dv_output.h"

namespace oxavc {
namespace {

constexpr int kSlot = 64;
enum Slot { Y0, Y1, Y2, Y3, Cr, Cb };

constexpr int log2Of(int n) { return n == 1 ? 0 : 1 + log2Of(n / 2); }

alignas(16) constexpr u8 kEvenLanes[16] = {0, 1, 4, 5, 8, 9, 12, 13, 0, 1, 4, 5, 8, 9, 12, 13};
alignas(16) constexpr u8 kEveryFourthLane[16] = {0, 1, 8, 9, 0, 1, 8, 9, 0, 1, 8, 9, 0, 1, 8, 9};

// The averages of the groups of Height rows (from `row`) and Width columns across a slot's 8 columns,
// 8 / Width of them in the low lanes.
template <int Height, int Width>
Vec floorMeans(const i16* slot, int row) {
  Vec v = load<16>(slot + 8 * row);
  for (int k = 1; k < Height; ++k) v = _mm_adds_epi16(v, load<16>(slot + 8 * (row + k)));
  if constexpr (Width == 2) {
    v = _mm_shuffle_epi8(_mm_adds_epi16(v, _mm_srli_si128(v, 2)),
                         _mm_load_si128(reinterpret_cast<const Vec*>(kEvenLanes)));
  } else if constexpr (Width == 4) {
    v = _mm_adds_epi16(v, _mm_srli_si128(v, 4));
    v = _mm_adds_epi16(v, _mm_srli_si128(v, 2));
    v = _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const Vec*>(kEveryFourthLane)));
  }
  return _mm_srai_epi16(v, log2Of(Height * Width));
}

// The same groups averaged exactly, the quotient truncated toward zero (Width 2 or 4).
template <int Height, int Width>
Vec truncatedMeans(const i16* slot, int row) {
  Vec low = _mm_setzero_si128(), high = _mm_setzero_si128();
  for (int k = 0; k < Height; ++k) {
    const Vec r = load<16>(slot + 8 * (row + k));
    low = _mm_add_epi32(low, _mm_srai_epi32(_mm_unpacklo_epi16(r, r), 16));
    high = _mm_add_epi32(high, _mm_srai_epi32(_mm_unpackhi_epi16(r, r), 16));
  }
  Vec sums = _mm_hadd_epi32(low, high);
  if constexpr (Width == 4) sums = _mm_hadd_epi32(sums, sums);
  constexpr int kSize = Height * Width;
  const Vec bias = _mm_and_si128(_mm_srai_epi32(sums, 31), _mm_set1_epi32(kSize - 1));
  const Vec means = _mm_srai_epi32(_mm_add_epi32(sums, bias), log2Of(kSize));
  return _mm_packs_epi32(means, means);
}

// Two vectors' low halves (four lanes each) side by side, and their first two lanes.
inline Vec join4(Vec a, Vec b) { return _mm_unpacklo_epi64(a, b); }
inline Vec join2(Vec a, Vec b) { return _mm_unpacklo_epi32(a, b); }

// 4:1:1, 16x4: 2x2 luma groups from slots 0..3 side by side; 2x1 chroma groups, column by column.
void zoom2_411(const i16* mb, u8* to, i32 step) {
  const Rows out{to, step};
  for (int i = 0; i < 4; ++i) {
    const auto luma = [&](int s) { return floorMeans<2, 2>(mb + s * kSlot, 2 * i); };
    ownPackRow_DV<16>(out[i], join4(luma(Y0), luma(Y1)), join4(luma(Y2), luma(Y3)),
                      floorMeans<2, 1>(mb + Cb * kSlot, 2 * i), floorMeans<2, 1>(mb + Cr * kSlot, 2 * i));
  }
}

// The upper half of an edge or 4:2:0 macroblock's area comes from slots 0 and 1, the lower from 2
// and 3, each from the same rows of its slots.
inline const i16* leftSlot(const i16* mb, bool lower) { return mb + (lower ? Y2 : Y0) * kSlot; }

// 4:1:1, 8x2: 4x4 luma groups, 4x2 chroma groups.
void zoom4_411(const i16* mb, u8* to, i32 step) {
  const Rows out{to, step};
  for (int i = 0; i < 2; ++i) {
    const auto luma = [&](int s) { return floorMeans<4, 4>(mb + s * kSlot, 4 * i); };
    ownPackRow_DV<8>(out[i], join4(join2(luma(Y0), luma(Y1)), join2(luma(Y2), luma(Y3))), _mm_setzero_si128(),
                     floorMeans<4, 2>(mb + Cb * kSlot, 4 * i), floorMeans<4, 2>(mb + Cr * kSlot, 4 * i));
  }
}

// The squares of the 4:1:1 edge macroblock and of 4:2:0, scaled by Z (2 or 4) to 16 / Z rows of
// 16 / Z pixels: luma Z x Z groups, slots 0 | 1 above 2 | 3. 4:1:1 edge chroma: Z x Z / 2 groups,
// columns 0..3 above and 4..7 below; 4:2:0 chroma: 2 x Z groups from rows 2 (i Z / 4) on.
template <int Z, bool Edge411>
void zoomSquare(const i16* mb, u8* to, i32 step) {
  constexpr int kRows = 16 / Z, kHalf = kRows / 2;
  const Rows out{to, step};
  for (int i = 0; i < kRows; ++i) {
    const bool lower = i >= kHalf;
    const int row = Z * (i % kHalf);
    const i16* left = leftSlot(mb, lower);
    const auto chroma = [&](int s) {
      if constexpr (Edge411) {
        const Vec means = floorMeans<Z, Z / 2>(mb + s * kSlot, row);
        return lower ? _mm_srli_si128(means, 16 / Z) : means;
      } else {
        return floorMeans<2, Z>(mb + s * kSlot, 2 * (i * Z / 4));
      }
    };
    const Vec a = floorMeans<Z, Z>(left, row), b = floorMeans<Z, Z>(left + kSlot, row);
    ownPackRow_DV<16 / Z>(out[i], Z == 2 ? join4(a, b) : join2(a, b), _mm_setzero_si128(), chroma(Cb), chroma(Cr));
  }
}

// Value 0 of each slot alone.
inline Vec firsts(const i16* mb, int a, int b, int c = 0, int d = 0) {
  return _mm_setr_epi16(mb[a * kSlot], mb[b * kSlot], mb[c * kSlot], mb[d * kSlot], 0, 0, 0, 0);
}
inline Vec first(const i16* mb, int s) { return _mm_set1_epi16(mb[s * kSlot]); }

// 4:1:1, 4x1: Y0, Cb, Y1, Cr, Y2, Cb, Y3, Cr.
void zoom8_411(const i16* mb, u8* to, i32) {
  ownPackRow_DV<4>(to, firsts(mb, Y0, Y1, Y2, Y3), _mm_setzero_si128(), first(mb, Cb), first(mb, Cr));
}

// 4:1:1 edge macroblock and 4:2:0, 2x2: Y0, Cb, Y1, Cr above Y2, Cb, Y3, Cr.
void zoom8_2x2(const i16* mb, u8* to, i32 step) {
  ownPackRow_DV<2>(to, firsts(mb, Y0, Y1), _mm_setzero_si128(), first(mb, Cb), first(mb, Cr));
  ownPackRow_DV<2>(Rows{to, step}[1], firsts(mb, Y2, Y3), _mm_setzero_si128(), first(mb, Cb), first(mb, Cr));
}

// 4:2:2 scaled by Z (2 or 4): 8 / Z rows of 16 / Z pixels from slots 0 and 2, Z x Z groups, truncated
// means.
template <int Z>
void zoom422(const i16* mb, u8* to, i32 step) {
  const Rows out{to, step};
  for (int i = 0; i < 8 / Z; ++i) {
    const auto means = [&](int s) { return truncatedMeans<Z, Z>(mb + s * kSlot, Z * i); };
    ownPackRow_DV<16 / Z>(out[i], Z == 2 ? join4(means(Y0), means(Y2)) : join2(means(Y0), means(Y2)),
                          _mm_setzero_si128(), means(Cb), means(Cr));
  }
}

// 4:2:2, 2x1: Y0, Cb, Y2, Cr.
void zoom8_422(const i16* mb, u8* to, i32) {
  ownPackRow_DV<2>(to, firsts(mb, Y0, Y2), _mm_setzero_si128(), first(mb, Cb), first(mb, Cr));
}

// The forms scaled by 8 that write one row per macroblock take no step.
template <DvNulls Nulls, DvPlacement Place>
PrimStatus oneRowEach(const i16* const* sources, u8* const* destinations) {
  return ownFiveMacroblocks_DV<Nulls, Place>(sources, destinations, 0);
}

}  // namespace

OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::SourceEnds, zoom2_411>))
OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::SourceEnds, zoom4_411>))
OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R, (oneRowEach<DvNulls::DestinationSkips, zoom8_411>))
OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_ZoomOut2_EdgeDV_16s8u_P3C2R, (ownOneMacroblock_DV<zoomSquare<2, true>>))
OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_ZoomOut4_EdgeDV_16s8u_P3C2R, (ownOneMacroblock_DV<zoomSquare<4, true>>))
OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_ZoomOut8_EdgeDV_16s8u_P3C2R, ownOneMacroblock_DV<zoom8_2x2>)
OXAVC_EXPORT(oxaiYCrCb420ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R,
             (ownFiveMacroblocks_DV<DvNulls::Fail, zoomSquare<2, false>>))
OXAVC_EXPORT(oxaiYCrCb420ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R,
             (ownFiveMacroblocks_DV<DvNulls::Fail, zoomSquare<4, false>>))
OXAVC_EXPORT(oxaiYCrCb420ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::Fail, zoom8_2x2>))
OXAVC_EXPORT(oxaiYCrCb422ToYCbCr422_ZoomOut2_5MBDV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::Fail, zoom422<2>>))
OXAVC_EXPORT(oxaiYCrCb422ToYCbCr422_ZoomOut4_5MBDV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::Fail, zoom422<4>>))
OXAVC_EXPORT(oxaiYCrCb422ToYCbCr422_ZoomOut8_5MBDV_16s8u_P3C2R, (oneRowEach<DvNulls::Fail, zoom8_422>))

}  // namespace oxavc
