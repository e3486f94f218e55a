/*
 * Initialises the picture library once per test program, on the first ImageCacheDir call, with its
 * cache in a temporary folder. Every TempFolder forces that setup before a test uses its own
 * folder.
 */
#include "tests/platform/image/ImageTestEnv.h"

#include <stdexcept>

#include "platform/image/CMagickRuntime.h"
#include "platform/image/ImageLibrary.h"

namespace twtest {

namespace {

// Removed when the test program ends.
struct CacheFolder {
  CacheFolder() : dir("tw-image-cache"), path(dir.Path()) {
    tw::image::CMagickRuntime::SearchOwnPolicyFirst(dir.Path());
    if (tw::image::OnInitMagick("/proc/self/exe", dir.Path().c_str()) != 0) throw std::runtime_error("OnInitMagick");
  }
  TempDir dir;
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ImageCacheDir() {
  // A local static is set up only once; if the constructor throws, the next call tries again.
  static const CacheFolder folder;
  return folder.path;
}

TempFolder::TempFolder() : dir_("tw-image-test"), path_(dir_.Path()) { ImageCacheDir(); }

}  // namespace twtest
