#!/usr/bin/env bash
# Installs what is missing, builds Quendar and starts it in its data folder.
# The program keeps its year files and Quendar.ini in its working directory:
# $QUENDAR_DATA_DIR, by default ~/Quendar.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
data="${QUENDAR_DATA_DIR:-$HOME/Quendar}"
mkdir -p "$data"
cd "$data"
exec "${BUILD_DIR:-$root/build}/src/Quendar" "$@"
