// Exported entry points. OXAVC_EXPORT(name, implementation) gives an export one implementation for
// both processor paths, OXAVC_EXPORT_PATHS(name, path0, path1) one for each. Both type the
// implementation by the public prototype, so that the compiler holds it to the declaration.
//
// OXAVC_EXPORT_PATHS makes a two-slot table and a three-instruction entry under the export's name:
// read the path index, take the table's address, jump. The caller's arguments, stack and return
// address reach the implementation untouched, in the Windows and the System V calling conventions
// alike (rax and r11 are free in both).
#pragma once

#include "common/base.h"
#include "oxavc.h"

extern "C" {
// 0 for the general SSSE3 path, 1 for the Zelt path; written once by the load entry.
[[gnu::visibility("hidden")]] extern oxavc::i32 ownPathIndex;
}

#if defined(_WIN32)
#define OXAVC_ENTRY_TYPE(name) ".def " #name "; .scl 2; .type 32; .endef\n"
#define OXAVC_ENTRY_SIZE(name)
#else
#define OXAVC_ENTRY_TYPE(name) ".type " #name ", @function\n"
#define OXAVC_ENTRY_SIZE(name) ".size " #name ", . - " #name "\n"
#endif

// How an "X" operand that holds a function's address prints as its bare symbol.
#if defined(__clang__)
#define OXAVC_SYMBOL_OPERAND "%c0"
#else
#define OXAVC_SYMBOL_OPERAND "%p0"
#endif

// The assembly keeps one instruction to a line.
// clang-format off
#define OXAVC_EXPORT_PATHS(name, path0, path1)                                                   \
  [[gnu::used]] constexpr decltype(&::name) oxavcSlots_##name[2] asm("oxavcSlots_" #name) = { \
      path0, path1};                                                                          \
  asm(".text\n"                                                                               \
      ".globl " #name "\n" OXAVC_ENTRY_TYPE(name) ".p2align 4\n" #name ":\n"                  \
      "  movslq ownPathIndex(%rip), %rax\n"                                                   \
      "  leaq oxavcSlots_" #name "(%rip), %r11\n"                                             \
      "  jmpq *(%r11, %rax, 8)\n" OXAVC_ENTRY_SIZE(name));
// clang-format on

// An export with one implementation needs no entry: its name is set to the implementation's
// address, so that a call reaches it without an indirect jump, which costs the smallest kernels up to
// a sixth of their time on some processors. The function that holds the directives is never called.
// clang-format off
#define OXAVC_EXPORT(name, implementation)                                                       \
  [[maybe_unused]] constexpr decltype(&::name) oxavcSlot_##name = implementation;               \
  [[gnu::used]] void oxavcAlias_##name() {                                                      \
    asm(".globl " #name "\n" OXAVC_ENTRY_TYPE(name) ".set " #name ", " OXAVC_SYMBOL_OPERAND "\n" : : "X"(implementation)); \
  }
// clang-format on
