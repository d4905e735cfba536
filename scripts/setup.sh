#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. As root it installs the
# missing packages with apt; otherwise it says what to install.
set -euo pipefail

PACKAGES=(cmake make g++ googletest libgtest-dev
          g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
          wine64 xvfb xauth python3 clang libclang-rt-14-dev)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q "${missing[@]}"
