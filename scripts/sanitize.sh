#!/usr/bin/env bash
# Builds Quendar with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan (or $SANITIZE_BUILD_DIR) and runs every test in it. Any memory
# error, leak of the program's own or undefined behaviour fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/lib.sh"
build="${SANITIZE_BUILD_DIR:-$root/build-asan}"

cmake -S "$root" -B "$build" -DQUENDAR_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE="${SANITIZE_BUILD_TYPE:-Debug}" "$@"
cmake --build "$build" -j"$(nproc)"

export_sanitizer_options "$root" abort_on_error=0 strict_string_checks=1 \
    detect_stack_use_after_return=1
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
