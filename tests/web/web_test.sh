#!/usr/bin/env bash
# The browser tests: installs their driver (npm ci, again only when the lockfile changed),
# then runs them on the page in build/web against the native program of this build.
# Usage: web_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
web_dir=$source_dir/build/web
if [ ! -f "$web_dir/zirpenchor.wasm" ]; then
  echo "no page in $web_dir: build it with make web" >&2
  exit 1
fi
cd "$source_dir/tests/web"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
exec node web_test.mjs "$web_dir" "$build_dir/zirpenchor" "$build_dir/test-tmp/web"
