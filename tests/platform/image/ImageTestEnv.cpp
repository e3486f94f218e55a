#include "tests/platform/image/ImageTestEnv.h"

#include <stdlib.h>

#include <stdexcept>

#include "platform/image/ImageLibrary.h"

namespace twtest {

namespace {

// Removed when the test program ends.
struct CacheFolder {
  CacheFolder() {
    char pattern[] = "/tmp/tw-image-cache-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    path = pattern;
    if (tw::image::OnInitMagick("/proc/self/exe", path.c_str()) != 0) throw std::runtime_error("OnInitMagick");
  }
  ~CacheFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ImageCacheDir() {
  static const CacheFolder folder;
  return folder.path;
}

TempFolder::TempFolder() {
  ImageCacheDir();
  char pattern[] = "/tmp/tw-image-test-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace twtest
