// The library's memory helpers: guarded allocation and release, vector copies and fills, plane copy.
// Every allocation but the CABAC encoder's goes through here. Small work stays inline, for the many
// callers that copy a few dozen bytes per block; large work bypasses the caches with non-temporal
// stores when it is large both in absolute terms and against the processor's largest cache.
#pragma once

#include <cstring>

#include "common/base.h"

namespace oxavc {

// Allocation. A request of 0 or fewer bytes or elements gives null without asking the core library,
// as does an element count whose byte count does not fit an i32. Callers report null as
// StatusAllocFailed.
u8* ownMalloc_8u(i32 bytes);
i16* ownMalloc_16s(i32 elements);
// Releases what one of the two returned; never null.
void ownFree(void* block);

// Thresholds of the large routes, in bytes. Each also asks for half or all of the largest cache.
inline constexpr u64 kCopyStreamAbove = 131072;    // copies and planes: above this and above Z / 2
inline constexpr u64 kStreamedCopyFrom = 1048576;  // the streamed copy: from this and from Z / 2
inline constexpr u64 kFillStreamAbove = 524288;    // fills: above this and from Z
inline constexpr i32 kPlaneStreamRowFrom = 64;     // planes stream only rows of at least this

// True where a copy or fill of length bytes should bypass the caches: above the absolute threshold,
// and above (or from) the given share of the largest cache. The cache is asked only past the first.
bool ownStreamsBeyond(u64 length, u64 cacheDivisor, bool fromCacheShare);
inline bool ownStreams(u64 length, u64 above, u64 cacheDivisor, bool fromCacheShare) {
  return length > above && ownStreamsBeyond(length, cacheDivisor, fromCacheShare);
}

// The non-temporal routes: 16-byte stores that bypass the caches, then a store fence.
void ownCopyNonTemporal(const u8* source, u8* destination, u64 length);
void ownFillNonTemporal(u8 value, u8* destination, u64 length);

// Copies length bytes; a source that overlaps the destination is moved, as by memmove, on the
// cached route (a denoiser may pass the same plane twice).
inline void ownCopyKernel_8u(const u8* source, u8* destination, u64 length) {
  if (source != destination && ownStreams(length, kCopyStreamAbove, 2, false))
    ownCopyNonTemporal(source, destination, length);
  else std::memmove(destination, source, length);
}

inline void ownFillKernel_8u(u8 value, u8* destination, u64 length) {
  if (ownStreams(length, kFillStreamAbove, 1, true)) ownFillNonTemporal(value, destination, length);
  else std::memset(destination, value, length);
}

// The vector helpers test their pointers, then the length (in bytes; in elements for ownCopy_16s).
inline PrimStatus ownCopy_8u(const u8* source, u8* destination, i32 length) {
  if (anyNull(source, destination)) return StatusNullPointer;
  if (length < 1) return StatusSizeNotAllowed;
  ownCopyKernel_8u(source, destination, u64(length));
  return StatusOk;
}

inline PrimStatus ownCopy_16s(const i16* source, i16* destination, i32 elements) {
  if (anyNull(source, destination)) return StatusNullPointer;
  if (elements < 1) return StatusSizeNotAllowed;
  ownCopyKernel_8u(reinterpret_cast<const u8*>(source), reinterpret_cast<u8*>(destination), 2 * u64(elements));
  return StatusOk;
}

// The same copy with the streamed copy's own threshold: it streams from 1 MiB and half the cache.
inline PrimStatus ownCopyStream_8u(const u8* source, u8* destination, i32 length) {
  if (anyNull(source, destination)) return StatusNullPointer;
  if (length < 1) return StatusSizeNotAllowed;
  if (source != destination && ownStreams(u64(length), kStreamedCopyFrom - 1, 2, true))
    ownCopyNonTemporal(source, destination, u64(length));
  else std::memmove(destination, source, u64(length));
  return StatusOk;
}

inline PrimStatus ownSet_8u(u8 value, u8* destination, i32 length) {
  if (anyNull(destination)) return StatusNullPointer;
  if (length < 1) return StatusSizeNotAllowed;
  ownFillKernel_8u(value, destination, u64(length));
  return StatusOk;
}

inline PrimStatus ownZero_8u(u8* destination, i32 length) { return ownSet_8u(0, destination, length); }

// Copies width x height bytes between two planes with their own steps, which are used as given
// (doubled, negative, or smaller than the width). Where the width equals both steps the region is
// one run of bytes.
void ownPlaneCopyRows_8u(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep, i32 width, i32 height);

// Sets width x height bytes of a plane to one value, row after row at the step (used as given). Planes
// above 524288 bytes that are at least the size of the largest cache bypass it.
void ownPlaneSetRows_8u(u8 value, u8* destination, i32 step, i32 width, i32 height);

inline PrimStatus ownPlaneSet_8u_C1R(u8 value, u8* destination, i32 step, AreaSize size) {
  if (anyNull(destination)) return StatusNullPointer;
  if (size.width < 1 || size.height < 1) return StatusSizeNotAllowed;
  ownPlaneSetRows_8u(value, destination, step, size.width, size.height);
  return StatusOk;
}

inline PrimStatus ownPlaneCopy_8u_C1R(const u8* source, i32 sourceStep, u8* destination, i32 destinationStep,
                                      AreaSize size) {
  if (anyNull(source, destination)) return StatusNullPointer;
  if (size.width < 1 || size.height < 1) return StatusSizeNotAllowed;
  ownPlaneCopyRows_8u(source, sourceStep, destination, destinationStep, size.width, size.height);
  return StatusOk;
}

}  // namespace oxavc
