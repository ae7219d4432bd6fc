// Screenshots of the window: the picture of the key script's <shot>, under a free name in
// the user's pictures folder.
#include "platform/screenshot.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/render.hpp"

namespace zirp {

namespace fs = std::filesystem;

namespace {
// Beyond this many pictures in one second something else is wrong; give up.
constexpr int kMaxAttempts = 100;

bool isFolder(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

bool nonEmpty(const char* value) {
  return value != nullptr && *value != '\0';
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Bilder", the only
// form the desktop writes (an absolute path, or one starting with $HOME/).
fs::path userDirsPictures(const fs::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    const std::size_t end = line.find('"', key.size());
    if (end == std::string::npos) return {};
    std::string value = line.substr(key.size(), end - key.size());
    if (value.compare(0, 6, "$HOME/") == 0) {
      if (home.empty()) return {};
      value = home + value.substr(5);
    } else if (value == "$HOME") {
      // user-dirs.dirs sets a folder it does not want to the home itself: no pictures
      // folder, as xdg-user-dir's users treat it.
      return {};
    }
    return value.empty() || value[0] != '/' ? fs::path{} : fs::path(value);
  }
  return {};
}
}  // namespace

std::string screenshotFileName(const std::tm& t, int attempt) {
  char name[80];
  char suffix[16] = "";
  if (attempt > 1) std::snprintf(suffix, sizeof suffix, "-%d", attempt);
  std::snprintf(name, sizeof name, "zirpenchor-%04d%02d%02d-%02d%02d%02d%s.png", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, suffix);
  return name;
}

fs::path picturesFolder(const char* xdgPicturesDir, const char* home, const char* xdgConfigHome) {
  if (nonEmpty(xdgPicturesDir) && isFolder(xdgPicturesDir)) return xdgPicturesDir;
  const std::string homeText = nonEmpty(home) ? home : "";
  const fs::path config = nonEmpty(xdgConfigHome) ? fs::path(xdgConfigHome)
                          : !homeText.empty()     ? fs::path(homeText) / ".config"
                                                  : fs::path{};
  if (!config.empty()) {
    const fs::path named = userDirsPictures(config / "user-dirs.dirs", homeText);
    if (isFolder(named)) return named;
  }
  if (!homeText.empty() && isFolder(fs::path(homeText) / "Pictures")) {
    return fs::path(homeText) / "Pictures";
  }
  return ".";
}

fs::path picturesFolder() {
  return picturesFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME"),
                        std::getenv("XDG_CONFIG_HOME"));
}

bool saveScreenshot(std::time_t now, const fs::path& folder, std::string& path,
                    std::string& error) {
  std::tm local{};
  localtime_r(&now, &local);
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    const fs::path candidate = folder == "." ? fs::path(screenshotFileName(local, attempt))
                                             : folder / screenshotFileName(local, attempt);
    path = candidate.string();
    std::error_code ec;
    if (fs::exists(candidate, ec) || ec) continue;
    return writePalettePng(path, currentPicture(), error);
  }
  error = "no free file name for a screenshot";
  return false;
}

}  // namespace zirp
