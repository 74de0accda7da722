# Cross build for 64-bit Windows with Debian's MinGW-w64. The -posix compilers:
# the default win32 thread model's std::chrono::steady_clock reads the wall
# clock, which jumps; the posix model's reads QueryPerformanceCounter.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEL_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${ZEL_MINGW_TRIPLET}-objdump)

# Only the MinGW sysroot, never the build machine's headers and libraries.
set(CMAKE_FIND_ROOT_PATH /usr/${ZEL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and tools built here run under Wine (cmake/wine-run.sh.in).
set(ZEL_WINE_EMULATOR ON)
