// Screenshots of the window: the picture of the key script's <shot>, under a free name.
#include "platform/screenshot.hpp"

#include <cstdio>
#include <filesystem>

#include "platform/render.hpp"

namespace zirp {

namespace {
// Beyond this many pictures in one second something else is wrong; give up.
constexpr int kMaxAttempts = 100;
}  // namespace

std::string screenshotFileName(const std::tm& t, int attempt) {
  char name[80];
  char suffix[16] = "";
  if (attempt > 1) std::snprintf(suffix, sizeof suffix, "-%d", attempt);
  std::snprintf(name, sizeof name, "zirpenchor-%04d%02d%02d-%02d%02d%02d%s.png", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, suffix);
  return name;
}

bool saveScreenshot(std::time_t now, std::string& fileName, std::string& error) {
  std::tm local{};
  localtime_r(&now, &local);
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    fileName = screenshotFileName(local, attempt);
    std::error_code ec;
    if (std::filesystem::exists(fileName, ec) || ec) continue;
    return writePalettePng(fileName, currentPicture(), error);
  }
  error = "no free file name for a screenshot";
  return false;
}

}  // namespace zirp
