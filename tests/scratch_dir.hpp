// A fresh, empty folder for one test, under $ZIRP_TEST_TMP when CTest sets it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zirp::testing {

inline std::filesystem::path scratchDir(const std::string& group, const std::string& name) {
  namespace fs = std::filesystem;
  const char* base = std::getenv("ZIRP_TEST_TMP");
  fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / group / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

}  // namespace zirp::testing
