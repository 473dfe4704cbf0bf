#!/usr/bin/env bash
# Builds Quendar with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan (or $SANITIZE_BUILD_DIR) and runs every test in it. Any memory
# error, leak of the program's own or undefined behaviour fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$root/build-asan}"

cmake -S "$root" -B "$build" -DQUENDAR_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE="${SANITIZE_BUILD_TYPE:-Debug}" "$@"
cmake --build "$build" -j"$(nproc)"

# Leaks inside Qt's font, ICU and desktop libraries are theirs, not ours:
# fuzz/lsan.supp names only those libraries.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
