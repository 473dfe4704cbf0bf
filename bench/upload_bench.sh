#!/usr/bin/env bash
# Upload throughput of the program's FTP client against curl -T, interleaved,
# to a local pyftpdlib server whose home lies in memory; then the archiver
# against zip -9 on a large year file.
# Build first (a Release build gives the figures worth quoting):
#   cmake --build BUILD_DIR --target upload_bench archive_bench
# Needs curl and zip. Usage: bench/upload_bench.sh BUILD_DIR [RUNS] [SIZE_MB]
set -euo pipefail
build=${1:?build directory}
runs=${2:-7}
size_mb=${3:-300}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /dev/shm/upload_bench.XXXXXX)
trap 'exec 3>&-; rm -rf "$work"' EXIT
mkdir -p "$work/home/upload"

head -c $((size_mb * 1024 * 1024)) /dev/urandom > "$work/payload.bin"
coproc SERVER { /usr/bin/python3 "$here/../tests/delivery/ftp_server.py" --root "$work/home" \
    --transcript /dev/null; }
exec 3>&"${SERVER[1]}"
read -r _ port <&"${SERVER[0]}"

ours=() theirs=()
for ((i = 0; i < runs; i++)); do
    ours+=("$("$build/bench/upload_bench" "$port" "$work/payload.bin")")
    theirs+=("$(curl -s -o /dev/null -w '%{time_total}' --user user:secret \
        -T "$work/payload.bin" "ftp://127.0.0.1:$port/upload/curl.bin")")
    cmp -s "$work/payload.bin" "$work/home/upload/payload.bin" || { echo "ours: bytes differ"; exit 1; }
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
mo=$(median "${ours[@]}")
mt=$(median "${theirs[@]}")
echo "upload of ${size_mb} MB, $runs runs each"
echo "  ours:  ${ours[*]}"
echo "  curl:  ${theirs[*]}"
awk -v o="$mo" -v t="$mt" -v s="$size_mb" 'BEGIN {
    printf "  median ours %.3f s (%.0f MB/s), curl %.3f s (%.0f MB/s), throughput ratio ours/curl %.3f\n",
        o, s / o, t, s / t, t / o }'

# A year file of about 60,000 faults, text much like the real one.
/usr/bin/python3 - "$work/2026.dat" <<'PY'
import random, sys
random.seed(7)
words = ["Няма", "сигнал", "линия", "централа", "повреда", "кабел", "абонат", "шум", "техник", "отстранена"]
with open(sys.argv[1], "wb") as f:
    for i in range(60000):
        d = "%02d.%02d.2026" % (random.randint(1, 28), random.randint(1, 12))
        t = "%02d:%02d" % (random.randint(0, 23), random.randint(0, 59))
        desc = " ".join(random.choice(words) for _ in range(random.randint(3, 12)))
        line = "^".join([d, t, desc, d, t, desc[:20], "тел. %d" % random.randint(100000, 999999), ""]) + "^"
        f.write(line.encode("cp1251") + b"\r\n")
PY
echo "archive of a year file of $(stat -c %s "$work/2026.dat") bytes"
for ((i = 0; i < 3; i++)); do
    read -r secs bytes < <("$build/bench/archive_bench" "$work/2026.dat")
    rm -f "$work/z.zip"
    zsecs=$( { /usr/bin/time -f '%e' zip -q -9 -j "$work/z.zip" "$work/2026.dat"; } 2>&1 )
    echo "  ours ${secs} s, ${bytes} bytes; zip -9 ${zsecs} s, $(stat -c %s "$work/z.zip") bytes"
done
