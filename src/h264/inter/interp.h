// What the interpolation kernels share with their entries and with other families (AVS luma block
// interpolation builds the same record and calls the border fill and the copy kernels).
#pragma once

#include <algorithm>
#include <utility>

#include "common/simd.h"
#include "frame/memory.h"
#include "h264/inter/spans.h"

namespace oxavc {

// The argument record of every interpolation kernel, border fill and out-of-frame driver. Pointers are
// sample pointers (bytes or u16); steps count bytes for 8-bit samples and samples for 16-bit ones.
struct InterpKernelArgs {
  const void* pSrc;  // the block's whole-sample position; for a fill, sample (0, 0) of the plane
  i64 srcStep;
  void* pDst;  // the block, or the buffer a fill writes
  i64 dstStep;
  i32 dx, dy;  // chroma fractions, eighth samples
  i32 width, height;
  i32 kernelIndex;                          // luma: bits 0-1 the horizontal quarter fraction, bits 2-3 the vertical one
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

// Calls body.template operator()<K>() with K the largest of 16, 8, 4, 2, 1 that is at most n (n >= 1).
template <class Body>
inline void withChunk(i64 n, Body&& body) {
  if (n >= 16) body.template operator()<16>();
  else if (n >= 8) body.template operator()<8>();
  else if (n >= 4) body.template operator()<4>();
  else if (n >= 2) body.template operator()<2>();
  else body.template operator()<1>();
}

// Byte ramps for the border fill's masks: 0 .. 31, then 0, 1 alternating (the byte of a two-byte
// element), and i / 2 for the element index of a byte.
alignas(16) inline constexpr u8 kRamp[64] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                             16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                             0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,
                                             0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1,  0,  1};
alignas(16) inline constexpr u8 kHalfRamp[32] = {0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,
                                                 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15};

// Byte lanes `columns` + `shift`, clipped to low..high: all within -64..191, biased by 64 so that the
// unsigned minimum and maximum order them.
inline Vec clipColumns(Vec columns, i64 shift, i64 low, i64 high) {
  const Vec c = _mm_add_epi8(columns, _mm_set1_epi8(i8(64 + shift)));
  const Vec clipped = _mm_min_epu8(_mm_max_epu8(c, _mm_set1_epi8(i8(64 + low))), _mm_set1_epi8(i8(64 + high)));
  return _mm_sub_epi8(clipped, _mm_set1_epi8(64));
}

// Edge replication (H.264 clause 8.4.2.2): buffer sample (i, j) of the areaWidth x areaHeight area is
// plane sample (clip(areaX + i, 0, frameWidth - 1), clip(areaY + j, 0, frameHeight - 1)). Element is the
// unit of a horizontal position (a byte, a Cb Cr pair or a 16-bit sample); StepBytes converts steps.
// The frame must be at least 1 x 1, and the area's start lies within one area of the plane (the entries
// move a far start there first). Nothing outside the area is written, nothing outside the plane read.
// A second plane of the same size and step (planar Cr) may be filled into a second buffer at once.
template <class Element, int StepBytes>
void fillBorder(const InterpKernelArgs* args, const void* plane2 = nullptr, void* buffer2 = nullptr) {
  constexpr int kSize = sizeof(Element);
  const u8* plane = static_cast<const u8*>(args->pSrc);
  u8* buffer = static_cast<u8*>(args->pDst);
  const i64 width = args->areaWidth, height = args->areaHeight, x0 = args->areaX, y0 = args->areaY;
  const i64 frameWidth = args->frameWidth;
  // The plane's columns that the area reads, first to last: the rest repeat one of them.
  const i64 first = clampTo<i64>(x0, 0, frameWidth - 1), last = clampTo<i64>(x0 + width - 1, 0, frameWidth - 1);
  const i64 bytes = width * kSize, window = (last - first + 1) * kSize;
  // Byte offsets of the window in the plane, and of a buffer row.
  const auto rowOf = [&](i64 j) {
    return clampTo<i64>(y0 + j, 0, args->frameHeight - 1) * args->srcStep * StepBytes + first * kSize;
  };
  const auto bufferRow = [&](i64 j) { return j * args->dstStep * StepBytes; };
  const u8* const second = static_cast<const u8*>(plane2);
  u8* const secondBuffer = static_cast<u8*>(buffer2);
  if (window == bytes && bytes <= 32) {
    // The area lies inside the plane horizontally: rows are copies, as two chunks that may overlap.
    withChunk(bytes, [&]<int K>() {
      const auto copy = [&](const u8* from, u8* to) {
        const Vec head = load<K>(from), tail = load<K>(from + bytes - K);
        store<K>(to, head), store<K>(to + bytes - K, tail);
      };
      for (i64 j = 0; j < height; ++j) {
        const i64 from = rowOf(j), to = bufferRow(j);
        copy(plane + from, buffer + to);
        if (second != nullptr) copy(second + from, secondBuffer + to);
      }
    });
    return;
  }
  if (bytes <= 32) {
    // Each row's window is loaded exactly, as In bytes at its start and In at its end, and spread over the
    // area by pshufb: area byte i takes window byte v = clip(i / size + x0 - first, 0, columns - 1) x size
    // + i % size, from the first load when v < In and from the second otherwise. Two stores of the
    // largest chunk that the area holds, at its start and ending at its end, write it exactly. The masks
    // are byte arithmetic on ramps: v - (window - In) is negative, so pshufb writes zero, for bytes that
    // the head serves, and v >= In is forced negative for the tail's bytes.
    withChunk(window, [&]<int In>() {
      withChunk(bytes, [&]<int Out>() {
        // x0 - first is at most 0 when the start lies within one area of the plane; held to +-40 it
        // gives the same clipped columns for any start, and the biased sums stay within bytes.
        const i8 shift = i8(clampTo<i64>(x0 - first, -40, 40));
        const auto masks = [&](i64 offset, Vec& fromHead, Vec& fromTail) {
          const Vec element = load<16>(kSize == 2 ? kHalfRamp + offset : kRamp + offset);
          Vec v = clipColumns(element, shift, 0, window / kSize - 1);
          if constexpr (kSize == 2) v = _mm_add_epi8(_mm_add_epi8(v, v), load<16>(kRamp + 32 + offset));
          fromHead = _mm_or_si128(v, _mm_cmpgt_epi8(v, _mm_set1_epi8(In - 1)));
          fromTail = _mm_sub_epi8(v, _mm_set1_epi8(i8(window - In)));
        };
        Vec headFromHead, headFromTail, tailFromHead, tailFromTail;
        masks(0, headFromHead, headFromTail);
        masks(bytes - Out, tailFromHead, tailFromTail);
        const auto spread = [&](const u8* from, u8* to) {
          const Vec head = load<In>(from), tail = load<In>(from + window - In);
          store<Out>(to, _mm_or_si128(_mm_shuffle_epi8(head, headFromHead), _mm_shuffle_epi8(tail, headFromTail)));
          store<Out>(to + bytes - Out,
                     _mm_or_si128(_mm_shuffle_epi8(head, tailFromHead), _mm_shuffle_epi8(tail, tailFromTail)));
        };
        for (i64 j = 0; j < height; ++j) {
          const i64 from = rowOf(j), to = bufferRow(j);
          spread(plane + from, buffer + to);
          if (second != nullptr) spread(second + from, secondBuffer + to);
        }
      });
    });
    return;
  }
  // Wider areas (16-bit luma): three runs a row, the left edge sample, a copy, the right edge sample.
  const i64 left = (first - x0) * kSize, right = (x0 + width - 1 - last) * kSize;
  const auto runs = [&](const u8* from, u8* to) {
    repeatRun<Element>(from, to, left);
    copyRun(from, to + left, window);
    repeatRun<Element>(from + window - kSize, to + left + window, right);
  };
  for (i64 j = 0; j < height; ++j) {
    const i64 from = rowOf(j), to = bufferRow(j);
    runs(plane + from, buffer + to);
    if (second != nullptr) runs(second + from, secondBuffer + to);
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
