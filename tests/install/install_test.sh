#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs every program from there.
#   bash tests/install/install_test.sh BUILD_DIR [PYTHON SITE_FOLDER]
# With PYTHON, the Python module is imported from SITE_FOLDER under the prefix too.
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A prefix with a blank in it, which does not exist yet, installed as `make install` does.
prefix="$scratch/with blank/prefix"
bash "$(dirname "$0")/../../tools/install_prefix.sh" "$build" "$prefix" >/dev/null
for program in zirpenchor zirpenchor-batch zirpenchor-sweep-plot zirpenchor-stats; do
  [ -x "$prefix/bin/$program" ] || { echo "install_test: $program not in $prefix/bin" >&2; exit 1; }
  version=$(cd / && "$prefix/bin/$program" --version)
  [[ "$version" == "$program "[0-9]* ]] || { echo "install_test: $program --version: $version" >&2; exit 1; }
  [ -s "$prefix/share/man/man1/$program.1" ] || { echo "install_test: no manual page of $program" >&2; exit 1; }
  echo "install_test: $version"
done
[ -f "$prefix/share/doc/zirpenchor/README.md" ] || { echo "install_test: README not installed" >&2; exit 1; }
if [ $# -ge 3 ]; then
  site="$prefix/$3"
  [ -f "$site/zirpenchor/__init__.py" ] || { echo "install_test: no Python module in $site" >&2; exit 1; }
  rows=$(cd / && PYTHONPATH="$site" "$2" -c 'import zirpenchor
print(len(zirpenchor.run("line", 7, chirps=5, settings={"individualCount": 3}).onsets), zirpenchor.__file__)')
  [[ "$rows" == "5 $site/zirpenchor/__init__.py" ]] || { echo "install_test: python: $rows" >&2; exit 1; }
  echo "install_test: the Python module from $site"
fi
