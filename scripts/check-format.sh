#!/usr/bin/env bash
# Fails when a C++ source of ours is not as clang-format-14 would write it
# under the repository's .clang-format, naming each file and line. Checks the
# layers, the tests and the fuzzer (build folders and the fuzz corpus are not
# sources); with arguments, those files or folders instead.
set -euo pipefail
cd "$(dirname "$0")/.."

format="${CLANG_FORMAT:-clang-format-14}"
if ! command -v "$format" >/dev/null; then
    echo "check-format: $format not found (Debian: clang-format-14)" >&2
    exit 2
fi
if (($#)); then
    roots=("$@")
else
    roots=(ffgl shaders engine plugin host tools bench tests fuzz)
fi
mapfile -t files < <(find "${roots[@]}" -path fuzz/corpus -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print | sort)
if ((${#files[@]} == 0)); then
    echo "check-format: no C++ sources under ${roots[*]}" >&2
    exit 2
fi
if ! "$format" --dry-run -Werror "${files[@]}"; then
    echo "check-format: run $format -i on the files above" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files as $format writes them"
