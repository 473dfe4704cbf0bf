#!/usr/bin/env bash
# Builds the Debian package of Quendar with CPack, checks it with Debian's own
# checkers, installs it on this machine and proves that the installed program
# loads: the cleanup switch -u must end it at once with exit code 0, and the
# launcher must create the data folder of a fresh user and start the program
# there.
# Run as root or with sudo. Uses the build folder ./build (or $BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/lib.sh"
build="${BUILD_DIR:-$root/build}"

# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies; lintian
# checks the package against Debian policy; appstreamcli (appstream) the
# AppStream metadata; desktop-file-validate (desktop-file-utils) the desktop
# entry; man (man-db) finds the installed manual page.
install_missing dpkg-dev lintian appstream desktop-file-utils man-db

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build"
fi
# The program, and the manual page and changelog that the package carries.
cmake --build "$build" -j"$(nproc)" --target Quendar package_docs
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/quendar_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB)
test -f "$deb" || { echo "package-check: $deb was not made" >&2; exit 1; }
dpkg-deb --field "$deb" Package Version Depends

# Any error or warning fails; the informational tags are shown, and stay.
# lintian notes on standard error that it runs as root; that is no tag.
lintian --display-info --fail-on error,warning "$deb" ||
    { echo "package-check: lintian found errors or warnings in $deb" >&2; exit 1; }

as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --reinstall "$deb"

app_id=bg.kestravon.Quendar
desktop=/usr/share/applications/$app_id.desktop
centre_desktop=/usr/share/applications/$app_id.Centre.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml
for f in /usr/bin/Quendar /usr/bin/quendar "$desktop" "$centre_desktop" "$metainfo" \
         /usr/share/icons/hicolor/32x32/apps/quendar.png \
         /usr/share/icons/hicolor/scalable/apps/quendar.svg \
         /usr/share/man/man1/quendar.1.gz /usr/share/man/man1/Quendar.1.gz \
         /usr/share/doc/quendar/copyright /usr/share/doc/quendar/changelog.gz; do
    dpkg -L quendar | grep -qx "$f" || { echo "package-check: $f is not in the package" >&2; exit 1; }
done

for entry in "$desktop" "$centre_desktop"; do
    desktop-file-validate "$entry" ||
        { echo "package-check: desktop-file-validate refused $entry" >&2; exit 1; }
done
# Offline: the screenshots' addresses are not fetched.
appstreamcli validate --no-net "$metainfo" ||
    { echo "package-check: appstreamcli refused $metainfo" >&2; exit 1; }

# Both names of the program find the installed manual page.
for name in quendar Quendar; do
    page="$(man -w "$name" 2>/dev/null || true)"
    if [ "$(readlink -f "$page")" != /usr/share/man/man1/quendar.1.gz ]; then
        echo "package-check: 'man $name' does not find the installed page (${page:-none})" >&2
        exit 1
    fi
done
page="$(MANWIDTH=80 man -P cat quendar 2>/dev/null || true)"
grep -q QUENDAR_DATA_DIR <<<"$page" ||
    { echo "package-check: 'man quendar' does not show the page" >&2; exit 1; }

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

echo "package-check: $deb passes lintian, appstreamcli and desktop-file-validate, installs,"
echo "package-check: shows its manual page, starts in ~/Quendar and ends on -u"
