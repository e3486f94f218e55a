#include "app/modules/documents/office/COfficeCompressPart.h"

#include <chrono>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/documents/office/OfficeTypeTable.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/missions/MissionState.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/pages/RunSummary.h"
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

constexpr tw::UINT_PTR kRedrawTimer = 38;
const wchar_t* const kLevelNames[] = {L"高", L"中", L"低"};
const wchar_t* const kModeNames[] = {L"快速压缩", L"自定义压缩"};

}  // namespace

COfficeCompressPart::COfficeCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part,
                                         const std::wstring& settingsPath)
    : main_(main),
      part_(part),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath) {
  if (auto* p = dynamic_cast<SCtrlPart*>(part_)) p->LoadSrc(L"LAYOUT:PART_OFFICE_COMPRESS");
  if (auto* right = Find(L"winOfficeRight")) right->EnableWindow(false);
  auto* header = part_ ? part_->FindChildByName2<tw::ui::SHeaderCtrl>(L"lvOfficeHeader") : nullptr;
  adapter_ = std::make_shared<CPOfficeAdapter>(Find(L"btnDropfile"), Find(L"winOfficeRight"), &controller_);
  adapter_->SetHeader(header);
  if (auto* list = part_ ? part_->FindChildByName2<SMCListViewEx>(L"lvOffice") : nullptr) list->SetAdapter(adapter_);
  adapter_->UpdateHeaderText();
  auto drop = std::make_shared<PageDropTarget>([this](const std::vector<std::wstring>* paths) { OnDropFiles(paths); },
                                              Find(L"btnDropfile"));
  for (const wchar_t* name : {L"winOfficeDropall", L"lvOffice", L"btnDropfile"})
    if (auto* w = Find(name)) w->SetDropTarget(drop);
}

COfficeCompressPart::~COfficeCompressPart() {
  if (clearThread_.joinable()) clearThread_.join();
}

void COfficeCompressPart::SetOfficeType(int type) {
  officeType_ = type;
  controller_.SetOfficeType(type);
  pageKey_ = OfficeTypeOf(type).pageKey;
}

tw::ui::SWindow* COfficeCompressPart::Find(const wchar_t* name) const {
  return part_ ? part_->FindChildByName(name) : nullptr;
}

std::wstring COfficeCompressPart::OutdirText() const {
  return OutputFolderText(controller_.Settings().outputdir, GlobalSetting::Instance().doneCreatDir);
}

void COfficeCompressPart::ShowListState() {
  const bool empty = adapter_->GetCount() == 0;
  if (auto* hint = Find(L"btnDropfile")) hint->SetVisible(empty);
  if (auto* right = Find(L"winOfficeRight")) right->EnableWindow(!empty);
}

void COfficeCompressPart::ShowModeRows() {
  const int model = controller_.Settings().model;
  if (model != 0 && model != 1) return;
  if (auto* w = Find(L"winCompressLevel")) w->SetVisible(model == 0);
  if (auto* w = Find(L"winCompressRatio")) w->SetVisible(model == 1);
}

void COfficeCompressPart::OnInit() {
  ShowListState();
  if (auto* edit = Find(L"editOutdir")) edit->SetWindowText(OutdirText());
  adapter_->UpdateHeaderText();
  adapter_->ReloadRows();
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
  OnRatioEdited();

  auto click = [this](const wchar_t* name, std::function<void()> action) {
    if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [action](tw::ui::EventArgs&) {
      action();
      return true;
    });
  };
  click(L"btnDropfile", [this] { OnPickFiles(); });
  click(L"btnAdd", [this] { OnPickFiles(); });
  click(L"btnAddFolder", [this] { OnPickFolder(); });
  click(L"btnEmpty", [this] { OnClearList(); });
  click(L"btnOfficeConvert", [this] { OnStartStop(); });
  click(L"btnOpendir", [this] { OnOpenOutDir(); });
  click(L"btnSelectFolder", [this] { OnBrowseOutDir(); });
  click(L"rdoOfficePathSource", [this] { OnOutputTypeChanged(0); });
  click(L"rdoOfficePathCustom", [this] { OnOutputTypeChanged(1); });
  click(L"btnCompressRatioUp", [this] { OnRatioStep(1); });
  click(L"btnCompressRatioDown", [this] { OnRatioStep(-1); });
  if (auto* edit = Find(L"editOfficeCompressRatio")) {
    edit->SubscribeEvent(tw::ui::kEvtRENotify, [this](tw::ui::EventArgs& e) {
      if (static_cast<tw::ui::EventRENotify&>(e).code == tw::ui::EventRENotify::kEnChange) OnRatioEdited();
      return true;
    });
  }
  if (level) {
    level->SubscribeEvent(tw::ui::kEvtCBSelChange, [this, level](tw::ui::EventArgs&) {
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
  if (auto* w = Find(L"rdoOfficePathSource")) w->SetCheck(s.outputType == 0);
  if (auto* w = Find(L"rdoOfficePathCustom")) w->SetCheck(s.outputType == 1);
  if (auto* w = Find(L"winOutput")) w->EnableWindow(s.outputType == 1);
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
  const int c = v < 1 ? 1 : v > 100 ? 100 : v;
  if (c != v || text != std::to_wstring(c)) {
    edit->SetWindowText(std::to_wstring(c));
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

void COfficeCompressPart::OnOutputTypeChanged(int type) {
  controller_.Settings().outputType = type;
  if (auto* w = Find(L"winOutput")) w->EnableWindow(type == 1);
}

void COfficeCompressPart::OnBrowseOutDir() {
  if (!BrowseOutputFolder(main_.GetHwnd(), controller_.Settings().outputdir)) return;
  if (auto* edit = Find(L"editOutdir")) {
    edit->SetWindowText(OutdirText());
    edit->SetAttribute(L"tip", OutdirText());
  }
}

void COfficeCompressPart::OnOpenOutDir() {
  auto* edit = Find(L"editOutdir");
  OpenOutputFolder(main_.GetHwnd(), edit ? edit->GetWindowText() : std::wstring());
}

void COfficeCompressPart::OnOutputSubfolderChanged(bool withSubfolder) {
  if (auto* edit = Find(L"editOutdir")) edit->SetWindowText(OutputFolderText(controller_.Settings().outputdir, withSubfolder));
}

bool COfficeCompressPart::OnShow(int, std::intptr_t) {
  tw::SetTimer(main_.GetHwnd(), kRedrawTimer, 1000);
  shownPending_ = true;
  return true;
}

void COfficeCompressPart::OnTimer(tw::UINT_PTR id) {
  if (id != kRedrawTimer) return;
  if (shownPending_) {
    // The main window shows the page only after OnShow: the first tick
    // builds the rows at the list's real size.
    shownPending_ = false;
    adapter_->ReloadRows();
    main_.UpdateLayout();
    ReportElementsIfAsked(main_);
    return;
  }
  adapter_->RedrawRows();
}

void COfficeCompressPart::Refresh() {
  ShowListState();
  adapter_->UpdateHeaderText();
}

bool COfficeCompressPart::CheckIdle(bool allowWhileMissionsRun) {
  if (!running_ && (allowWhileMissionsRun || controller_.Missions().Running() == 0)) return true;
  ShowBusyTip();
  return false;
}

bool COfficeCompressPart::OnPickFiles() {
  const OfficeTypeInfo& type = OfficeTypeOf(officeType_);
  if (!type.filterName || !CheckIdle(true)) return false;
  auto files = std::make_unique<std::vector<std::wstring>>();
  if (!PickFiles(*files, main_.GetHwnd(), {{type.filterName, type.filterPattern}}) || files->empty()) return false;
  PostOpenFiles(main_.GetHwnd(), std::move(files), pageKey_);
  return true;
}

bool COfficeCompressPart::OnPickFolder() {
  if (!CheckIdle(true)) return false;
  std::vector<std::wstring> folders;
  if (!PickFolders(folders, main_.GetHwnd()) || folders.empty()) return false;
  PostOpenFiles(main_.GetHwnd(), CollectPagePaths(folders), pageKey_);
  return true;
}

void COfficeCompressPart::OnDropFiles(const std::vector<std::wstring>* paths) {
  if (!paths) {
    PageTip(TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试"));
    return;
  }
  if (!CheckIdle(true)) return;
  PostOpenFiles(main_.GetHwnd(), CollectPagePaths(*paths), pageKey_);
}

int COfficeCompressPart::AddFiles(const std::vector<std::wstring>& files) {
  std::vector<std::wstring> accepted;
  for (const auto& p : files)
    if (AcceptsOfficeFile(officeType_, p)) accepted.push_back(p);
  if (accepted.empty()) {
    PageTip(TrText(L"无法识别该文件格式"));
  } else {
    adapter_->AddFiles(accepted);
    Refresh();
  }
  return adapter_->GetCount();
}

void COfficeCompressPart::LoadFiles(std::vector<std::wstring> files) {
  RunLoadFiles(
      *this, files, pageKey_,
      [this](const std::wstring& path) {
        if (!AcceptsOfficeFile(officeType_, path) || !adapter_->AddFile(path)) return false;
        if (initialised_) tw::PostMessage(main_.GetHwnd(), UM_PAGE_REFRESH, 0, 0);
        return true;
      },
      [this] { return adapter_->GetCount(); }, main_.GetHwnd());
}

bool COfficeCompressPart::OnClearList() {
  if (adapter_->GetCount() == 0) return true;
  if (!CheckIdle(false)) return false;
  if (PageTip(TrText(L"是否从列表中移除所有文件？"), true) == 1) adapter_->RemoveAll();
  Refresh();
  return adapter_->GetCount() == 0;
}

bool COfficeCompressPart::OnStartStop() {
  if (running_) {
    controller_.Missions().CancelAll();
    return true;
  }
  if (adapter_->StartAll()) {
    if (auto* b = Find(L"btnOfficeConvert")) b->SetWindowText(TrText(L"停止压缩"));
    running_ = true;
  }
  return true;
}

tw::LRESULT COfficeCompressPart::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == UM_MISSION_DONE) {
    if (lParam != kMissionsAllDone) {
      if (wParam == kMissionSucceeded)
        ++successCount_;
      else if (wParam == kMissionCancelled)
        ++cancelCount_;
      else
        ++failCount_;
      ++doneCount_;
      adapter_->RedrawRows();
      return 0;
    }
    if (controller_.Missions().Running() > 0) return 0;
    if (closing_) return 1;
    if (running_) ShowSummary();
    return 0;
  }
  if (msg == UM_MEDIA_ANALYSED) {
    // Office items are never analysed: only another page's messages come here.
    if (closing_) return 1;
    adapter_->RedrawRows();
    return 0;
  }
  if (msg == UM_PART_CLEARED) {
    if (closing_) {
      closeReady = true;
      tw::PostMessage(main_.GetHwnd(), tw::WM_CLOSE, 0, 0);
    }
    if (clearThread_.joinable()) clearThread_.join();
    return 0;
  }
  return 0;
}

void COfficeCompressPart::ShowSummary() {
  ShowRunSummary(main_.GetHwnd(), {successCount_, doneCount_, cancelCount_, failCount_}, L"成功%d个文件，失败%d个文件",
                 [this] { return FirstOutputOf(adapter_->Items()); });
  successCount_ = doneCount_ = cancelCount_ = failCount_ = 0;
  if (auto* b = Find(L"btnOfficeConvert")) b->SetWindowText(TrText(L"立即压缩"));
  running_ = false;
  adapter_->RedrawRows();
}

bool COfficeCompressPart::PrepareClose() {
  controller_.Missions().CancelAll();
  const bool idle = !running_ && controller_.Missions().Running() == 0;
  tw::PostMessage(main_.GetHwnd(), UM_SHOW_MODAL_MASK, 0, 0);
  tw::KillTimer(main_.GetHwnd(), kRedrawTimer);
  closing_ = true;
  if (!idle && !clearThread_.joinable()) clearThread_ = std::thread([this] { ClearListThread(); });
  controller_.Settings().Save(officeType_);
  return idle;
}

void COfficeCompressPart::ClearListThread() {
  while (controller_.Missions().Running() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tw::PostMessage(main_.GetHwnd(), UM_HIDE_MODAL_MASK, 0, 0);
  tw::PostMessage(main_.GetHwnd(), UM_PART_CLEARED, 0, 0);
}

bool COfficeCompressPart::CanLeave(int, const std::vector<std::wstring>&) {
  if (!CheckIdle(false)) return false;
  if (adapter_->GetCount() > 0 && PageTip(TrText(L"返回首页将清除当前列表文件，请确认是否返回？"), true) != 1) return false;
  adapter_->RemoveAll();
  Refresh();
  if (adapter_->GetCount() != 0) return false;
  controller_.Settings().Save(officeType_);
  tw::KillTimer(main_.GetHwnd(), kRedrawTimer);
  return true;
}

}  // namespace tw::shell
