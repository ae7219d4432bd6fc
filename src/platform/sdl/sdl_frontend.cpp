// The window front end: presents the machine's screen data in an SDL2 window at the 4:3
// aspect of a VGA monitor, turns SDL key and text events into key bytes, waits by
// blocking on events, and plays the speaker through SDL audio.
//
// A frame costs what changed: the presenter compares the screen with the picture it
// showed last and scales only the changed rectangles into the window's own pixels
// (SDL's window surface, no OpenGL), which the window system takes rectangle by
// rectangle. It runs on a thread of its own, so the program's thread only copies the
// screen data over, at most once per display refresh (60 a second at most), and never
// waits for a frame to reach the display. Every SDL video call on either thread holds
// one lock, so SDL itself is never entered twice at once.
#include "platform/sdl/sdl_frontend.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/chirp_mixer.hpp"
#include "platform/frame_scaler.hpp"
#include "platform/language.hpp"
#include "platform/machine.hpp"
#include "platform/panel_render.hpp"
#include "platform/pause_clock.hpp"
#include "platform/render.hpp"
#include "platform/screenshot.hpp"
#include "platform/sdl/sdl_keys.hpp"
#include "platform/window_layout.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define ZIRP_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIRP_LEAK_CHECKER 1
#endif
#endif
#ifdef ZIRP_LEAK_CHECKER
#include <dlfcn.h>
#include <link.h>
#endif

namespace zirp {

namespace {

// SDL_Quit unloads the system's GL driver (Mesa's *_dri.so, loaded where SDL draws the
// window surface through OpenGL),
// and what the driver still held then shows as a leak without a module name, which no
// suppression can match. In the sanitizer build the driver stays loaded to the end, so
// its memory stays reachable and the leak check sees only what is really lost.
void keepGlDriverLoaded() {
#ifdef ZIRP_LEAK_CHECKER
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0) {
          // Takes a reference that is never given back, so no dlclose unloads it.
          dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

constexpr char kTitle[] = "Zirpenchorsimulator";
// How long the window title names a screenshot that was just written.
constexpr std::int64_t kTitleMessageMicros = 2'000'000;
constexpr int kScreenWidth = kCanvasWidth;    // both modes are shown 640 x 480 wide and high
constexpr int kScreenHeight = kCanvasHeight;  // on the monitor; text is stretched to it
// The side panel beside the screen: half the screen's width, as high.
constexpr int kPanelWidth = kScreenWidth / 2;
// While a view runs, how often the panel's readout is drawn anew.
constexpr std::int64_t kPanelRefreshMicros = 250'000;
constexpr int kMaxFramesPerSecond = 60;
constexpr std::int64_t kEventPollMicros = 2'000;
// Bounds one blocking wait so that a clock step or a lost wake-up can never stall us.
constexpr std::int64_t kMaxWaitMicros = 1'000'000;
constexpr int kAudioRate = 48000;
constexpr std::int16_t kToneAmplitude = 6000;
// Chirps that can sound at once before the mixer allocates: every individual twice.
constexpr int kMaxChirpVoices = 400;
// After a chirp's end, how long the audio thread keeps running before it is parked: the
// device's buffers are played out.
constexpr std::int64_t kAudioTailMicros = 200'000;

std::int64_t steadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

SDL_Rect sdlRect(const PixelRect& r) {
  return SDL_Rect{r.x, r.y, r.width, r.height};
}

// Keeps what audio libraries print on their own (ALSA lists every card it could not
// find) off the terminal while the audio device is opened: a machine without sound is
// not an error the user has to read about.
class QuietStderr {
 public:
  explicit QuietStderr(bool quiet) {
    if (!quiet) return;
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) {
      if (null >= 0) close(null);
      if (saved_ >= 0) close(saved_);
      saved_ = -1;
      return;
    }
    close(null);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

// Shared between the program thread and SDL's audio thread: the speaker's frequency is
// atomic; the chirps are only touched under the device lock.
struct AudioState {
  std::atomic<int> frequencyHz{0};
  double phase = 0;        // audio thread only, in periods of the speaker's tone
  ChirpMixer chirps;       // under the device lock; its sample rate is the device's
  std::vector<float> mix;  // audio thread only: one chunk of stereo frames
};

// The speaker's square wave and the chirps, summed and limited, as 16-bit stereo. Without
// chirps the samples are the square wave alone, exactly as a plain speaker gives it (the
// limiter's look-ahead later).
void SDLCALL fillAudio(void* userdata, Uint8* stream, int length) {
  auto& state = *static_cast<AudioState*>(userdata);
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  int frames = length / static_cast<int>(2 * sizeof(std::int16_t));
  const int frequency = state.frequencyHz.load(std::memory_order_relaxed);
  if (frequency <= 0) state.phase = 0;
  const double step = static_cast<double>(frequency) / state.chirps.sampleRate;
  const int chunkFrames = static_cast<int>(state.mix.size() / 2);
  while (frames > 0) {
    const int count = std::min(frames, chunkFrames);
    float* mix = state.mix.data();
    std::fill(mix, mix + 2 * count, 0.0f);
    if (frequency > 0) {
      for (int i = 0; i < count; ++i) {
        const float value = (state.phase < 0.5 ? kToneAmplitude : -kToneAmplitude) / 32768.0f;
        mix[2 * i] = value;
        mix[2 * i + 1] = value;
        state.phase += step;
        if (state.phase >= 1) state.phase -= 1;
      }
    }
    if (!state.chirps.voices.empty()) mixChirps(state.chirps, mix, count);
    limitMix(state.chirps.limiter, mix, count);
    for (int i = 0; i < 2 * count; ++i) {
      const float scaled = std::round(mix[i] * 32768.0f);
      samples[i] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
    }
    samples += 2 * count;
    frames -= count;
  }
}

// The screen data of one frame, as handed from the program's thread to the presenter.
struct Frame {
  bool graphics = false;
  bool redraw = false;  // the whole window, not only what changed
  bool panel = false;   // the side panel is shown
  bool panelChanged = false;
  PanelContent panelContent;
  // Shown beside the screen in full screen, which hides the title bar that says it.
  std::string note;
  std::vector<std::uint8_t> canvas = std::vector<std::uint8_t>(kCanvasWidth * kCanvasHeight);
  TextConsole text;
};

class SdlFrontend final : public Frontend {
 public:
  SdlFrontend() = default;
  SdlFrontend(const SdlFrontend&) = delete;
  SdlFrontend& operator=(const SdlFrontend&) = delete;
  ~SdlFrontend() override;

  // Called once by createSdlFrontend; on false the caller drops the object.
  bool open(const SdlOptions& options, std::string& error);

  // The program's time: the wall clock, from the steady clock so that it never steps
  // back, standing still while the Pause key holds it.
  std::int64_t nowMicros() override { return programMicros(pause_, rawMicros()); }
  // Drains SDL's events into `keys` (the machine owns the queue) and presents a changed
  // screen when its frame slot is open; closing the window throws ProgramExit{0}. While
  // paused it blocks until the Pause key is pressed again, so no view can step.
  void pump(KeyQueue& keys) override;
  // Blocks in SDL_WaitEventTimeout until a key arrives, the deadline, or the slot of a
  // pending frame; keys read here wait in pending_ for the next pump().
  void waitUntil(std::int64_t deadlineMicros) override;
  // Real time moves by itself, and an exhausted script just means the user types now.
  void onEmptyPoll() override {}
  void onKeysExhausted() override {}
  // Only stores the frequency for the audio thread and (un)parks it; never blocks.
  void tone(int frequencyHz) override;
  // Adds a chirp to the mix under the device lock (held only for that), opening the
  // audio on the first one.
  void chirp(const ChirpSound& sound) override;

 private:
  // Opens the audio device on the first sound; tried once, silent without a device.
  bool ensureAudio();
  void unparkAudio();
  // Parks the audio thread once the speaker is off and the last chirp has sounded.
  void parkAudioIfQuiet(std::int64_t raw);
  void handle(const SDL_Event& event);
  // Blocks in SDL_WaitEventTimeout for at most `waitMicros`, then handles what came.
  void blockForEvents(std::int64_t waitMicros);
  void holdWhilePaused();
  void takeScreenshot();
  // The title for the pause and the last screenshot; drops the screenshot's note when due.
  void refreshTitle(std::int64_t raw);
  // Wall-clock microseconds, pauses included: frames and title notes go by these.
  std::int64_t rawMicros() const { return steadyMicros() - start_; }
  void toggleFullscreen();
  bool screenChanged() const;
  void presentIfDue(std::int64_t now);
  // Hands the current screen to the presenter; returns at once.
  void present(std::int64_t now);
  // Blocks until the presenter has shown every frame handed to it.
  void waitForPresenter();
  // The presenter thread: takes the window surface (reporting through started_), then
  // shows each frame handed to it until stopped.
  void presenterMain();
  void showFrame(const Frame& frame);
  // Paints the side panel into `paint` within `box`; the presenter's thread.
  void paintPanel(const Frame& frame, SDL_Surface* paint, const SDL_Rect& box);
  // Paints the picture `source` of colour numbers, `width` wide, magnified into `box` of
  // `paint`, clipped to it; what of the box the picture does not cover gets the panel's
  // blue. The presenter's thread.
  void paintMagnified(const std::vector<std::uint8_t>& source, int width, int magnify,
                      const SDL_Rect& box, SDL_Surface* paint);
  // Paints the note into `paint` at its place; the presenter's thread.
  void paintNote(const std::string& text, const NoteBox& note, SDL_Surface* paint);
  // F1: shows or hides the panel, widening or narrowing the window by it.
  void togglePanel();
  // Rebuilds the panel's content (and the title's status) when the program's activity
  // changed, and the readout now and then while a view runs.
  void refreshPanel(std::int64_t raw);
  // The picture of the frame as colour numbers: the canvas itself, or the text screen
  // with only its changed rows rendered again.
  const std::uint8_t* framePicture(const Frame& frame);

  std::int64_t start_ = steadyMicros();
  PauseClock pause_;
  std::string titleNote_;            // names the last screenshot, until titleNoteUntil_
  std::int64_t titleNoteUntil_ = 0;  // raw time
  std::string shownTitle_ = kTitle;
  std::string pausedTitle_ = std::string(kTitle) + " - " + uiText("window.paused");
  std::string pausedHint_ = uiText("window.paused");
  std::string statusTitle_ = kTitle;  // the title with what the program's screen waits for
  // The side panel: program thread only.
  bool panelShown_ = false;
  bool panelDirty_ = false;  // content changed since the last frame
  PanelContent panelContent_;
  std::uint32_t panelSerial_ = 0;  // the activity it was built for
  bool panelBuilt_ = false;
  std::int64_t nextPanelRefresh_ = 0;
  // Presenter thread only: the panel's picture and its size in cells.
  std::vector<std::uint8_t> panelPixels_;
  std::vector<std::uint8_t> notePixels_;
  SDL_Window* window_ = nullptr;
  int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to go back to from full screen
  int windowedX_ = 0, windowedY_ = 0;           // and the place
  // Held by every SDL video call, on either thread.
  std::mutex sdl_;
  // Presenter thread only. The window surface belongs to SDL; the staging surface is ours,
  // for a window whose pixels are not 32 bits wide.
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  FrameScaler scaler_;
  std::array<std::uint32_t, 16> windowPalette_{};  // colour numbers in the surface's format
  std::vector<std::uint8_t> shown_ = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight);
  bool shownValid_ = false;
  bool shownGraphics_ = false;
  std::vector<std::uint8_t> textPicture_ =
      std::vector<std::uint8_t>(kTextPixelWidth * kTextPixelHeight);
  TextConsole renderedText_;  // what textPicture_ shows
  bool renderedTextValid_ = false;
  std::vector<PixelRect> changed_;
  std::vector<SDL_Rect> windowRects_;
  std::int64_t frameMicros_ = 1'000'000 / kMaxFramesPerSecond;
  // The hand-over between the threads, under frameMutex_; frameChanged_ tells of a new
  // frame, of a stop, of the presenter's start and of a frame shown.
  std::thread presenter_;
  std::mutex frameMutex_;
  std::condition_variable frameChanged_;
  Frame frame_;
  bool frameWaiting_ = false;  // frame_ holds a frame not yet taken
  bool presenting_ = false;    // the presenter is showing a frame
  bool stopPresenter_ = false;
  bool started_ = false;         // the presenter has tried to take the window surface
  std::string startError_;       // empty when it succeeded
  SDL_AudioDeviceID audio_ = 0;  // 0: no device, the speaker stays silent
  bool audioTried_ = false;
  bool verbose_ = false;
  bool audioParked_ = false;           // we hold the device lock (see ensureAudio)
  std::int64_t chirpsSoundUntil_ = 0;  // raw time by which the last chirp has been played
  AudioState audioState_;

  KeyQueue pending_;  // key bytes read from events while waiting, handed over by pump()
  // Events read under the SDL lock by pump() or a wait, handled once SDL is free again.
  std::vector<SDL_Event> polled_;

  // What was presented last, to present only when the screen data changed.
  bool presentedOnce_ = false;
  bool redrawNeeded_ = false;  // the window was exposed or resized
  bool lastGraphics_ = false;
  std::array<std::uint8_t, kTextMemoryBytes> lastText_{};
  int lastCursorColumn_ = 0, lastCursorRow_ = 0;
  std::vector<std::uint8_t> lastCanvas_ = std::vector<std::uint8_t>(kCanvasWidth * kCanvasHeight);
  std::int64_t nextPresentMicros_ = 0;
  std::int64_t nextEventPollMicros_ = 0;  // pump() reads events again from this time
};

int cursorColumn(const TextConsole& c) {
  return c.window.left + c.cursorX - 1;
}
int cursorRow(const TextConsole& c) {
  return c.window.top + c.cursorY - 1;
}

SdlFrontend::~SdlFrontend() {
  if (presenter_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(frameMutex_);
      stopPresenter_ = true;
    }
    frameChanged_.notify_all();
    presenter_.join();
  }
  if (audio_ != 0) {
    if (audioParked_) SDL_UnlockAudioDevice(audio_);  // closing waits for the audio thread
    SDL_CloseAudioDevice(audio_);
  }
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlFrontend::presenterMain() {
  std::string error;
  {
    const std::lock_guard<std::mutex> sdl(sdl_);
    surface_ = SDL_GetWindowSurface(window_);
    keepGlDriverLoaded();
    if (surface_ == nullptr) {
      error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
    }
  }
  {
    const std::lock_guard<std::mutex> lock(frameMutex_);
    started_ = true;
    startError_ = error;
  }
  frameChanged_.notify_all();

  Frame shown;
  while (error.empty()) {
    {
      std::unique_lock<std::mutex> lock(frameMutex_);
      frameChanged_.wait(lock, [this] { return frameWaiting_ || stopPresenter_; });
      if (stopPresenter_) break;
      std::swap(shown, frame_);
      frameWaiting_ = false;
      presenting_ = true;
    }
    showFrame(shown);
    {
      const std::lock_guard<std::mutex> lock(frameMutex_);
      presenting_ = false;
    }
    frameChanged_.notify_all();
  }

  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  // SDL keeps thread-local data (its error text, the current GL context) for every thread
  // that calls it; only for threads of its own does it free that data at their end.
  SDL_TLSCleanup();
}

const std::uint8_t* SdlFrontend::framePicture(const Frame& frame) {
  if (frame.graphics) return frame.canvas.data();
  const TextConsole& text = frame.text;
  const int oldCursorRow = cursorRow(renderedText_) - 1, newCursorRow = cursorRow(text) - 1;
  const bool cursorMoved =
      cursorColumn(renderedText_) != cursorColumn(text) || oldCursorRow != newCursorRow;
  constexpr int kRowBytes = 2 * kTextColumns;
  for (int row = 0; row < kTextRows; ++row) {
    const bool changed =
        !renderedTextValid_ ||
        std::memcmp(text.memory.data() + row * kRowBytes,
                    renderedText_.memory.data() + row * kRowBytes, kRowBytes) != 0 ||
        (cursorMoved && (row == oldCursorRow || row == newCursorRow));
    if (changed) renderTextRows(text, systemFont(), true, row, row + 1, textPicture_.data());
  }
  renderedText_ = text;
  renderedTextValid_ = true;
  return textPicture_.data();
}

void SdlFrontend::showFrame(const Frame& frame) {
  const std::uint8_t* picture = framePicture(frame);
  const int height = frame.graphics ? kCanvasHeight : kTextPixelHeight;
  const std::lock_guard<std::mutex> sdl(sdl_);
  // After a resize SDL hands out a new surface of the new size.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    shownValid_ = false;
    return;
  }
  const bool whole = frame.redraw || !shownValid_ || surface != surface_ ||
                     frame.graphics != shownGraphics_ || scaler_.sourceHeight != height ||
                     scaler_.target.width == 0;
  SDL_Surface* paint = surface;
  if (whole) {
    surface_ = surface;
    if (surface->format->BytesPerPixel != 4) {
      if (staging_ == nullptr || staging_->w != surface->w || staging_->h != surface->h) {
        if (staging_ != nullptr) SDL_FreeSurface(staging_);
        staging_ =
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (staging_ == nullptr) return;
      }
    }
    setupFrameScaler(scaler_, kScreenWidth, height,
                     windowLayout(surface->w, surface->h, frame.panel).screen);
  }
  if (surface->format->BytesPerPixel != 4) paint = staging_;
  if (whole) {
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t argb = paletteArgb(i);
      windowPalette_[i] =
          SDL_MapRGB(paint->format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    SDL_FillRect(paint, nullptr, SDL_MapRGB(paint->format, 0, 0, 0));
  }
  changed_.clear();
  if (whole) {
    changed_.push_back({0, 0, kScreenWidth, height});
  } else {
    changedRects(picture, shown_.data(), kScreenWidth, height, changed_);
  }
  const bool panel = frame.panel && (whole || frame.panelChanged);
  if (changed_.empty() && !panel) return;
  windowRects_.clear();
  if (SDL_MUSTLOCK(paint)) SDL_LockSurface(paint);
  if (panel) {
    const SDL_Rect box = sdlRect(windowLayout(surface->w, surface->h, true).panel);
    paintPanel(frame, paint, box);
    if (!whole) windowRects_.push_back(box);
  }
  for (const PixelRect& rect : changed_) {
    paintScaled(scaler_, picture, rect, windowPalette_.data(),
                static_cast<std::uint32_t*>(paint->pixels), paint->pitch / 4);
    const PixelRect target = targetRect(scaler_, rect);
    if (target.width > 0 && target.height > 0) {
      windowRects_.push_back(sdlRect(target));
    }
  }
  if (!frame.note.empty() && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    const NoteBox note = noteBox(surface->w, surface->h, scaler_.target, frame.note);
    // Where it stands over the screen, a change under it paints it again.
    const SDL_Rect box = sdlRect(note.box);
    const bool covered =
        whole || std::any_of(windowRects_.begin(), windowRects_.end(),
                             [&box](const SDL_Rect& r) { return SDL_HasIntersection(&r, &box); });
    if (note.box.width > 0 && covered) {
      paintNote(frame.note, note, paint);
      if (!whole) windowRects_.push_back(box);
    }
  }
  if (SDL_MUSTLOCK(paint)) SDL_UnlockSurface(paint);
  std::memcpy(shown_.data(), picture, static_cast<std::size_t>(kScreenWidth) * height);
  shownValid_ = true;
  shownGraphics_ = frame.graphics;
  if (paint != surface) {
    for (SDL_Rect rect : windowRects_) SDL_BlitSurface(paint, &rect, surface, &rect);
  }
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (!windowRects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, windowRects_.data(),
                                 static_cast<int>(windowRects_.size()));
  }
}

void SdlFrontend::paintMagnified(const std::vector<std::uint8_t>& source, int width, int magnify,
                                 const SDL_Rect& box, SDL_Surface* paint) {
  const int height = static_cast<int>(source.size()) / width;
  auto* pixels = static_cast<std::uint32_t*>(paint->pixels);
  const int pitch = paint->pitch / 4;
  const std::uint32_t ground = windowPalette_[1];
  const int right = std::min(box.w, paint->w - box.x), bottom = std::min(box.h, paint->h - box.y);
  for (int y = 0; y < bottom; ++y) {
    std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(box.y + y) * pitch + box.x;
    const int sourceY = y / magnify;
    for (int x = 0; x < right; ++x) {
      const int sourceX = x / magnify;
      row[x] =
          sourceY < height && sourceX < width
              ? windowPalette_[source[static_cast<std::size_t>(sourceY * width + sourceX)] & 15]
              : ground;
    }
  }
}

void SdlFrontend::paintPanel(const Frame& frame, SDL_Surface* paint, const SDL_Rect& box) {
  if (box.w <= 0 || box.h <= 0) return;
  const int magnify = panelMagnify(box.h);
  const int columns = box.w / (kGlyphWidth * magnify), rows = box.h / (kGlyphHeight * magnify);
  if (columns < 1 || rows < 1) return;
  renderSidePanel(frame.panelContent, systemFont(), columns, rows, panelPixels_);
  paintMagnified(panelPixels_, columns * kGlyphWidth, magnify, box, paint);
}

void SdlFrontend::paintNote(const std::string& text, const NoteBox& note, SDL_Surface* paint) {
  renderNote(text, systemFont(), note.columns, note.rows, notePixels_);
  paintMagnified(notePixels_, note.columns * kGlyphWidth, note.magnify, sdlRect(note.box), paint);
}

void SdlFrontend::waitForPresenter() {
  std::unique_lock<std::mutex> lock(frameMutex_);
  frameChanged_.wait(lock, [this] { return !frameWaiting_ && !presenting_; });
}

bool SdlFrontend::open(const SdlOptions& options, std::string& error) {
  verbose_ = options.verbose;
  systemFont();  // a missing font package ends the program before a window flashes up
  const auto fail = [&error](const std::string& what) {
    error = what + " (" + SDL_GetError() +
            "); no display can be opened here, run with --headless to use the program "
            "without a window";
    return false;
  };
  // Without our own handlers, Ctrl+C in the terminal ends the program at once even during a
  // long computation that does not pump events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
  // SDL's stand-in drivers show nothing; only accept them when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver();
  // X11 takes the window's pixels straight from shared memory; left to itself SDL would
  // route them through OpenGL, which without a GPU driver costs a core to draw the whole
  // window at every frame, and loading it a tenth of a second at the start.
  if (driver == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") &&
      (requested == nullptr || driver != requested)) {
    SDL_SetError("only the %s video driver is available", driver.c_str());
    return fail("cannot open a window");
  }

  int scale = options.scale;
  if (scale <= 0) {
    SDL_Rect usable{};
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kScreenWidth &&
                    usable.h >= 2 * kScreenHeight
                ? 2
                : 1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  panelShown_ = options.panel;
  windowedWidth_ = (kScreenWidth + (panelShown_ ? kPanelWidth : 0)) * scale;
  windowedHeight_ = kScreenHeight * scale;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowedWidth_,
                             windowedHeight_, flags);
  if (window_ == nullptr) return fail("cannot open a window");
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 2, kScreenHeight / 2);
  // Frames beyond the display's refresh would never be seen.
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window_), 0), &mode) == 0 &&
      mode.refresh_rate > 0) {
    frameMicros_ = 1'000'000 / std::min(mode.refresh_rate, kMaxFramesPerSecond);
  }

  presenter_ = std::thread([this] { presenterMain(); });
  {
    std::unique_lock<std::mutex> lock(frameMutex_);
    frameChanged_.wait(lock, [this] { return started_; });
    if (!startError_.empty()) {
      error = startError_ +
              "; no display can be opened here, run with --headless to use the program "
              "without a window";
      lock.unlock();
      presenter_.join();
      return false;
    }
  }

  const std::lock_guard<std::mutex> sdl(sdl_);
  // Every motion event would wake a blocked wait for nothing.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                      SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP, SDL_KEYUP}) {
    SDL_EventState(type, SDL_IGNORE);
  }
  SDL_StartTextInput();
  present(rawMicros());
  return true;
}

bool SdlFrontend::ensureAudio() {
  if (audioTried_) return audio_ != 0;
  audioTried_ = true;
  const auto report = [this](const char* what) {
    if (verbose_) std::fprintf(stderr, "zirpenchor: audio: %s\n", what);
  };
  {
    const std::lock_guard<std::mutex> sdl(sdl_);
    const QuietStderr quiet(!verbose_);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      report((std::string("no audio driver (") + SDL_GetError() + "), staying silent").c_str());
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = fillAudio;
    want.userdata = &audioState_;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_ == 0) {
      report((std::string("driver ") + SDL_GetCurrentAudioDriver() + ": no device (" +
              SDL_GetError() + "), staying silent")
                 .c_str());
      return false;
    }
    initChirpMixer(audioState_.chirps, have.freq, kMaxChirpVoices);
    audioState_.mix.resize(2 * std::max<std::size_t>(have.samples, 512));
  }
  report((std::string("driver ") + SDL_GetCurrentAudioDriver() + ", " +
          std::to_string(audioState_.chirps.sampleRate) + " Hz")
             .c_str());
  // A paused device still wakes SDL's audio thread for every buffer; holding the device
  // lock while silent parks that thread, so a waiting program uses no CPU at all.
  SDL_LockAudioDevice(audio_);
  audioParked_ = true;
  SDL_PauseAudioDevice(audio_, 0);
  return true;
}

void SdlFrontend::unparkAudio() {
  if (!audioParked_) return;
  SDL_UnlockAudioDevice(audio_);
  audioParked_ = false;
}

void SdlFrontend::parkAudioIfQuiet(std::int64_t raw) {
  if (audio_ == 0 || audioParked_ || raw < chirpsSoundUntil_ ||
      audioState_.frequencyHz.load(std::memory_order_relaxed) > 0) {
    return;
  }
  SDL_LockAudioDevice(audio_);
  audioParked_ = true;
  audioState_.chirps.voices.clear();  // what is left would only sound after the next wake
}

void SdlFrontend::tone(int frequencyHz) {
  audioState_.frequencyHz.store(std::max(frequencyHz, 0), std::memory_order_relaxed);
  if (frequencyHz > 0) {
    if (ensureAudio()) unparkAudio();
  } else {
    parkAudioIfQuiet(rawMicros());
  }
}

void SdlFrontend::chirp(const ChirpSound& sound) {
  if (!ensureAudio()) return;
  if (!audioParked_) SDL_LockAudioDevice(audio_);
  startChirp(audioState_.chirps, sound);
  SDL_UnlockAudioDevice(audio_);
  audioParked_ = false;
  chirpsSoundUntil_ = std::max(
      chirpsSoundUntil_, rawMicros() + std::int64_t{sound.durationMs} * 1000 + kAudioTailMicros);
}

void SdlFrontend::toggleFullscreen() {
  const std::lock_guard<std::mutex> sdl(sdl_);
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (full) {
    SDL_SetWindowFullscreen(window_, 0);
    // Without a window manager SDL keeps reporting the desktop's size after leaving full
    // screen; setting the old size and place again puts it right and is harmless elsewhere.
    SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  } else {
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    // Full screen is a request to the window manager; without one nobody grows the window,
    // while SDL hands out a surface of the desktop's size, so only its top left corner
    // would show. Covering the display first makes the window the size SDL believes in;
    // a window manager then takes over as usual.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &bounds) == 0) {
      SDL_SetWindowPosition(window_, bounds.x, bounds.y);
      SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  redrawNeeded_ = true;
}

void SdlFrontend::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramExit{0, ""};
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = event.key.keysym;
      // Pause and Print belong to the window, like Alt+Enter: the program never sees them.
      if (k.sym == SDLK_PAUSE) {
        if (event.key.repeat == 0) togglePause(pause_, rawMicros());
        refreshTitle(rawMicros());
        // Full screen hides the title bar: the panel says it as well, or else a note
        // beside the screen, which a whole frame puts up or takes away.
        if (panelShown_)
          panelDirty_ = true;
        else
          redrawNeeded_ = true;
        break;
      }
      if (k.sym == SDLK_PRINTSCREEN) {
        if (event.key.repeat == 0) takeScreenshot();
        break;
      }
      const bool enter = k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER;
      if ((enter && (k.mod & KMOD_ALT) != 0) || k.sym == SDLK_F11) {
        if (event.key.repeat == 0) toggleFullscreen();
        break;
      }
      // F1 and F11 belong to the window too; the program reads neither.
      if (k.sym == SDLK_F1) {
        if (event.key.repeat == 0) togglePanel();
        break;
      }
      const KeyBytes bytes = keyBytesFor(k.sym, (k.mod & KMOD_NUM) != 0);
      pending_.insert(pending_.end(), bytes.bytes.begin(), bytes.bytes.begin() + bytes.count);
      break;
    }
    case SDL_TEXTINPUT:
      for (char b : textInputBytes(event.text.text))
        pending_.push_back(static_cast<std::uint8_t>(b));
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        redrawNeeded_ = true;
      }
      break;
    default:
      break;
  }
}

bool SdlFrontend::screenChanged() const {
  const Machine& m = machine();
  if (!presentedOnce_ || redrawNeeded_ || panelDirty_ || m.graphicsOpen != lastGraphics_) {
    return true;
  }
  if (m.graphicsOpen) {
    return std::memcmp(m.canvas.pixels.data(), lastCanvas_.data(), lastCanvas_.size()) != 0;
  }
  return m.text.memory != lastText_ || cursorColumn(m.text) != lastCursorColumn_ ||
         cursorRow(m.text) != lastCursorRow_;
}

void SdlFrontend::presentIfDue(std::int64_t now) {
  refreshPanel(now);
  if (now >= nextPresentMicros_ && screenChanged()) present(now);
}

void SdlFrontend::refreshPanel(std::int64_t raw) {
  const SidePanelSource& source = machine().sidePanel;
  if (!source.content) return;
  const ActivityState& a = activity();
  const bool viewRunning = a.activity == Activity::View || a.activity == Activity::PageFull;
  const bool due = panelShown_ && viewRunning && raw >= nextPanelRefresh_;
  if (panelBuilt_ && a.serial == panelSerial_ && !due) return;
  panelContent_ = source.content();
  panelSerial_ = a.serial;
  panelBuilt_ = true;
  nextPanelRefresh_ = raw + kPanelRefreshMicros;
  if (panelShown_) panelDirty_ = true;
  statusTitle_ = panelContent_.status.empty() ? std::string(kTitle)
                                              : std::string(kTitle) + " - " + panelContent_.status;
}

void SdlFrontend::togglePanel() {
  panelShown_ = !panelShown_;
  if (machine().sidePanel.setShown) machine().sidePanel.setShown(panelShown_);
  panelBuilt_ = false;  // build it now, with the readout switched on
  {
    const std::lock_guard<std::mutex> sdl(sdl_);
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
      // The screen keeps its size; the window grows or shrinks by the panel.
      int w = 0, h = 0;
      SDL_GetWindowSize(window_, &w, &h);
      const int screenWidth = windowLayout(w, h, !panelShown_).screen.width;
      const int panelWidth = screenWidth * kPanelWidth / kScreenWidth;
      windowedWidth_ = panelShown_ ? w + panelWidth : std::max(w - panelWidth, kScreenWidth / 2);
      windowedHeight_ = h;
      SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    }
  }
  redrawNeeded_ = true;
}

void SdlFrontend::present(std::int64_t now) {
  const Machine& m = machine();
  if (m.graphicsOpen) {
    std::memcpy(lastCanvas_.data(), m.canvas.pixels.data(), lastCanvas_.size());
  } else {
    lastText_ = m.text.memory;
    lastCursorColumn_ = cursorColumn(m.text);
    lastCursorRow_ = cursorRow(m.text);
  }
  lastGraphics_ = m.graphicsOpen;
  const bool redraw = redrawNeeded_ || !presentedOnce_;
  presentedOnce_ = true;
  redrawNeeded_ = false;
  nextPresentMicros_ = now + frameMicros_;
  {
    // A frame the presenter has not taken yet is replaced: only the newest is worth showing.
    const std::lock_guard<std::mutex> lock(frameMutex_);
    // A redraw asked for by a frame the presenter has not taken yet stays asked for.
    frame_.redraw = (frameWaiting_ && frame_.redraw) || redraw;
    frame_.graphics = m.graphicsOpen;
    frame_.panel = panelShown_;
    // A panel change the presenter has not taken yet stays to be drawn.
    frame_.panelChanged = (frameWaiting_ && frame_.panelChanged) || panelDirty_ || redraw;
    if (panelDirty_) {
      frame_.panelContent = panelContent_;
      if (pause_.paused) frame_.panelContent.hint = pausedHint_;
    }
    panelDirty_ = false;
    if (pause_.paused && !panelShown_) {
      if (frame_.note != pausedHint_) frame_.note = pausedHint_;
    } else {
      frame_.note.clear();
    }
    if (m.graphicsOpen) {
      std::memcpy(frame_.canvas.data(), lastCanvas_.data(), lastCanvas_.size());
    } else {
      frame_.text = m.text;
    }
    frameWaiting_ = true;
  }
  frameChanged_.notify_all();
}

void SdlFrontend::takeScreenshot() {
  std::string name, error;
  titleNote_ = saveScreenshot(std::time(nullptr), picturesFolder(), name, error)
                   ? std::string(kTitle) + " - " + uiText("window.saved", {name})
                   : std::string(kTitle) + " - " + uiText("window.notSaved", {error});
  titleNoteUntil_ = rawMicros() + kTitleMessageMicros;
  refreshTitle(rawMicros());
}

void SdlFrontend::refreshTitle(std::int64_t raw) {
  if (!titleNote_.empty() && raw >= titleNoteUntil_) titleNote_.clear();
  // Called at every pump: comparing builds no string.
  const char* title = !titleNote_.empty() ? titleNote_.c_str()
                      : pause_.paused     ? pausedTitle_.c_str()
                                          : statusTitle_.c_str();
  if (shownTitle_ == title) return;
  const std::lock_guard<std::mutex> sdl(sdl_);
  SDL_SetWindowTitle(window_, title);
  shownTitle_ = title;
}

void SdlFrontend::blockForEvents(std::int64_t waitMicros) {
  waitMicros = std::clamp<std::int64_t>(waitMicros, 0, kMaxWaitMicros);
  // Wake to park the audio thread when the last chirp has sounded.
  const std::int64_t untilQuiet = chirpsSoundUntil_ - rawMicros();
  if (audio_ != 0 && !audioParked_ && untilQuiet > 0 &&
      audioState_.frequencyHz.load(std::memory_order_relaxed) == 0) {
    waitMicros = std::min(waitMicros, untilQuiet);
  }
  if (!titleNote_.empty()) {
    waitMicros = std::clamp<std::int64_t>(titleNoteUntil_ - rawMicros(), 0, waitMicros);
  }
  // While this thread waits in SDL the presenter cannot draw, so the last frame goes first.
  waitForPresenter();
  polled_.clear();
  {
    const std::lock_guard<std::mutex> sdl(sdl_);
    // Rounded up: waking a little early would only loop back here for a zero wait.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>((waitMicros + 999) / 1000)) != 0) {
      polled_.push_back(event);
      while (SDL_PollEvent(&event) != 0) polled_.push_back(event);
    }
  }
  for (const SDL_Event& event : polled_) handle(event);
}

void SdlFrontend::holdWhilePaused() {
  while (pause_.paused) {
    const std::int64_t raw = rawMicros();
    refreshTitle(raw);
    parkAudioIfQuiet(raw);
    presentIfDue(raw);
    std::int64_t wait = kMaxWaitMicros;
    if (screenChanged()) wait = nextPresentMicros_ - raw;
    blockForEvents(wait);
  }
}

void SdlFrontend::pump(KeyQueue& keys) {
  // A stepping view polls the keyboard thousands of times a second; asking the display
  // server each time would cost more than a step. Events are read at most every
  // kEventPollMicros, which no typist notices; reading the clock costs no system call.
  std::int64_t raw = rawMicros();
  if (raw < nextEventPollMicros_ && pending_.empty()) {
    presentIfDue(raw);
    return;
  }
  if (raw >= nextEventPollMicros_) {
    // While the presenter is drawing, the events are read at the next call instead.
    std::unique_lock<std::mutex> sdl(sdl_, std::try_to_lock);
    if (sdl.owns_lock()) {
      nextEventPollMicros_ = raw + kEventPollMicros;
      polled_.clear();
      SDL_Event event;
      while (SDL_PollEvent(&event) != 0) polled_.push_back(event);
      sdl.unlock();
      for (const SDL_Event& e : polled_) handle(e);
    }
  }
  holdWhilePaused();
  keys.insert(keys.end(), pending_.begin(), pending_.end());
  pending_.clear();
  raw = rawMicros();
  refreshTitle(raw);
  parkAudioIfQuiet(raw);
  presentIfDue(raw);
}

void SdlFrontend::waitUntil(std::int64_t deadlineMicros) {
  for (;;) {
    const std::int64_t raw = rawMicros();
    refreshTitle(raw);
    parkAudioIfQuiet(raw);
    presentIfDue(raw);
    const std::int64_t now = nowMicros();
    if (!pending_.empty() || now >= deadlineMicros) return;
    // Unpaused, program time runs with the wall clock; paused, the caller's next pump
    // holds the program, so only wake for events.
    std::int64_t wait = pause_.paused ? kMaxWaitMicros : deadlineMicros - now;
    // A change that came too early for the last frame is presented when its slot opens.
    if (screenChanged()) wait = std::min(wait, nextPresentMicros_ - raw);
    blockForEvents(wait);
  }
}

}  // namespace

std::unique_ptr<Frontend> createSdlFrontend(const SdlOptions& options, std::string& error) {
  auto frontend = std::make_unique<SdlFrontend>();
  try {
    if (!frontend->open(options, error)) return nullptr;
  } catch (const ProgramExit& exit) {  // the font package is missing
    error = exit.message;
    return nullptr;
  }
  return frontend;
}

}  // namespace zirp
