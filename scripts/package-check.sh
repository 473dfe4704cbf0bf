#!/usr/bin/env bash
# Builds the Debian package of Quendar with CPack, installs it on this machine
# and proves that the installed program loads: the cleanup switch -u must end
# it at once with exit code 0, and the launcher must create the data folder of
# a fresh user and start the program there.
# Run as root or with sudo. Uses the build folder ./build (or $BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/lib.sh"
build="${BUILD_DIR:-$root/build}"

# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies;
# desktop-file-validate (desktop-file-utils) checks the desktop entry.
install_missing dpkg-dev desktop-file-utils

desktop-file-validate "$root/packaging/quendar.desktop"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build"
fi
cmake --build "$build" -j"$(nproc)" --target Quendar
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/quendar_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB)
test -f "$deb" || { echo "package-check: $deb was not made" >&2; exit 1; }
dpkg-deb --field "$deb" Package Version Depends

as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --reinstall "$deb"

for f in /usr/bin/Quendar /usr/bin/quendar /usr/share/applications/quendar.desktop \
         /usr/share/icons/hicolor/32x32/apps/quendar.png \
         /usr/share/icons/hicolor/scalable/apps/quendar.svg \
         /usr/share/doc/quendar/copyright /usr/share/doc/quendar/changelog.Debian.gz; do
    dpkg -L quendar | grep -qx "$f" || { echo "package-check: $f is not in the package" >&2; exit 1; }
done

# The installed program runs as a fresh user with a home, configuration and
# temporary folder of its own, so that nothing of the caller's is touched and
# no running Quendar of the caller's is reached.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
run_fresh() {
    env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
        TMPDIR="$scratch" XDG_RUNTIME_DIR="$scratch" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
        timeout "$@"
}
mkdir -m 700 "$scratch/home"

status=0
run_fresh 60 /usr/bin/quendar -u || status=$?
if [ "$status" -ne 0 ]; then
    echo "package-check: 'quendar -u' ended with exit code $status (124: it did not end)" >&2
    exit 1
fi
if [ -e "$scratch/home/Quendar" ]; then
    echo "package-check: 'quendar -u' made a data folder" >&2
    exit 1
fi

# Started plainly, the program keeps running until it is closed: here it is
# stopped after a few seconds, and must not have ended by itself before that.
status=0
run_fresh 8 /usr/bin/quendar || status=$?
if [ "$status" -ne 124 ]; then
    echo "package-check: the installed program ended by itself with exit code $status" >&2
    exit 1
fi
if [ "$(stat -c %a "$scratch/home/Quendar" 2>/dev/null)" != 700 ]; then
    echo "package-check: the launcher did not make the data folder ~/Quendar (owner only)" >&2
    exit 1
fi

echo "package-check: $deb installs, starts in ~/Quendar and ends on -u"
