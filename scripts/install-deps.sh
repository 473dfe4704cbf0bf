#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quendar need.
# Only what is missing is installed. Run as root or with sudo.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev libgl-dev
    libzip-dev libxlsxwriter-dev
    python3 python3-pyftpdlib python3-openpyxl
    openssl python3-openssl vsftpd curl
    fonts-dejavu-core fonts-liberation
    locales
    clang libclang-rt-14-dev
    xvfb x11-xkb-utils xkb-data xdotool imagemagick python3-xlib
    dbus-daemon dbus-bin dbus-session-bus-common at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The users' locale, for the benchmarks (bench/run.sh) and for trying the
# program as its users run it.
if ! locale -a 2>/dev/null | grep -qix 'bg_BG.utf8'; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "Making the bg_BG.UTF-8 locale"
    $SUDO localedef -i bg_BG -f UTF-8 bg_BG.UTF-8 || echo "bg_BG.UTF-8 could not be made" >&2
fi
