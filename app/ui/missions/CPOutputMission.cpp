/*
 * Sets a media mission's item to failed or stopped, removing the output file it wrote where the
 * mission ends.
 */
#include "app/ui/missions/CPOutputMission.h"

#include "app/core/files/FileOps.h"
#include "app/core/ui/UiBridge.h"

using namespace tw::core;

namespace tw::ui {

void CPOutputMission::DeleteOutput() {
  std::wstring output;
  {
    std::lock_guard lock(item->mutex);
    // Swapping the path out under the lock means a second call finds it empty, so the file is
    // deleted at most once and outside the lock.
    output.swap(item->outputPath);
  }
  if (!output.empty()) ShellDeleteFile(output);
}

void CPOutputMission::Fail(int code, const std::wstring& text) {
  DeleteOutput();
  item->runState.exchange(2);
  item->result.exchange(2);
  std::lock_guard lock(item->mutex);
  item->code = code;
  item->errorText = text;
  errorText = text;
}

void CPOutputMission::MarkCancelled() {
  MarkStopped();
  DeleteOutput();
}

void CPOutputMission::MarkStopped() {
  cancel_.store(true);
  item->runState.exchange(0);
  item->result.exchange(0);
  std::lock_guard lock(item->mutex);
  item->code = kMissionCodeCancelled;
  item->errorText = TrText(L"用户停止");
}

}  // namespace tw::ui
