// The browser front end: presents the machine's screen on the page's <canvas>, takes the
// key bytes the page's keydown handler hands in, waits by yielding to the browser (the
// program runs as one coroutine under Asyncify, so a wait never blocks the page) and
// sounds the speaker and the chirps through WebAudio. With a virtual clock it keeps the
// headless front end's time, so a key script gives the same pictures as on the desktop.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/frontend.hpp"

namespace zirp {

struct WebOptions {
  bool virtualClock = false;
};

class WebFrontend : public Frontend {
 public:
  virtual ~WebFrontend() = default;
  // Shows the current screen now, whether or not it changed (the last frame of a run).
  virtual void presentNow() = 0;
};

std::unique_ptr<WebFrontend> createWebFrontend(const WebOptions& options);

}  // namespace zirp
