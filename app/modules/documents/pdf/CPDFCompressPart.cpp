/*
 * Builds the PDF page on the generic list page. It gives that page its element names, a controller
 * that posts the manager's messages to the main window, and a PDF-only adapter. OnInit fills the
 * level, mode and ratio lists from the settings only on the first call; later calls just refresh
 * the rows. Each list's selection handler writes straight into the controller's settings, and the
 * list page saves them through SaveSettings.
 */
#include "app/modules/documents/pdf/CPDFCompressPart.h"

#include <functional>

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/documents/settings/CDocOutParam.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/pages/MediaTypes.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::documents {

CPDFCompressPart::CPDFCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath)
    : TListPage(main, part,
                {L"LAYOUT:PART_PDF_COMPRESS", L"winPDFRight", L"lvPDF", L"lvPDFHeader", L"winPDFDropall", L"btnAdd",
                 L"btnAddFolder", L"btnEmpty", L"btnPDFConvert", L"btnOpendir", L"btnSelectFolder",
                 L"rdoPDFPathSource", L"rdoPDFPathCustom"}),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath) {
  // Runs in the body, after controller_ is built, so the adapter receives a pointer to a live
  // controller.
  MakeAdapter([this](tw::ui::SWindow* emptyHint, tw::ui::SWindow* rightPanel) {
    return std::make_shared<CPPDFAdapter>(emptyHint, rightPanel, &controller_);
  });
}

// The join runs before controller_ is destroyed, so the clear thread never outlives the controller
// it may use.
CPDFCompressPart::~CPDFCompressPart() { JoinClearThread(); }

void CPDFCompressPart::ShowMode(int model) {
  // Model 0 shows the level panel and model 1 the ratio panel; any other value leaves both as they
  // are.
  if (model != 0 && model != 1) return;
  if (auto* w = Find(L"winCompressLevel")) w->SetVisible(model == 0);
  if (auto* w = Find(L"winCompressRatio")) w->SetVisible(model == 1);
  main_.UpdateLayout();
}

void CPDFCompressPart::OnInit() {
  ShowPageState();
  // The lists and their subscriptions are made once, so a repeat call cannot subscribe the
  // handlers twice.
  if (initialised_) {
    adapter_->ReloadRows();
    return;
  }
  CPDFOutParam& s = controller_.Settings();
  auto combo = [this](const wchar_t* name) { return part_ ? part_->FindChildByName2<SComboBoxEx>(name) : nullptr; };
  SComboBoxEx* level = combo(L"cbxPDFCompressLevel");
  SComboBoxEx* mode = combo(L"cbxPDFCompressModel");
  SComboBoxEx* ratio = combo(L"cbxPDFCompressRatio");
  if (level) {
    level->DeleteAll();
    // Each row's data equals its index, so the selected index is the stored level.
    for (int i = 0; i < 3; ++i) level->AddString(TrText(DocLevelName(i)), i);
    level->SetCurSel(s.level);
  }
  if (mode) {
    mode->DeleteAll();
    for (int i = 0; i < 2; ++i) mode->AddString(TrText(DocModeName(i)), i);
    mode->SetCurSel(s.model);
  }
  ShowMode(s.model);
  if (ratio) {
    ratio->DeleteAll();
    // Ten rows for 10 to 100; a stored ratio maps to row ratio/10 − 1, so 55 selects row 4, "50".
    for (int r = 10; r <= 100; r += 10) ratio->AddString(FormatWString(L"%d", r), r);
    // A ratio below 10 selects nothing.
    ratio->SetCurSel(s.ratio / 10 - 1);
  }

  auto selection = [](SComboBoxEx* box, std::function<void(int)> action) {
    // The handler captures box and action by value, so it stays valid after this lambda returns.
    if (box) box->SubscribeEvent(tw::ui::kEvtCBSelChange, [box, action](tw::ui::EventArgs&) {
      action(box->GetCurSel());
      return true;
    });
  };
  BindListCommands();
  selection(level, [this](int sel) { OnLevelChanged(sel); });
  selection(mode, [this](int sel) { OnModeChanged(sel); });
  selection(ratio, [this](int sel) { OnRatioChanged(sel); });

  ShowOutputType();
  initialised_ = true;
}

void CPDFCompressPart::OnModeChanged(int sel) {
  // Besides storing the mode, this switches the visible panel to match.
  if (sel != 0 && sel != 1) return;
  controller_.Settings().model = sel;
  ShowMode(sel);
}

void CPDFCompressPart::OnLevelChanged(int sel) {
  if (sel >= 0 && sel <= 2) controller_.Settings().level = sel;
}

void CPDFCompressPart::OnRatioChanged(int sel) {
  // Row 0..9 becomes ratio 10..100; row 3 gives 40, the reverse of OnInit's row choice.
  if (sel >= 0 && sel < 10) controller_.Settings().ratio = 10 * (sel + 1);
}

bool CPDFCompressPart::Accepts(const std::wstring& path) const { return IsPdfFile(path); }

bool CPDFCompressPart::PickFilters(std::vector<tw::ui::FileFilter>& filters) const {
  filters = {{L"PDF File (*.pdf)", L"*.pdf"}};
  return true;
}

void CPDFCompressPart::OnFilesAdded(int added, int offered) { ShowFilteredFilesTip(added, offered); }

}  // namespace tw::modules::documents
