#pragma once
// An IUserPrompt for tests that records what would have been shown.
#include <string>
#include <vector>

#include "app/core/ui/UiBridge.h"

class RecordingPrompt : public tw::core::IUserPrompt {
 public:
  int ShowTip(const tw::core::TipRequest& tip) override {
    tips.push_back(tip);
    return tipAnswer;
  }
  void ShowMessageBox(const std::wstring& text, const std::wstring& caption) override {
    boxes.push_back(caption + L"|" + text);
  }
  std::vector<tw::core::TipRequest> tips;
  std::vector<std::wstring> boxes;
  int tipAnswer = 1;
};
