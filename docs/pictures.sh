#!/usr/bin/env bash
# Writes the README's pictures of the menu, the dialogs and the real-time views with the
# headless program: the same seed and keys always give the same pictures.
#   bash docs/pictures.sh [path/to/zirpenchor]   (default: build/release/zirpenchor)
set -euo pipefail
cd "$(dirname "$0")"
docs=$PWD
bin=$(realpath "${1:-../build/release/zirpenchor}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot() {  # shot NAME KEYS [OPTIONS...]: runs in a scratch folder (for SCHIRM.TMP)
  local name=$1 keys=$2
  shift 2
  rm -f "$docs/$name.png"
  (cd "$work" && "$bin" --headless --seed 3 "$@" --keys "${keys//@/<shot $docs/$name.png>}X") ||
    { echo "pictures: $name.png not written" >&2; exit 1; }
}
# The text screens come out 640 x 400; the README shows them stretched to 640 x 480, as
# the window does.
shot start '@'
shot dialog-realtime 'A@<Esc>'
shot dialog-osci 'O@<Esc>'
shot dialog-sequence 'S@<Esc>'
shot dialog-grid 'Z@<Esc>' --free-memory 3300000
shot alle-zusammen 'A200<Enter><wait 6050>@<Esc>'
shot linear 'L50<Enter><wait 20000>@<Esc>'
shot flaeche 'F100<Enter><wait 20000>@<Esc>'
shot sequenz-einzeln 'S<Enter><wait 7000>@<Esc>'
shot ein-dim-ca-summiert 'E50<Up><Space><Enter><wait 2500>@<Esc>'
shot zwei-dim-ca 'Z<Enter><wait 2000>@<Esc>'
