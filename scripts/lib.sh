# Shell functions shared by the scripts. Source it: . "$root/scripts/lib.sh"

# Runs a command as root: directly when root already, else through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages named that are not installed yet; nothing
# when all are.
install_missing() {
    local missing=() p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        as_root apt-get update
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
            "${missing[@]}"
    fi
}

# Makes the users' locale, bg_BG.UTF-8, when it is missing.
make_bulgarian_locale() {
    if ! locale -a 2>/dev/null | grep -qix 'bg_BG.utf8'; then
        echo "Making the bg_BG.UTF-8 locale" >&2
        as_root localedef -i bg_BG -f UTF-8 bg_BG.UTF-8
    fi
}

# The start of a benchmark script that measures a generated year beside the
# shell's tools: the users' locale made and set (LC_ALL=bg_BG.UTF-8), a work
# folder ($work) removed when the script ends, and in it a year of FAULTS
# faults of the duty log's text made by BUILD's make_year ($work/2024.dat)
# with its copy in UTF-8 for the shell's tools ($work/2024.utf8.txt).
#   bench_memo_year BUILD FAULTS
bench_memo_year() {
    local build=$1 faults=$2
    make_bulgarian_locale
    export LC_ALL=bg_BG.UTF-8
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$build/bench/make_year" --out "$work/2024.dat" --faults "$faults" --text memo
    iconv -f CP1251 -t UTF-8 "$work/2024.dat" >"$work/2024.utf8.txt"
}

# The seconds since START (a `date +%s.%N`), to four places.
seconds_since() {
    local end
    end=$(date +%s.%N)
    LC_ALL=C awk -v a="$1" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

# The median of the numbers given, the upper one of an even count.
median_of() {
    printf '%s\n' "$@" | sort -g | sed -n "$(($# / 2 + 1))p"
}

# Exports the sanitizers' options for the runs that follow: leaks are checked
# (apart from those in the libraries that fuzz/lsan.supp names: theirs, not
# ours) and undefined behaviour stops the run with a stack trace. The first
# argument is the repository's root; any further ones are AddressSanitizer
# options. Options already in the environment come last, so they win.
export_sanitizer_options() {
    local root="$1" asan="detect_leaks=1" option
    shift
    for option in "$@"; do
        asan+=":$option"
    done
    export ASAN_OPTIONS="$asan${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
}
