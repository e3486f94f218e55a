#include "tests/platform/image/ImageTestEnv.h"

#include <stdlib.h>

#include <stdexcept>

#include "platform/image/ImageLibrary.h"

namespace twtest {

const std::filesystem::path& ImageCacheDir() {
  static const std::filesystem::path dir = [] {
    char pattern[] = "/tmp/tw-image-cache-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    std::filesystem::path path(pattern);
    if (tw::image::OnInitMagick("/proc/self/exe", path.c_str()) != 0) throw std::runtime_error("OnInitMagick");
    return path;
  }();
  return dir;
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
