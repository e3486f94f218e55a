#pragma once
// Progress sink that the caller hands to the library inside ImgZipParam. The
// library may call it from any of its threads, and the reported "done" only
// ever rises within one compression.

namespace tw::image {

class IMonitorProgress {
 public:
  virtual ~IMonitorProgress() = default;
  // false asks the library to stop; it then fails the compression.
  virtual bool OnProgress(void* unused, int done, int total) = 0;
  virtual bool IsContinue() { return true; }
  virtual int ProgressVersion() { return 1; }
};

}  // namespace tw::image
