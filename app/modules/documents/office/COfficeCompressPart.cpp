/*
 * Drives one Office compression page on the UI thread. The constructor wires a controller that
 * posts to the main window, together with an adapter over that controller's rows. SetOfficeType
 * picks the document kind and page key from the type table, and OnInit fills and binds the mode,
 * level and ratio controls once. Every control writes straight into controller_.Settings(), which
 * the list page saves through SaveSettings. The ratio is held within 1..100 by clamping typed text
 * and by refusing steps that would leave that range.
 */
#include "app/modules/documents/office/COfficeCompressPart.h"

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/documents/office/OfficeTypeTable.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "platform/base/NumberParse.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::documents {

namespace {

const wchar_t* const kLevelNames[] = {L"高", L"中", L"低"};
const wchar_t* const kModeNames[] = {L"快速压缩", L"自定义压缩"};

}  // namespace

// The controller posts through the main window's handle, captured by value, not through the page
// itself.
COfficeCompressPart::COfficeCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part,
                                         const std::wstring& settingsPath)
    : TListPage(main, part,
                {L"LAYOUT:PART_OFFICE_COMPRESS", L"winOfficeRight", L"lvOffice", L"lvOfficeHeader",
                 L"winOfficeDropall", L"btnAdd", L"btnAddFolder", L"btnEmpty", L"btnOfficeConvert", L"btnOpendir",
                 L"btnSelectFolder", L"rdoOfficePathSource", L"rdoOfficePathCustom"}),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath) {
  MakeAdapter([this](tw::ui::SWindow* emptyHint, tw::ui::SWindow* rightPanel) {
    return std::make_shared<CPOfficeAdapter>(emptyHint, rightPanel, &controller_);
  });
}

// The list page's clearing thread is joined before members such as controller_ are destroyed.
COfficeCompressPart::~COfficeCompressPart() { JoinClearThread(); }

void COfficeCompressPart::SetOfficeType(int type) {
  officeType_ = type;
  controller_.SetOfficeType(type);
  pageKey_ = OfficeTypeOf(type).pageKey;
}

void COfficeCompressPart::ShowModeRows() {
  const int model = controller_.Settings().model;
  // Any other model value leaves both rows as they are; model 0 shows only the level row and model
  // 1 only the ratio row.
  if (model != 0 && model != 1) return;
  if (auto* w = Find(L"winCompressLevel")) w->SetVisible(model == 0);
  if (auto* w = Find(L"winCompressRatio")) w->SetVisible(model == 1);
}

void COfficeCompressPart::OnInit() {
  ShowPageState();
  adapter_->ReloadRows();
  // The page state and rows refresh on every init, but the controls are filled and subscribed only
  // the first time, so no handler is bound twice.
  if (initialised_) return;
  COfficeOutParam& s = controller_.Settings();
  const OfficeTypeInfo& type = OfficeTypeOf(officeType_);
  if (type.title)
    if (auto* w = Find(L"txtOfficeRightTitle")) w->SetWindowText(TrText(type.title));
  if (type.hint)
    if (auto* w = Find(L"txtSupportFileFormats")) w->SetWindowText(TrText(type.hint));

  auto* level = part_ ? part_->FindChildByName2<SComboBoxEx>(L"cbxOfficeCompressLevel") : nullptr;
  auto* mode = part_ ? part_->FindChildByName2<SComboBoxEx>(L"cbxOfficeCompressModel") : nullptr;
  if (level) {
    level->DeleteAll();
    // Each entry's data is its index, so a selection maps straight to the stored level (0..2) or
    // mode (0..1).
    for (int i = 0; i < 3; ++i) level->AddString(TrText(kLevelNames[i]), i);
    level->SetCurSel(s.level);
  }
  if (mode) {
    mode->DeleteAll();
    for (int i = 0; i < 2; ++i) mode->AddString(TrText(kModeNames[i]), i);
    mode->SetCurSel(s.model);
  }
  ShowModeRows();
  if (auto* edit = Find(L"editOfficeCompressRatio")) edit->SetWindowText(std::to_wstring(s.ratio));
  // Runs the clamp once, so a stored ratio outside 1..100 is corrected and the step buttons match
  // it before any typing.
  OnRatioEdited();

  BindListCommands();
  OnClick(L"btnCompressRatioUp", [this] { OnRatioStep(1); });
  OnClick(L"btnCompressRatioDown", [this] { OnRatioStep(-1); });
  if (auto* edit = Find(L"editOfficeCompressRatio")) {
    edit->SubscribeEvent(tw::ui::kEvtRENotify, [this](tw::ui::EventArgs& e) {
      if (static_cast<tw::ui::EventRENotify&>(e).code == tw::ui::EventRENotify::kEnChange) OnRatioEdited();
      return true;
    });
  }
  if (level) {
    level->SubscribeEvent(tw::ui::kEvtCBSelChange, [this, level](tw::ui::EventArgs&) {
      // A selection of -1 passes this test; OnLevelChanged and OnModeChanged then drop anything
      // outside their range.
      if (level->GetCurSel() < level->GetCount()) OnLevelChanged(level->GetCurSel());
      return true;
    });
  }
  if (mode) {
    mode->SubscribeEvent(tw::ui::kEvtCBSelChange, [this, mode](tw::ui::EventArgs&) {
      if (mode->GetCurSel() < mode->GetCount()) OnModeChanged(mode->GetCurSel());
      return true;
    });
  }
  if (auto* help = Find(L"btnHelpCompressRatio"))
    help->SetAttribute(L"tip", TrText(L"范围: 1～100,质量参数越低,导出的文件越小,\n图片清晰度也会越低"));
  if (auto* w = Find(L"win_ofs_compress_mode")) w->SetAttribute(L"class", L"os_cls_office_win_title_width");
  ShowOutputType();
  initialised_ = true;
}

void COfficeCompressPart::OnModeChanged(int selection) {
  if (selection != 0 && selection != 1) return;
  controller_.Settings().model = selection;
  ShowModeRows();
}

void COfficeCompressPart::OnLevelChanged(int selection) {
  if (selection >= 0 && selection <= 2) controller_.Settings().level = selection;
}

void COfficeCompressPart::OnRatioEdited() {
  auto* edit = Find(L"editOfficeCompressRatio");
  if (!edit) return;
  const std::wstring text = edit->GetWindowText();
  const int v = tw::WToI(text);
  if (auto* b = Find(L"btnCompressRatioUp")) b->EnableWindow(v < 100);
  if (auto* b = Find(L"btnCompressRatioDown")) b->EnableWindow(v > 1);
  // Example: typing "007" gives v = 7 and c = 7, but the text differs from "7", so it is rewritten
  // and the caret is moved to the end. Typing "150" becomes "100" and disables the up button.
  const int c = v < 1 ? 1 : v > 100 ? 100 : v;
  if (c != v || text != std::to_wstring(c)) {
    edit->SetWindowText(std::to_wstring(c));
    // If the rewrite raises another change event, the second pass finds the text already in
    // canonical form and writes nothing.
    if (auto* e = dynamic_cast<tw::ui::SEdit*>(edit)) {
      const int end = static_cast<int>(e->GetWindowText().size());
      e->SetSel(end, end);
    }
  }
  controller_.Settings().ratio = c;
}

bool COfficeCompressPart::OnRatioStep(int step) {
  auto* edit = Find(L"editOfficeCompressRatio");
  if (!edit) return false;
  // The buttons follow the stepped value even when the step is refused. From 100, a step of +1
  // gives 101, which disables up and returns false without touching the text or the settings.
  const int v = tw::WToI(edit->GetWindowText()) + step;
  auto* up = Find(L"btnCompressRatioUp");
  auto* down = Find(L"btnCompressRatioDown");
  if (up) up->EnableWindow(v < 100);
  if (down) down->EnableWindow(v > 1);
  if (v < 1 || v > 100) return false;
  edit->SetWindowText(std::to_wstring(v));
  controller_.Settings().ratio = v;
  return true;
}

// officeType_ is read atomically because the loading thread calls this.
bool COfficeCompressPart::Accepts(const std::wstring& path) const { return AcceptsOfficeFile(officeType_, path); }

bool COfficeCompressPart::PickFilters(std::vector<tw::ui::FileFilter>& filters) const {
  const OfficeTypeInfo& type = OfficeTypeOf(officeType_);
  // A kind with no filter name leaves the picker's filters untouched and returns false.
  if (!type.filterName) return false;
  filters = {{type.filterName, type.filterPattern}};
  return true;
}

tw::LRESULT COfficeCompressPart::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  // While the page is closing, the message is answered with 1 and the adapter is not touched.
  if (msg == UM_MEDIA_ANALYSED) {
    // Office items are never analysed: only another page's messages come here.
    if (closing_) return 1;
    adapter_->RedrawRows();
    return 0;
  }
  return TListPage::OnUserMessage(msg, wParam, lParam);
}

}  // namespace tw::modules::documents
