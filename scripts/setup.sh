#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and the host tools
# need. Without --always it does nothing when every package is already there;
# with --always it runs apt-get update and install regardless (CI).
set -euo pipefail
# shellcheck source=scripts/lib/apt.sh
source "$(dirname "$0")/lib/apt.sh"

PACKAGES=(
    cmake ninja-build g++ pkg-config python3
    libgl-dev libopengl-dev libglew-dev libegl-dev libegl1-mesa-dev libegl-mesa0 libgl1-mesa-dri
    libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev glslang-tools binutils
    libglfw3-dev libimgui-dev libstb-dev libx11-dev libglx-mesa0 xvfb xauth clang-format-14
)

always=0
if [[ "${1:-}" == "--always" ]]; then
    always=1
fi

if ((always == 0)) && [[ -z "$(apt_missing "${PACKAGES[@]}")" ]]; then
    exit 0
fi
echo "setup: installing ${PACKAGES[*]}"
apt_install "${PACKAGES[@]}"
