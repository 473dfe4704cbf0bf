#!/usr/bin/env bash
# The centre's search of a large year as the user types (line_search_bench:
# the lines searched as they are, beside the search of a folded copy), and
# beside it in the same run GNU grep counting, case ignored, the lines of the
# same year in UTF-8 that hold each typed text; medians of the rounds, under
# the users' locale bg_BG.UTF-8.
#   bench/line_search_bench.sh BUILD_DIR [FAULTS] [ROUNDS]
# FAULTS: duty-log faults generated (1,000,000 unless told); ROUNDS: 5.
# Build line_search_bench and make_year in BUILD_DIR first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../scripts/lib.sh"
build=${1:?usage: bench/line_search_bench.sh BUILD_DIR [FAULTS] [ROUNDS]}
faults=${2:-1000000}
rounds=${3:-5}

bench_memo_year "$build" "$faults"
"$build/bench/line_search_bench" --file "$work/2024.dat" --rounds "$rounds"

# The median wall-clock seconds of grep -ciF, and the lines it counted.
grep_figures() {
    local name=$1 text=$2 times=() count=0 start
    for ((round = 0; round < rounds; ++round)); do
        start=$(date +%s.%N)
        count=$(grep -ciF -- "$text" "$work/2024.utf8.txt" || true)
        times+=("$(seconds_since "$start")")
    done
    printf '%s %s\n' "$name" "$(median_of "${times[@]}")"
    printf '%s_found %s\n' "$name" "$count"
}

word=кабел
for ((n = 1; n <= ${#word}; ++n)); do
    grep_figures "grep_word_$n" "${word:0:n}"
done
grep_figures grep_phrase_last "Няма връзка по направление АТЦ Изток - АТЦ Север"
