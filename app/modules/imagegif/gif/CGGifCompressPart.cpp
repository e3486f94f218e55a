#include "app/modules/imagegif/gif/CGGifCompressPart.h"

#include <chrono>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/missions/MediaAnalysis.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/pages/RunSummary.h"
#include "app/ui/pages/MediaTypes.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/base/NumberParse.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SEdit.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

namespace tw::shell {

namespace {

constexpr std::size_t kMaxGifPathUnits = 260;

}  // namespace

CGGifCompressPart::CGGifCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath)
    : CPMediaPage(main, part, kGifModule, L"LAYOUT:PART_GIF_COMPRESS"),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath) {
  MakeAdapter(&controller_, L"btnDropfile", L"winGifRight", L"lv_gif", L"lv_gif_header", L"win_gif_dropall");
}

CGGifCompressPart::~CGGifCompressPart() { JoinClearThread(); }

std::wstring CGGifCompressPart::OutdirText() const {
  return OutputFolderText(controller_.Settings().outdir, GlobalSetting::Instance().doneCreatDir);
}

void CGGifCompressPart::ShowListState() {
  const bool empty = adapter_->GetCount() == 0;
  if (auto* hint = Find(L"btnDropfile")) hint->SetVisible(empty);
  if (auto* right = Find(L"winGifRight")) right->EnableWindow(!empty);
}

void CGGifCompressPart::OnInit() {
  ShowListState();
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
  adapter_->UpdateHeaderText();
  adapter_->ReloadRows();
  if (initialised_) return;
  CGGifOutParam& s = controller_.Settings();
  auto* combo = part_ ? part_->FindChildByName2<SComboBoxEx>(L"cbx_compresslevel") : nullptr;
  if (combo) {
    combo->DeleteAll();
    for (int level = 0; level < 4; ++level) combo->AddString(TrText(GifLevelName(level)), level);
  }
  OnClick(L"btnDropfile", [this] { OnAddFiles(); });
  OnClick(L"btn_add", [this] { OnAddFiles(); });
  if (auto* edit = Find(L"edit_wantpixel")) {
    edit->SubscribeEvent(tw::ui::kEvtRENotify, [this](tw::ui::EventArgs& e) {
      if (static_cast<tw::ui::EventRENotify&>(e).code == tw::ui::EventRENotify::kEnChange) OnSizeRatioChanged();
      return true;
    });
  }
  OnClick(L"btn_convert", [this] { OnStartStop(); });
  if (combo) {
    combo->SubscribeEvent(tw::ui::kEvtCBSelChange, [this, combo](tw::ui::EventArgs&) {
      const int sel = combo->GetCurSel();
      if (sel >= 0 && sel < combo->GetCount()) controller_.Settings().compresslevel = sel;
      return true;
    });
  }
  OnClick(L"btn_selectFolder", [this] { OnBrowseOutDir(); });
  OnClick(L"btn_opendir", [this] { OnOpenOutDir(); });
  OnClick(L"btn_addFolder", [this] { OnAddFolder(); });
  OnClick(L"btn_empty", [this] { OnRemoveAll(); });
  OnClick(L"rdoGIFPathSource", [this] { OnOutputTypeChanged(0); });
  OnClick(L"rdoGIFPathCustom", [this] { OnOutputTypeChanged(1); });
  OnClick(L"btn_wantpixel_up", [this] { StepSizeRatio(1); });
  OnClick(L"btn_wantpixel_down", [this] { StepSizeRatio(-1); });

  if (auto* edit = Find(L"edit_wantpixel")) edit->SetWindowText(std::to_wstring(s.pixratio));
  if (combo) combo->SetCurSel(s.compresslevel);
  OnSizeRatioChanged();
  if (auto* help = Find(L"btn_help_pixel")) help->SetAttribute(L"tip", TrText(L"范围：1～100,宽高比数值越低,压缩的GIF文件越小"));
  if (auto* w = Find(L"rdoGIFPathSource")) w->SetCheck(s.outputType == 0);
  if (auto* w = Find(L"rdoGIFPathCustom")) w->SetCheck(s.outputType == 1);
  if (auto* w = Find(L"winOutput")) w->EnableWindow(s.outputType == 1);
  initialised_ = true;
}

void CGGifCompressPart::OnSizeRatioChanged() {
  auto* edit = Find(L"edit_wantpixel");
  if (!edit) return;
  const std::wstring text = edit->GetWindowText();
  const int typed = tw::WToI(text);
  int v = typed;
  bool up = true, down = true;
  if (v <= 1) {
    v = 1;
    down = false;
  } else if (v >= 100) {
    v = 100;
    up = false;
  }
  if (auto* b = Find(L"btn_wantpixel_up")) b->EnableWindow(up);
  if (auto* b = Find(L"btn_wantpixel_down")) b->EnableWindow(down);
  if (v != typed || text != std::to_wstring(v)) {
    edit->SetWindowText(std::to_wstring(v));
    if (auto* e = dynamic_cast<tw::ui::SEdit*>(edit)) e->SetSel(static_cast<int>(e->GetWindowText().size()), static_cast<int>(e->GetWindowText().size()));
  }
  controller_.Settings().pixratio = v;
}

void CGGifCompressPart::StepSizeRatio(int delta) {
  auto* edit = Find(L"edit_wantpixel");
  if (!edit) return;
  edit->SetWindowText(std::to_wstring(static_cast<long long>(tw::WToI(edit->GetWindowText())) + delta));
  OnSizeRatioChanged();
}

void CGGifCompressPart::OnOutputTypeChanged(int type) {
  controller_.Settings().outputType = type;
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
}

void CGGifCompressPart::OnBrowseOutDir() {
  if (!BrowseOutputFolder(main_.GetHwnd(), controller_.Settings().outdir)) return;
  ShowOutdir(GlobalSetting::Instance().doneCreatDir);
}

void CGGifCompressPart::OnOpenOutDir() { OpenOutputFolder(main_.GetHwnd(), OutdirText()); }

void CGGifCompressPart::OnOutputSubfolderChanged(bool withSubfolder) { ShowOutdir(withSubfolder); }

void CGGifCompressPart::ShowOutdir(bool withSubfolder) {
  const auto& s = controller_.Settings();
  ShowOutputBox(Find(L"winOutput"), Find(L"editOutdir"), OutputFolderText(s.outdir, withSubfolder), s.outputType == 1,
                withSubfolder);
}

void CGGifCompressPart::Refresh() {
  ShowListState();
  adapter_->UpdateHeaderText();
}

bool CGGifCompressPart::OnAddFiles() {
  if (running_) return ShowBusyTip();
  auto files = std::make_unique<std::vector<std::wstring>>();
  if (!PickFiles(*files, main_.GetHwnd(), {{L"GIF(*.gif)", L"*.gif"}}) || files->empty()) return false;
  PostFiles(std::move(files));
  return true;
}

void CGGifCompressPart::AddGifFiles(const std::vector<std::wstring>& paths) {
  std::vector<std::wstring> gifs;
  for (const auto& p : paths)
    if (IsGifFile(p)) gifs.push_back(p);
  if (gifs.empty()) {
    PageTip(TrText(L"无法识别该文件格式"));
    return;
  }
  adapter_->AddFiles(gifs);
  Refresh();
}

int CGGifCompressPart::AddFiles(const std::vector<std::wstring>& files) {
  AddGifFiles(files);
  return adapter_->GetCount();
}

void CGGifCompressPart::LoadFiles(std::vector<std::wstring> files) {
  RunLoadFiles(
      *this, files, kGifModule,
      [this](const std::wstring& path) {
        if (!IsGifFile(path) || path.size() > kMaxGifPathUnits) return false;
        if (!adapter_->AddFile(path)) return false;
        if (initialised_) tw::PostMessage(main_.GetHwnd(), UM_PAGE_REFRESH, 0, 0);
        return true;
      },
      [this] { return adapter_->GetCount(); }, main_.GetHwnd());
}

bool CGGifCompressPart::OnRemoveAll() {
  if (adapter_->GetCount() == 0) return true;
  if (running_) return ShowBusyTip();
  if (PageTip(TrText(L"是否从列表中移除所有文件？"), true) == 1) adapter_->RemoveAll();
  Refresh();
  return adapter_->GetCount() == 0;
}

void CGGifCompressPart::ShowSummary() {
  ShowRunSummary(main_.GetHwnd(), {succeeded_, done_, cancelled_, failed_}, L"成功%d个文件,失败%d个文件",
                 [this] { return FirstOutputOf(adapter_->Items()); });
  EndRun();
}

}  // namespace tw::shell
