// The held temporaries live in fixed slots, so that the signal handler reads them without
// allocating or locking: only atomics and unlink, which are safe in a handler.
#include "platform/temporary_files.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

namespace zirp {

namespace {

constexpr int kSlots = 32;
constexpr std::size_t kPathBytes = 4096;

enum SlotState : int { Free, Filling, Held };

struct Slot {
  std::atomic<int> state{Free};
  char path[kPathBytes];
};

std::array<Slot, kSlots> slots;

extern "C" void removeAndEnd(int signal) {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == Held) ::unlink(slot.path);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void holdTemporary(const std::string& path) {
  if (path.size() >= kPathBytes) return;
  for (Slot& slot : slots) {
    int expected = Free;
    if (!slot.state.compare_exchange_strong(expected, Filling, std::memory_order_acq_rel)) {
      continue;
    }
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(Held, std::memory_order_release);
    return;
  }
}

void releaseTemporary(const std::string& path) {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == Held && path == slot.path) {
      slot.state.store(Free, std::memory_order_release);
      return;
    }
  }
}

void removeTemporariesOnSignals() {
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  sigemptyset(&action.sa_mask);
  // The first signal ends the program; a second one meanwhile waits for the first.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&action.sa_mask, signal);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    // A signal the caller ignores (nohup, a shell's background job) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace zirp
