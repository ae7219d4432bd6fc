#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs every program from there.
#   bash tests/install/install_test.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for program in zirpenchor zirpenchor-batch zirpenchor-sweep-plot; do
  [ -x "$prefix/bin/$program" ] || { echo "install_test: $program not in $prefix/bin" >&2; exit 1; }
  version=$(cd / && "$prefix/bin/$program" --version)
  [[ "$version" == "$program "[0-9]* ]] || { echo "install_test: $program --version: $version" >&2; exit 1; }
  [ -s "$prefix/share/man/man1/$program.1" ] || { echo "install_test: no manual page of $program" >&2; exit 1; }
  echo "install_test: $version"
done
[ -f "$prefix/share/doc/zirpenchor/README.md" ] || { echo "install_test: README not installed" >&2; exit 1; }
