# Cross-builds the 32-bit Windows program with mingw-w64 (posix threads), statically linked, and
# runs what it builds under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TILDORA_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${TILDORA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TILDORA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TILDORA_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TILDORA_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 and later; the W functions are called by name, with UTF-16 paths and texts, so UNICODE
# is not defined. Every processor those systems still run on has SSE2, which the converter's fast
# path uses. With TILDORA_SIN_SSE2 the
# build is for a processor without it, where the engine has only its scalar paths: a test build.
if(TILDORA_SIN_SSE2)
  set(tildora_simd "-march=i686 -mno-sse2")
else()
  set(tildora_simd "-msse2")
endif()
set(CMAKE_CXX_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -DNOMINMAX ${tildora_simd}")
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601 -DNOMINMAX")

# One exe with no runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The build's own quiet 32-bit Wine prefix, made on first use; no Mono or Gecko installers.
set(TILDORA_WINE env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEARCH=win32 WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TILDORA_WINE} wine)
