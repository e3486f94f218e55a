/*
 * Shows the compression settings on the right-hand panel and writes edits back into the business
 * object's working settings. ShowSettings fills every control from a settings record. The handlers
 * registered in SubscribePanel correct typed numbers to their ranges, store them through Store or
 * the business object, and keep each step button enabled only where a step stays in range. Each
 * change that reaches Store is mirrored by the business object, and only when the value differs.
 */
#include "app/modules/imagegif/image/SPartMoudleImageUi.h"

#include <cmath>
#include <cstdint>
#include <cwchar>

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/imagegif/CiCmpsParam.h"
#include "app/modules/imagegif/CiImgFormatTable.h"
#include "app/modules/imagegif/image/CiBllMain.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/parts/SCtrlPart.h"
#include "platform/base/NumberParse.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/host/SHostWnd.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::imagegif {

namespace {

// Indexed by mode 0 to 3: each mode's radio and panel share the same position.
constexpr const wchar_t* kModeRadios[] = {L"radio_cmpsValFast", L"radio_cmpsRatio", L"radio_cmpsPixel", L"radio_cmpsSize"};
constexpr const wchar_t* kModeWindows[] = {L"wnd_cmpsFast", L"wnd_cmpsRatio", L"wnd_cmpsPixel", L"wnd_cmpsSize"};

// After text is set from code, the caret moves to its end; controls that are not an SEdit are left
// alone.
void CaretToEnd(tw::ui::SWindow* edit) {
  if (auto* e = dynamic_cast<tw::ui::SEdit*>(edit)) {
    const int end = static_cast<int>(e->GetWindowText().size());
    e->SetSel(end, end);
  }
}

}  // namespace

SPartMoudleImageUi::SPartMoudleImageUi(tw::ui::SHostWnd& main, tw::ui::SWindow* part, CiBllMain& bll)
    : main_(main), part_(part), bll_(bll), adapter_(std::make_shared<CiAdapterList>()) {
  CiImgFormatTable& table = CiImgFormatTable::GetInstance();
  // The three quality names are fetched once, keyed 0 to 2.
  for (int q = 0; q < 3; ++q) qualityNames_[q] = table.GetQualityName(q);
}

tw::ui::SWindow* SPartMoudleImageUi::Find(const wchar_t* name) const {
  return part_ ? part_->FindChildByName(name) : nullptr;
}

void SPartMoudleImageUi::BuildPanel() {
  // The panel starts disabled; ShowListState enables it when the list has rows.
  if (auto* right = Find(L"winImageRight")) right->EnableWindow(false);
  if (auto* combo = part_->FindChildByName2<SComboBoxEx>(L"cbx_cmpsValFast")) {
    combo->DeleteAll();
    // The selected row index is what gets stored as fast_quality, so row positions must match the
    // quality numbers.
    for (const auto& [key, name] : qualityNames_) combo->AddString(TrText(name), key);
    combo->SetCurSel(0);
  }
  if (auto* unit = part_->FindChildByName2<SComboBoxEx>(L"cbbx_size_unit")) {
    unit->DeleteAll();
    unit->AddString(L"KB", 0);
    unit->AddString(L"MB", 1);
    unit->SetCurSel(0);
  }
  // The column widths are the layout's, spread over the list by its header.
}

void SPartMoudleImageUi::ShowSettings(const CiCmpsParam& s) {
  // A mode outside 0 to 3 leaves the radios and panels as they were.
  if (s.mode >= 0 && s.mode <= 3) {
    for (int m = 0; m < 4; ++m) {
      if (auto* radio = Find(kModeRadios[m])) radio->SetCheck(m == s.mode);
      if (auto* window = Find(kModeWindows[m])) window->SetVisible(m == s.mode);
    }
  }
  if (auto* combo = part_->FindChildByName2<SComboBoxEx>(L"cbx_cmpsValFast")) {
    // An index outside the combo's range leaves the selection unchanged.
    if (s.fast_quality >= 0 && s.fast_quality < combo->GetCount()) combo->SetCurSel(s.fast_quality);
  }
  auto setNumber = [this](const wchar_t* name, int value) {
    if (auto* edit = Find(name)) edit->SetWindowText(std::to_wstring(value));
  };
  setNumber(L"edit_cmpsValRatio", s.ratio_quality);
  // ratio_size is a fraction: 0.35 shows as 35.
  setNumber(L"edit_cmpsSizeRatio", static_cast<int>(s.ratio_size * 100));
  setNumber(L"edit_cmpsPixelWidth", s.pixel_width);
  setNumber(L"edit_cmpsPixelHeight", s.pixel_height);
  const float kb = static_cast<float>(s.filesize) / 1024.0f;
  auto* unit = part_->FindChildByName2<SComboBoxEx>(L"cbbx_size_unit");
  // At 1024 KB the unit switches to MB: 2097152 bytes show as 2.00 MB, while 512000 bytes show as
  // 500.00 KB.
  const bool megabytes = kb >= 1024.0f;
  if (unit) unit->SetCurSel(megabytes ? 1 : 0);
  if (auto* size = Find(L"edit_cmpsSize"))
    size->SetWindowText(FormatWString(L"%.2f", static_cast<double>(megabytes ? kb / 1024.0f : kb)));
  // The layout is redone because the visible mode panel may have changed.
  main_.UpdateLayout();
}

void SPartMoudleImageUi::EnableSteps(const wchar_t* up, const wchar_t* down, int value, int max) {
  // Up stays enabled below max and down above 1, so a value of 1 disables down and a value of max
  // disables up.
  if (auto* b = Find(up)) b->EnableWindow(value < max);
  if (auto* b = Find(down)) b->EnableWindow(value > 1);
}

void SPartMoudleImageUi::InitialEnabling() {
  EnableSteps(L"btn_ValRatio_up", L"btn_ValRatio_down", tw::WToI(Find(L"edit_cmpsValRatio")->GetWindowText()), kMaxRatio);
  EnableSteps(L"btn_SizeRatio_up", L"btn_SizeRatio_down", tw::WToI(Find(L"edit_cmpsSizeRatio")->GetWindowText()),
              kMaxRatio);
  EnableSteps(L"btn_PixelWidth_up", L"btn_PixelWidth_down", tw::WToI(Find(L"edit_cmpsPixelWidth")->GetWindowText()),
              kMaxPixels);
  EnableSteps(L"btn_PixelHeight_up", L"btn_PixelHeight_down",
              tw::WToI(Find(L"edit_cmpsPixelHeight")->GetWindowText()), kMaxPixels);
  // Any nonzero output type is shown as the custom folder.
  OnOutputType(bll_.WorkingSettings().outputType == 0 ? 0 : 1);
}

void SPartMoudleImageUi::Store(int CiCmpsParam::*field, int value) {
  CiCmpsParam& s = bll_.WorkingSettings();
  // An unchanged value returns early, so MirrorSettings runs only on a real change.
  if (s.*field == value) return;
  s.*field = value;
  bll_.MirrorSettings();
}

int SPartMoudleImageUi::CorrectNumberEdit(const wchar_t* name, const wchar_t* up, const wchar_t* down, int max) {
  tw::ui::SWindow* edit = Find(name);
  // A missing edit counts as 1.
  if (!edit) return 1;
  const std::wstring text = edit->GetWindowText();
  const long long typed = tw::WToI64(text);
  // The value is clamped to 1..max: zero or a negative number gives 1, and 250 with a max of 100
  // gives 100.
  const int corrected = typed <= 0 ? 1 : typed >= max ? max : static_cast<int>(typed);
  EnableSteps(up, down, corrected, max);
  // The text is rewritten only when it differs from the clamped number, so 7 stays untouched while
  // 007 becomes 7.
  if (text != std::to_wstring(corrected)) {
    edit->SetWindowText(std::to_wstring(corrected));
    CaretToEnd(edit);
  }
  return corrected;
}

void SPartMoudleImageUi::OnRatioQualityChanged() {
  Store(&CiCmpsParam::ratio_quality, CorrectNumberEdit(L"edit_cmpsValRatio", L"btn_ValRatio_up", L"btn_ValRatio_down", kMaxRatio));
}

void SPartMoudleImageUi::OnSizeRatioChanged() {
  const int percent = CorrectNumberEdit(L"edit_cmpsSizeRatio", L"btn_SizeRatio_up", L"btn_SizeRatio_down", kMaxRatio);
  // Handed over as a fraction, so 35 becomes 0.35.
  bll_.SetRatioSize(percent / 100.0);
}

void SPartMoudleImageUi::OnPixelChanged(const wchar_t* edit, const wchar_t* up, const wchar_t* down,
                                        int CiCmpsParam::*field) {
  Store(field, CorrectNumberEdit(edit, up, down, kMaxPixels));
}

void SPartMoudleImageUi::Step(const wchar_t* name, int delta) {
  // Writes the parsed text plus delta, so 5 with -1 gives 4.
  if (auto* edit = Find(name)) edit->SetWindowText(std::to_wstring(tw::WToI64(edit->GetWindowText()) + delta));
}

void SPartMoudleImageUi::OnTargetSizeChanged() {
  tw::ui::SWindow* edit = Find(L"edit_cmpsSize");
  auto* unit = part_->FindChildByName2<SComboBoxEx>(L"cbbx_size_unit");
  if (!edit || !unit) return;
  float x = static_cast<float>(std::wcstod(edit->GetWindowText().c_str(), nullptr));
  // Infinite, NaN or negative input counts as 0, and the text is left as typed.
  if (!std::isfinite(x) || x < 0) x = 0;
  double bytes = 0;
  if (unit->GetCurSel() != 0) {
    if (x > kMaxMegabytes) {
      x = kMaxMegabytes;
      edit->SetWindowText(FormatWString(L"%.0f", static_cast<double>(kMaxMegabytes)));
    }
    // 1.5 in MB gives 1572864 bytes; values above kMaxMegabytes are cut to that limit, and the
    // edit shows the cut value.
    bytes = static_cast<double>(x) * 1048576.0;
  } else {
    // In KB, 500 gives 512000 bytes.
    bytes = static_cast<double>(x) * 1024.0;
  }
  // Six digits in KB stay far below the 32-bit limit; MB is capped above.
  bll_.WorkingSettings().filesize = static_cast<std::uint32_t>(std::min(bytes, 4294967295.0));
  bll_.MirrorSettings();
  CaretToEnd(edit);
}

void SPartMoudleImageUi::OnModeClicked(tw::ui::SWindow* radio) {
  // The mode number is the radio's user data; clicking the current mode changes nothing.
  const int mode = static_cast<int>(radio->GetUserData());
  if (mode == bll_.WorkingSettings().mode) return;
  Store(&CiCmpsParam::mode, mode);
  // The settings are shown again so that the chosen mode's radio and panel become the visible
  // ones.
  ShowSettings(bll_.WorkingSettings());
}

void SPartMoudleImageUi::OnOutputType(int type) {
  if (auto* w = Find(L"radio_path_source")) w->SetCheck(type == 0);
  if (auto* w = Find(L"radio_path_custom")) w->SetCheck(type != 0);
  // Type 0 means the source folder and anything else a custom one; the folder box is redrawn to
  // match.
  bll_.WorkingSettings().outputType = type;
  ShowOutputFolder();
}

void SPartMoudleImageUi::ShowOutputFolder() {
  // Uses the cached folder text and subfolder flag that the controller keeps current.
  ShowOutputBox(Find(L"output"), Find(L"edit_img_dir"), outputFolder_, bll_.WorkingSettings().outputType != 0,
                withSubfolder_);
}

void SPartMoudleImageUi::SubscribePanel() {
  auto click = [this](const wchar_t* name, std::function<void(tw::ui::SWindow*)> action) {
    // Each command is claimed, and the handler receives the window it was subscribed on.
    if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [action, w](tw::ui::EventArgs&) {
      action(w);
      return true;
    });
  };
  auto change = [this](const wchar_t* name, std::function<void()> action) {
    if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtRENotify, [action](tw::ui::EventArgs& e) {
      // Only the edit's change notification acts; other notifications are claimed and ignored.
      if (static_cast<tw::ui::EventRENotify&>(e).code == tw::ui::EventRENotify::kEnChange) action();
      return true;
    });
  };
  for (const wchar_t* radio : kModeRadios) click(radio, [this](tw::ui::SWindow* w) { OnModeClicked(w); });
  if (auto* combo = part_->FindChildByName2<SComboBoxEx>(L"cbx_cmpsValFast")) {
    combo->SubscribeEvent(tw::ui::kEvtCBSelChange, [this, combo](tw::ui::EventArgs&) {
      const int sel = combo->GetCurSel();
      if (sel >= 0) Store(&CiCmpsParam::fast_quality, sel);
      return true;
    });
  }
  if (auto* unit = part_->FindChildByName2<SComboBoxEx>(L"cbbx_size_unit")) {
    unit->SubscribeEvent(tw::ui::kEvtCBSelChange, [this](tw::ui::EventArgs&) {
      OnTargetSizeChanged();
      return true;
    });
  }
  change(L"edit_cmpsValRatio", [this] { OnRatioQualityChanged(); });
  change(L"edit_cmpsSizeRatio", [this] { OnSizeRatioChanged(); });
  change(L"edit_cmpsPixelWidth", [this] {
    OnPixelChanged(L"edit_cmpsPixelWidth", L"btn_PixelWidth_up", L"btn_PixelWidth_down", &CiCmpsParam::pixel_width);
  });
  change(L"edit_cmpsPixelHeight", [this] {
    OnPixelChanged(L"edit_cmpsPixelHeight", L"btn_PixelHeight_up", L"btn_PixelHeight_down", &CiCmpsParam::pixel_height);
  });
  change(L"edit_cmpsSize", [this] { OnTargetSizeChanged(); });
  const std::pair<const wchar_t*, const wchar_t*> steps[] = {{L"btn_ValRatio", L"edit_cmpsValRatio"},
                                                             {L"btn_SizeRatio", L"edit_cmpsSizeRatio"},
                                                             {L"btn_PixelWidth", L"edit_cmpsPixelWidth"},
                                                             {L"btn_PixelHeight", L"edit_cmpsPixelHeight"}};
  for (const auto& [button, edit] : steps) {
    // Names are built as the prefix plus _up or _down; the temporary string lives until click
    // returns, and click uses it only for Find.
    click((std::wstring(button) + L"_up").c_str(), [this, edit](tw::ui::SWindow*) { Step(edit, 1); });
    click((std::wstring(button) + L"_down").c_str(), [this, edit](tw::ui::SWindow*) { Step(edit, -1); });
  }
  click(L"radio_path_source", [this](tw::ui::SWindow*) { OnOutputType(0); });
  click(L"radio_path_custom", [this](tw::ui::SWindow*) { OnOutputType(1); });
  // Choosing and opening the output folder are left to the business object.
  click(L"btn_img_sel", [this](tw::ui::SWindow*) { bll_.ChooseOutputFolder(); });
  click(L"btn_img_open", [this](tw::ui::SWindow*) { bll_.OpenOutputFolder(); });
}

}  // namespace tw::modules::imagegif
