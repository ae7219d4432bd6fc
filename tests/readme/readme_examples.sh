#!/usr/bin/env bash
# Runs the README's examples as written: every "$ command" line of a ```console block, in
# a scratch folder with the built programs on the PATH. The lines after a command, up to
# the next command or the block's end, are its expected standard output, byte for byte.
#   bash tests/readme/readme_examples.sh README.md BUILD_DIR
set -euo pipefail
readme=$(realpath "${1:?usage: readme_examples.sh README.md BUILD_DIR}")
build=$(realpath "${2:?usage: readme_examples.sh README.md BUILD_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PATH="$build:$PATH"

count=0
failures=0
run_example() {  # run_example COMMAND EXPECTED_FILE HAS_EXPECTED
  local command=$1 expected=$2 has_expected=$3 dir
  count=$((count + 1))
  dir="$work/example$count"
  mkdir -p "$dir"
  if ! (cd "$dir" && bash -euo pipefail -c "$command") >"$dir.out" 2>"$dir.err"; then
    echo "readme_examples: FAIL (exit code): \$ $command" >&2
    cat "$dir.err" >&2
    failures=$((failures + 1))
  elif [ "$has_expected" = 1 ] && ! diff -u "$expected" "$dir.out" >"$dir.diff"; then
    echo "readme_examples: FAIL (output differs): \$ $command" >&2
    cat "$dir.diff" >&2
    failures=$((failures + 1))
  else
    echo "readme_examples: ok: \$ $command"
  fi
}

in_block=0
command=""
expected="$work/expected"
has_expected=0
flush() {
  if [ -n "$command" ]; then run_example "$command" "$expected" "$has_expected"; fi
  command=""
  : >"$expected"
  has_expected=0
}
while IFS= read -r line || [ -n "$line" ]; do
  if [ "$in_block" = 0 ]; then
    [ "$line" = '```console' ] && in_block=1
    continue
  fi
  if [ "$line" = '```' ]; then
    flush
    in_block=0
  elif [[ "$line" == '$ '* ]]; then
    flush
    command=${line#\$ }
  elif [ -n "$command" ]; then
    printf '%s\n' "$line" >>"$expected"
    has_expected=1
  fi
done <"$readme"

[ "$count" -gt 0 ] || { echo "readme_examples: no console examples in $readme" >&2; exit 1; }
[ "$failures" = 0 ] || { echo "readme_examples: $failures of $count examples failed" >&2; exit 1; }
echo "readme_examples: all $count examples ran as written"
