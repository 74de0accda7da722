# Cross build of the plug-in bundle for macOS 11 on Debian 12, one architecture
# per build tree: ZEL_MACOS_ARCH is arm64 or x86_64 (scripts/build-macos.sh
# builds both and joins them). Zig's clang compiles with the macOS headers and
# libc++ Zig ships; Debian's ld64.lld-16 links (cmake/macos/Link.cmake).
# macOS 11 is the floor of both slices: the first release with arm64 and the
# oldest Zig 0.11 has headers for.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_VERSION 20.1)
set(ZEL_MACOS_ARCH "arm64" CACHE STRING "The one architecture this tree builds: arm64 or x86_64")
set(ZEL_ZIG "" CACHE FILEPATH "Zig 0.11's zig executable")
set(ZEL_MACOS_MIN "11.0")
if(NOT ZEL_MACOS_ARCH MATCHES "^(arm64|x86_64)$")
    message(FATAL_ERROR "ZEL_MACOS_ARCH must be arm64 or x86_64, not '${ZEL_MACOS_ARCH}'")
endif()
if(NOT EXISTS "${ZEL_ZIG}")
    message(FATAL_ERROR "ZEL_ZIG must name Zig 0.11's zig (scripts/build-macos.sh installs it)")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${ZEL_MACOS_ARCH})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEL_MACOS_ARCH ZEL_ZIG)

if(ZEL_MACOS_ARCH STREQUAL "arm64")
    set(ZEL_ZIG_TARGET "aarch64-macos.${ZEL_MACOS_MIN}")
else()
    set(ZEL_ZIG_TARGET "x86_64-macos.${ZEL_MACOS_MIN}")
endif()

# CMake takes a compiler as one program: a small wrapper per language. The
# target and the minimum version travel in Zig's target, so CMake adds no
# -arch, -isysroot or -mmacosx-version-min of its own. CMake's compiler probe
# passes -Wl,-v, which Zig refuses even when it does not link.
foreach(lang cc c++)
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/zig-${lang}"
         CONTENT "#!/bin/sh\nfor a do shift; [ \"$a\" = -Wl,-v ] || set -- \"$@\" \"$a\"; done\nexec \"${ZEL_ZIG}\" ${lang} -target ${ZEL_ZIG_TARGET} \"$@\"\n" @ONLY)
    file(CHMOD "${CMAKE_BINARY_DIR}/zig-${lang}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CMAKE_C_COMPILER "${CMAKE_BINARY_DIR}/zig-cc")
set(CMAKE_CXX_COMPILER "${CMAKE_BINARY_DIR}/zig-c++")
set(CMAKE_AR /usr/bin/llvm-ar-14 CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/llvm-ranlib-14 CACHE FILEPATH "")
set(CMAKE_OSX_ARCHITECTURES "" CACHE STRING "" FORCE)
set(CMAKE_OSX_DEPLOYMENT_TARGET "" CACHE STRING "" FORCE)
set(CMAKE_OSX_SYSROOT "" CACHE STRING "" FORCE)
# try_compile links a static library: no executable of this target runs here.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Nothing from the build machine's tree.
set(CMAKE_FIND_ROOT_PATH "${CMAKE_BINARY_DIR}/no-sysroot")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ZEL_MACOS_CROSS ON)
set(CMAKE_USER_MAKE_RULES_OVERRIDE_CXX "${CMAKE_CURRENT_LIST_DIR}/Link.cmake")
