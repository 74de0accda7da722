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

build="${BUILD_DIR:-build-windows}"
linux_build="${LINUX_BUILD_DIR:-build}"
jobs="$(nproc)"
if ((jobs > 4)); then
    jobs=4
fi

# shellcheck source=scripts/lib/apt.sh
source scripts/lib/apt.sh

PACKAGES=(
    cmake ninja-build dpkg-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb xauth
    googletest libcli11-dev nlohmann-json3-dev libstb-dev
)

# GLEW's source comes from Debian's source package, which needs a deb-src
# entry: one beside each Debian entry, with the same address and suites.
add_deb_src() {
    local list=/etc/apt/sources.list.d/zelsnow-deb-src.sources
    [[ -f "$list" ]] && return 0
    local entries=""
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$f" ]] || continue
        grep -q '^URIs:.*debian' "$f" || continue
        grep -q '^Types:.*deb-src' "$f" && return 0
        entries+="$(sed -e 's/^Types:.*/Types: deb-src/' "$f")"$'\n\n'
    done
    if [[ -f /etc/apt/sources.list ]]; then
        grep -q '^deb-src ' /etc/apt/sources.list && return 0
        local line
        while read -r line; do
            entries+="$line"$'\n'
        done < <(sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list)
        if [[ -n "$entries" && "$entries" != *"Types:"* ]]; then
            list=/etc/apt/sources.list.d/zelsnow-deb-src.list
        fi
    fi
    [[ -n "$entries" ]] || { echo "build-windows: no Debian entry to mirror as deb-src" >&2; return 1; }
    printf '%s' "$entries" | as_root tee "$list" >/dev/null
}

install_packages() {
    local missing had_src=1
    missing="$(apt_missing "${PACKAGES[@]}")"
    [[ -f /etc/apt/sources.list.d/zelsnow-deb-src.sources || -f /etc/apt/sources.list.d/zelsnow-deb-src.list ]] ||
        had_src=0
    add_deb_src
    if [[ -n "$missing" ]] || ((had_src == 0)); then
        echo "build-windows: installing ${PACKAGES[*]}"
        apt_install "${PACKAGES[@]}"
    fi
}

# GLEW 2.2 unpacked into the build folder; never part of this repository.
fetch_glew() {
    local dir="$build/third-party"
    if compgen -G "$dir/glew-*/src/glew.c" >/dev/null; then
        return 0
    fi
    mkdir -p "$dir"
    (cd "$dir" && apt-get source glew)
}

if [[ "${ZEL_SKIP_PACKAGES:-0}" != 1 ]]; then
    install_packages
fi
fetch_glew
if [[ "${1:-}" == "--packages" ]]; then
    exit 0
fi
glew_src="$(cd "$(dirname "$(compgen -G "$build/third-party/glew-*/src/glew.c" | head -n 1)")/.." && pwd)"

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
