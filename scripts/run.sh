#!/usr/bin/env bash
# The main job: builds the driver and runs the console host against it under wine.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

"$ROOT/scripts/setup.sh"
build_all
start_wine_env
cd "$WIN_BUILD/bin"
/usr/lib/wine/wine64 spectro_console.exe "$@"
