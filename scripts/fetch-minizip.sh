#!/usr/bin/env bash
# Fetches and unpacks the pinned minizip source package into DEST (the Windows build
# tree calls this at configure time and compiles the sources for mingw). Prints the
# unpacked source folder. The set-up (scripts/setup.sh) provides the deb-src entry.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DEST=${1:?usage: fetch-minizip.sh DEST}
VERSION=$(cat "$ROOT/scripts/minizip-version")
UPSTREAM=${VERSION%%-*}
SRC="$DEST/minizip-$UPSTREAM"
STAMP="$DEST/.version"

if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$VERSION" ] && [ -f "$SRC/zip.c" ]; then
    echo "$SRC"
    exit 0
fi
rm -rf "$DEST"
mkdir -p "$DEST"
(cd "$DEST" && apt-get source -q "minizip=$VERSION" >&2)
[ -f "$SRC/zip.c" ] || { echo "minizip $VERSION: no zip.c in $SRC" >&2; exit 1; }
echo "$VERSION" >"$STAMP"
echo "$SRC"
