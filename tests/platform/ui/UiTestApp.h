#pragma once
// A toolkit application over the program's own resources, as the start-up
// builds it: global tables and both English packs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/TestPaths.h"
#include "platform/ui/host/UiApp.h"

namespace tw::ui::test {

// Colours of the program's own skin that several tests look for.
inline const Color kBlue{0x01, 0x7F, 0xFF, 255};
inline const Color kWhite{255, 255, 255, 255};

inline std::string ResDir() { return twtest::SourceDir() + "/app/res"; }

inline std::unique_ptr<UiApp> MakeApp(bool withPacks = true) {
  auto app = std::make_unique<UiApp>();
  EXPECT_TRUE(app->Resources().AddFolder(ResDir()));
  app->LoadGlobalTables();
  if (withPacks) {
    EXPECT_TRUE(LoadLanguagePacks(*app, L"en", L"lang", L"en", L"LANGGLOBAL"));
  }
  return app;
}

// A folder of its own for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "twui-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tw::ui::test
