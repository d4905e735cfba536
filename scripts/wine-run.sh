#!/usr/bin/env bash
# Runs one Windows program under 64-bit wine in the build tree's own prefix.
# The prefix and the display come from the environment that scripts/test.sh sets up;
# run by hand, it falls back to a prefix next to this build.
set -e
: "${WINEPREFIX:=$PWD/wineprefix}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine)
exec "$WINE" "$@"
