#include "app/ui/mediapage/CPMediaPage.h"

#include <chrono>
#include <map>

#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/controls/listview/SMCListViewEx.h"
#include "app/ui/missions/MediaAnalysis.h"
#include "app/ui/pages/PageKit.h"
#include "app/ui/parts/SCtrlPart.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/ui/EventArgs.h"
#include "platform/ui/controls/SHeaderCtrl.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/win/Messages.h"

namespace tw::shell {

CPMediaPage::CPMediaPage(tw::ui::SHostWnd& main, tw::ui::SWindow* part, int module, const wchar_t* layout)
    : main_(main),
      part_(part),
      module_(module),
      analysis_([hwnd = main.GetHwnd()](tw::UINT m, tw::WPARAM w, tw::LPARAM l) { tw::PostMessage(hwnd, m, w, l); }) {
  if (auto* p = dynamic_cast<SCtrlPart*>(part_)) p->LoadSrc(layout);
}

CPMediaPage::~CPMediaPage() { JoinClearThread(); }

void CPMediaPage::JoinClearThread() {
  if (clearThread_.joinable()) clearThread_.join();
}

void CPMediaPage::MakeAdapter(CPIControler* controller, const wchar_t* emptyHint, const wchar_t* panel,
                              const wchar_t* list, const wchar_t* header, const wchar_t* dropArea) {
  if (auto* right = Find(panel)) right->EnableWindow(false);
  adapter_ = std::make_shared<CPCompressAdapter>(Find(emptyHint), Find(panel), controller, &analysis_,
                                                 [](CPInfoItem& item) { return AnalyseMediaItem(item); });
  adapter_->SetHeader(part_ ? part_->FindChildByName2<tw::ui::SHeaderCtrl>(header) : nullptr);
  if (auto* view = part_ ? part_->FindChildByName2<SMCListViewEx>(list) : nullptr) view->SetAdapter(adapter_);
  adapter_->UpdateHeaderText();
  auto drop = std::make_shared<PageDropTarget>([this](const std::vector<std::wstring>* paths) { OnDropFiles(paths); },
                                               Find(emptyHint));
  for (const wchar_t* name : {dropArea, list, emptyHint})
    if (auto* w = Find(name)) w->SetDropTarget(drop);
}

tw::ui::SWindow* CPMediaPage::Find(const wchar_t* name) const {
  return part_ ? part_->FindChildByName(name) : nullptr;
}

void CPMediaPage::OnClick(const wchar_t* name, std::function<void()> action) {
  if (auto* w = Find(name)) w->SubscribeEvent(tw::ui::kEvtCmd, [action = std::move(action)](tw::ui::EventArgs&) {
    action();
    return true;
  });
}

bool CPMediaPage::OnShow(int, std::intptr_t) {
  tw::SetTimer(main_.GetHwnd(), kMediaPageRedrawTimer, 1000);
  shownPending_ = true;
  return true;
}

void CPMediaPage::OnTimer(tw::UINT_PTR id) {
  if (id != kMediaPageRedrawTimer) return;
  if (shownPending_) {
    // The main window shows the page only after OnShow: the first tick
    // builds the rows at the list's real size.
    shownPending_ = false;
    adapter_->ReloadRows();
    main_.UpdateLayout();
    ReportElementsIfAsked(main_);
    reportedRows_ = adapter_->GetCount();
    return;
  }
  adapter_->RedrawRows();
  ReportElementsOnChange(main_, adapter_->GetCount(), reportedRows_);
}

void CPMediaPage::PostFiles(std::unique_ptr<std::vector<std::wstring>> files) {
  PostOpenFiles(main_.GetHwnd(), std::move(files), module_);
}

bool CPMediaPage::OnAddFolder() {
  if (!MayAdd()) return false;
  std::vector<std::wstring> folders;
  if (!PickFolders(folders, main_.GetHwnd()) || folders.empty()) return false;
  PostFiles(CollectPagePaths(folders));
  return true;
}

void CPMediaPage::OnDropFiles(const std::vector<std::wstring>* paths) {
  if (!paths) {
    PageTip(TrText(L"您选择的文件名或文件路径异常，请调整文件名或路径后再试"));
    return;
  }
  if (!MayAdd()) return;
  PostFiles(CollectPagePaths(*paths));
}

bool CPMediaPage::OnStartStop() {
  if (running_) {
    Missions().CancelAll();
    return true;
  }
  if (adapter_->StartAll()) {
    if (auto* b = Find(L"btn_convert")) b->SetWindowText(TrText(L"停止压缩"));
    running_ = true;
  }
  return true;
}

void CPMediaPage::EndRun() {
  std::map<std::wstring, std::wstring> discarded;
  Missions().TakeResults(discarded);
  succeeded_ = done_ = cancelled_ = failed_ = 0;
  if (auto* b = Find(L"btn_convert")) b->SetWindowText(TrText(L"立即压缩"));
  running_ = false;
  adapter_->RedrawRows();
}

tw::LRESULT CPMediaPage::OnUserMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == UM_MISSION_DONE) {
    if (lParam != kMissionsAllDone) {
      if (wParam == kMissionSucceeded)
        ++succeeded_;
      else if (wParam == kMissionCancelled)
        ++cancelled_;
      else
        ++failed_;
      ++done_;
      adapter_->RedrawRows();
      return 0;
    }
    if (Missions().Running() > 0) return 0;
    if (closing_) return 1;
    ShowSummary();
    return 0;
  }
  if (msg == UM_MEDIA_ANALYSED) {
    if (closing_) return 1;
    const InfoItemPtr item = adapter_->ItemAt(adapter_->RowOfSeq(static_cast<std::uint64_t>(lParam)));
    if (!item) return 0;
    if (wParam != 0) {
      const std::wstring path = adapter_->RemoveItem(item.get());
      Refresh();
      if (!path.empty()) PageTip(FormatWString(TrText(L"%s,文件解析失败"), path), false, L"确定");
    } else {
      OnItemAnalysed(*item);
      adapter_->RedrawRows();
    }
    return 0;
  }
  if (msg == UM_PART_CLEARED) {
    if (closing_) {
      closeReady = true;
      tw::PostMessage(main_.GetHwnd(), tw::WM_CLOSE, 0, 0);
    }
    JoinClearThread();
    return 0;
  }
  return 0;
}

bool CPMediaPage::PrepareClose() {
  Missions().CancelAll();
  const bool idle = !running_ && Missions().Running() == 0 && !analysis_.Busy();
  tw::PostMessage(main_.GetHwnd(), UM_SHOW_MODAL_MASK, 0, 0);
  tw::KillTimer(main_.GetHwnd(), kMediaPageRedrawTimer);
  closing_ = true;
  if (!idle && !clearThread_.joinable()) clearThread_ = std::thread([this] { ClearListThread(); });
  SaveSettings();
  return idle;
}

void CPMediaPage::ClearListThread() {
  // Waiting analyses are dropped first, so closing waits for one file at most.
  analysis_.Clear();
  while (analysis_.Busy() || Missions().Running() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  tw::PostMessage(main_.GetHwnd(), UM_HIDE_MODAL_MASK, 0, 0);
  tw::PostMessage(main_.GetHwnd(), UM_PART_CLEARED, 0, 0);
}

bool CPMediaPage::CanLeave(int, const std::vector<std::wstring>&) {
  if (!MayClear()) return false;
  if (adapter_->GetCount() > 0 && PageTip(TrText(L"返回首页将清除当前列表文件，请确认是否返回？"), true) != 1)
    return false;
  adapter_->RemoveAll();
  Refresh();
  if (adapter_->GetCount() != 0) return false;
  SaveSettings();
  tw::KillTimer(main_.GetHwnd(), kMediaPageRedrawTimer);
  return true;
}

}  // namespace tw::shell
