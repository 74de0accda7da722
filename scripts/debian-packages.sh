#!/usr/bin/env bash
# Sourced by the cross builds (build-windows.sh, build-macos.sh): installs the
# Debian packages a build names and unpacks GLEW's Debian source package into
# its build folder. The caller sets ZEL_LOG_NAME for its messages.

# shellcheck source=scripts/lib/apt.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/apt.sh"

zel_deb_src_listed() {
    [[ -f /etc/apt/sources.list.d/zelsnow-deb-src.sources || -f /etc/apt/sources.list.d/zelsnow-deb-src.list ]]
}

# GLEW's source comes from Debian's source package, which needs a deb-src
# entry: one beside each Debian entry, with the same address and suites.
zel_add_deb_src() {
    local list=/etc/apt/sources.list.d/zelsnow-deb-src.sources
    zel_deb_src_listed && return 0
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
    [[ -n "$entries" ]] || { echo "${ZEL_LOG_NAME:-build}: no Debian entry to mirror as deb-src" >&2; return 1; }
    printf '%s' "$entries" | as_root tee "$list" >/dev/null
}

# zel_install_packages NAME...: apt-get update and install when a package is
# missing or the deb-src entry was only now added.
zel_install_packages() {
    local missing had_src=1
    missing="$(apt_missing "$@")"
    zel_deb_src_listed || had_src=0
    zel_add_deb_src
    if [[ -n "$missing" ]] || ((had_src == 0)); then
        echo "${ZEL_LOG_NAME:-build}: installing $*"
        apt_install "$@"
    fi
}

# zel_fetch_glew BUILD_DIR: GLEW 2.2 unpacked into BUILD_DIR/third-party, never
# part of this repository; prints the unpacked tree's absolute path.
zel_fetch_glew() {
    local dir="$1/third-party"
    if ! compgen -G "$dir/glew-*/src/glew.c" >/dev/null; then
        mkdir -p "$dir"
        (cd "$dir" && apt-get source glew) >&2
    fi
    (cd "$(dirname "$(compgen -G "$dir/glew-*/src/glew.c" | head -n 1)")/.." && pwd)
}
