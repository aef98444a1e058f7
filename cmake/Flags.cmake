# Compiler settings shared by every target. The instruction set stops at SSSE3: anything newer is
# refused at compile time, and the release tests run on an emulated processor without it.
set(OXAVC_ISA -msse2 -msse3 -mssse3 -mno-sse4.1 -mno-sse4.2 -mno-avx -mno-popcnt)
set(OXAVC_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wundef)
if(OXAVC_WERROR)
  list(APPEND OXAVC_WARNINGS -Werror)
endif()

# Flags of the library's own code: no exceptions, no run-time type information.
add_library(oxavc_flags INTERFACE)
target_compile_options(oxavc_flags INTERFACE ${OXAVC_ISA} ${OXAVC_WARNINGS}
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
target_include_directories(oxavc_flags INTERFACE ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/src)

# Windows: no compiler run-time DLL, so both libraries import only each other and the system.
# The DLLs take their plain names, oxavc.dll and oxacore.dll; the import libraries keep theirs
# (liboxavc.dll.a).
if(WIN32)
  set(OXAVC_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
  set(CMAKE_SHARED_LIBRARY_PREFIX "")
endif()
