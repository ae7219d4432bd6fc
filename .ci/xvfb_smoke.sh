#!/usr/bin/env bash
# Smoke test of the real window under Xvfb: the program is driven with real X key
# events, its window is photographed and compared with the headless pictures of the same
# states, its CPU use while waiting in the menu and in a real-time run is measured, and it
# must end with 0.
#   bash .ci/xvfb_smoke.sh path/to/zirpenchor
# Needs the packages xvfb, xdotool, x11-apps (xwd) and imagemagick.
# ZIRP_SMOKE_MAX_DIFF: pixels a window picture may differ from the headless one (0);
# ZIRP_SMOKE_TIMEOUT: seconds to wait for each expected picture (20);
# ZIRP_SMOKE_WINDOW_CPU: 0 leaves out printing the window's CPU share (bench/window_cpu.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

bin=${1:?usage: xvfb_smoke.sh path/to/zirpenchor}
bin=$(realpath "$bin")
max_diff=${ZIRP_SMOKE_MAX_DIFF:-0}
timeout_s=${ZIRP_SMOKE_TIMEOUT:-20}
cpu_seconds=10

for tool in Xvfb xdotool xwd convert compare; do
  command -v "$tool" >/dev/null || {
    echo "xvfb_smoke: $tool missing (packages: xvfb xdotool x11-apps imagemagick)" >&2
    exit 1
  }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# The program writes its save file into the current folder.
cd "$work"

fail() {
  echo "xvfb_smoke: FAIL: $*" >&2
  mkdir -p "${ZIRP_SMOKE_KEEP:-/tmp/zirp-smoke-failed}"
  cp -f "$work"/*.png "$work"/*.log "${ZIRP_SMOKE_KEEP:-/tmp/zirp-smoke-failed}/" 2>/dev/null || true
  echo "xvfb_smoke: pictures kept in ${ZIRP_SMOKE_KEEP:-/tmp/zirp-smoke-failed}" >&2
  exit 1
}

# --- the headless pictures of the states the window will go through ----------------------
# Down moves the bar (a key event), o opens the oscillator form (text input), ä is typed
# into its first field (an umlaut through text input), Enter refuses it with a beep (the
# speaker), Esc leaves the form.
"$bin" --headless --seed 1 --keys \
  '<shot ref0.png><Down><shot ref1.png>o<shot ref2.png>ä<shot ref3.png><Enter><shot ref4.png><Esc><shot ref5.png>x' \
  >headless.log 2>&1 || fail "headless reference run failed: $(cat headless.log)"

# --- a display of our own --------------------------------------------------------------------
# -displayfd lets the server pick a free display and tell us which.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s display.txt ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat xvfb.log)"
  sleep 0.1
done
[ -s display.txt ] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 display.txt)"
# Unset, SDL may pick a driver that shows nothing; the dummy audio driver needs no device.
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Print saves here, not into the current folder.
mkdir -p "$work/pictures"
export XDG_PICTURES_DIR="$work/pictures"

# --- no display: a clear message and a non-zero exit ------------------------------------------
set +e
DISPLAY=:no-such-display "$bin" --seed 1 >nodisplay.log 2>&1
rc=$?
set -e
[ "$rc" -ne 0 ] || fail "without a display the program exited with 0"
grep -q -- --headless nodisplay.log || fail "no-display message does not mention --headless: $(cat nodisplay.log)"
echo "xvfb_smoke: no display: exit $rc, $(head -n1 nodisplay.log)"

# --- quiet start: whatever sound the machine has, nothing on the terminal -------------------
# SDL's own choice of audio driver, as on a user's machine: without a sound device the
# audio library would list every card it could not find. o1001<Enter> beeps, which opens
# the audio; Esc and x end the program.
env -u SDL_AUDIODRIVER "$bin" --seed 1 --keys 'o1001<Enter><wait 300><Esc>x' >quiet.log 2>&1 ||
  fail "quiet start: exit code $?: $(cat quiet.log)"
[ ! -s quiet.log ] || fail "a normal start printed: $(cat quiet.log)"
echo "xvfb_smoke: quiet start: nothing printed (also after a beep)"

# --- helpers for the running window ------------------------------------------------------------
find_window() {
  window=$(timeout "$timeout_s" xdotool search --sync --onlyvisible --pid "$app_pid" \
    --name '^Zirpenchorsimulator' | head -n1) ||
    fail "no window titled Zirpenchorsimulator within ${timeout_s}s: $(cat window.log)"
}

# Waits for the program to end after $1 and checks its exit code. With exit_from set (by
# mark_exit, just before the key or close request), the time to the end is printed and must
# stay within ZIRP_SMOKE_MAX_EXIT seconds (0.2; the sanitizer build's leak check at the end
# takes longer, so CI gives it more).
exit_from=""
mark_exit() { exit_from=$(date +%s.%N); }
expect_exit_0() {
  local rc deadline=$((SECONDS + timeout_s))
  while kill -0 "$app_pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$1 did not end the program"
    sleep 0.005
  done
  if [ -n "$exit_from" ]; then
    local took
    took=$(awk -v a="$exit_from" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
    exit_from=""
    echo "xvfb_smoke: $1: the process ended ${took} s after the request"
    awk -v t="$took" -v m="${ZIRP_SMOKE_MAX_EXIT:-0.2}" 'BEGIN { exit !(t <= m) }' ||
      fail "$1: the process took ${took} s to end (at most ${ZIRP_SMOKE_MAX_EXIT:-0.2} s)"
  fi
  set +e
  wait "$app_pid"
  rc=$?
  set -e
  app_pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc after $1: $(cat window.log)"
}

shoot() {
  xwd -silent -id "$window" | convert xwd:- "png24:$1"
}

# Shoots the window into $1 until the check $2 (a function given the picture's name) holds;
# after timeout_s seconds fails with $3 and what the last check found (in $why).
expect_shot() {
  local picture=$1 check=$2 what=$3 deadline=$((SECONDS + timeout_s))
  why=""
  until shoot "$picture" && "$check" "$picture"; do
    [ "$SECONDS" -lt "$deadline" ] || {
      cp "$picture" "fail_$picture"
      fail "$what ($why)"
    }
    sleep 0.1
  done
}
# Checks for expect_shot, each naming what it found in $why when it fails.
# shot_size PICTURE WxH
shot_size() {
  local size
  size=$(identify -format '%wx%h' "$1")
  [ "$size" = "$2" ] || { why="size $size"; return 1; }
}
# shot_screen PICTURE GEOMETRY: the screen at GEOMETRY samples back to the headless ref0.png.
shot_screen() {
  local diff
  convert "$1" -crop "$2" +repage -sample 640x400! shot_small.png
  diff=$(compare -metric AE shot_small.png ref0.png null: 2>&1 || true)
  [ "$diff" = 0 ] || { why="the screen differs in $diff pixels"; return 1; }
}
# shot_black_around PICTURE WxH +X+Y: all but that rectangle is black.
shot_black_around() {
  local brightest
  brightest=$(convert "$1" \( -size "$2" xc:black \) -geometry "$3" -composite -format '%[max]' info:)
  [ "$brightest" = 0 ] || { why="not black around the screen"; return 1; }
}
# shot_red PICTURE GEOMETRY: the rectangle holds red (#AA0000), the ground of a hint.
shot_red() {
  [ "$(convert "$1" -crop "$2" +repage -fill black +opaque '#AA0000' -format '%[fx:mean>0]' info:)" = 1 ] ||
    { why="no red in $2"; return 1; }
}

# Waits until the window shows the headless picture $1: the window is stretched to 4:3 by
# whole pixels, so sampling it back to the picture's size must give it exactly.
expect_picture() {
  local ref=$1 what=$2 size diff="" deadline=$((SECONDS + timeout_s))
  size=$(identify -format '%wx%h' "$ref")
  while :; do
    shoot window.png
    convert window.png -sample "${size}!" window_small.png
    diff=$(compare -metric AE window_small.png "$ref" null: 2>&1 || true)
    if [[ "$diff" =~ ^[0-9]+$ ]] && [ "$diff" -le "$max_diff" ]; then break; fi
    [ "$SECONDS" -lt "$deadline" ] || {
      cp window.png "fail_${ref}"
      fail "$what: the window never matched $ref (last difference: $diff pixels)"
    }
    kill -0 "$app_pid" 2>/dev/null || fail "$what: the program ended: $(cat window.log)"
    sleep 0.1
  done
  echo "xvfb_smoke: $what: window matches the headless picture ($diff pixels differ)"
}

# Colour of text cell (column, row), 1-based, in the 640 x 480 window (text is 640 x 400
# stretched): a point in the cell's top glyph row, which letters leave blank.
cell_colour() {
  local x=$((($1 - 1) * 8 + 4)) y=$(((($2 - 1) * 16 + 1) * 480 / 400))
  convert window.png -format "%[hex:p{$x,$y}]" info:
}
expect_cell() {
  local got
  got=$(cell_colour "$1" "$2")
  [ "$got" = "$3" ] || fail "cell ($1, $2) is #$got, expected #$3 ($4)"
}

# --- the window ----------------------------------------------------------------------------------
"$bin" --scale 1 --seed 1 >window.log 2>&1 &
app_pid=$!
find_window
xdotool windowfocus --sync "$window"
expect_picture ref0.png "start screen"
[ "$(identify -format '%wx%h' window.png)" = 640x480 ] || fail "window is not 640 x 480 at --scale 1"
for row in 2 3 8 13 18 24; do expect_cell 2 "$row" AA0000 "red desktop"; done
for column in 12 40 79; do expect_cell "$column" 25 00AAAA "cyan help line"; done
for column in 2 79; do expect_cell "$column" 1 AAAAAA "light grey title line"; done
echo "xvfb_smoke: start screen colours: red desktop, cyan help line, grey title line"

# --- Print: the window's picture as the headless <shot> writes it, in the pictures folder --
xdotool key Print
deadline=$((SECONDS + timeout_s))
until compgen -G 'pictures/zirpenchor-*.png' >/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "Print wrote no pictures/zirpenchor-*.png"
  sleep 0.1
done
sleep 0.2
printed=$(compgen -G 'pictures/zirpenchor-*.png' | head -n1)
cmp -s "$printed" ref0.png || fail "$printed differs from the headless <shot> of the start screen"
[[ "$(xdotool getwindowname "$window")" == *"$work/$printed"* ]] ||
  fail "the title does not name $work/$printed"
! compgen -G 'zirpenchor-*.png' >/dev/null || fail "Print wrote into the current folder"
rm -f "$printed"
echo "xvfb_smoke: Print: $printed equals the headless <shot>, the title names it"

# --- CPU while the program waits in the menu -----------------------------------------------------
# Ticks of user and system time of all the program's threads over $cpu_seconds; $1 names
# the state, $2 the most ticks allowed.
hz=$(getconf CLK_TCK)
measure_cpu() {
  local before after used
  before=$(awk '{ print $14 + $15 }' "/proc/$app_pid/stat")
  sleep "$cpu_seconds"
  after=$(awk '{ print $14 + $15 }' "/proc/$app_pid/stat")
  used=$((after - before))
  echo "xvfb_smoke: CPU $1: $used ticks of 1/$hz s in ${cpu_seconds}s" \
    "($(awk -v u="$used" -v h="$hz" -v s="$cpu_seconds" 'BEGIN { printf "%.2f", 100 * u / h / s }')% of a core)"
  [ "$used" -le "$2" ] || fail "the program used $used ticks $1"
}
# A busy wait would show as a whole core; allow the odd tick of scheduling noise.
measure_cpu "while waiting in the menu" $((hz * cpu_seconds / 100))

# --- full screen: F11 letterboxes the screen on the whole display, a second F11 gives the window back --
geometry_before=$(xdotool getwindowgeometry "$window" | tail -n +2)
# The display is 1280 x 1024: the screen is 1280 x 960 (twice its size) between 32 black
# rows above and below.
full_letterboxed() {
  shot_size "$1" 1280x1024 && shot_screen "$1" 1280x960+0+32 && shot_black_around "$1" 1280x960 +0+32
}
xdotool key F11
expect_shot full.png full_letterboxed "F11: no 1280 x 1024 window with the screen letterboxed"
echo "xvfb_smoke: F11: full screen 1280 x 1024, the screen 1280 x 960 between black bars equals the headless picture"
# Full screen hides the title bar that says the program is paused: a note in the bar below
# the screen says it instead (white on red), and leaves with the pause; the screen stays exact.
full_paused() { shot_screen "$1" 1280x960+0+32 && shot_red "$1" 1280x32+0+992; }
full_unpaused() { shot_black_around "$1" 1280x960 +0+32; }
xdotool key Pause
expect_shot full_paused.png full_paused "Pause in full screen: no note below the screen"
xdotool key Pause
expect_shot full.png full_unpaused "Pause again in full screen: the note stayed"
if [ -n "${ZIRP_SMOKE_PICTURES:-}" ]; then
  mkdir -p "$ZIRP_SMOKE_PICTURES"
  cp full_paused.png "$ZIRP_SMOKE_PICTURES/"
fi
echo "xvfb_smoke: Pause in full screen: a note below the screen says it, the screen stays exact, a second Pause takes it away"
xdotool key F11
expect_picture ref0.png "F11 again"
[ "$(identify -format '%wx%h' window.png)" = 640x480 ] || fail "F11 again: the window is not 640 x 480"
[ "$(xdotool getwindowgeometry "$window" | tail -n +2)" = "$geometry_before" ] ||
  fail "F11 again: the window is not where it was ($(xdotool getwindowgeometry "$window" | tail -n +2))"
echo "xvfb_smoke: F11 again: the window is back, 640 x 480 at its place, showing the screen"

# --- keys --------------------------------------------------------------------------------------------
# Alt+Enter goes to the window only (full screen and back); had the Enter reached the
# program, Down would move in a dialog instead of the menu.
xdotool key alt+Return
xdotool key alt+Return
xdotool key Down
expect_picture ref1.png "Alt+Enter twice, Down"
[ "$(identify -format '%wx%h' window.png)" = 640x480 ] || fail "window size changed by Alt+Enter"
xdotool type o
expect_picture ref2.png "o"
xdotool type 'ä'
expect_picture ref3.png "ä"
xdotool key Return
expect_picture ref4.png "Enter (refused with a beep)"
xdotool key Escape
expect_picture ref5.png "Esc"

# --- exit ------------------------------------------------------------------------------------------------
mark_exit
xdotool type x
expect_exit_0 "eXit"
echo "xvfb_smoke: eXit: exit code 0"

# --- a steep curve: chirps fall due in the past, so the run never sleeps ---------------------------
# A coefficient of -100 above the jump, eight neighbours and 196 individuals: the window
# must still present (two pictures 2 s apart differ), and one Esc must be back in the menu.
steep="O$(printf '<Down>%.0s' 1 2 3 4 5 6 7 8)$(printf '<Bksp>%.0s' 1 2 3 4 5 6 7 8 9 10)-100<Enter>"
steep+="F<Bksp><Bksp><Bksp><Bksp>196<Up><Space><Enter>"
"$bin" --headless --seed 3 --keys "${steep}<wait 2000><Esc><shot steep_menu.png>x" \
  >steep_headless.log 2>&1 || fail "headless steep-curve run failed: $(cat steep_headless.log)"
"$bin" --scale 1 --seed 3 --keys "$steep" >window.log 2>&1 &
app_pid=$!
find_window
xdotool windowfocus --sync "$window"
deadline=$((SECONDS + timeout_s))
# The elapsed-time box of the real-time screen is blue.
until shoot steep1.png && [ "$(convert steep1.png -format '%[hex:p{20,400}]' info:)" = 0000AA ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the steep-curve run never showed"
  sleep 0.1
done
sleep 2
shoot steep2.png
diff=$(compare -metric AE steep1.png steep2.png null: 2>&1 || true)
[ "$diff" != 0 ] || fail "steep curve: the window showed the same picture for 2 s"
escape_at=$(date +%s.%N)
xdotool key Escape
expect_picture steep_menu.png "steep curve (-100, 196 individuals): Esc"
echo "xvfb_smoke: steep curve: the window kept presenting; the menu was back" \
  "$(awk -v a="$escape_at" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }') s after Esc"
xdotool type x
expect_exit_0 "eXit after the steep curve"

# --- closing the window ----------------------------------------------------------------------------
# What a window manager sends for the close button; xdotool cannot, so libX11 by ctypes.
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
event = XEvent()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
x.XFlush(display)
# When the request left, for the time to the end (Python's own start is not the program's).
import time
print(f"{time.time():.6f}")
x.XCloseDisplay(display)
PY
}
if command -v python3 >/dev/null; then
  "$bin" --scale 1 --seed 1 >window.log 2>&1 &
  app_pid=$!
  find_window
  expect_picture ref0.png "second start"
  exit_from=$(close_window "$window")
  expect_exit_0 "closing the window"
  echo "xvfb_smoke: window closed: exit code 0"

  # A real-time run presents every chirp, but waits between them: far from a core even
  # where the window's drawing is done by the processor, as under Xvfb.
  "$bin" --scale 1 --seed 1 --keys 'A<Enter>' >window.log 2>&1 &
  app_pid=$!
  find_window
  deadline=$((SECONDS + timeout_s))
  # The elapsed-time box of the real-time screen is blue.
  until shoot window.png && [ "$(convert window.png -format '%[hex:p{20,400}]' info:)" = 0000AA ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the real-time run never showed"
    sleep 0.1
  done
  measure_cpu "in a real-time run (Alle Zusammen)" $((hz * cpu_seconds / 2))

  # Pause freezes the run (chirps and the elapsed time stand still), the title says so,
  # and a second press goes on.
  xdotool windowfocus --sync "$window"
  xdotool key Pause
  sleep 0.5
  [[ "$(xdotool getwindowname "$window")" == *angehalten* ]] || fail "the title does not show the pause"
  shoot paused1.png
  sleep 2
  shoot paused2.png
  diff=$(compare -metric AE paused1.png paused2.png null: 2>&1 || true)
  [ "$diff" = 0 ] || fail "the picture changed during the pause ($diff pixels)"
  xdotool key Pause
  sleep 2
  # Back to the status of the view: what ends it.
  [ "$(xdotool getwindowname "$window")" = "Zirpenchorsimulator - Esc: zurück" ] ||
    fail "the title shows '$(xdotool getwindowname "$window")', not the view's status"
  shoot resumed.png
  diff=$(compare -metric AE paused2.png resumed.png null: 2>&1 || true)
  [ "$diff" != 0 ] || fail "the run did not go on after the second Pause"
  echo "xvfb_smoke: Pause: the picture stood still for 2 s, the title said so, the run went on"
  exit_from=$(close_window "$window")
  expect_exit_0 "closing the window during a real-time run"
  echo "xvfb_smoke: window closed during a real-time run: exit code 0"

  # --sound: the chirps of a real-time run reach the audio device (SDL's disk driver
  # writes what it plays to a file), in both channels, loud but below full scale.
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/chirps.raw" \
    timeout "$timeout_s" "$bin" --scale 1 --seed 1 --sound --keys 'A30<Enter><wait 4000><Esc>x' \
    >sound.log 2>&1 || fail "--sound run: $(cat sound.log)"
  python3 - "$work/chirps.raw" <<'PY' || fail "--sound: the chirps were not heard"
import array, math, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
for name, channel in (("left", samples[0::2]), ("right", samples[1::2])):
    rms = math.sqrt(sum(x * x for x in channel) / max(1, len(channel)))
    peak = max((abs(x) for x in channel), default=0)
    print(f"xvfb_smoke: --sound: {len(channel) / 48000:.1f} s, {name} rms {rms:.0f}, peak {peak}")
    if rms < 300 or peak >= 32767:
        sys.exit(1)
PY

  # Without --sound the only sound is the speaker's square wave of a refusal beep.
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/beep.raw" \
    timeout "$timeout_s" "$bin" --scale 1 --seed 1 --keys 'o1001<Enter><wait 300><Esc>x' \
    >beep.log 2>&1 || fail "beep run: $(cat beep.log)"
  python3 - "$work/beep.raw" <<'PY' || fail "the beep is not the plain square wave"
import array, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
left, right = samples[0::2], samples[1::2]
loud = sum(1 for x in left if x != 0)
print(f"xvfb_smoke: beep: {loud / 48000:.3f} s of square wave, values {sorted(set(samples))}")
sys.exit(0 if left == right and set(samples) <= {-6000, 0, 6000} and loud > 4800 else 1)
PY
else
  echo "xvfb_smoke: closing the window not checked (no python3)"
fi
# --- twice the size: scaled by whole pixels, the window still samples back to the picture --
"$bin" --scale 2 --seed 1 >window.log 2>&1 &
app_pid=$!
find_window
expect_picture ref0.png "start screen at --scale 2"
[ "$(identify -format '%wx%h' window.png)" = 1280x960 ] || fail "window is not 1280 x 960 at --scale 2"
xdotool windowfocus --sync "$window"
xdotool key Down
expect_picture ref1.png "Down at --scale 2"
xdotool type x
expect_exit_0 "eXit at --scale 2"

# --- the side panel: beside the exact screen, with its own content; F1 hides it ----------------
# Pictures of the window with the panel are kept in ZIRP_SMOKE_PICTURES (default: none kept).
"$bin" --scale 1 --seed 1 --panel >window.log 2>&1 &
app_pid=$!
find_window
xdotool windowfocus --sync "$window"
deadline=$((SECONDS + timeout_s))
until shoot panel_menu.png && [ "$(identify -format '%wx%h' panel_menu.png)" = 960x480 ] &&
  [ "$(convert panel_menu.png -format '%[hex:p{700,470}]' info:)" = 0000AA ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "--panel: no 960 x 480 window with a blue panel"
  sleep 0.1
done
convert panel_menu.png -crop 640x480+0+0 +repage screen_part.png
convert screen_part.png -sample 640x400! screen_small.png
diff=$(compare -metric AE screen_small.png ref0.png null: 2>&1 || true)
[ "$diff" = 0 ] || fail "--panel: the screen beside the panel differs from the headless one ($diff)"
# The panel names the screen in yellow at its top left.
[ -n "$(convert panel_menu.png -crop 320x16+640+0 +repage -fill black +opaque '#FFFF55' \
  -format '%[fx:mean>0?1:""]' info:)" ] || fail "--panel: no yellow title in the panel"
# Full screen keeps the panel beside the letterboxed screen: on 1280 x 1024 the pair is
# 1280 x 640 (the screen 853 wide), 192 black rows above and below; paused, the panel's
# hint (white on red) says it.
panel_full_paused() {
  shot_size "$1" 1280x1024 && shot_screen "$1" 853x640+0+192 &&
    shot_black_around "$1" 1280x640 +0+192 && shot_red "$1" 427x640+853+192 ||
    return 1
  [ "$(convert "$1" -format '%[hex:p{1270,820}]' info:)" = 0000AA ] || { why="no blue panel"; return 1; }
}
xdotool key F11
xdotool key Pause
expect_shot panel_full.png panel_full_paused \
  "--panel, F11, Pause: no exact screen with the paused panel beside it"
xdotool key Pause
xdotool key F11
echo "xvfb_smoke: --panel, F11: the screen letterboxed with the panel beside it, exact; paused, the panel says so"
xdotool key F1
expect_picture ref0.png "F1 hides the panel"
[ "$(identify -format '%wx%h' window.png)" = 640x480 ] || fail "F1: the window did not narrow"
xdotool key F1
xdotool type a
xdotool key Return
deadline=$((SECONDS + timeout_s))
until shoot panel_a.png && [ "$(convert panel_a.png -format '%[hex:p{20,400}]' info:)" = 0000AA ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "--panel: the real-time run never showed"
  sleep 0.1
done
sleep 3
shoot panel_a.png
[ "$(identify -format '%wx%h' panel_a.png)" = 960x480 ] || fail "F1 again: the panel did not come back"
[[ "$(xdotool getwindowname "$window")" == *"Esc: zurück"* ]] || fail "no status in the title"
if [ -n "${ZIRP_SMOKE_PICTURES:-}" ]; then
  mkdir -p "$ZIRP_SMOKE_PICTURES"
  cp panel_menu.png panel_a.png panel_full.png "$ZIRP_SMOKE_PICTURES/"
fi
xdotool key Escape
sleep 0.5
mark_exit
xdotool type x
expect_exit_0 "eXit with the panel"
echo "xvfb_smoke: --panel: the screen beside it is exact, F1 hides and shows it, the title has the status"

# --- what the window costs, printed and not judged: the machine's load decides it ------------
if [ "${ZIRP_SMOKE_WINDOW_CPU:-1}" = 1 ]; then
  WINDOW_CPU_SECONDS=${WINDOW_CPU_SECONDS:-5} bash "$here/../bench/window_cpu.sh" "$bin"
fi
echo "xvfb_smoke: PASS"
