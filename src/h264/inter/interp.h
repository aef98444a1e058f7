// What the interpolation kernels share with their entries and with other families (AVS luma block
// interpolation builds the same record and calls the border fill and the copy kernels).
#pragma once

#include <algorithm>

#include "common/simd.h"
#include "frame/memory.h"
#include "h264/inter/spans.h"

namespace oxavc {

// The argument record of every interpolation kernel, border fill and out-of-frame driver. Pointers are
// sample pointers (bytes or u16); steps count bytes for 8-bit samples and samples for 16-bit ones.
struct InterpKernelArgs {
  const void* pSrc;  // the block's whole-sample position; for a fill, sample (0, 0) of the plane
  i64 srcStep;
  void* pDst;        // the block, or the buffer a fill writes
  i64 dstStep;
  i32 dx, dy;        // chroma fractions, eighth samples
  i32 width, height;
  i32 kernelIndex;   // luma: bits 0-1 the horizontal quarter fraction, bits 2-3 the vertical one
  i32 areaX, areaY, areaWidth, areaHeight;  // the reference area that the kernel reads, in plane samples
  i32 frameWidth, frameHeight;
  const void* pSrc2;  // the second (Cr) plane of planar chroma
  void* pDst2;        // the second (Cr) destination
  i32 bitDepth;
};

using InterpKernel = void(const InterpKernelArgs*);

// Out-of-frame flags: the area starts left of the plane, ends right of it, starts above, ends below.
enum : i32 { kOutLeft = 1, kOutRight = 2, kOutAbove = 4, kOutBelow = 8 };

// Plain block copies of Bytes-wide rows: read and write exactly the block.
template <int Bytes>
inline void copyRows(const u8* source, i64 sourceStep, u8* destination, i64 destinationStep, int height) {
#pragma GCC unroll 4
  for (int y = 0; y < height; ++y)
    store<Bytes>(destination + y * destinationStep, load<Bytes>(source + y * sourceStep));
}

// The whole-sample luma kernels of 8-bit samples: Bytes x height bytes from pSrc to pDst.
template <int Bytes>
void ownInterpCopy(const InterpKernelArgs* args) {
  copyRows<Bytes>(static_cast<const u8*>(args->pSrc), args->srcStep, static_cast<u8*>(args->pDst), args->dstStep,
                  args->height);
}
inline constexpr InterpKernel *ownInterpCopy_W4 = ownInterpCopy<4>, *ownInterpCopy_W8 = ownInterpCopy<8>,
                              *ownInterpCopy_W16 = ownInterpCopy<16>;

// Runs of a few dozen bytes, inline, in chunks that overlap rather than pass the run: a copy (whose reads
// never pass the run either) and a run of one repeated sample.
inline void copyRun(const u8* from, u8* to, i64 bytes) {
  forOverlappingSpans(bytes, [&]<int N>(int x) { store<N>(to + x, load<N>(from + x)); });
}
template <class Element>
inline void repeatRun(const u8* sample, u8* to, i64 bytes) {
  Element value;
  std::memcpy(&value, sample, sizeof value);
  const Vec repeated = sizeof(Element) == 1 ? _mm_set1_epi8(i8(value)) : _mm_set1_epi16(i16(value));
  forOverlappingSpans(bytes, [&]<int N>(int x) { store<N>(to + x, repeated); });
}

// Edge replication (H.264 clause 8.4.2.2): buffer sample (i, j) of the areaWidth x areaHeight area is
// plane sample (clip(areaX + i, 0, frameWidth - 1), clip(areaY + j, 0, frameHeight - 1)). Element is the
// unit of a horizontal position (a byte, a Cb Cr pair or a 16-bit sample); StepBytes converts steps.
// Each row is three runs: the left edge sample, a copy, the right edge sample; rows above and below
// the plane repeat its first or last row. The frame must be at least 1 x 1, and the area's start lies
// within one area of the plane (the entries move a far start there first), so every run is short.
template <class Element, int StepBytes>
void fillBorder(const InterpKernelArgs* args) {
  constexpr i64 kSize = sizeof(Element);
  const u8* plane = static_cast<const u8*>(args->pSrc);
  u8* buffer = static_cast<u8*>(args->pDst);
  const i64 width = args->areaWidth, height = args->areaHeight, x0 = args->areaX, y0 = args->areaY;
  const i64 left = clampTo<i64>(-x0, 0, width);
  const i64 inside = std::max<i64>(clampTo<i64>(args->frameWidth - x0, 0, width) - left, 0);
  const i64 right = width - left - inside;
  for (i64 j = 0; j < height; ++j) {
    const i64 row = clampTo<i64>(y0 + j, 0, args->frameHeight - 1);
    const u8* from = plane + row * args->srcStep * StepBytes;
    u8* to = buffer + j * args->dstStep * StepBytes;
    repeatRun<Element>(from, to, left * kSize);
    copyRun(from + (x0 + left) * kSize, to + left * kSize, inside * kSize);
    repeatRun<Element>(from + (args->frameWidth - 1) * kSize, to + (left + inside) * kSize, right * kSize);
  }
}

// The border fill of 8-bit samples. The flags only say which sides the area leaves; one routine
// serves every combination, and flags 0 copies an area inside the plane.
inline i32 ownFillBlockBorder_8u(i32 flags, InterpKernelArgs* args) {
  (void)flags;
  fillBorder<u8, 1>(args);
  return StatusOk;
}

// The reference area of a block in 64 bits, its flags against the plane, and the start moved within one
// area of the plane so that it fits the record's 32-bit fields. Returns the flags.
struct ReferenceArea {
  i64 x, y, width, height;

  i32 flags(i64 frameWidth, i64 frameHeight) const {
    return (x < 0 ? kOutLeft : 0) | (x + width > frameWidth ? kOutRight : 0) | (y < 0 ? kOutAbove : 0) |
           (y + height > frameHeight ? kOutBelow : 0);
  }
  void storeIn(InterpKernelArgs& args, i64 frameWidth, i64 frameHeight) const {
    args.areaX = i32(clampTo<i64>(x, 1 - width, frameWidth - 1));
    args.areaY = i32(clampTo<i64>(y, 1 - height, frameHeight - 1));
    args.areaWidth = i32(width);
    args.areaHeight = i32(height);
    args.frameWidth = i32(frameWidth);
    args.frameHeight = i32(frameHeight);
  }
};

}  // namespace oxavc
