// The core support library: processor features, aligned allocation, cache size, thread count.
#include "oxacore.h"

#include <cpuid.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

// The zero defaults matter: they are the answer for a leaf the processor does not have, and
// callers read them as no features and no caches.
struct CpuId {
  unsigned a = 0, b = 0, c = 0, d = 0;
};

// The top bit of leaf selects the basic or the extended range, and each has its own highest leaf.
// The check comes first because the instruction may return another leaf's data when asked beyond
// that limit.
CpuId cpuid(unsigned leaf, unsigned subleaf = 0) {
  CpuId r;
  // GCC declares the highest leaf unsigned, Clang int.
  if (unsigned(__get_cpuid_max(leaf & 0x80000000u, nullptr)) < leaf) return r;
  __cpuid_count(leaf, subleaf, r.a, r.b, r.c, r.d);
  return r;
}

bool osSavesVectorState() {
  const CpuId one = cpuid(1);
  // Without OSXSAVE the xgetbv instruction faults, so this test must come before it.
  if (!(one.c & bit_OSXSAVE)) return false;
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (low & 6) == 6;  // XMM and YMM state
}

// Intel's deterministic cache parameters (leaf 4) and AMD's (leaf 0x8000001D) share one layout.
std::int64_t largestCache(unsigned leaf) {
  std::int64_t largest = 0;
  // The bound ends the loop even if no subleaf reports the end of the list.
  for (unsigned index = 0; index < 16; ++index) {
    const CpuId r = cpuid(leaf, index);
    if ((r.a & 31) == 0) break;  // no more caches
    // Each field holds its value minus one. Fields 7, 0, 63 and 63 mean 8 ways, 1 partition,
    // 64-byte lines and 64 sets: 32768 bytes.
    const std::int64_t ways = (r.b >> 22) + 1, partitions = ((r.b >> 12) & 1023) + 1, lineSize = (r.b & 4095) + 1,
                       sets = std::int64_t(r.c) + 1;
    if (const std::int64_t size = ways * partitions * lineSize * sets; size > largest) largest = size;
  }
  return largest;
}

}  // namespace

extern "C" {

uint64_t oxaGetEnabledCpuFeatures(void) {
  const CpuId one = cpuid(1);
  uint64_t mask = 0;
  if (one.d & bit_MMX) mask |= oxaCpuMMX;
  if (one.d & bit_SSE) mask |= oxaCpuSSE;
  if (one.d & bit_SSE2) mask |= oxaCpuSSE2;
  if (one.c & bit_SSE3) mask |= oxaCpuSSE3;
  if (one.c & bit_SSSE3) mask |= oxaCpuSSSE3;
  if (one.c & bit_MOVBE) mask |= oxaCpuMOVBE;
  if (one.c & bit_SSE4_1) mask |= oxaCpuSSE41;
  if (one.c & bit_SSE4_2) mask |= oxaCpuSSE42;
  // AVX needs the operating system as well as the processor, since the YMM registers must survive
  // a context switch.
  if ((one.c & bit_AVX) && osSavesVectorState()) mask |= oxaCpuAVX;
  return mask;
}

// Returns a block aligned to 64 bytes, or null for a size of zero or less and on failure. Release
// it with oxaFree, because on Windows free cannot take it.
void* oxaMalloc(int32_t size) {
  if (size <= 0) return nullptr;
  constexpr std::size_t kAlignment = 64;
#ifdef _WIN32
  return _aligned_malloc(std::size_t(size), kAlignment);
#else
  void* block = nullptr;
  return posix_memalign(&block, kAlignment, std::size_t(size)) == 0 ? block : nullptr;
#endif
}

void oxaFree(void* block) {
#ifdef _WIN32
  _aligned_free(block);
#else
  std::free(block);
#endif
}

// Rounds the pointer up to a multiple of alignment: 0x1003 with 16 becomes 0x1010, and an aligned
// pointer stays put. The mask works only for powers of two, so for other values the pointer comes
// back unchanged. The result may lie up to alignment - 1 bytes further on, which the caller's
// block must allow for.
void* oxaAlignPtr(void* pointer, int32_t alignment) {
  if (alignment <= 0 || (alignment & (alignment - 1)) != 0) return pointer;
  const std::uintptr_t mask = std::uintptr_t(alignment) - 1;
  return reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(pointer) + mask) & ~mask);
}

int32_t oxaGetMaxCacheSizeB(int32_t* size) {
  if (size == nullptr) return -1;
  const CpuId vendor = cpuid(0);
  const bool amd = vendor.b == 0x68747541;  // "Auth" of "AuthenticAMD"
  const std::int64_t largest = amd ? largestCache(0x8000001D) : largestCache(4);
  // Zero means that the leaf is absent or lists no cache. On failure *size is left untouched.
  if (largest <= 0 || largest > INT32_MAX) return -1;
  *size = int32_t(largest);
  return 0;
}

int32_t ownGetNumThreads(void) {
  const unsigned count = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when the count is unknown; the result stays within 1..1024.
  return count == 0 ? 1 : count > 1024 ? 1024 : int32_t(count);
}

}  // extern "C"
