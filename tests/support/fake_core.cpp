/*
 * Implements the core's C functions on one shared FakeCore object: a test sets its fields, runs
 * library code that calls these functions, then reads the recorded calls. The object lives for the
 * whole process, so settings and counts carry over between tests until reset() is called. Access
 * to it is not synchronised.
 */
#include "support/fake_core.h"

#include <cstdlib>

#include "oxacore.h"

namespace oxavc::test {

FakeCore& FakeCore::instance() {
  static FakeCore core;
  return core;
}

}  // namespace oxavc::test

using oxavc::test::FakeCore;

extern "C" {

uint64_t oxaGetEnabledCpuFeatures(void) {
  ++FakeCore::instance().featureQueries;
  return FakeCore::instance().featureMask;
}

void* oxaMalloc(int32_t size) {
  FakeCore& core = FakeCore::instance();
  // The request is recorded even when it is refused. With allocationsLeft at 2, two requests
  // succeed and the third returns null; a negative value is never counted down.
  core.allocationRequests.push_back(size);
  if (core.failAllocations || size <= 0 || core.allocationsLeft == 0) return nullptr;
  if (core.allocationsLeft > 0) --core.allocationsLeft;
  return std::malloc(std::size_t(size));
}

void oxaFree(void* block) {
  ++FakeCore::instance().frees;
  std::free(block);
}

void* oxaAlignPtr(void* pointer, int32_t alignment) {
  // The alignment must be a power of two for the mask to work: 0x1003 aligned to 32 becomes
  // 0x1020.
  const auto mask = std::uintptr_t(alignment) - 1;
  return reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(pointer) + mask) & ~mask);
}

int32_t oxaGetMaxCacheSizeB(int32_t* size) {
  FakeCore& core = FakeCore::instance();
  ++core.cacheQueries;
  if (!core.cacheKnown) return -1;
  *size = core.cacheSize;
  return 0;
}

int32_t ownGetNumThreads(void) { return FakeCore::instance().threads; }

}  // extern "C"

#ifdef _WIN32
// The library's objects reach the core through the import pointers of its DLL; with the stand-in
// linked in its place, these pointers stand for the import table.
#define OXAVC_FAKE_IMPORT(name) extern "C" decltype(&name) const fakeImport_##name asm("__imp_" #name) = &name;
OXAVC_FAKE_IMPORT(oxaGetEnabledCpuFeatures)
OXAVC_FAKE_IMPORT(oxaMalloc)
OXAVC_FAKE_IMPORT(oxaFree)
OXAVC_FAKE_IMPORT(oxaAlignPtr)
OXAVC_FAKE_IMPORT(oxaGetMaxCacheSizeB)
OXAVC_FAKE_IMPORT(ownGetNumThreads)
#undef OXAVC_FAKE_IMPORT
#endif
