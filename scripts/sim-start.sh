#!/usr/bin/env bash
# Starts the native instrument simulator on a pseudo-terminal that a wine prefix sees
# as COM<n>, waits for its READY line and records it in a state file:
#   SIM_PID=, SIM_CONTROL_PORT=, SIM_PTY=, SIM_LINK=
# Usage: sim-start.sh <spectro-sim> <wineprefix> <com number> <state file> [sim options...]
# The simulator holds a lock on "<state file>.lock" for its whole life, so sim-stop.sh
# can wait for it to end without polling.
set -euo pipefail

if [ $# -lt 4 ]; then
    echo "usage: $0 <spectro-sim> <wineprefix> <com number> <state file> [sim options...]" >&2
    exit 2
fi
SIM=$1 PREFIX=$2 COM=$3 STATE=$4
shift 4

[ -x "$SIM" ] || { echo "$0: $SIM is not executable" >&2; exit 2; }
mkdir -p "$PREFIX/dosdevices" "$(dirname "$STATE")"
LINK=$PREFIX/dosdevices/com$COM
LOCK=$STATE.lock
LOG=$STATE.log
rm -f "$STATE"

# The simulator's stdout is this pipe; it writes its READY line there once it serves.
# A simulator that dies first closes the pipe, so the read below ends at once.
exec 3< <(exec 9>"$LOCK"; flock -n 9 || { echo "$LOCK is held" >&2; exit 3; }
          exec "$SIM" --link "$LINK" "$@" 2>>"$LOG" </dev/null)
PID=$!

line=
if ! read -r -t 20 -u 3 line || [[ $line != READY* ]]; then
    echo "$0: simulator did not report ready (see $LOG)" >&2
    kill "$PID" 2>/dev/null || true
    exit 1
fi
exec 3<&-

field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$line"; }
{
    echo "SIM_PID=$PID"
    echo "SIM_CONTROL_PORT=$(field control)"
    echo "SIM_PTY=$(field pty)"
    echo "SIM_LINK=$LINK"
} >"$STATE.tmp"
mv "$STATE.tmp" "$STATE"
echo "$line"
