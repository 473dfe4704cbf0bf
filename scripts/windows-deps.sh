#!/usr/bin/env bash
# Installs what the Windows build needs: the MinGW-w64 cross compiler (posix
# threads: Qt uses std::thread), NSIS, icoutils for the icon, Wine and Xvfb
# for the tests, and the source lines of the Debian archive this machine
# uses, so that the Windows libraries are built from Debian's own sources.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

# The source twin of each deb822 file that names the main Debian archive.
add_debian_sources() {
    local list=/etc/apt/sources.list.d/quendar-debian-src.sources file
    [ -e "$list" ] && return 0
    if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources \
        || grep -qs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
        return 0
    fi
    local text=""
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -e "$file" ] || continue
        grep -q 'debian' "$file" || continue
        text+="$(sed -e 's/^Types:.*/Types: deb-src/' "$file")"$'\n\n'
    done
    if [ -z "$text" ] && [ -s /etc/apt/sources.list ]; then
        text="$(grep -E '^deb [^ ]*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /')"
        list=/etc/apt/sources.list.d/quendar-debian-src.list
    fi
    [ -n "$text" ] || { echo "No Debian archive found in /etc/apt" >&2; return 1; }
    echo "Adding the Debian source archive: $list"
    printf '%s\n' "$text" | as_root tee "$list" >/dev/null
    as_root apt-get update
}

add_debian_sources
install_missing \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools \
    libz-mingw-w64-dev nsis icoutils qt6-translations-l10n dpkg-dev quilt patch xz-utils \
    cmake ninja-build pkg-config perl python3 \
    wine64 wine fonts-wine xvfb xauth
