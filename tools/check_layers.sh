#!/bin/bash
# Fails when an #include "..." points up the layers of tools/layers.txt or sideways to
# another folder of the same layer, or when a source folder is missing from the list.
# Usage: check_layers.sh SOURCE_ROOT
set -u
root=${1:-.}
declare -A rank
line=0
while read -r entry; do
  entry=${entry%%#*}
  [ -z "${entry// /}" ] && continue
  for folder in $entry; do rank[$folder]=$line; done
  line=$((line + 1))
done < "$root/tools/layers.txt"

failed=0
folderOf() {  # the folder a file or header path stands in, relative to src/
  local dir=${1%/*}
  [ "$dir" = "$1" ] && dir=""
  printf '%s' "$dir"
}

while IFS= read -r -d '' file; do
  relative=${file#"$root"/}
  case $relative in
    src/*) folder=$(folderOf "${relative#src/}") ;;
    python/*) folder=python ;;
  esac
  if [ -z "${rank[$folder]+set}" ]; then
    echo "$relative: folder '$folder' is not in tools/layers.txt"
    failed=1
    continue
  fi
  while IFS=: read -r number target; do
    target=${target#*\"}
    target=${target%%\"*}
    into=$(folderOf "$target")
    [ -z "$into" ] && into=$folder  # a header beside the file
    [ "$into" = "$folder" ] && continue
    if [ -z "${rank[$into]+set}" ]; then
      echo "$relative:$number: includes $target from folder '$into', which is not in tools/layers.txt"
      failed=1
    elif [ "${rank[$into]}" -ge "${rank[$folder]}" ]; then
      echo "$relative:$number: $folder includes $target, which is not below it"
      failed=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(find "$root/src" "$root/python" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print0 2>/dev/null)

if [ "$failed" -ne 0 ]; then
  echo "includes must point down the layers of tools/layers.txt"
  exit 1
fi
echo "every include points down the layers"
