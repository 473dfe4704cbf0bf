#!/usr/bin/env bash
# The centre's opening of a year: every unit's archive of a folder read,
# inflated and split into faults, and the figures of every unit and of the
# centre drawn from it (centre_open_bench), beside unzip doing the
# inflating alone in the same run: `unzip -p` of every archive piped to
# `wc -l`, once one archive after another and once two at a time (the
# machine's two cores). Then the centre's window as the centre meets it
# (centre_bench): opened on the year, a word typed into the search letter by
# letter, the statistics chosen, with the longest stall of the event loop
# and the memory held; beside `unzip -p | iconv | grep -ci` for the search
# and Python for the figures of every unit's faults together. The folder is
# made by make_centre when missing.
#
#   bench/centre_bench.sh [--units N] [--faults M] [--rounds R] [--folder DIR] [--build DIR]
#
# Defaults: 200 units of 5,000 faults of the duty log's text (--text memo),
# 5 rounds, the folder build-bench/centre-2026.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/.." && pwd)
. "$source_dir/scripts/lib.sh"
build_dir="$source_dir/build-bench"
units=200
faults=5000
rounds=5
folder=
while (($#)); do
    case "$1" in
    --units) units=$2; shift 2 ;;
    --faults) faults=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --folder) folder=$2; shift 2 ;;
    --build) build_dir=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
folder=${folder:-$build_dir/centre-2026-$units-$faults}

make_bulgarian_locale
export LC_ALL=bg_BG.UTF-8
command -v unzip >/dev/null || { echo "bench/centre_bench.sh needs unzip" >&2; exit 1; }

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target make_centre centre_open_bench centre_bench -j2 >/dev/null
if [[ ! -d $folder ]]; then
    "$build_dir/bench/make_centre" --out "$folder.part" --units "$units" --faults "$faults" --text memo
    mv "$folder.part" "$folder"
fi

echo "folder $folder"
echo "archives_mb $(du -sm "$folder" | cut -f1)"
cat "$folder"/*.dat.zip >/dev/null # the disk cache, warm for every contender

"$build_dir/bench/centre_open_bench" --dir "$folder" --rounds "$rounds"

TIMEFORMAT='%R %U %S'
peer() { # name command...: the median wall time of the rounds, and its processor time
    local name=$1; shift
    local runs=()
    for ((i = 0; i < rounds; i++)); do
        runs+=("$({ time "$@" >/dev/null; } 2>&1)")
    done
    printf '%s\n' "${runs[@]}" | tr , . | sort -n | sed -n "$(((rounds + 1) / 2))p" |
        LC_ALL=C awk -v n="$name" '{ printf "%s_wall %.4f\n%s_cpu %.4f\n", n, $1, n, $2 + $3 }'
}
unzip_one_by_one() { for f in "$folder"/*.dat.zip; do unzip -p "$f"; done | wc -l; }
unzip_two_at_a_time() { printf '%s\0' "$folder"/*.dat.zip | xargs -0 -P2 -n1 unzip -p | wc -l; }
peer unzip_p unzip_one_by_one
peer unzip_p_two unzip_two_at_a_time

# The window: the median of the rounds of each figure.
for ((i = 0; i < rounds; i++)); do
    QT_QPA_PLATFORM=offscreen "$build_dir/bench/centre_bench" --folder "$folder" --year 2026 --word кабел
done | LC_ALL=C awk '{ v[$1] = v[$1] " " $2 } END { for (k in v) print k, v[k] }' |
    while read -r key values; do
        printf '%s %s\n' "$key" "$(printf '%s\n' $values | sort -g | sed -n "$(((rounds + 1) / 2))p")"
    done | sort
grep_units() { for f in "$folder"/*.dat.zip; do unzip -p "$f"; done | iconv -f CP1251 -t UTF-8 | grep -ci кабел; }
peer grep_ci grep_units
all_units="$build_dir/centre-all-units.dat"
for f in "$folder"/*.dat.zip; do unzip -p "$f"; done > "$all_units"
echo "python_statistics $(/usr/bin/python3 "$here/stats_python.py" "$all_units" 2026 | head -n 1)"
rm -f "$all_units"
