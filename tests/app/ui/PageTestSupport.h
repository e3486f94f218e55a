#pragma once
// What the module pages' offscreen tests share: a prompt that records every
// tip and answers as told, and a click on an element as its command event.
#include <memory>
#include <string>
#include <vector>

#include "app/core/ui/UiBridge.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/SWindow.h"

namespace twtest {

struct RecordingPrompt : IUserPrompt {
  int ShowTip(const TipRequest& tip) override {
    tips.push_back(tip);
    return answer;
  }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  std::vector<TipRequest> tips;
  int answer = 2;
};

// The element's command event, as a click fires it.
inline bool FireCommand(tw::ui::SWindow* w) {
  if (!w) return false;
  tw::ui::EventArgs e(tw::ui::kEvtCmd, L"cmd");
  e.sender = w;
  e.senderName = w->GetName();
  w->FireEvent(e);
  return true;
}

}  // namespace twtest
