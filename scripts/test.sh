#!/usr/bin/env bash
# The test command: installs what is missing, builds the trees, runs the native
# tests, the same tests and the fuzz targets under the sanitizers, and then the
# Windows tests under wine.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

"$ROOT/scripts/setup.sh"
build_all
build_asan
start_wine_env

status=0
ctest --test-dir "$NATIVE_BUILD" --output-on-failure -j "$JOBS" || status=1
ctest --test-dir "$ASAN_BUILD" --output-on-failure -j "$JOBS" || status=1
ctest --test-dir "$WIN_BUILD" --output-on-failure -j "${WIN_JOBS:-6}" || status=1
exit $status
