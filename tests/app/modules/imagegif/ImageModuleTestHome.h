#pragma once
// A private folder per test with HOME and the XDG folders inside it, and the
// picture library initialised once for the program.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/core/TextUtil.h"
#include "tests/platform/image/ImageTestEnv.h"

class ImageModuleTestHome : public testing::Test {
 protected:
  void SetUp() override {
    twtest::ImageCacheDir();
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() / ("tw-imagegif-" + std::to_string(::getpid()) + "-" +
                                                     info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(root);
    for (const char* d : {"home", "home/Desktop", "data", "config", "runtime", "data/TWZip/module-image", "work"}) {
      std::filesystem::create_directories(root / d);
    }
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    work = root / "work";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  static std::wstring W(const std::filesystem::path& p) { return Utf8ToWide(p.string()); }

  std::filesystem::path root;
  std::filesystem::path work;
};
