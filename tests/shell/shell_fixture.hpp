// A fresh headless machine in a fresh, empty current directory for each test, because
// the shell writes its save file under a relative name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "machine_fixture.hpp"
#include "scratch_dir.hpp"

namespace zirp {

class ScratchDirTest : public MachineTest {
 protected:
  // `group` keeps the folders of one test file apart from those of another.
  explicit ScratchDirTest(std::string group) : group_(std::move(group)) {}

  void SetUp() override {
    MachineTest::SetUp();
    dir_ = testing::scratchDir(group_,
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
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
