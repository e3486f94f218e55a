/*
 * Starts the target's LoadFiles on its own thread in the constructor and stops it in the
 * destructor. The total is taken from the list before the list is moved into the thread.
 */
#include "app/shell/pages/CLoadingRun.h"

using namespace tw::ui;

namespace tw::shell {

CLoadingRun::CLoadingRun(ILoadingFilePart& loader, std::vector<std::wstring> files)
    : loader_(loader), total_(static_cast<int>(files.size())) {
  // The counter is reset before the thread starts, so Processed never reports a count left over
  // from an earlier run.
  loader_.processedCount.store(0);
  thread_ = std::thread([&loader, files = std::move(files)]() mutable { loader.LoadFiles(std::move(files)); });
}

CLoadingRun::~CLoadingRun() { Cancel(); }

void CLoadingRun::Cancel() {
  if (!thread_.joinable()) return;
  loader_.cancelLoading.store(1);
  thread_.join();
  // The flag is cleared after the join so that the target's next run is not cancelled the moment
  // it starts.
  loader_.cancelLoading.store(0);
}

void CLoadingRun::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace tw::shell
