// The edge-detecting deinterlacer, which the blend deinterlacer runs for pictures that are all motion.
#pragma once

#include "deinterlace/rows.h"

namespace oxavc {

PrimStatus ownDeinterlaceEdgeDetect_8u(const u8* src, i32 srcStep, u8* dst, i32 dstStep, AreaSize roi, i32 dstField,
                                       i32 copyBorder);

}  // namespace oxavc
