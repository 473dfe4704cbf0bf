#!/usr/bin/env bash
# Gathers a Windows program's folder: the program, every DLL it loads and
# the Qt plugins it needs, each with the DLLs that those load in turn.
#
#   windows-deploy.sh PROGRAM.exe FOLDER
#
# The DLLs are found from the imports (objdump -p), followed to the end,
# in the Windows prefix and the MinGW-w64 runtime's folders. A DLL found in
# none of them must be one of Windows' own, which Wine also has: any other
# name stops the script, since the program would not start without it.
set -euo pipefail
cache="${QUENDAR_WIN_CACHE:-/var/cache/quendar-windows}"
prefix="$cache/prefix"
triplet=x86_64-w64-mingw32
program="$1"
folder="$2"
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

gcc_runtime="$(dirname "$("$triplet-g++-posix" -print-file-name=libstdc++-6.dll)")"
search=("$prefix/bin" "$gcc_runtime" "/usr/$triplet/lib" "/usr/$triplet/bin")

# The Qt plugins the program loads: the Windows platform, the native style,
# Schannel for FTP over TLS, and the picture formats.
plugins=(
    platforms/qwindows.dll
    styles/qwindowsvistastyle.dll
    tls/qschannelbackend.dll
    imageformats/qico.dll
    imageformats/qjpeg.dll
    imageformats/qgif.dll
)

imports_of() {
    "$triplet-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

find_dll() {
    local name="$1" dir found
    for dir in "${search[@]}"; do
        found="$(find "$dir" -maxdepth 1 -iname "$name" -print -quit 2>/dev/null)"
        [ -n "$found" ] && { echo "$found"; return 0; }
    done
    return 1
}

is_windows_dll() {
    [ -n "$(find "$wine_dlls" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)" ] ||
        [[ "${1,,}" == api-ms-win-* ]]
}

declare -A seen=()
# Copies the DLLs that FILE imports into the folder, and theirs.
copy_imports() {
    local name path
    while read -r name; do
        [ -n "$name" ] || continue
        [ -z "${seen[${name,,}]:-}" ] || continue
        seen[${name,,}]=1
        if path="$(find_dll "$name")"; then
            cp "$path" "$folder/"
            copy_imports "$path"
        elif ! is_windows_dll "$name"; then
            echo "windows-deploy: $(basename "$1") needs $name, found nowhere" >&2
            exit 1
        fi
    done < <(imports_of "$1")
}

rm -rf "$folder"
mkdir -p "$folder"
cp "$program" "$folder/"
copy_imports "$program"
for plugin in "${plugins[@]}"; do
    mkdir -p "$folder/$(dirname "$plugin")"
    cp "$prefix/plugins/$plugin" "$folder/$plugin"
    copy_imports "$prefix/plugins/$plugin"
done

# Qt's Bulgarian texts for its own dialogs, from Debian's translations
# (the .qm files are the same on every system), when they are installed.
translations=/usr/share/qt6/translations
if [ -e "$translations/qtbase_bg.qm" ]; then
    mkdir -p "$folder/translations"
    cp "$translations/qt_bg.qm" "$translations/qtbase_bg.qm" "$folder/translations/"
fi
# Qt's paths (translations, plugins) are taken from the program's folder.
printf '[Paths]\nPrefix = .\nPlugins = .\n' > "$folder/qt.conf"

find "$folder" \( -iname '*.exe' -o -iname '*.dll' \) -exec "$triplet-strip" --strip-unneeded {} +
echo "windows-deploy: $(find "$folder" -iname '*.dll' | wc -l) DLLs in $folder" >&2
