#pragma once
// One run of a target's LoadFiles on a thread of its own, as the loading
// dialog drives it: progress from the target's counter, cancel between two
// paths, and a join before the run object goes.
#include <string>
#include <thread>
#include <vector>

#include "app/ui/pages/ILoadingFilePart.h"

namespace tw::shell {

class CLoadingRun {
 public:
  CLoadingRun(ui::ILoadingFilePart& loader, std::vector<std::wstring> files);
  CLoadingRun(const CLoadingRun&) = delete;
  CLoadingRun& operator=(const CLoadingRun&) = delete;
  // Cancels and joins.
  ~CLoadingRun();

  int Total() const { return total_; }
  int Processed() const { return loader_.processedCount.load(); }
  // Stops the run before its next path and waits for it; the target still
  // reports what it took. Clears the cancel flag afterwards.
  void Cancel();
  // Waits for the end without cancelling.
  void Join();

 private:
  ui::ILoadingFilePart& loader_;
  int total_;
  std::thread thread_;
};

}  // namespace tw::shell
