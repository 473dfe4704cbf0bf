#!/usr/bin/env bash
# Builds the Windows x86_64 libraries Quendar needs -- Qt (qtbase, qtcharts),
# libzip and libxlsxwriter -- from Debian's own source packages with the
# MinGW-w64 cross compiler, into a cache outside the checkout:
#
#   $QUENDAR_WIN_CACHE (default /var/cache/quendar-windows)
#     downloads/   the source packages as apt-get source fetched them
#     prefix/      the installed Windows libraries (CMake, pkg-config, DLLs)
#     stamps/      one file a library: what it was built from and how
#     times.log    how long each library took
#     READY        how to cross-compile against the prefix
#
# A library is built again when its stamp differs: a new package version, other
# configure options, another compiler, or a library it is built on rebuilt.
# Otherwise nothing is done, so a second run takes seconds. Sources and build
# folders are removed once a library is installed (qtbase's is 1.6 GB), unless
# QUENDAR_WIN_KEEP_BUILD=1.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${QUENDAR_WIN_CACHE:-/var/cache/quendar-windows}"
prefix="$cache/prefix"
jobs="${QUENDAR_WIN_JOBS:-$(nproc)}"
# The libraries are built with a copy of the toolchain file kept in the cache:
# what Qt records of it must not point into a checkout that may go away.
toolchain="$cache/mingw-w64-x86_64.cmake"
triplet=x86_64-w64-mingw32
host_cmake=/usr/lib/x86_64-linux-gnu/cmake

mkdir -p "$cache/downloads" "$cache/stamps" "$prefix"
cp "$root/cmake/mingw-w64-x86_64.cmake" "$toolchain"

log() { echo "windows-toolchain: $*" >&2; }

# The version apt-get source would fetch for a source package.
source_version() {
    apt-get source --print-uris "$1" 2>/dev/null |
        sed -n "s/^'[^']*' $1_\([^ ]*\)\.dsc .*/\1/p" | head -n1
}

# Fetches a source package (once) and unpacks it, without Debian's patches,
# into a fresh folder named for the library; prints that folder.
unpack_source() {
    local package="$1" version="$2" name="$3" dsc folder
    dsc="$cache/downloads/${package}_${version}.dsc"
    if [ ! -e "$dsc" ]; then
        (cd "$cache/downloads" && apt-get source --download-only "$package=$version" >&2)
    fi
    folder="$cache/src/$name"
    rm -rf "$folder"
    mkdir -p "$cache/src"
    dpkg-source --skip-patches -x "$dsc" "$folder" >&2
    echo "$folder"
}

# Applies the package's debian/patches in the order of its quilt series.
# Patches that do not apply are named in SKIP_PATCHES (with why, in a
# comment where the list is given) and left out; any other failure stops.
apply_debian_patches() {
    local folder="$1" series="$1/debian/patches/series" patch
    [ -e "$series" ] || return 0
    while read -r patch _; do
        case "$patch" in ''|'#'*) continue ;; esac
        if [[ " ${SKIP_PATCHES:-} " == *" $patch "* ]]; then
            log "$(basename "$folder"): leaving out $patch"
            continue
        fi
        log "$(basename "$folder"): applying $patch"
        patch -d "$folder" -p1 --forward --batch --quiet < "$folder/debian/patches/$patch"
    done < "$series"
}

# Applies our own patches for a library (packaging/windows/patches/NAME-*.patch).
apply_own_patches() {
    local folder="$1" name="$2" patch
    for patch in "$root"/packaging/windows/patches/"$name"-*.patch; do
        [ -e "$patch" ] || continue
        log "$name: applying $(basename "$patch")"
        patch -d "$folder" -p1 --forward --batch --quiet < "$patch"
    done
}

compiler_version() {
    printf '%s %s\n' \
        "$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix 2>/dev/null)" \
        "$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null)"
}

# The stamp of a library: its package version, its options, our patches for
# it, the compiler and the stamp of what it is built on.
stamp_for() {
    local name="$1" version="$2" below="$3"
    shift 3
    {
        echo "$name $version"
        # Where the checkout lies is no part of how a library is built.
        printf '%s\n' "$@" | sed "s|$root/|<checkout>/|g"
        cat "$root"/packaging/windows/patches/"$name"-*.patch 2>/dev/null || true
        sha256sum < "$toolchain"
        compiler_version
        echo "host Qt $(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null)"
        [ -z "$below" ] || cat "$cache/stamps/$below"
    } | sha256sum | cut -d' ' -f1
}

is_current() { [ -e "$cache/stamps/$1" ] && [ "$(head -n1 "$cache/stamps/$1")" = "$2" ]; }

record() {
    local name="$1" stamp="$2" version="$3" seconds="$4"
    printf '%s\n%s\n' "$stamp" "$version" > "$cache/stamps/$name"
    echo "$(date -u +%FT%TZ) $name $version ${seconds}s (jobs $jobs)" >> "$cache/times.log"
}

finish_build() {
    [ "${QUENDAR_WIN_KEEP_BUILD:-}" = 1 ] || rm -rf "$cache/src/$1" "$cache/build/$1"
}

# Builds one CMake project of a source package and installs it into the prefix.
# Arguments: stamp name, source package, the stamp it rests on ("" if none),
# the subfolder holding CMakeLists.txt ("." for the top), then CMake options.
build_cmake_package() {
    local name="$1" package="$2" below="$3" subfolder="$4"
    shift 4
    local version stamp folder build start
    version="$(source_version "$package")"
    [ -n "$version" ] || { log "no source package $package (deb-src lines missing?)"; return 1; }
    stamp="$(stamp_for "$name" "$version" "$below" "$@")"
    if is_current "$name" "$stamp"; then
        log "$name $version: up to date"
        return 0
    fi
    log "$name $version: building with $jobs jobs"
    start=$SECONDS
    # Whatever rests on this library is built again after it.
    rm -f "$cache/READY"
    folder="$(unpack_source "$package" "$version" "$name")"
    apply_debian_patches "$folder"
    apply_own_patches "$folder" "$name"
    build="$cache/build/$name"
    rm -rf "$build"
    cmake -S "$folder/$subfolder" -B "$build" -G Ninja -Wno-dev "$@" > "$cache/$name-configure.log" 2>&1 || {
        tail -n 60 "$cache/$name-configure.log" >&2
        return 1
    }
    cmake --build "$build" -j"$jobs" > "$cache/$name-build.log" 2>&1 || {
        grep -m 10 -A 12 "^FAILED" "$cache/$name-build.log" >&2 || tail -n 60 "$cache/$name-build.log" >&2
        return 1
    }
    cmake --install "$build" --strip > "$cache/$name-install.log" 2>&1
    record "$name" "$stamp" "$version" $((SECONDS - start))
    finish_build "$name"
    # The ones after it build on this one: their stamps change with it.
}

qtbase_options=(
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DQUENDAR_WIN_PREFIX="$prefix"
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake"
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    # Debian's source has no src/3rdparty/wintab.
    -DFEATURE_tabletevent=OFF
    # Without INPUT_opengl=no the Windows platform plugin still expects OpenGL.
    -DFEATURE_opengl=OFF -DINPUT_opengl=no
    -DFEATURE_vulkan=OFF
    # TLS through Windows' own Schannel: no OpenSSL to ship.
    -DFEATURE_schannel=ON -DFEATURE_openssl=OFF -DINPUT_openssl=no
    -DFEATURE_icu=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_freetype=ON -DFEATURE_system_freetype=OFF
    -DFEATURE_harfbuzz=ON -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_png=ON -DFEATURE_system_png=OFF
    -DFEATURE_jpeg=ON -DFEATURE_system_jpeg=OFF
    -DFEATURE_zstd=OFF -DFEATURE_brotli=OFF
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_libproxy=OFF
    -DFEATURE_androiddeployqt=OFF -DFEATURE_pkg_config=OFF
)

# The modules Quendar uses, qtbase's and qtcharts', nothing more.
qtcharts_options=(
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake"
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
)

libzip_options=(
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DQUENDAR_WIN_PREFIX="$prefix"
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
)

libxlsxwriter_options=(
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DQUENDAR_WIN_PREFIX="$prefix"
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    # Its own minizip and MD5: Windows has neither as a library.
    -DUSE_SYSTEM_MINIZIP=OFF -DUSE_OPENSSL_MD5=OFF
    -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
)

# The Qt installed is of one build: when qtbase is built again, the prefix
# starts empty and everything is built again on it.
qtbase_version="$(source_version qt6-base)"
qtbase_stamp="$(stamp_for qtbase "$qtbase_version" "" "${qtbase_options[@]}")"
if ! is_current qtbase "$qtbase_stamp"; then
    rm -rf "$prefix" "$cache/stamps"
    mkdir -p "$prefix" "$cache/stamps"
fi

# qt6-base's Debian patches all apply to the parts built here.
SKIP_PATCHES="" build_cmake_package qtbase qt6-base "" . "${qtbase_options[@]}"
build_cmake_package qtcharts qt6-charts qtbase . "${qtcharts_options[@]}"
build_cmake_package libzip libzip "" . "${libzip_options[@]}"
build_cmake_package libxlsxwriter libxlsxwriter libzip . "${libxlsxwriter_options[@]}"

# Qt's Bulgarian texts beside the Qt built, where it looks for them
# (the .qm files of Debian's qt6-translations-l10n are the same everywhere).
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qt_bg.qm /usr/share/qt6/translations/qtbase_bg.qm "$prefix/translations/"

cat > "$cache/READY" <<EOF
Windows x86_64 libraries for Quendar (Qt 6 qtbase + qtcharts, libzip, libxlsxwriter),
built from Debian's source packages with MinGW-w64 by scripts/windows-toolchain.sh.

Prefix:          $prefix
Toolchain file:  cmake/mingw-w64-x86_64.cmake (in the checkout)
Configure:       cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \\
                     -DCMAKE_TOOLCHAIN_FILE=\$PWD/cmake/mingw-w64-x86_64.cmake \\
                     -DQUENDAR_WIN_PREFIX=$prefix -DCMAKE_PREFIX_PATH=$prefix
Build:           cmake --build build-windows
Or all of it (program, DLL folder, installer): bash scripts/windows.sh

$(cd "$cache/stamps" && for s in *; do echo "$s $(sed -n 2p "$s")"; done)
EOF
log "ready: $prefix"
