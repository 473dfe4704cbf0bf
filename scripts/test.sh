#!/usr/bin/env bash
# Installs what is missing, builds Quendar and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
# The sources as .clang-format writes them (cmake --build build --target format
# mends them).
cmake --build "${BUILD_DIR:-$root/build}" --target format-check
cd "${BUILD_DIR:-$root/build}"
# The unit and window tests under the users' locale, bg_BG.UTF-8 (the tests'
# own setting), then once more under C.UTF-8: the program is right in both.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
QUENDAR_TEST_LOCALE=C.UTF-8 QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
QUENDAR_E2E_ARTIFACTS="$PWD/e2e-artifacts" bash "$root/tests/e2e/run.sh" "$PWD/src/Quendar"
if [ "${CI:-}" = true ] || [ "${QUENDAR_FULL_CHECK:-}" = 1 ]; then bash "$root/scripts/sanitize.sh"; fi
if [ "${CI:-}" = true ] || [ "${QUENDAR_FULL_CHECK:-}" = 1 ]; then bash "$root/scripts/fuzz.sh"; fi
# The package check installs the built package system-wide (as root, or
# through sudo): only under CI or when asked.
if [ "${CI:-}" = true ] || [ "${QUENDAR_FULL_CHECK:-}" = 1 ] || [ "${QUENDAR_PACKAGE_CHECK:-}" = 1 ]; then
    bash "$root/scripts/package-check.sh"
fi
# The Windows build and its installer (the Windows command), then its tests
# under Wine: under CI or when asked (QUENDAR_WINDOWS_CHECK=1).
if [ "${CI:-}" = true ] || [ "${QUENDAR_FULL_CHECK:-}" = 1 ] || [ "${QUENDAR_WINDOWS_CHECK:-}" = 1 ]; then
    bash "$root/scripts/windows.sh"
    bash "$root/scripts/windows-test.sh"
fi
