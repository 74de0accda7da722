#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and the host tools
# need. Without --always it does nothing when every package is already there;
# with --always it runs apt-get update and install regardless (CI).
set -euo pipefail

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

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((always == 0 && ${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ "$(id -u)" != 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
echo "setup: installing ${PACKAGES[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${PACKAGES[@]}"
