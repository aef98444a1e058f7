// The load entry, which tests call with their own reasons.
#pragma once

#include "common/base.h"

namespace oxavc {

// The reason codes of the operating system's library notification.
inline constexpr u32 kProcessDetach = 0, kProcessAttach = 1, kThreadAttach = 2, kThreadDetach = 3;

// On process attach, asks the core library once for the feature mask and takes the Zelt path where
// both bits 0x10 and 0x20 are set. Does nothing for other reasons, and returns 1 for every reason.
int ownLoadEntry(void* module, u32 reason, void* reserved);

}  // namespace oxavc
