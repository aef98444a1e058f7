// The box lowpass of 8-bit planes: every pixel of a region becomes the rounded mean of the 3x3 or 5x5
// block of source pixels around it. It reads outside the region: the caller supplies the border.
#pragma once

#include "deinterlace/rows.h"

namespace oxavc {

// The mask codes of the lowpass entry, and its refusal of any other.
inline constexpr i32 kLowpass3x3 = 33, kLowpass5x5 = 55;
inline constexpr PrimStatus kStatusMaskNotAllowed = -33;

PrimStatus ownFilterLowpass_8u_C1R(const u8* src, i32 srcStep, u8* dst, i32 dstStep, AreaSize roi, i32 mask);

// The general drivers, for 8-bit (type 0), 16-bit signed (1) and single-precision (2) samples in one,
// three or four channels (the fourth, alpha, keeps its destination value). They work row by row through
// a buffer of column sums: the 3x3 driver forms three-row sums for every row, the 5x5 driver keeps
// running five-row sums, and splits the rows of the larger 16-bit and 8-bit multi-channel planes over
// the core library's threads. They trust their caller: sizes of at least 1, positive steps, a type
// and a channel count of those above. StatusOk, or StatusAllocFailed with nothing written. 16-bit
// results are rounded to nearest whatever the caller's rounding mode, which they restore.
PrimStatus ownoxaiFilterLowpass3x3(const void* src, i32 srcStep, void* dst, i32 dstStep, AreaSize roi, i32 type,
                                   i32 channels);
PrimStatus ownoxaiFilterLowpass5x5(const void* src, i32 srcStep, void* dst, i32 dstStep, AreaSize roi, i32 type,
                                   i32 channels);

// The kernels of the drivers, by type and layout. A column kernel (source at the window's top row, sum
// buffer, element count, source step) writes the column sums; an update kernel moves five-row sums
// down one row; a row kernel (sums, destination row, element count) writes the means.
using LowpassColumnKernel = void (*)(const void* src, void* sums, i32 n, i32 srcStep);
using LowpassRowKernel = void (*)(const void* sums, void* dst, i32 n);
struct LowpassKernelTables {
  LowpassColumnKernel column3x3[11];  // 2 type + form (0 box, 1 binomial); 6, 7 8-bit box; 8 signed 8-bit box
  LowpassRowKernel row3x3[13];        // 4 type + channels
  LowpassRowKernel row5x5[13];        // 4 type + channels
  LowpassColumnKernel init5x5[3];     // type
  LowpassColumnKernel update5x5[5];   // type
};
extern const LowpassKernelTables kLowpassKernelTables;

}  // namespace oxavc
