#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only the missing
# ones). Run as root, or with sudo available.
set -euo pipefail
packages=(cmake make g++ googletest libbenchmark-dev g++-mingw-w64-x86-64-posix
          binutils-mingw-w64-x86-64 wine64 clang-format clang libclang-rt-14-dev
          libasio-dev nlohmann-json3-dev libssl-dev dpkg-dev unzip python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
