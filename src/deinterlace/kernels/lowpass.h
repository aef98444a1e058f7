// The box lowpass of 8-bit planes: every pixel of a region becomes the rounded mean of the 3x3 or 5x5
// block of source pixels around it. It reads outside the region: the caller supplies the border.
#pragma once

#include "deinterlace/rows.h"

namespace oxavc {

// The mask codes of the lowpass entry, and its refusal of any other.
inline constexpr i32 kLowpass3x3 = 33, kLowpass5x5 = 55;
inline constexpr PrimStatus kStatusMaskNotAllowed = -33;

PrimStatus ownFilterLowpass_8u_C1R(const u8* src, i32 srcStep, u8* dst, i32 dstStep, AreaSize roi, i32 mask);

}  // namespace oxavc
