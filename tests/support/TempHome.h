#pragma once
// A private temporary folder per test, with HOME and the XDG folders
// pointed inside it so that nothing real is touched.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "platform/base/TextCodec.h"

class TempHome : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::temp_directory_path() /
           ("tw-core-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(root);
    for (const char* d : {"home", "data", "config", "runtime"}) std::filesystem::create_directories(root / d);
    // As private as a real runtime folder, or locks would not go there.
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root, ec);
  }
  std::wstring W(const std::filesystem::path& p) const { return tw::Utf8ToWideLossy(p.string()); }
  static void Touch(const std::filesystem::path& p, const std::string& content = {}) {
    std::ofstream(p, std::ios::binary) << content;
  }
  std::filesystem::path root;
};
