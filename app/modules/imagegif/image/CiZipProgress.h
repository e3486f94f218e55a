#pragma once
// The compression task's progress sink: writes the fraction done into the
// item's row and tells the library to stop once the task was cancelled. The
// library may call it from any thread.
#include <atomic>
#include <string>

#include "platform/image/IMonitorProgress.h"

namespace tw::modules::imagegif {

class CiImgItemList;

class CiZipProgress : public tw::image::IMonitorProgress {
 public:
  // Set by the task before the library runs.
  void Bind(CiImgItemList* list, const std::wstring& key) {
    list_ = list;
    key_ = key;
  }
  void Stop() { continue_.store(false); }

  bool OnProgress(void* unused, int done, int total) override;
  bool IsContinue() override { return continue_.load(); }
  int ProgressVersion() override { return 1; }

 private:
  CiImgItemList* list_ = nullptr;
  std::wstring key_;
  std::atomic<bool> continue_{true};
};

}  // namespace tw::modules::imagegif
