// The window's Print key: what the screen shows, as the same palette PNG a <shot> item of
// a key script writes, under a name made from the local time, in the user's pictures
// folder (never the repository or wherever the program happened to start).
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

namespace zirp {

// "zirpenchor-YYYYMMDD-HHMMSS.png"; from the second attempt on (a name already taken in
// the same second) "-2", "-3", … before ".png".
std::string screenshotFileName(const std::tm& localTime, int attempt);

// Where the desktop keeps pictures, from the values of XDG_PICTURES_DIR, HOME and
// XDG_CONFIG_HOME (each may be null): $XDG_PICTURES_DIR, else the pictures folder that
// user-dirs.dirs names (as xdg-user-dir reads it), else ~/Pictures, else the current
// folder. Only folders that exist count; nothing is created.
std::filesystem::path picturesFolder(const char* xdgPicturesDir, const char* home,
                                     const char* xdgConfigHome);

// picturesFolder() of this process's environment.
std::filesystem::path picturesFolder();

// Writes the current picture into `folder` under the first free name for the time `now`;
// `path` is what was written (or tried). Returns false with `error` set when the file
// cannot be written.
bool saveScreenshot(std::time_t now, const std::filesystem::path& folder, std::string& path,
                    std::string& error);

}  // namespace zirp
