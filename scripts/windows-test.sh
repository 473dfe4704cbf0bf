#!/usr/bin/env bash
# Runs the Windows build's tests under Wine on a private Xvfb display
# (tests/windows/wine_run.py): the Qt Test programs of build-windows/ (or
# $WIN_BUILD_DIR), then the installer, the installed program and its
# uninstaller. Run scripts/windows.sh first. Arguments go to wine_run.py
# (--units, --installer, -k PATTERN).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${WIN_BUILD_DIR:-$root/build-windows}"
exec /usr/bin/python3 "$root/tests/windows/wine_run.py" "$build" "$@"
