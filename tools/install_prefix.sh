#!/usr/bin/env bash
# Installs a build into a prefix (any name, blanks included), through sudo only when the
# prefix, or the nearest folder above it that exists, is not writable.
#   bash tools/install_prefix.sh BUILD_DIR PREFIX
set -euo pipefail
build=${1:?usage: install_prefix.sh BUILD_DIR PREFIX}
prefix=${2:?usage: install_prefix.sh BUILD_DIR PREFIX}
folder=$prefix
while [ ! -e "$folder" ]; do folder=$(dirname -- "$folder"); done
if [ -w "$folder" ] || [ "$(id -u)" = 0 ]; then
  cmake --install "$build" --prefix "$prefix"
else
  sudo cmake --install "$build" --prefix "$prefix"
fi
