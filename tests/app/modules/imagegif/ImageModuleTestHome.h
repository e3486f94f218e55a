#pragma once
// The per-test home of the shared fixture, with the folders the image module
// expects inside it, and the picture library initialised once for the program.
#include <filesystem>

#include "tests/platform/image/ImageTestEnv.h"
#include "tests/support/TempHome.h"

class ImageModuleTestHome : public TempHome {
 protected:
  void SetUp() override {
    twtest::ImageCacheDir();
    TempHome::SetUp();
    for (const char* d : {"home/Desktop", "data/TWZip/module-image", "work"}) {
      std::filesystem::create_directories(root / d);
    }
    work = root / "work";
  }

  std::filesystem::path work;
};
