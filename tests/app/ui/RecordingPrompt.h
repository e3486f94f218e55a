#pragma once
// A user prompt that answers every tip with OK and keeps what it was asked.
#include <string>
#include <vector>

#include "app/core/ui/UiBridge.h"

struct RecordingPrompt : tw::core::IUserPrompt {
  int ShowTip(const tw::core::TipRequest& tip) override {
    tips.push_back(tip);
    return 1;
  }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  std::vector<tw::core::TipRequest> tips;
};
