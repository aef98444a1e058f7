// The out-of-line parts of the memory helpers: allocation and the non-temporal routes.
#include "frame/memory.h"

#include <algorithm>

#include "common/simd.h"
#include "oxacore.h"

namespace oxavc {

u8* ownMalloc_8u(i32 bytes) { return bytes > 0 ? static_cast<u8*>(oxaMalloc(bytes)) : nullptr; }

i16* ownMalloc_16s(i32 elements) {
  // Above this count the byte count would not fit an i32.
  constexpr i32 kMostElements = INT32_MAX / 2;
  // The largest accepted count, 1073741823, asks for 2147483646 bytes, so doubling it below cannot
  // overflow.
  if (elements <= 0 || elements > kMostElements) return nullptr;
  return static_cast<i16*>(oxaMalloc(2 * elements));
}

void ownFree(void* block) { oxaFree(block); }

bool ownStreamsBeyond(u64 length, u64 cacheDivisor, bool fromCacheShare) {
  i32 largest = 0;
  // A failed query or a size of 0 or less answers false, which keeps callers on the cached route;
  // the test also stops a negative size from becoming a huge unsigned share.
  if (oxaGetMaxCacheSizeB(&largest) != 0 || largest <= 0) return false;
  const u64 share = u64(largest) / cacheDivisor;
  // With a cache of 8 MiB and a divisor of 2, a length of exactly 4 MiB passes only when
  // fromCacheShare is set.
  return fromCacheShare ? length >= share : length > share;
}

namespace {

// Bytes up to the destination's next 16-byte boundary, at most length.
u64 headOf(const u8* destination, u64 length) {
  // An address ending in 5 gives 11; an aligned one gives 16, which the outer mask turns into 0.
  return std::min<u64>(length, (16 - (reinterpret_cast<std::uintptr_t>(destination) & 15)) & 15);
}

// Copies a row with non-temporal stores; the caller fences once after the last row.
void streamRow(const u8* source, u8* destination, u64 length) {
  // _mm_stream_si128 faults on an unaligned destination, so ordinary stores first bring it to a
  // boundary. For 100 bytes and a head of 11, the loops stop at 75 and 91, leaving 9 for the last
  // memcpy.
  const u64 head = headOf(destination, length);
  std::memcpy(destination, source, head);
  u64 at = head;
  for (; at + 64 <= length; at += 64)
#pragma GCC unroll 4
    for (u64 k = at; k < at + 64; k += 16)
      _mm_stream_si128(reinterpret_cast<Vec*>(destination + k), load<16>(source + k));
  for (; at + 16 <= length; at += 16) _mm_stream_si128(reinterpret_cast<Vec*>(destination + at), load<16>(source + at));
  std::memcpy(destination + at, source + at, length - at);
}

}  // namespace

void ownCopyNonTemporal(const u8* source, u8* destination, u64 length) {
  streamRow(source, destination, length);
  // Non-temporal stores are weakly ordered; the fence puts them ahead of any later store.
  _mm_sfence();
}

void ownFillNonTemporal(u8 value, u8* destination, u64 length) {
  const Vec pattern = _mm_set1_epi8(char(value));
  const u64 head = headOf(destination, length);
  std::memset(destination, value, head);
  u64 at = head;
  for (; at + 16 <= length; at += 16) _mm_stream_si128(reinterpret_cast<Vec*>(destination + at), pattern);
  _mm_sfence();
  std::memset(destination + at, value, length - at);
}

void ownPlaneCopyRows_8u(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 width,
                         i32 height) {
  const u64 area = u64(width) * u64(height);
  if (width == sourceStep && width == destinationStep) return ownCopyKernel_8u(source, destination, area);
  const Rows<const u8> from{source, sourceStep};
  const Rows<u8> to{destination, destinationStep};
  // The whole plane's area decides, not one row. A 64-byte row still holds at least three aligned
  // blocks after the longest head, 15 bytes.
  const bool stream = width >= kPlaneStreamRowFrom && ownStreams(area, kCopyStreamAbove, 2, false);
  for (i32 y = 0; y < height; ++y) {
    if (stream) streamRow(from[y], to[y], u64(width));
    else std::memmove(to[y], from[y], u64(width));
  }
  if (stream) _mm_sfence();
}

void ownPlaneSetRows_8u(u8 value, u8* destination, i32 step, i32 width, i32 height) {
  const u64 area = u64(width) * u64(height);
  if (width == step) return ownFillKernel_8u(value, destination, area);
  const Rows<u8> to{destination, step};
  if (ownStreams(area, kFillStreamAbove, 1, true)) {
    // Each call fences its own row, so none is needed after the loop.
    for (i32 y = 0; y < height; ++y) ownFillNonTemporal(value, to[y], u64(width));
  } else {
    for (i32 y = 0; y < height; ++y) std::memset(to[y], value, u64(width));
  }
}

}  // namespace oxavc
