#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. As root it installs the
# missing packages with apt; otherwise it says what to install. It also makes sure
# apt can fetch the pinned minizip source package, which the Windows build compiles
# for mingw (scripts/fetch-minizip.sh).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MINIZIP_VERSION=$(cat "$ROOT/scripts/minizip-version")

PACKAGES=(cmake make g++ googletest libgtest-dev
          g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
          libminizip-dev pkg-config dpkg-dev
          wine64 xvfb xauth python3 clang libclang-rt-14-dev)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# apt-get source needs a deb-src entry; Debian 12 images often ship binaries only.
has_deb_src() {
    grep -rqsE '^[[:space:]]*(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
minizip_source_known() {
    apt-cache showsrc minizip 2>/dev/null | grep -qx "Version: $MINIZIP_VERSION"
}

need_update=0
[ ${#missing[@]} -gt 0 ] && need_update=1
has_deb_src || need_update=1
if [ $need_update -eq 0 ] && ! minizip_source_known; then need_update=1; fi
[ $need_update -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    [ ${#missing[@]} -gt 0 ] && echo "Missing packages: ${missing[*]}" >&2 \
        && echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    has_deb_src || echo "Add a deb-src entry for Debian 12 to the apt sources (needed for the minizip source)" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! has_deb_src; then
    echo "Adding a deb-src entry: /etc/apt/sources.list.d/debian-src.sources"
    cat >/etc/apt/sources.list.d/debian-src.sources <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi
apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get install -y -q "${missing[@]}"
fi
if ! minizip_source_known; then
    echo "The apt sources offer no minizip source package $MINIZIP_VERSION" >&2
    exit 1
fi
