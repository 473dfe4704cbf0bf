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
