#!/usr/bin/env bash
# The main job: builds the driver, starts the instrument simulator on a COM port of
# the wine prefix and runs the console host against it, which connects through the
# driver, prints the instrument's identity, calibrates, measures, has the simulator
# pull the trigger for a second measurement and prints both spectra. Stops the
# simulator when done.
# SPECTRO_COM picks the COM port number (default 9).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

"$ROOT/scripts/setup.sh"
build_all
start_wine_env

COM=${SPECTRO_COM:-9}
SIM_STATE=$WIN_BUILD/console-sim.env
"$ROOT/scripts/sim-start.sh" "$NATIVE_BUILD/bin/spectro-sim" "$WINEPREFIX" "$COM" "$SIM_STATE" >/dev/null
trap '"$ROOT/scripts/sim-stop.sh" "$SIM_STATE"; stop_wine_env' EXIT

CONTROL_PORT=$(sed -n 's/^SIM_CONTROL_PORT=//p' "$SIM_STATE")
[ -n "$CONTROL_PORT" ] || { echo "$0: no control port in $SIM_STATE" >&2; exit 1; }

cd "$WIN_BUILD/bin"
/usr/lib/wine/wine64 spectro_console.exe --connection "COM$COM Dize" --control "$CONTROL_PORT" "$@"
