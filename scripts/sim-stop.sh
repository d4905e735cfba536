#!/usr/bin/env bash
# Stops the simulator that sim-start.sh recorded in the state file: SIGTERM to its
# pid, then waits on its life-long lock; SIGKILL when it has not ended in 10 s.
# Usage: sim-stop.sh <state file>
set -uo pipefail

STATE=${1:?usage: $0 <state file>}
[ -f "$STATE" ] || exit 0
PID=$(sed -n 's/^SIM_PID=//p' "$STATE")
LOCK=$STATE.lock

# Only a process that still is the simulator gets the signal.
if [ -n "$PID" ] && tr '\0' ' ' <"/proc/$PID/cmdline" 2>/dev/null | grep -q spectro-sim; then
    kill -TERM "$PID"
    if ! flock -w 10 "$LOCK" true; then
        kill -KILL "$PID" 2>/dev/null
        flock -w 5 "$LOCK" true
    fi
fi
rm -f "$STATE" "$LOCK"
