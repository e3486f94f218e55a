#pragma once
// The core services' prompt shown as real tip dialogs. The start-up installs
// it once the toolkit is up (InstallTipUserPrompt); a prompt asked on a
// worker thread runs its dialog there, without an owner.
#include "app/core/ui/UiBridge.h"

namespace tw::ui {

class CTipUserPrompt : public core::IUserPrompt {
 public:
  // The tip's end code: 1 OK, 2 cancel, 8 closed, 100 recalled.
  int ShowTip(const core::TipRequest& tip) override;
  // A tip with the caption as its title, the text and one button "确定".
  void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override;
};

void InstallTipUserPrompt();

}  // namespace tw::ui
