#pragma once
// A media mission that writes one output file for its item: how it leaves
// the item when it fails or is cancelled. Whatever ends without success
// removes the output (and so the name it reserved).
#include <atomic>
#include <string>

#include "app/ui/missions/CPMissionManager.h"

namespace tw::ui {

// The item's result code after a cancel.
inline constexpr int kMissionCodeCancelled = -1;

class CPOutputMission : public CPIMission {
 protected:
  using CPIMission::CPIMission;

  // The item's output file removed and its path cleared.
  void DeleteOutput();
  // Item and mission marked failed with `text`; the output removed.
  void Fail(int code, const std::wstring& text);
  // The item back to idle with "用户停止"; the output removed.
  void MarkCancelled();
  // The same, but the output stays for the run to remove once nothing can
  // write it any more.
  void MarkStopped();

  std::atomic<bool> cancel_{false};
};

}  // namespace tw::ui
