#include "app/archive/progress/SDlgJobProgress.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "app/core/process/SystemShutdown.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowUtil.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/dialogs/SDlgTipChina.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/controls/SProgress.h"
#include "platform/ui/paint/Canvas.h"
#include "platform/ui/paint/Scale.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::archive {

namespace {

// How far a progress window steps aside from one already at its place.
constexpr int kCascadeStep = 32;

// The progress windows that are open, so a new one does not cover another.
std::mutex gOpenMutex;
std::set<const SDlgJobProgress*>& OpenProgressWindows() {  // guarded by gOpenMutex
  static std::set<const SDlgJobProgress*> open;
  return open;
}

}  // namespace

SDlgJobProgress::SDlgJobProgress(SDlgTipHType type)
    : SDlgTipH(type, L"", L"", TrText(L"提示"), TrText(L"确认"), TrText(L"取消")) {}

SDlgJobProgress::~SDlgJobProgress() {
  {
    std::lock_guard lock(gOpenMutex);
    OpenProgressWindows().erase(this);
  }
  *alive_ = false;
  if (GetHwnd()) {
    KillTimer(kTimerPoll);
    DestroyWindow();
  }
}

bool SDlgJobProgress::CreateModeless(tw::HWND owner, tw::HWND centreOn) {
  if (!Create(owner, 100)) return false;
  SendMessage(tw::WM_INITDIALOG);
  CenterWindow(centreOn);
  StepAsideFromOthers();
  {
    std::lock_guard lock(gOpenMutex);
    OpenProgressWindows().insert(this);
  }
  ShowWindow(tw::SW_SHOWNORMAL);
  ActivateWindow(GetHwnd());
  ReportElements();
  return true;
}

void SDlgJobProgress::StepAsideFromOthers() {
  std::vector<tw::ui::Point> taken;
  {
    std::lock_guard lock(gOpenMutex);
    // Only windows of this thread: another thread's window moves on its own.
    for (const SDlgJobProgress* other : OpenProgressWindows()) {
      const tw::HWND hwnd = other->GetHwnd();
      if (!hwnd || tw::GetWindowThreadProcessId(hwnd, nullptr) != tw::GetCurrentThreadId() || !other->IsVisible()) continue;
      taken.push_back({other->GetWindowRect().left, other->GetWindowRect().top});
    }
  }
  const int step = tw::ui::ScaleByDpi(kCascadeStep, GetScale());
  tw::ui::Rect r = GetWindowRect();
  for (int tries = 0; tries < 16 && std::find(taken.begin(), taken.end(), tw::ui::Point{r.left, r.top}) != taken.end();
       ++tries) {
    r = r.Offset(step, step);
  }
  MoveWindow(r.left, r.top, r.Width(), r.Height());
  KeepOnScreen();
}

void SDlgJobProgress::AttachExtractJob(FileUnCompressAction* job) { extractJob_ = job; }

void SDlgJobProgress::AttachCompressJob(FileCompressAction* job, bool shutdownWhenDone) {
  compressJob_ = job;
  shutdownWhenDone_ = shutdownWhenDone;
}

JobProgress* SDlgJobProgress::Progress() const {
  if (compressJob_) return &compressJob_->Progress();
  if (extractJob_) return &extractJob_->Progress();
  return nullptr;
}

tw::LRESULT SDlgJobProgress::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  if (msg == tw::WM_TIMER && wParam == kTimerPoll) Poll();
  if (msg == tw::WM_CLOSE) {
    CloseProgress();
    return 0;
  }
  return SDlgTipH::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgJobProgress::Initialise() {
  SDlgTipH::Initialise();
  const std::wstring caption = TrText(GetType() == CompressProgress ? L"压缩进度" : L"解压进度");
  SetTitle(caption);
  if (auto* title = PageChild(L"text_title")) title->SetWindowText(caption);
  if (auto* busy = PageChild(L"file_handleing_layout")) busy->SetVisible(true);
  if (auto* done = PageChild(L"file_handledone_layout")) done->SetVisible(false);
  if (auto* name = PageChild(L"tv_handle_fileName")) name->SetWindowText(L"");
  if (auto* bar = dynamic_cast<tw::ui::SProgress*>(PageChild(L"pg_handle"))) bar->SetValue(0);
  SetTimer(kTimerPoll, kPollMs);
  if (auto* close = PageChild(L"btn_close")) SetFocusElement(close);
}

void SDlgJobProgress::Poll() {
  JobProgress* progress = Progress();
  if (!progress || finished_) return;
  const double percent = progress->Shown();
  const std::wstring file = progress->CurrentFile();
  if (auto* name = PageChild(L"tv_handle_fileName")) {
    name->SetWindowText(
        tw::FormatWide(TrText(GetType() == CompressProgress ? L"正在压缩文件：\"%s\"" : L"当前解压文件：\"%s\""), file));
  }
  if (auto* bar = dynamic_cast<tw::ui::SProgress*>(PageChild(L"pg_handle"))) bar->SetValue(static_cast<int>(percent));
  if (auto* text = PageChild(L"tv_handle_pg")) text->SetWindowText(std::to_wstring(static_cast<int>(percent)) + L"%");
  if (percent >= 100) ShowFinishView();
}

void SDlgJobProgress::ShowFinishView() {
  JobProgress* progress = Progress();
  KillTimer(kTimerPoll);
  finished_ = true;
  auto show = [&](const wchar_t* name, bool visible) {
    if (auto* w = PageChild(name)) w->SetVisible(visible);
  };
  show(L"file_handleing_layout", false);
  show(L"tv_handle_pg", false);
  show(L"file_handledone_layout", true);
  show(L"btn_cancel", false);
  show(L"btn_help", false);
  show(L"btn_ok", false);

  // One failure per archive or source of the job, whatever its messages
  // (the last one kept); items that were left out or renamed are listed but
  // are no failures.
  std::map<int, std::wstring> failed;
  std::map<std::wstring, std::wstring> listed;
  for (const JobError& e : progress->Errors()) {
    if (e.failed) failed[e.item] = TrText(e.text);
    listed[e.path] = TrText(e.text);
  }
  const int count = progress->ArchiveCount();
  const bool compress = GetType() == CompressProgress;
  auto* icon = PageChild(L"ic_dlg_done_state");
  auto* describe = PageChild(L"tv_dlg_done_describe");
  auto* time = PageChild(L"tv_dlg_done_time");
  auto setIcon = [&](const wchar_t* skin) {
    if (icon) icon->SetAttribute(L"skin", skin);
  };
  auto showTime = [&] {
    if (time) {
      time->SetVisible(true);
      time->SetWindowText(NowText());
    }
  };
  std::wstring tip;
  for (const auto& [path, text] : listed) {
    if (!tip.empty()) tip += L"\n";
    tip += JoinLabel(JoinLabel(TrText(L"错误文件："), path) + TrText(L"；错误信息："), text);
  }
  if (!failed.empty() && count == 1) {
    setIcon(L"skin_ic_dlg_fail");
    if (describe) {
      describe->SetAttribute(L"size", L"-2,-1");
      describe->SetAttribute(L"class", L"ft-wryh-12--ct-F73838");
      // Wrapped, so the reason at its end shows; the window's free room
      // below the bar takes the few lines a reason needs. The row beside the
      // logo measures its texts without their width, so the lines' height is
      // set once the width is known.
      describe->SetAttribute(L"multiLines", L"1");
      describe->SetWindowText(JoinLabel(TrText(compress ? L"压缩失败：" : L"解压失败："), failed.begin()->second));
      UpdateLayout();
      const int height = tw::ui::Canvas::MeasureText(describe->GetWindowText(), describe->GetFont(),
                                                     describe->GetScale(), true, describe->GetContentRect().Width())
                             .cy;
      describe->SetAttribute(L"size", L"-2," + std::to_wstring(height) + L"px");
    }
    if (time) time->SetVisible(false);
    show(L"btn_help", true);
  } else {
    setIcon(L"skin_ic_dlg_finish");
    const int failures = static_cast<int>(failed.size());
    std::wstring text;
    if (failures > 0) {
      text = tw::FormatWide(TrText(L"成功%d个文件，失败%d个文件"), std::max(0, count - failures), failures);
    } else if (count == 1) {
      text = TrText(compress ? L"压缩成功" : L"解压完成");
    } else {
      text = tw::FormatWide(TrText(L"成功%d个文件，失败0个文件"), count);
    }
    if (describe) describe->SetWindowText(text);
    showTime();
    show(L"btn_ok", true);
  }
  // Failed and left-out items alike are listed in the tooltip.
  if (describe) describe->SetToolTipText(tip);
  if (icon) icon->SetToolTipText(tip);
  UpdateLayout();
  ReportElements();

  if (shutdownWhenDone_ && compressJob_) {
    // Failures do not stop the shutdown.
    ShutdownComputer();
    compressJob_->RequestRelease();
  }
}

void SDlgJobProgress::SetPaused(bool paused) {
  if (compressJob_) compressJob_->paused = paused;
  if (extractJob_) extractJob_->paused = paused;
}

void SDlgJobProgress::AskStop() {
  if (!HasJob() || asking_) return;
  asking_ = true;
  SetPaused(true);
  std::shared_ptr<bool> alive = alive_;
  SDlgTipChina question(TrText(L"提示"), TrText(L"确定"), TrText(L"取消"));
  question.AddText(
      TrText(GetType() == CompressProgress ? L"你正在进行压缩，确定要终止操作?" : L"你正在进行解压，确定要终止操作?"));
  // Over this window: the main window of a verb's run is hidden or minimised.
  const int answer = question.DoModal(GetHwnd());
  if (!*alive) return;  // the job, and this window with it, went while the question was open
  asking_ = false;
  if (answer == kDlgEndOk) {
    // The stop holds from now on, not only once the main window has deleted
    // the job: the worker must not go on writing when it leaves its pause.
    if (compressJob_) compressJob_->cancelled = true;
    if (extractJob_) extractJob_->cancelled = true;
  }
  SetPaused(false);
  if (answer == kDlgEndOk) ReleaseJob();
}

void SDlgJobProgress::ReleaseJob() {
  if (compressJob_) compressJob_->RequestRelease();
  if (extractJob_) extractJob_->RequestRelease();
}

void SDlgJobProgress::OpenOutputFolderAndRelease() {
  if (extractJob_) {
    extractJob_->OpenOutputFolder();
    extractJob_->RequestRelease();
  } else if (compressJob_) {
    compressJob_->OpenOutputFolder();
    compressJob_->RequestRelease();
  }
}

void SDlgJobProgress::CloseProgress() {
  if (!finished_) {
    AskStop();
  } else {
    ReleaseJob();
  }
}

void SDlgJobProgress::OpenContactAndRelease() {
  if (openContactPage) openContactPage();
  ReleaseJob();
}

void SDlgJobProgress::OnEvent(tw::ui::EventArgs& evt) {
  struct Button {
    const wchar_t* name;
    void (SDlgJobProgress::*action)();
  };
  static const Button kButtons[] = {
      {L"btn_close", &SDlgJobProgress::CloseProgress},
      {L"btn_ok", &SDlgJobProgress::OpenOutputFolderAndRelease},
      {L"btn_cancel", &SDlgJobProgress::AskStop},
      {L"btn_help", &SDlgJobProgress::OpenContactAndRelease},
  };
  if (evt.id == tw::ui::kEvtCmd) {
    for (const Button& button : kButtons) {
      if (evt.senderName != button.name) continue;
      evt.handled = true;
      (this->*button.action)();
      return;
    }
  }
  SDlgTipH::OnEvent(evt);
}

}  // namespace tw::archive
