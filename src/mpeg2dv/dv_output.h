// What the DV output conversions at full and reduced size share: the row packer and the loops over
// macroblocks with their tests of the pointers.
#pragma once

#include "common/simd.h"

namespace oxavc {

// Writes Pixels pixels of packed 4:2:2 (Y, Cb, Y, Cr; 2 bytes a pixel) from samples minus 128:
// luma pixels 0..7 in lumaLow and 8..15 in lumaHigh, chroma pair j in lane j of cb and cr; each value
// becomes clamp(v + 128, 0, 255).
template <int Pixels>
inline void ownPackRow_DV(u8* at, Vec lumaLow, Vec lumaHigh, Vec cb, Vec cr) {
  const Vec bias = _mm_set1_epi8(i8(0x80));
  const Vec luma = _mm_xor_si128(_mm_packs_epi16(lumaLow, lumaHigh), bias);
  const Vec chroma = _mm_xor_si128(_mm_packs_epi16(cb, cr), bias);
  const Vec pairs = _mm_unpacklo_epi8(chroma, _mm_srli_si128(chroma, 8));
  const Vec first = _mm_unpacklo_epi8(luma, pairs);
  if constexpr (Pixels == 16) {
    store<16>(at, first);
    store<16>(at + 16, _mm_unpackhi_epi8(luma, pairs));
  } else {
    store<Pixels * 2>(at, first);
  }
}

// A placement writes one macroblock (its six slots of 64 values) into its area.
using DvPlacement = void (*)(const i16* macroblock, u8* area, i32 step);

// What a null entry of the pointer arrays does, tested just before its macroblock: a null source ends
// the call with StatusOk (and then a null destination fails it); a null destination skips the
// macroblock (and then a null source fails the call); or either fails the call. Earlier macroblocks
// stay written.
enum class DvNulls { SourceEnds, DestinationSkips, Fail };

template <DvNulls Nulls, DvPlacement Place>
PrimStatus ownFiveMacroblocks_DV(const i16* const* sources, u8* const* destinations, i32 step) {
  if (anyNull(sources, destinations)) return StatusNullPointer;
  for (int k = 0; k < 5; ++k) {
    if (Nulls == DvNulls::SourceEnds && !sources[k]) return StatusOk;
    if (Nulls == DvNulls::DestinationSkips && !destinations[k]) continue;
    if (anyNull(sources[k], destinations[k])) return StatusNullPointer;
    Place(sources[k], destinations[k], step);
  }
  return StatusOk;
}

template <DvPlacement Place>
PrimStatus ownOneMacroblock_DV(const i16* source, u8* destination, i32 step) {
  if (anyNull(source, destination)) return StatusNullPointer;
  Place(source, destination, step);
  return StatusOk;
}

}  // namespace oxavc
