// The MPEG-4 quantiser records that the caller keeps: layouts, kind tags and placement.
#pragma once

#include <cstdint>

#include "common/base.h"

namespace oxavc {

inline constexpr u32 kTagQuantInter = 0x434D4155, kTagQuantIntra = 0x434D4154;
inline constexpr u32 kTagQuantInvInter = 0x434D4153, kTagQuantInvIntra = 0x434D4152;

struct QuantFwdState_MPEG4 {
  u16 weightTerm[64];
  union {
    u16 integer[64];  // bit depth 8 or less
    float real[64];   // above 8
  } recipTable;
  i32 bitDepth;
  i32 matrixFlag;
  u32 tag;
};

struct QuantInvState_MPEG4 {
  u16 weights[64];
  i32 bitDepth;
  i32 matrixFlag;
  u32 tag;
};

// The record in a caller's buffer sits at the first 16-byte boundary; the sizes include the slack.
inline constexpr i32 kQuantFwdStateBytes = i32(sizeof(QuantFwdState_MPEG4)) + 16;
inline constexpr i32 kQuantInvStateBytes = i32(sizeof(QuantInvState_MPEG4)) + 16;
static_assert(kQuantFwdStateBytes == 412 && kQuantInvStateBytes == 156);

template <class Record, class Buffer>
Record* recordIn(Buffer* buffer) {
  const auto address = reinterpret_cast<std::uintptr_t>(buffer);
  return reinterpret_cast<Record*>((address + 15) & ~std::uintptr_t(15));
}

// QP runs from 1 to 2^(bitDepth - 3) - 1; dequantised values lie in -2^(bitDepth + 3)..2^(bitDepth + 3) - 1.
constexpr i32 largestQP(i32 bitDepth) { return (1 << (bitDepth - 3)) - 1; }
constexpr i32 largestValue(i32 bitDepth) { return (1 << (bitDepth + 3)) - 1; }

// dc_scaler (ISO/IEC 14496-2 Table 7-1), continued for QP above 31.
constexpr i32 dcScaler(i32 QP, bool chroma) {
  if (QP < 5) return 8;
  if (chroma) return QP < 25 ? (QP + 13) >> 1 : QP - 6;
  return QP < 9 ? 2 * QP : QP < 25 ? QP + 8 : 2 * QP - 16;
}

}  // namespace oxavc
