# Cross-compiles for 64-bit Windows with MinGW-w64 (the posix thread model, which the C++ standard
# library's threads need), and runs the test programs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OXAVC_MINGW x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${OXAVC_MINGW}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${OXAVC_MINGW}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${OXAVC_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${OXAVC_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine takes seconds to start, so each test program runs whole as one process. Its prefix lives in
# the build folder, and needs neither the .NET nor the HTML engine that Wine would offer to install.
find_program(OXAVC_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
find_program(OXAVC_WINE NAMES wine64 wine)
if(OXAVC_WINE)
  set(OXAVC_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${OXAVC_WINE_PREFIX} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= ${OXAVC_WINE})
endif()
