// The load entry: chooses the processor path once, when the process attaches the library.
#include "frame/load.h"

#include "oxacore.h"

extern "C" {
oxavc::i32 ownPathIndex = 0;
}

namespace oxavc {

int ownLoadEntry(void*, u32 reason, void*) {
  if (reason == kProcessAttach) {
    const u64 mask = oxaGetEnabledCpuFeatures();
    ownPathIndex = (mask & 0x30) == 0x30 ? 1 : 0;
  }
  return 1;
}

}  // namespace oxavc

#if defined(_WIN32)
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* reserved) {
  return oxavc::ownLoadEntry(module, oxavc::u32(reason), reserved);
}
#elif !defined(OXAVC_NO_LOAD_ENTRY)
// Platforms without an attach notification: a load-time constructor makes the same choice before any
// export can run.
[[gnu::constructor]] static void attachProcess() { oxavc::ownLoadEntry(nullptr, oxavc::kProcessAttach, nullptr); }
#endif
