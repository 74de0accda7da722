#!/usr/bin/env bash
# The test command: installs missing packages, configures, builds everything
# and runs the whole suite. BUILD_DIR (default build) picks the build folder;
# extra CMake options can come in ZEL_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD_DIR:-build}"
jobs="$(nproc)"
bash scripts/setup.sh
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZEL_CMAKE_ARGS:-}
cmake --build "$build" -j"$jobs"
cd "$build"
ctest --output-on-failure -j"$jobs"
