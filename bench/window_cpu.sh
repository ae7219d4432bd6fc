#!/usr/bin/env bash
# CPU share of the window program in the states a user sits in (the menu, A with 16 and
# with 200 individuals, the strip chart, the 300 x 300 automaton), from the ticks of
# /proc/PID/stat over some seconds, and the time from starting the program to its first
# menu frame on the display. Prints figures; asserts nothing about them.
#   bench/window_cpu.sh [path/to/zirpenchor]      (default build/release/zirpenchor)
# Uses $DISPLAY when set, else starts an Xvfb of its own (needs xvfb, xdotool, python3).
# WINDOW_CPU_SECONDS: seconds measured per state (10); WINDOW_CPU_SCALE: --scale (2);
# WINDOW_CPU_STARTS: starts timed for the first frame (5).
set -euo pipefail
bin=$(realpath "${1:-build/release/zirpenchor}")
seconds=${WINDOW_CPU_SECONDS:-10}
scale=${WINDOW_CPU_SCALE:-2}
starts=${WINDOW_CPU_STARTS:-5}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

if [ -z "${DISPLAY:-}" ]; then
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>display.txt >xvfb.log 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s display.txt ] && break
    sleep 0.1
  done
  [ -s display.txt ] || { echo "window_cpu: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 display.txt)"
fi
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
hz=$(getconf CLK_TCK)

ticks() { awk '{ print $14 + $15 }' "$1"; }

# $1 names the state, $2 the extra options, $3 the keys.
measure() {
  local name=$1 options=$2 keys=$3 total0 total1 main0 main1
  # shellcheck disable=SC2086
  "$bin" --scale "$scale" --seed 1 $options --keys "$keys" >app.log 2>&1 &
  app_pid=$!
  timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Zirpenchorsimulator' \
    >/dev/null || { echo "window_cpu: $name: no window: $(cat app.log)" >&2; exit 1; }
  sleep 2  # past the dialog and the first frames of the run
  total0=$(ticks "/proc/$app_pid/stat")
  main0=$(ticks "/proc/$app_pid/task/$app_pid/stat")
  sleep "$seconds"
  total1=$(ticks "/proc/$app_pid/stat")
  main1=$(ticks "/proc/$app_pid/task/$app_pid/stat")
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  awk -v n="$name" -v t=$((total1 - total0)) -v m=$((main1 - main0)) -v h="$hz" -v s="$seconds" \
    'BEGIN { printf "window_cpu: %-28s %6.1f %% of a core (program thread %5.1f %%)\n",
             n, 100 * t / h / s, 100 * m / h / s }'
}

measure "menu" "" ""
measure "A, 16 individuals" "" "A16<Enter>"
measure "A, 200 individuals" "" "A200<Enter>"
measure "S, defaults, --pace 50" "--pace 50" "S<Enter>"
measure "Z, 300 x 300" "" "Z300<Down>300<Enter>"

# Start to first frame: the time until the window's top-left desktop cell shows its red,
# polled every millisecond through libX11.
python3 - "$bin" "$scale" "$starts" <<'PY'
import ctypes, statistics, subprocess, sys, time
binary, scale, starts = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                         ctypes.POINTER(ctypes.c_uint)]
x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x.XDestroyImage.argtypes = [ctypes.c_void_p]
x.XFree.argtypes = [ctypes.c_void_p]
x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(ctypes.cast(handler, ctypes.c_void_p))
display = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(display)

def our_window():
    r, p, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
    children = ctypes.POINTER(ctypes.c_ulong)()
    if not x.XQueryTree(display, root, ctypes.byref(r), ctypes.byref(p), ctypes.byref(children), ctypes.byref(n)):
        return None
    found = None
    for i in range(n.value):
        name = ctypes.c_char_p()
        if x.XFetchName(display, children[i], ctypes.byref(name)) and name.value:
            if name.value.startswith(b"Zirpenchorsimulator"):
                found = children[i]
            x.XFree(name)
    if n.value:
        x.XFree(children)
    return found

# Cell (2, 2) of the text screen is desktop red; its top glyph row is blank.
px, py = (8 + 4) * scale, ((16 + 1) * 480 // 400) * scale
results = []
for _ in range(starts):
    begin = time.monotonic()
    app = subprocess.Popen([binary, "--scale", str(scale), "--seed", "1"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    shown = None
    while time.monotonic() - begin < 10:
        window = our_window()
        if window:
            image = x.XGetImage(display, window, px, py, 1, 1, 0xFFFFFFFF, 2)
            if image:
                pixel = x.XGetPixel(image, 0, 0)
                x.XDestroyImage(image)
                if pixel & 0xFFFFFF == 0xAA0000:
                    shown = time.monotonic() - begin
                    break
        time.sleep(0.001)
    app.kill()
    app.wait()
    if shown is None:
        sys.exit("window_cpu: the first frame never showed")
    results.append(shown * 1000)
print(f"window_cpu: start to first menu frame        median {statistics.median(results):.0f} ms, "
      f"min {min(results):.0f} ms over {starts} starts")
PY
