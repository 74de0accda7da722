#!/usr/bin/env bash
# The Windows build, cross-compiled on Debian 12 with MinGW-w64: installs what
# it needs (the compilers, Wine for the tests, GLEW's Debian source package),
# configures with cmake/mingw-w64-x86_64.cmake, builds the module and
# ffgl-host.exe and makes the zip. BUILD_DIR (default build-windows) picks the
# build folder; LINUX_BUILD_DIR (default build) is where the tests find the
# Linux module they compare against; extra CMake options in ZEL_CMAKE_ARGS.
# Set ZEL_SKIP_PACKAGES=1 to skip the package step; --packages does only that
# step and unpacks GLEW.
set -euo pipefail
cd "$(dirname "$0")/.."
ZEL_LOG_NAME="build-windows"
# shellcheck source=scripts/debian-packages.sh
source scripts/debian-packages.sh

build="${BUILD_DIR:-build-windows}"
linux_build="${LINUX_BUILD_DIR:-build}"
jobs="$(nproc)"
if ((jobs > 4)); then
    jobs=4
fi

PACKAGES=(
    cmake ninja-build dpkg-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb xauth
    googletest libcli11-dev nlohmann-json3-dev libstb-dev
)

if [[ "${ZEL_SKIP_PACKAGES:-0}" != 1 ]]; then
    zel_install_packages "${PACKAGES[@]}"
fi
glew_src="$(zel_fetch_glew "$build")"
if [[ "${1:-}" == "--packages" ]]; then
    exit 0
fi

linux_abs=""
if [[ -d "$linux_build" ]]; then
    linux_abs="$(cd "$linux_build" && pwd)"
fi
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DZEL_GLEW_SOURCE_DIR="$glew_src" -DLINUX_BUILD_DIR="$linux_abs" ${ZEL_CMAKE_ARGS:-}
cmake --build "$build" -j"$jobs"
(cd "$build" && rm -f zelsnow-free-*.zip && cpack -G ZIP)
