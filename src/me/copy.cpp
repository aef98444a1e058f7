// Block copies at whole- and half-sample positions.
#include "me/copy.h"

#include "frame/export.h"

namespace oxavc {

// Binds the header's checked copies to exported names, one block size each; null pointers are
// refused before any copying, while out-of-range HP codes are masked, not rejected.
OXAVC_EXPORT(oxaiCopy16x16_8u_C1R, (ownCopyBlock_8u<16, 16>))
OXAVC_EXPORT(oxaiCopy8x8_8u_C1R, (ownCopyBlock_8u<8, 8>))
OXAVC_EXPORT(oxaiCopy16x16HP_8u_C1R, (ownCopyBlockHP_8u<16, 16>))
OXAVC_EXPORT(oxaiCopy16x8HP_8u_C1R, (ownCopyBlockHP_8u<16, 8>))
OXAVC_EXPORT(oxaiCopy8x8HP_8u_C1R, (ownCopyBlockHP_8u<8, 8>))
OXAVC_EXPORT(oxaiCopy8x4HP_8u_C1R, (ownCopyBlockHP_8u<8, 4>))

}  // namespace oxavc
