// DV output conversion: the decoded blocks of a segment's macroblocks (samples minus 128 in 16-bit
// slots) to packed 4:2:2 pixels (Y, Cb, Y, Cr) at the macroblocks' places, at full size or at half
// size from 4x4 blocks.
//
// One row packer serves every form: luma and chroma are packed to bytes with signed saturation and
// moved by 128 (clamp(v + 128, 0, 255)), Cb and Cr interleaved, then merged with the luma. A form is a
// placement, which gives the luma and chroma values of each output row of its area; the array forms
// share one loop over five macroblocks with their policy for null entries.
#include "mpeg2dv/dv_output.h"
#include "common/simd.h"
#include "frame/export.h"

namespace oxavc {
namespace {

constexpr int kSlot = 64;  // values per block slot
enum Slot { Y0, Y1, Y2, Y3, Cr, Cb };

// A full-size row: 8 values of a slot's row; a half-size row: 4 values of a 4x4 block's row.
inline Vec row8(const i16* slot, int y) { return load<16>(slot + 8 * y); }
inline Vec row4(const i16* slot, int y) { return load<8>(slot + 4 * y); }
// The 4 + 4 values of two 4x4 rows side by side.
inline Vec row4Pair(const i16* left, const i16* right, int y) {
  return _mm_unpacklo_epi64(row4(left, y), row4(right, y));
}

inline Vec shuffle(Vec v, const u8 (&order)[16]) {
  return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const Vec*>(order)));
}

// Chroma widened to twice its samples: the sample, then the floor of its mean with the next; the
// last of a group has no next and is repeated. (a & b) + ((a ^ b) >> 1) is that mean without overflow.
// Returns samples 0..7 and 8..15 of the widened row.
inline void widen(Vec c, const u8 (&next)[16], Vec& low, Vec& high) {
  const Vec n = shuffle(c, next);
  const Vec mean = _mm_add_epi16(_mm_and_si128(c, n), _mm_srai_epi16(_mm_xor_si128(c, n), 1));
  low = _mm_unpacklo_epi16(c, mean), high = _mm_unpackhi_epi16(c, mean);
}
alignas(16) constexpr u8 kNextOfRow[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 14, 15};
alignas(16) constexpr u8 kNextOfHalves[16] = {2, 3, 4, 5, 6, 7, 6, 7, 10, 11, 12, 13, 14, 15, 14, 15};
// Each of the first four samples twice.
alignas(16) constexpr u8 kRepeatLow[16] = {0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7};
// Samples 0 and 1 twice each, then samples 2 and 3 twice each, of a 4-sample row.
alignas(16) constexpr u8 kRepeatFirstPair[16] = {0, 1, 0, 1, 2, 3, 2, 3, 0, 1, 0, 1, 2, 3, 2, 3};
alignas(16) constexpr u8 kRepeatSecondPair[16] = {4, 5, 4, 5, 6, 7, 6, 7, 4, 5, 4, 5, 6, 7, 6, 7};

// The placements of the full-size and half-size forms: each writes one macroblock's area.

// 4:1:1 with widened chroma. Full, 32x8: slots 0..3 side by side, Cr and Cb rows widened from 8 to
// 16. Edge macroblock, 16x16: slots 0 | 1 above 2 | 3, chroma columns 0..3 widened for the upper half
// and 4..7 for the lower, never averaged across.
template <bool Edge>
void place411Widened(const i16* mb, u8* to, i32 step) {
  const Rows out{to, step};
  const u8(&next)[16] = Edge ? kNextOfHalves : kNextOfRow;
  for (int y = 0; y < 8; ++y) {
    Vec cr0, cr1, cb0, cb1;
    widen(row8(mb + Cr * kSlot, y), next, cr0, cr1);
    widen(row8(mb + Cb * kSlot, y), next, cb0, cb1);
    ownPackRow_DV<16>(out[y], row8(mb + Y0 * kSlot, y), row8(mb + Y1 * kSlot, y), cb0, cr0);
    ownPackRow_DV<16>(Edge ? out[8 + y] : out[y] + 32, row8(mb + Y2 * kSlot, y), row8(mb + Y3 * kSlot, y), cb1, cr1);
  }
}

// 4:2:0, 16x16: each chroma row serves the two luma rows of its field: 0, 1, 0, 1, 2, 3, 2, 3, ...
void place420(const i16* mb, u8* to, i32 step) {
  const Rows out{to, step};
  for (int y = 0; y < 16; ++y) {
    const int c = 2 * (y / 4) + y % 2;
    const i16* left = mb + (y < 8 ? Y0 : Y2) * kSlot;
    ownPackRow_DV<16>(out[y], row8(left, y % 8), row8(left + kSlot, y % 8), row8(mb + Cb * kSlot, c),
                      row8(mb + Cr * kSlot, c));
  }
}

// 4:2:2, 16x8: slots 0 | 2; chroma row by row. DV100 halves take the same rows from their own slots.
void place422Rows(const i16* left, const i16* right, const i16* cr, const i16* cb, u8* to, i32 step) {
  const Rows out{to, step};
  for (int y = 0; y < 8; ++y) ownPackRow_DV<16>(out[y], row8(left, y), row8(right, y), row8(cb, y), row8(cr, y));
}
void place422(const i16* mb, u8* to, i32 step) {
  place422Rows(mb + Y0 * kSlot, mb + Y2 * kSlot, mb + Cr * kSlot, mb + Cb * kSlot, to, step);
}

// 4:1:1 from 4x4 blocks, 16x4: slots 0..3 side by side; chroma sample c for pairs 2c and 2c + 1.
void place411Half(const i16* mb, u8* to, i32 step) {
  const Rows out{to, step};
  for (int y = 0; y < 4; ++y)
    ownPackRow_DV<16>(out[y], row4Pair(mb + Y0 * kSlot, mb + Y1 * kSlot, y),
                      row4Pair(mb + Y2 * kSlot, mb + Y3 * kSlot, y), shuffle(row4(mb + Cb * kSlot, y), kRepeatLow),
                      shuffle(row4(mb + Cr * kSlot, y), kRepeatLow));
}

// 4:1:1 edge macroblock from 4x4 blocks, 8x8: slots 0 | 1 above 2 | 3; the upper half takes chroma
// samples 0 and 1, the lower samples 2 and 3, each for two pairs.
void place411EdgeHalf(const i16* mb, u8* to, i32 step) {
  const Rows out{to, step};
  for (int y = 0; y < 8; ++y) {
    const int r = y % 4;
    const i16* left = mb + (y < 4 ? Y0 : Y2) * kSlot;
    const u8(&pick)[16] = y < 4 ? kRepeatFirstPair : kRepeatSecondPair;
    ownPackRow_DV<8>(out[y], row4Pair(left, left + kSlot, r), _mm_setzero_si128(),
                     shuffle(row4(mb + Cb * kSlot, r), pick), shuffle(row4(mb + Cr * kSlot, r), pick));
  }
}

// 4:2:0 from 4x4 blocks, 8x8: chroma row y / 2, sample c for pair c.
void place420Half(const i16* mb, u8* to, i32 step) {
  const Rows out{to, step};
  for (int y = 0; y < 8; ++y) {
    const i16* left = mb + (y < 4 ? Y0 : Y2) * kSlot;
    ownPackRow_DV<8>(out[y], row4Pair(left, left + kSlot, y % 4), _mm_setzero_si128(), row4(mb + Cb * kSlot, y / 2),
                     row4(mb + Cr * kSlot, y / 2));
  }
}

// 4:2:2 from 4x4 blocks, 8x4: slots 0 | 2; chroma row y.
void place422Half(const i16* mb, u8* to, i32 step) {
  const Rows out{to, step};
  for (int y = 0; y < 4; ++y)
    ownPackRow_DV<8>(out[y], row4Pair(mb + Y0 * kSlot, mb + Y2 * kSlot, y), _mm_setzero_si128(),
                     row4(mb + Cb * kSlot, y), row4(mb + Cr * kSlot, y));
}

// DV100: five macroblocks of eight slots one after another, two 16x8 halves each.
PrimStatus dv100(const i16* source, u8* const* destinations, i32 step) {
  if (anyNull(source, destinations)) return StatusNullPointer;
  for (int k = 0; k < 5; ++k) {
    if (anyNull(destinations[2 * k], destinations[2 * k + 1])) return StatusNullPointer;
    const i16* mb = source + 8 * kSlot * k;
    for (int half = 0; half < 2; ++half)
      place422Rows(mb + (2 * half) * kSlot, mb + (2 * half + 1) * kSlot, mb + (4 + half) * kSlot,
                   mb + (6 + half) * kSlot, destinations[2 * k + half], step);
  }
  return StatusOk;
}

}  // namespace

OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_5MBDV_16s8u_P3C2R,
             (ownFiveMacroblocks_DV<DvNulls::SourceEnds, place411Widened<false>>))
OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_EdgeDV_16s8u_P3C2R, ownOneMacroblock_DV<place411Widened<true>>)
OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_16x4x5MB_DV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::SourceEnds, place411Half>))
OXAVC_EXPORT(oxaiYCrCb411ToYCbCr422_8x8MB_DV_16s8u_P3C2R, ownOneMacroblock_DV<place411EdgeHalf>)
OXAVC_EXPORT(oxaiYCrCb420ToYCbCr422_5MBDV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::Fail, place420>))
OXAVC_EXPORT(oxaiYCrCb420ToYCbCr422_8x8x5MB_DV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::Fail, place420Half>))
OXAVC_EXPORT(oxaiYCrCb422ToYCbCr422_5MBDV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::Fail, place422>))
OXAVC_EXPORT(oxaiYCrCb422ToYCbCr422_8x4x5MB_DV_16s8u_P3C2R, (ownFiveMacroblocks_DV<DvNulls::Fail, place422Half>))
OXAVC_EXPORT(oxaiYCrCb422ToYCbCr422_10HalvesMB16x8_DV100_16s8u_P3C2R, dv100)

}  // namespace oxavc
