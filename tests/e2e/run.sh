#!/usr/bin/env bash
# Runs Quendar's end-to-end scenarios against the built program, under a
# private X display (Xvfb) with real input. See tests/e2e/README.md.
#   tests/e2e/run.sh [PROGRAM] [-k PATTERN]
# PROGRAM defaults to $QUENDAR_BIN, else build/src/Quendar.
set -euo pipefail
# The suite and what it starts (the program, openpyxl, LibreOffice) run
# under the users' locale; without it they would quietly run under "C".
if ! locale -a 2>/dev/null | grep -qix 'bg_BG.utf8'; then
    echo "The bg_BG.UTF-8 locale is not installed: scripts/install-deps.sh makes it" >&2
    exit 1
fi
export LANG=bg_BG.UTF-8 LC_ALL=bg_BG.UTF-8
exec /usr/bin/python3 "$(dirname "$0")/run.py" "$@"
