// The browser front end. The page's script (web/zirpenchor-page.js) provides the hooks
// the EM_JS functions below call: present a frame, sleep until a deadline or a key,
// yield for a moment, and the two sounds.
#include "platform/web/web_frontend.hpp"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/headless/headless_frontend.hpp"
#include "platform/machine.hpp"
#include "platform/pause_clock.hpp"
#include "platform/render.hpp"
#include "platform/text_console.hpp"

namespace zirp {

namespace {

// clang-format off
// Rows `top` to `top + rows - 1` of the frame changed, within columns `left` to
// `left + columns - 1`: only those go to the canvas.
EM_JS(void, pagePresent, (const void* rgba, int width, int height, int left, int top,
                          int columns, int rows), {
  const from = rgba + top * width * 4;
  Module.zirpPresent(HEAPU8.subarray(from, from + rows * width * 4), width, height, left, top,
                     columns, rows);
});
// Resolves after `ms` or at once when a key arrives or the pause changes.
EM_ASYNC_JS(void, pageSleep, (double ms), {
  await Module.zirpSleep(ms);
});
// Lets the browser handle input and draw, without the minimum delay of a timer.
EM_ASYNC_JS(void, pageYield, (), {
  await Module.zirpYield();
});
EM_JS(void, pageTone, (int hz), { Module.zirpTone(hz); });
EM_JS(void, pageChirp, (double pitchHz, double pan, int durationMs), {
  Module.zirpChirp(pitchHz, pan, durationMs);
});
// clang-format on

// Thirty frames a second: smooth for chirps of a quarter second and for typing, and half
// the page's cost of sixty (each frame is a copy, an upload and a composite on the page's
// one thread, which the program's steps share).
constexpr std::int64_t kFrameMicros = 1'000'000 / 30;
// The longest the program runs before the page gets its turn: about a frame, so that a
// busy run still shows every frame and answers a key within one; a yield unwinds and
// rewinds the program's stack, which costs more than its own time when done too often.
constexpr std::int64_t kSliceMicros = 30'000;
constexpr double kMaxSleepMs = 1'000'000'000.0;

std::int64_t wallMicros() {
  return static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
}

// 0xAABBGGRR: the byte order of the canvas's ImageData on a little-endian machine.
std::array<std::uint32_t, 16> imageDataPalette() {
  std::array<std::uint32_t, 16> p{};
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t argb = paletteArgb(i);
    p[i] = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
  }
  return p;
}

// Keys and pause presses from the page, taken over at the next pump.
std::deque<std::uint8_t> gPendingKeys;
int gPauseRequests = 0;

class Web final : public WebFrontend {
 public:
  explicit Web(const WebOptions& options)
      : virtual_(options.virtualClock), start_(wallMicros()), palette_(imageDataPalette()) {
    rgba_.resize(static_cast<std::size_t>(kCanvasWidth) * kCanvasHeight);
    indices_.resize(rgba_.size());
    shown_.resize(rgba_.size());
    nextYield_ = start_ + kSliceMicros;
  }

  std::int64_t nowMicros() override {
    return virtual_ ? virtualMicros_ : programMicros(pause_, wallMicros() - start_);
  }

  void pump(KeyQueue& keys) override {
    const std::int64_t wall = wallMicros();
    if (wall >= nextYield_) {
      presentIfDue(wall);
      pageYield();
      nextYield_ = wallMicros() + kSliceMicros;
    }
    takePauseRequests();
    while (pause_.paused) {
      presentIfDue(wallMicros());
      pageSleep(kMaxSleepMs);
      takePauseRequests();
    }
    keys.insert(keys.end(), gPendingKeys.begin(), gPendingKeys.end());
    gPendingKeys.clear();
  }

  void waitUntil(std::int64_t deadlineMicros) override {
    if (virtual_) {
      virtualMicros_ = std::max(virtualMicros_, deadlineMicros);
      return;
    }
    for (;;) {
      const std::int64_t wall = wallMicros();
      presentIfDue(wall);
      const std::int64_t now = nowMicros();
      if (!gPendingKeys.empty() || gPauseRequests != 0 || now >= deadlineMicros) return;
      std::int64_t wait = deadlineMicros - now;
      // Nobody sees what the program does between two frames, so without chirps to be
      // heard on time it wakes no sooner than the next frame's slot (a key wakes it at
      // once) and catches up then: a chorus of 200 wakes 30 times a second, not 100.
      const std::int64_t untilFrame = lastPresent_ + kFrameMicros - wall;
      if (!machine().chirpSounds) wait = std::max(wait, untilFrame);
      // A change that came too early for the last frame is shown when its slot opens.
      if (screenChanged()) wait = std::min(wait, untilFrame);
      pageSleep(static_cast<double>(std::max<std::int64_t>(wait, 0)) / 1000.0);
      nextYield_ = wallMicros() + kSliceMicros;
    }
  }

  void onEmptyPoll() override {
    if (virtual_) virtualMicros_ += kPollQuantumMicros;
  }

  void onKeysExhausted() override {
    // Virtual time has no user to wait for: the run ends where the script does, as the
    // headless program's does.
    if (virtual_) throw ProgramExit{3, "key script ended"};
  }

  void tone(int frequencyHz) override { pageTone(frequencyHz); }

  void chirp(const ChirpSound& sound) override {
    pageChirp(sound.pitchHz, sound.pan, sound.durationMs);
  }

  void presentNow() override { present(wallMicros()); }

 private:
  void takePauseRequests() {
    for (; gPauseRequests > 0; --gPauseRequests) togglePause(pause_, wallMicros() - start_);
  }

  bool screenChanged() const {
    const Machine& m = machine();
    if (!presentedOnce_ || m.graphicsOpen != lastGraphics_) return true;
    if (m.graphicsOpen) {
      return std::memcmp(m.canvas.pixels.data(), lastCanvas_.data(), lastCanvas_.size()) != 0;
    }
    return m.text.memory != lastText_.memory || m.text.window.left != lastText_.window.left ||
           m.text.window.top != lastText_.window.top || m.text.cursorX != lastText_.cursorX ||
           m.text.cursorY != lastText_.cursorY;
  }

  void presentIfDue(std::int64_t wall) {
    if (wall >= lastPresent_ + kFrameMicros && screenChanged()) present(wall);
  }

  void present(std::int64_t wall) {
    const Machine& m = machine();
    const int width = kCanvasWidth;
    const int height = m.graphicsOpen ? kCanvasHeight : kTextPixelHeight;
    const std::uint8_t* source = m.canvas.pixels.data();
    if (m.graphicsOpen) {
      std::memcpy(lastCanvas_.data(), source, lastCanvas_.size());
    } else {
      lastText_ = m.text;
      renderTextScreen(m.text, systemFont(), true, indices_.data());
      source = indices_.data();
    }
    // The rectangle of pixels that differ from the frame on the canvas.
    int top = 0, bottom = height - 1, left = 0, right = width - 1;
    if (presentedOnce_ && height == shownHeight_) {
      top = height;
      bottom = -1;
      left = width;
      right = -1;
      for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = source + static_cast<std::size_t>(y) * width;
        const std::uint8_t* was = shown_.data() + static_cast<std::size_t>(y) * width;
        if (std::memcmp(row, was, width) == 0) continue;
        top = std::min(top, y);
        bottom = y;
        int x0 = 0;
        while (row[x0] == was[x0]) ++x0;
        int x1 = width - 1;
        while (row[x1] == was[x1]) --x1;
        left = std::min(left, x0);
        right = std::max(right, x1);
      }
    }
    lastGraphics_ = m.graphicsOpen;
    presentedOnce_ = true;
    lastPresent_ = wall;
    if (bottom < top) return;  // the same picture
    for (int y = top; y <= bottom; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * width;
      for (int x = left; x <= right; ++x) rgba_[at + x] = palette_[source[at + x] & 0x0F];
      std::memcpy(shown_.data() + at + left, source + at + left,
                  static_cast<std::size_t>(right - left + 1));
    }
    shownHeight_ = height;
    pagePresent(rgba_.data(), width, height, left, top, right - left + 1, bottom - top + 1);
  }

  bool virtual_;
  std::int64_t start_;
  std::int64_t virtualMicros_ = 0;
  PauseClock pause_;
  std::array<std::uint32_t, 16> palette_;
  std::vector<std::uint32_t> rgba_;
  std::vector<std::uint8_t> indices_;
  std::int64_t nextYield_ = 0;
  std::int64_t lastPresent_ = -kFrameMicros;
  std::vector<std::uint8_t> shown_;  // the colour numbers on the canvas
  int shownHeight_ = 0;
  bool presentedOnce_ = false;
  bool lastGraphics_ = false;
  std::array<std::uint8_t, kCanvasWidth * kCanvasHeight> lastCanvas_{};
  TextConsole lastText_{};
};

}  // namespace

std::unique_ptr<WebFrontend> createWebFrontend(const WebOptions& options) {
  return std::make_unique<Web>(options);
}

}  // namespace zirp

// Called by the page.
extern "C" {

// One key: a plain byte (count 1) or 0 and a scan code (count 2).
EMSCRIPTEN_KEEPALIVE void zirp_web_key(int first, int second, int count) {
  zirp::gPendingKeys.push_back(static_cast<std::uint8_t>(first));
  if (count == 2) zirp::gPendingKeys.push_back(static_cast<std::uint8_t>(second));
}

// A typed character (a Unicode code point): its code page 437 byte, as the window's text
// input gives it; characters the code page lacks and control characters give nothing.
EMSCRIPTEN_KEEPALIVE void zirp_web_text(int codePoint) {
  if (codePoint < 0x20 || codePoint == 0x7F) return;
  const int b = zirp::unicodeToCp437(static_cast<char32_t>(codePoint));
  if (b > 0) zirp::gPendingKeys.push_back(static_cast<std::uint8_t>(b));
}

// The Sound button: whether the real-time views' chirps are heard (the desktop's --sound).
EMSCRIPTEN_KEEPALIVE void zirp_web_set_chirp_sounds(int on) {
  zirp::machine().chirpSounds = on != 0;
}

// The Pause button and key: stops the program's time, or lets it go on.
EMSCRIPTEN_KEEPALIVE void zirp_web_toggle_pause() {
  ++zirp::gPauseRequests;
}
}
