// A fresh headless machine in a fresh, empty current directory for each test, because
// the shell writes its save file under a relative name.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "machine_fixture.hpp"

namespace zirp {

class ScratchDirTest : public MachineTest {
 protected:
  // `group` keeps the folders of one test file apart from those of another.
  explicit ScratchDirTest(std::string group) : group_(std::move(group)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    MachineTest::SetUp();
    const char* base = std::getenv("ZIRP_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(base ? base : fs::temp_directory_path().string()) / group_ / info->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    MachineTest::TearDown();
  }

 private:
  std::string group_;
  std::filesystem::path dir_, previous_;
};

}  // namespace zirp
