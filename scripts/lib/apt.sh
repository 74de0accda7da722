# shellcheck shell=bash
# Debian packages for the scripts that need them, sourced, never run:
# apt-get as root (through sudo when the script runs as someone else) and
# without questions.
export DEBIAN_FRONTEND=noninteractive

# The command as root: itself when we are root, else through sudo.
as_root() {
    if [[ "$(id -u)" != 0 ]]; then
        sudo "$@"
    else
        "$@"
    fi
}

# The packages named that are not installed, one a line.
apt_missing() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
    done
}

# apt-get update, then the packages named installed without their recommends.
apt_install() {
    as_root apt-get update
    as_root apt-get install -y --no-install-recommends "$@"
}
