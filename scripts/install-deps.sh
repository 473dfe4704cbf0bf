#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quendar need.
# Only what is missing is installed. Run as root or with sudo.
set -euo pipefail
. "$(dirname "$0")/lib.sh"

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev qt6-translations-l10n
    libzip-dev libxlsxwriter-dev zlib1g-dev zip unzip
    python3 python3-pyftpdlib python3-openpyxl
    libreoffice-calc-nogui poppler-utils
    openssl python3-openssl vsftpd curl
    fonts-dejavu-core fonts-liberation
    locales
    clang libclang-rt-14-dev clang-format
    xvfb x11-xkb-utils xkb-data xdotool imagemagick python3-xlib
    cups printer-driver-cups-pdf
    dbus-daemon dbus-bin dbus-session-bus-common at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

install_missing "${packages[@]}"

# The users' locale: the tests, the end-to-end scenarios and the benchmarks
# run under it, and they stop when it is missing.
make_bulgarian_locale
