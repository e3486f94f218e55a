#pragma once
// A user prompt that answers every tip with OK and keeps what it was asked.
#include <string>
#include <vector>

#include "app/core/ui/UiBridge.h"

struct RecordingPrompt : IUserPrompt {
  int ShowTip(const TipRequest& tip) override {
    tips.push_back(tip);
    return 1;
  }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  std::vector<TipRequest> tips;
};
