#!/usr/bin/env bash
# Runs Quendar's end-to-end scenarios against the built program, under a
# private X display (Xvfb) with real input. See tests/e2e/README.md.
#   tests/e2e/run.sh [PROGRAM] [-k PATTERN]
# PROGRAM defaults to $QUENDAR_BIN, else build/src/Quendar.
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/run.py" "$@"
