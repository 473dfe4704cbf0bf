#!/usr/bin/env bash
# Builds the benchmarks in Release and prints a table for each of the
# generator's two kinds of text (or one for the year file given): each step
# of a 100,000-fault year beside a public tool doing the same work in the
# same run, then every heading click from the year's order and one after
# another; medians of interleaved rounds, under the users' locale bg_BG.UTF-8.
#
#   bench/run.sh [--file YEARFILE] [--faults N] [--rounds R] [--text plain|memo|both] [--build DIR]
#
# Needs cmake and a compiler, GNU sort, zip, curl, /usr/bin/python3 with
# pyftpdlib and openpyxl; makes the bg_BG.UTF-8 locale when it is missing
# (which needs root). The FTP server is pyftpdlib on 127.0.0.1.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
. "$source_dir/scripts/lib.sh"
build_dir="$source_dir/build-bench"
args=()
while (($#)); do
    case "$1" in
    --build) build_dir=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
    esac
done

make_bulgarian_locale
export LC_ALL=bg_BG.UTF-8

for tool in sort zip curl; do
    command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool" >&2; exit 1; }
done

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target benchmarks -j2 >/dev/null

exec /usr/bin/python3 "$here/rounds.py" --bin "$build_dir/bench" "${args[@]}"
