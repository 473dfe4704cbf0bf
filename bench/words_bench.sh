#!/usr/bin/env bash
# The words the detail panel offers, for a generated year (words_bench),
# beside two peers on the same file in the same run: Python counting the
# same entries of both years and offering from them as a new description is
# typed (words_python.py), and the shell's
# cut | sort | uniq -c | sort -rn of the causes in UTF-8, case folded by
# GNU sort -f; medians of the rounds, under the users' locale bg_BG.UTF-8.
#   bench/words_bench.sh BUILD_DIR [FAULTS] [ROUNDS]
# FAULTS: faults generated (100,000 unless told); ROUNDS: 9.
# Build words_bench and make_year in BUILD_DIR first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/lib.sh"
build=${1:?usage: bench/words_bench.sh BUILD_DIR [FAULTS] [ROUNDS]}
faults=${2:-100000}
rounds=${3:-9}

bench_memo_year "$build" "$faults"
"$build/bench/words_bench" --file "$work/2024.dat" --rounds "$rounds"
/usr/bin/python3 "$here/words_python.py" "$work/2024.dat" "$rounds"

# The causes of the year and the year before (the same file twice), counted
# and ordered by the shell's tools.
times=()
for ((round = 0; round < rounds; ++round)); do
    start=$(date +%s.%N)
    count=$(cat "$work/2024.utf8.txt" "$work/2024.utf8.txt" | cut -d^ -f6 | grep -v '^$' |
        sort -f | uniq -ci | sort -rn | wc -l)
    times+=("$(seconds_since "$start")")
done
printf 'shell_causes_two_years %s\n' "$(median_of "${times[@]}")"
printf 'shell_causes %s\n' "$count"
