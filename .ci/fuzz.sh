#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, Debian's clang) and runs each for a
# bounded time on a copy of its seed corpus in the repository; a crash, a leak, a
# sanitizer report or an input slower than the timeout fails, and the input is kept.
#   bash .ci/fuzz.sh [SECONDS_PER_TARGET]   (default 15; `make fuzz FUZZ_SECONDS=600` for long)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-15}
keep=${ZIRP_FUZZ_KEEP:-/tmp/zirp-fuzz-failed}

# clang-14's libFuzzer and sanitizer runtimes are in libclang-rt-14-dev on Debian 12.
packages="clang libclang-rt-14-dev"
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
missing=$(for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
done)
if [ -n "$missing" ]; then
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in key_script form batch_options program sweep_table; do
  dir="$work/$target"
  mkdir -p "$dir/corpus"
  cp "fuzz/corpus/$target/"* "$dir/corpus/"
  # The program target writes its save file into the current folder.
  if ! (cd "$dir" && "$root/build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" \
      -timeout=20 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 corpus \
      >fuzz.log 2>&1); then
    tail -60 "$dir/fuzz.log"
    mkdir -p "$keep"
    cp -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-* "$keep/" 2>/dev/null || true
    echo "fuzz: $target FAILED; inputs kept in $keep"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/fuzz.log")
  echo "fuzz: $target: ${runs:-?} inputs in ${seconds} s, no crash, leak or timeout"
done
