#!/usr/bin/env bash
# The Windows command: builds Quendar for Windows x86_64 on Debian and its
# installer.
#
#   1. installs the cross compiler, NSIS and Wine (scripts/windows-deps.sh);
#   2. builds the Windows libraries from Debian's source packages into the
#      cache, once (scripts/windows-toolchain.sh);
#   3. cross-builds Quendar.exe and its tests into build-windows/ (or
#      $WIN_BUILD_DIR);
#   4. gathers the program's folder, build-windows/dist/Quendar/: the program,
#      every DLL it loads (found from the imports) and the Qt plugins;
#   5. makes the installer build-windows/Quendar-<version>-win64-setup.exe.
#
# Extra arguments go to the program's CMake configure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${QUENDAR_WIN_CACHE:-/var/cache/quendar-windows}"
prefix="$cache/prefix"
build="${WIN_BUILD_DIR:-$root/build-windows}"
triplet=x86_64-w64-mingw32

log() { echo "windows: $*" >&2; }

bash "$root/scripts/windows-deps.sh"
bash "$root/scripts/windows-toolchain.sh"

start=$SECONDS
cmake -S "$root" -B "$build" -G Ninja -Wno-dev \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DQUENDAR_WIN_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    "$@"
cmake --build "$build" -j"$(nproc)"
log "program and tests built in $((SECONDS - start)) s"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
dist="$build/dist/Quendar"
bash "$root/scripts/windows-deploy.sh" "$build/src/Quendar.exe" "$dist"

# The installer, with the icon made from the 32 x 32 picture, and the list
# of what it installs, for its uninstaller: file by file, then the folders,
# the deepest first.
icotool -c -o "$build/quendar.ico" "$root/packaging/quendar.png"
files="$build/uninstall-files.nsh"
(
    cd "$dist"
    find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|    Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|    RMDir "$INSTDIR\\&"|'
) > "$files"
installer="$build/Quendar-$version-win64-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" \
    -DDIST="$dist" \
    -DICON="$build/quendar.ico" \
    -DFILES="$files" \
    -DOUTFILE="$installer" \
    "$root/packaging/windows/quendar.nsi"
log "installer: $installer ($(du -h "$installer" | cut -f1)), program folder $(du -sh "$dist" | cut -f1)"
