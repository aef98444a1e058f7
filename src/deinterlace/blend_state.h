// The blend deinterlacer's state: a header and its table of 512 weights. In caller memory the header
// starts at the caller's pointer, which need not be aligned, and the table 32 bytes after it; every
// access goes through memcpy.
#pragma once

#include <cstring>

#include "common/base.h"

struct DeinterlaceBlendState;

namespace oxavc {

struct BlendHeader {
  u16* table;            // w[m] for m = 0..255, then 256 - w[m]
  i32 slope;             // s, in 1/256 of a weight per motion unit: w[m] = o + s * m over mZero..mFull
  i32 offset;            // o
  i32 fullWeightMotion;  // above it every weight is 256
  i32 zeroWeightMotion;  // below it every weight is 0
  i32 kind;
};
static_assert(sizeof(BlendHeader) <= 32, "the header must fit before the table");

inline constexpr i32 kBlendStateSize = 32 + 512 * 2;
inline constexpr i32 kBuiltByInit = 1, kBuiltByInitAlloc = 2;

inline BlendHeader readHeader(const DeinterlaceBlendState* state) {
  BlendHeader header;
  std::memcpy(&header, state, sizeof header);
  return header;
}

inline void writeHeader(DeinterlaceBlendState* state, const BlendHeader& header) {
  std::memcpy(static_cast<void*>(state), &header, sizeof header);
}

}  // namespace oxavc
