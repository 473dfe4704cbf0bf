#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into ./build-fuzz (or $FUZZ_BUILD_DIR),
# replays each target's corpus (fuzz/corpus/<target without "fuzz_">), then
# fuzzes each for $FUZZ_SECONDS seconds (20 by default) in a copy of the
# corpus, so the repository is never changed. Any crash, leak, undefined
# behaviour, time-out or broken property fails the run; the input that did it
# is kept in $FUZZ_ARTIFACTS (the build folder's fuzz-artifacts by default),
# to be added to the corpus as a regression case.
#   scripts/fuzz.sh [target...]     default: every target in fuzz/CMakeLists.txt
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/lib.sh"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
artifacts="${FUZZ_ARTIFACTS:-$build/fuzz-artifacts}"

# The longest input each target gets while fuzzing: long enough for the
# generated seeds below, whose size reaches the paths only large inputs take.
max_len() {
    case "$1" in
        fuzz_yearfile) echo 4096 ;;
        fuzz_settings) echo 1024 ;;
        fuzz_report) echo 8192 ;;
        fuzz_ftpreply) echo 20000 ;;
        fuzz_ftplisting) echo 20000 ;;
        fuzz_textorder) echo 65536 ;;
        fuzz_centrearchive) echo 8192 ;;
        fuzz_unitarchive) echo 16384 ;;
        fuzz_faultlines) echo 8192 ;;
        fuzz_linesearch) echo 16384 ;;
        fuzz_statistics) echo 32768 ;;
        *) echo 4096 ;;
    esac
}

# Seeds too large to keep in the repository, written into the fuzzing copy of
# a target's corpus: more lines than the size from which the search and the
# sort take two threads (4,096 and 20,000), and more distinct causes than the
# cause table's first size holds (512).
generated_seeds() {
    local target=$1 dir=$2
    case "$target" in
        fuzz_linesearch)
            { printf '\x06\nшум'; awk 'BEGIN { for (i = 0; i < 5000; i++) printf "%s\n", (i % 7 ? "a^" i : "ШУМ") }'; } |
                iconv -f UTF-8 -t CP1251 >"$dir/generated-many-lines" ;;
        fuzz_textorder)
            { printf '\x00'; awk 'BEGIN { for (i = 0; i < 20500; i++) printf "%c%c\n", 97 + i % 26, 97 + i % 7 }'; } \
                >"$dir/generated-many-lines" ;;
        fuzz_statistics)
            { printf '\x41'; awk 'BEGIN { for (i = 0; i < 700; i++)
                printf "%02d.03.2026^08:00^^%02d.03.2026^09:%02d^c%d^\n", i % 28 + 1, i % 28 + 1, i % 60, i }'; } \
                >"$dir/generated-many-causes" ;;
    esac
}

if (($#)); then
    targets=("$@")
else
    mapfile -t targets < <(sed -n 's/^quendar_add_fuzzer(\([A-Za-z0-9_]*\)).*/\1/p' "$root/fuzz/CMakeLists.txt")
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DQUENDAR_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# A smaller quarantine of freed memory than AddressSanitizer's own (256 MiB):
# millions of runs otherwise grow the process towards the memory limit.
export_sanitizer_options "$root" quarantine_size_mb=64
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

summary=()
for target in "${targets[@]}"; do
    exe="$build/fuzz/$target"
    corpus="$root/fuzz/corpus/${target#fuzz_}"
    log="$work/$target.log"
    if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
        echo "$target: no corpus in $corpus" >&2
        exit 1
    fi

    echo "== $target: replaying $(ls -A "$corpus" | wc -l) corpus files"
    if ! "$exe" -runs=0 -timeout=10 "$corpus" >"$log" 2>&1; then
        cat "$log" >&2
        echo "$target: a corpus file fails" >&2
        exit 1
    fi

    echo "== $target: fuzzing for $seconds s"
    copy="$work/${target}-corpus"
    cp -r "$corpus" "$copy"
    generated_seeds "$target" "$copy"
    start=$(date +%s)
    if ! timeout $((seconds + 120)) "$exe" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$artifacts/$target-" "$copy" >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "$target: fuzzing found a fault; the input is in $artifacts" >&2
        exit 1
    fi
    elapsed=$(($(date +%s) - start))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    summary+=("$(printf '%-16s %10s executions in %4s s (%s/s)' "$target" "${runs:-?}" "$elapsed" "${rate:-?}")")
done

echo "== fuzzing done, no fault found"
printf '%s\n' "${summary[@]}"
