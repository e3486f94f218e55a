#pragma once
// The settings dialog: options of GlobalSetting, the double-click choice and
// the archive types associated with the program. Saving writes the options
// at once and hands the association change to filebind on a worker thread
// with a time limit; meanwhile the dialog shows its busy state, its content
// is disabled and it stays responsive. It ends when filebind has ended.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/windows/SDlgBase.h"

namespace tw::shell {

class SDlgFileComSet : public ui::SDlgBase {
 public:
  // Posted to the dialog by the worker: wParam the exit status, lParam 1
  // when filebind could not run or was stopped.
  static constexpr tw::UINT kAssociationsDone = 0x0400 + 0x5F0;

  // `notify`: the main window, told of the output-subfolder choice.
  explicit SDlgFileComSet(tw::HWND notify);
  ~SDlgFileComSet() override;

  void OnEvent(tw::ui::EventArgs& evt) override;
  bool IsBusy() const { return worker_.joinable(); }
  // The command filebind got at the last save (empty when none ran).
  const std::vector<std::wstring>& LastCommand() const { return lastCommand_; }

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  void Init();
  void Save();
  void Finish(std::optional<int> status);
  void SetBusy(bool busy);
  std::map<std::wstring, bool> Ticked() const;

  tw::HWND notify_;
  std::map<std::wstring, tw::ui::SWindow*> typeBoxes_;
  int tickedCount_ = 0;
  std::vector<std::wstring> lastCommand_;
  std::thread worker_;
};

}  // namespace tw::shell
