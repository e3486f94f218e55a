#include "app/modules/documents/pdf/CPDFCompressPart.h"

#include <chrono>
#include <map>

#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/settings/GlobalSetting.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/documents/settings/CDocOutParam.h"
#include "app/ui/controls/combo/SComboBoxEx.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/pages/MediaTypes.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/pages/RunSummary.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

namespace tw::shell {

namespace {

constexpr tw::UINT_PTR kPageRedrawTimer = 38;

}  // namespace

CPDFCompressPart::CPDFCompressPart(tw::ui::SHostWnd& main, tw::ui::SWindow* part, const std::wstring& settingsPath)
    : main_(main),
      part_(part),
      controller_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); },
                  settingsPath) {
  if (auto* p = dynamic_cast<SCtrlPart*>(part_)) p->LoadSrc(L"LAYOUT:PART_PDF_COMPRESS");
  if (auto* right = Find(L"winPDFRight")) right->EnableWindow(false);
  auto* header = part_ ? part_->FindChildByName2<tw::ui::SHeaderCtrl>(L"lvPDFHeader") : nullptr;
  adapter_ = std::make_shared<CPPDFAdapter>(Find(L"btnDropfile"), Find(L"winPDFRight"), &controller_);
  adapter_->SetHeader(header);
  if (auto* list = part_ ? part_->FindChildByName2<SMCListViewEx>(L"lvPDF") : nullptr) list->SetAdapter(adapter_);
  adapter_->UpdateHeaderText();
  auto drop = std::make_shared<PageDropTarget>([this](const std::vector<std::wstring>* paths) { OnDropFiles(paths); },
                                              Find(L"btnDropfile"));
  for (const wchar_t* name : {L"winPDFDropall", L"lvPDF", L"btnDropfile"})
    if (auto* w = Find(name)) w->SetDropTarget(drop);
}

CPDFCompressPart::~CPDFCompressPart() {
  if (clearThread_.joinable()) clearThread_.join();
}

tw::ui::SWindow* CPDFCompressPart::Find(const wchar_t* name) const {
  return part_ ? part_->FindChildByName(name) : nullptr;
}

std::wstring CPDFCompressPart::OutdirText() const {
  return OutputFolderText(controller_.Settings().outputdir, GlobalSetting::Instance().doneCreatDir);
}

void CPDFCompressPart::ShowListState() {
  const bool empty = adapter_->GetCount() == 0;
  if (auto* hint = Find(L"btnDropfile")) hint->SetVisible(empty);
  if (auto* right = Find(L"winPDFRight")) right->EnableWindow(!empty);
}

void CPDFCompressPart::ShowMode(int model) {
  if (model != 0 && model != 1) return;
  if (auto* w = Find(L"winCompressLevel")) w->SetVisible(model == 0);
  if (auto* w = Find(L"winCompressRatio")) w->SetVisible(model == 1);
  main_.UpdateLayout();
}

void CPDFCompressPart::OnInit() {
  ShowListState();
  if (auto* edit = Find(L"editOutdir")) edit->SetWindowText(OutdirText());
  adapter_->UpdateHeaderText();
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
    for (int r = 10; r <= 100; r += 10) ratio->AddString(FormatWString(L"%d", r), r);
    // A ratio below 10 selects nothing.
    ratio->SetCurSel(s.ratio / 10 - 1);
  }

  auto click = [this](const wchar_t* name, std::function<void()> action) {
    if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [action](tw::ui::EventArgs&) {
      action();
      return true;
    });
  };
  auto selection = [](SComboBoxEx* box, std::function<void(int)> action) {
    if (box) box->SubscribeEvent(tw::ui::kEvtCBSelChange, [box, action](tw::ui::EventArgs&) {
      action(box->GetCurSel());
      return true;
    });
  };
  click(L"btnDropfile", [this] { OnPickFiles(); });
  click(L"btnAdd", [this] { OnPickFiles(); });
  click(L"btnAddFolder", [this] { OnPickFolder(); });
  click(L"btnEmpty", [this] { OnClearList(); });
  click(L"btnPDFConvert", [this] { OnStartStop(); });
  click(L"btnOpendir", [this] { OnOpenOutDir(); });
  click(L"btnSelectFolder", [this] { OnBrowseOutDir(); });
  click(L"rdoPDFPathSource", [this] { OnOutputTypeChanged(0); });
  click(L"rdoPDFPathCustom", [this] { OnOutputTypeChanged(1); });
  selection(level, [this](int sel) { OnLevelChanged(sel); });
  selection(mode, [this](int sel) { OnModeChanged(sel); });
  selection(ratio, [this](int sel) { OnRatioChanged(sel); });

  if (auto* w = Find(L"rdoPDFPathSource")) w->SetCheck(s.outputType == 0);
  if (auto* w = Find(L"rdoPDFPathCustom")) w->SetCheck(s.outputType == 1);
  if (auto* w = Find(L"winOutput")) w->EnableWindow(s.outputType == 1);
  initialised_ = true;
}

void CPDFCompressPart::OnModeChanged(int sel) {
  if (sel != 0 && sel != 1) return;
  controller_.Settings().model = sel;
  ShowMode(sel);
}

void CPDFCompressPart::OnLevelChanged(int sel) {
  if (sel >= 0 && sel <= 2) controller_.Settings().level = sel;
}

void CPDFCompressPart::OnRatioChanged(int sel) {
  if (sel >= 0 && sel < 10) controller_.Settings().ratio = 10 * (sel + 1);
}

void CPDFCompressPart::OnOutputTypeChanged(int type) {
  controller_.Settings().outputType = type;
  if (auto* w = Find(L"winOutput")) w->EnableWindow(type == 1);
}

void CPDFCompressPart::OnBrowseOutDir() {
  if (!BrowseOutputFolder(main_.GetHwnd(), controller_.Settings().outputdir)) return;
  if (auto* edit = Find(L"editOutdir")) {
    edit->SetWindowText(OutdirText());
    edit->SetAttribute(L"tip", OutdirText());
  }
}

void CPDFCompressPart::OnOpenOutDir() {
  auto* edit = Find(L"editOutdir");
  OpenOutputFolder(main_.GetHwnd(), edit ? edit->GetWindowText() : std::wstring());
}

void CPDFCompressPart::OnOutputSubfolderChanged(bool withSubfolder) {
  if (auto* edit = Find(L"editOutdir")) edit->SetWindowText(OutputFolderText(controller_.Settings().outputdir, withSubfolder));
}

bool CPDFCompressPart::OnShow(int, std::intptr_t) {
  tw::SetTimer(main_.GetHwnd(), kPageRedrawTimer, 1000);
  shownPending_ = true;
  return true;
}

void CPDFCompressPart::OnTimer(tw::UINT_PTR id) {
  if (id != kPageRedrawTimer) return;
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

void CPDFCompressPart::Refresh() {
  ShowListState();
  adapter_->UpdateHeaderText();
}

bool CPDFCompressPart::CheckIdle(bool allowWhileMissionsRun) {
  if (!running_ && (allowWhileMissionsRun || controller_.Missions().Running() == 0)) return true;
  ShowBusyTip();
  return false;
}

void CPDFCompressPart::PostFiles(std::unique_ptr<std::vector<std::wstring>> files) {
  PostOpenFiles(main_.GetHwnd(), std::move(files), kPdfModule);
}

bool CPDFCompressPart::OnPickFiles() {
  if (!CheckIdle(true)) return false;
  auto files = std::make_unique<std::vector<std::wstring>>();
  if (!PickFiles(*files, main_.GetHwnd(), {{L"PDF File (*.pdf)", L"*.pdf"}}) || files->empty()) return false;
  PostFiles(std::move(files));
  return true;
}

bool CPDFCompressPart::OnPickFolder() {
  if (!CheckIdle(true)) return false;
  std::vector<std::wstring> folders;
  if (!PickFolders(folders, main_.GetHwnd()) || folders.empty()) return false;
  PostFiles(CollectPagePaths(folders));
  return true;
}

void CPDFCompressPart::OnDropFiles(const std::vector<std::wstring>* paths) {
  if (!paths) {
    PageTip(TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试"));
    return;
  }
  if (!CheckIdle(true)) return;
  PostFiles(CollectPagePaths(*paths));
}

int CPDFCompressPart::AddFiles(const std::vector<std::wstring>& files) {
  std::vector<std::wstring> pdfs;
  for (const auto& p : files)
    if (IsPdfFile(p)) pdfs.push_back(p);
  if (pdfs.empty()) {
    PageTip(TrText(L"无法识别该文件格式"));
  } else {
    const int added = adapter_->AddFiles(pdfs);
    ShowFilteredFilesTip(added, static_cast<int>(files.size()));
    Refresh();
  }
  return adapter_->GetCount();
}

void CPDFCompressPart::LoadFiles(std::vector<std::wstring> files) {
  RunLoadFiles(
      *this, files, kPdfModule,
      [this](const std::wstring& path) {
        if (!IsPdfFile(path) || !adapter_->AddFile(path)) return false;
        if (initialised_) tw::PostMessage(main_.GetHwnd(), UM_PAGE_REFRESH, 0, 0);
        return true;
      },
      [this] { return adapter_->GetCount(); }, main_.GetHwnd());
}

bool CPDFCompressPart::OnClearList() {
  if (adapter_->GetCount() == 0) return true;
  if (!CheckIdle(false)) return false;
  if (PageTip(TrText(L"是否从列表中移除所有文件？"), true) == 1) adapter_->RemoveAll();
  Refresh();
  return adapter_->GetCount() == 0;
}

bool CPDFCompressPart::OnStartStop() {
  if (running_) {
    controller_.Missions().CancelAll();
    return true;
  }
  if (adapter_->StartAll()) {
    if (auto* b = Find(L"btnPDFConvert")) b->SetWindowText(TrText(L"停止压缩"));
    running_ = true;
  }
  return true;
}

tw::LRESULT CPDFCompressPart::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == UM_MISSION_DONE) {
    if (lParam != kMissionsAllDone) {
      if (wParam == kMissionSucceeded)
        ++succeeded_;
      else if (wParam == kMissionCancelled)
        ++cancelled_;
      else
        ++failed_;
      ++finished_;
      adapter_->RedrawRows();
      return 0;
    }
    if (controller_.Missions().Running() > 0) return 0;
    if (closing_) return 1;
    if (running_) ShowSummary();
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

void CPDFCompressPart::ShowSummary() {
  ShowRunSummary(main_.GetHwnd(), {succeeded_, finished_, cancelled_, failed_}, L"成功%d个文件，失败%d个文件",
                 [this] { return FirstOutputOf(adapter_->Items()); });
  std::map<std::wstring, std::wstring> discarded;
  controller_.Missions().TakeResults(discarded);
  succeeded_ = finished_ = cancelled_ = failed_ = 0;
  if (auto* b = Find(L"btnPDFConvert")) b->SetWindowText(TrText(L"立即压缩"));
  running_ = false;
  adapter_->RedrawRows();
}

bool CPDFCompressPart::PrepareClose() {
  controller_.Missions().CancelAll();
  const bool idle = !running_ && controller_.Missions().Running() == 0;
  tw::PostMessage(main_.GetHwnd(), UM_SHOW_MODAL_MASK, 0, 0);
  tw::KillTimer(main_.GetHwnd(), kPageRedrawTimer);
  closing_ = true;
  if (!idle && !clearThread_.joinable()) clearThread_ = std::thread([this] { ClearListThread(); });
  controller_.Settings().Save();
  return idle;
}

void CPDFCompressPart::ClearListThread() {
  while (controller_.Missions().Running() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tw::PostMessage(main_.GetHwnd(), UM_HIDE_MODAL_MASK, 0, 0);
  tw::PostMessage(main_.GetHwnd(), UM_PART_CLEARED, 0, 0);
}

bool CPDFCompressPart::CanLeave(int, const std::vector<std::wstring>&) {
  if (!CheckIdle(false)) return false;
  if (adapter_->GetCount() > 0 && PageTip(TrText(L"返回首页将清除当前列表文件，请确认是否返回？"), true) != 1) return false;
  adapter_->RemoveAll();
  Refresh();
  if (adapter_->GetCount() != 0) return false;
  controller_.Settings().Save();
  tw::KillTimer(main_.GetHwnd(), kPageRedrawTimer);
  return true;
}

}  // namespace tw::shell
