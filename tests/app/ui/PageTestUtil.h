#pragma once
// What the module page tests share: a prompt that keeps every tip and gives
// a chosen answer, a recorder of the result dialogs, a click on a named
// element, and the four faces (two scales, two languages) each page is
// checked in.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/ui/UiBridge.h"
#include "app/ui/dialogs/SDlgTipH.h"
#include "platform/ui/host/SHostDialog.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/host/SHostWnd.h"

namespace twtest {

struct AnsweringPrompt : tw::core::IUserPrompt {
  int ShowTip(const tw::core::TipRequest& tip) override {
    tips.push_back(tip);
    return answer;
  }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  std::vector<tw::core::TipRequest> tips;
  int answer = 2;  // cancel
};

// Keeps every result dialog shown while it lives, as it stood when it
// opened, and ends it with `answer`; other dialogs run as they would.
struct ResultDialogs {
  struct Shown {
    tw::ui::SDlgTipHType type;
    std::wstring line;    // the first line as shown
    std::wstring button;  // the face's button
  };
  ResultDialogs() {
    tw::ui::SHostDialog::SetModalHook([this](tw::ui::SHostDialog& d) { return Take(d); });
  }
  // A test's own hook hands on the dialogs it does not know, so that a run's
  // summary never waits for a click.
  std::optional<int> Take(tw::ui::SHostDialog& d) {
    auto* tip = dynamic_cast<tw::ui::SDlgTipH*>(&d);
    if (!tip) return std::nullopt;
    auto text = [tip](const wchar_t* name) {
      tw::ui::SWindow* w = tip->PageChild(name);
      return w ? w->GetWindowText() : std::wstring();
    };
    shown.push_back({tip->GetType(), text(L"text_tipText1"), text(L"btn_ok")});
    return answer;
  }
  ~ResultDialogs() { tw::ui::SHostDialog::SetModalHook(nullptr); }
  ResultDialogs(const ResultDialogs&) = delete;
  ResultDialogs& operator=(const ResultDialogs&) = delete;

  std::vector<Shown> shown;
  int answer = 2;  // cancel
};

// Fires the element's click as the toolkit does.
inline void ClickElement(tw::ui::SHostWnd& host, const wchar_t* name) {
  tw::ui::SWindow* w = host.FindChildByName(name);
  ASSERT_NE(w, nullptr);
  tw::ui::EventArgs e(tw::ui::kEvtCmd, L"cmd");
  e.sender = w;
  e.senderName = name;
  w->FireEvent(e);
}

// The element's command event, as a click fires it; false without the element.
inline bool FireCommand(tw::ui::SWindow* w) {
  if (!w) return false;
  tw::ui::EventArgs e(tw::ui::kEvtCmd, L"cmd");
  e.sender = w;
  e.senderName = w->GetName();
  w->FireEvent(e);
  return true;
}

struct FaceCase {
  int scale;
  bool english;
};

inline auto AllFaces() {
  return ::testing::Values(FaceCase{100, true}, FaceCase{100, false}, FaceCase{150, true}, FaceCase{150, false});
}

inline std::string FaceName(const ::testing::TestParamInfo<FaceCase>& info) {
  return std::to_string(info.param.scale) + (info.param.english ? "_en" : "_zh");
}

}  // namespace twtest
