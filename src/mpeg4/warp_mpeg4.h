// The MPEG-4 sprite and global-motion warp record that the caller keeps (ISO/IEC 14496-2 7.8): its
// layout and tag. Built by the warp Init, read by the warps and the global motion vector.
#pragma once

#include <cstddef>

#include "mpeg4/quant_spec_mpeg4.h"

namespace oxavc {

inline constexpr u32 kTagWarp = 0x434D4151;

// The warp's integers wrap at 32 bits, as the standard's do.
constexpr i32 wrapShl32(i32 value, int count) { return i32(u32(value) << (count & 31)); }

// Positions are integers of 1/16 sample, the perspective coefficients doubles. Which fields an Init
// sets depends on the number of points; the readers read only those.
struct WarpState_MPEG4 {
  i32 FjVec[4], GjVec[4];    // four copies of Fj, Gj
  i32 Fi4Vec[4], Gi4Vec[4];  // four copies of 4 Fi, 4 Gi
  i32 FiRamp[4], GiRamp[4];  // 0, Fi, 2 Fi, 3 Fi and the same of Gi
  i32 roundingFlag, quarterSample, numPoints, accuracy, spriteType, mvMin, mvMax;
  AreaRect spriteRect, chromaRect;
  i32 refX, refY;          // the VOP's reference point i0, j0
  i32 point[3][2];         // warping points 0, 1, 2 in 1/16 sample
  i32 virtualPoint[4];     // i1'', j1'', i2'', j2''
  i32 chromaOffset[2];     // the one-point chroma translation in 1/16 chroma sample
  i32 powers[4];           // W', H', alpha, beta
  i32 bilinearRounding;    // 128, less 2^rho under rounding control
  i32 scale;               // 2^sigma
  double perspective[10];  // a, b, c, d, e, f, g, h, D, D W H
  u32 tag;
  i32 meanOffset;  // 1920 s: what the global vector subtracts for the 256 samples' own offsets
  i32 half, Fj, Gj, Fi, Gi, shift;
};

inline constexpr i32 kWarpStateBytes = 384;
static_assert(sizeof(WarpState_MPEG4) + 15 <= kWarpStateBytes);
static_assert(offsetof(WarpState_MPEG4, roundingFlag) == 96 && offsetof(WarpState_MPEG4, point) == 164);
static_assert(offsetof(WarpState_MPEG4, perspective) == 240 && offsetof(WarpState_MPEG4, tag) == 320);
static_assert(offsetof(WarpState_MPEG4, shift) == 348);

}  // namespace oxavc
