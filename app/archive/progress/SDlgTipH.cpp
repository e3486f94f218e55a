#include "app/archive/progress/SDlgTipH.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/FileUnCompressAction.h"
#include "app/core/process/SystemShutdown.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowUtil.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/dialogs/SDlgTipChina.h"
#include "app/ui/windows/ElementReport.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/controls/SProgress.h"
#include "platform/ui/controls/STabCtrl.h"
#include "platform/ui/paint/Scale.h"
#include "platform/win/Messages.h"

namespace {

struct FaceSize {
  int width, height;
};

// The window's size at 100 percent for each face.
FaceSize SizeOf(SDlgTipHType type) {
  return type == ExtractProgress || type == CompressProgress ? FaceSize{518, 309} : FaceSize{518, 269};
}

std::wstring NowText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  wchar_t text[64];
  std::wcsftime(text, sizeof text / sizeof text[0], L"%Y/%m/%d %H:%M:%S", &local);
  return text;
}

constexpr int kWideLine = 300;
// How far a progress window steps aside from one already at its place.
constexpr int kCascadeStep = 32;

// The progress windows that are open, so a new one does not cover another.
std::mutex gOpenMutex;
std::set<const SDlgTipH*>& OpenProgressWindows() {  // guarded by gOpenMutex
  static std::set<const SDlgTipH*> open;
  return open;
}

// A label and its value. Packs cannot end a text with a blank, so a label
// that ends with an ASCII colon gets one here.
std::wstring JoinLabel(const std::wstring& label, const std::wstring& value) {
  return !label.empty() && label.back() == L':' ? label + L" " + value : label + value;
}

}  // namespace

SDlgTipH::SDlgTipH(SDlgTipHType type, std::wstring line1, std::wstring line2, std::wstring title, std::wstring okText,
                   std::wstring cancelText)
    : SDlgBase(L"LAYOUT:XML_TIPBOXH"),
      type_(type),
      lines_{std::move(line1), std::move(line2)},
      title_(std::move(title)),
      okText_(std::move(okText)),
      cancelText_(std::move(cancelText)) {}

SDlgTipH::~SDlgTipH() {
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

bool SDlgTipH::CreateModeless(tw::HWND owner, tw::HWND centreOn) {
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

void SDlgTipH::StepAsideFromOthers() {
  std::vector<tw::ui::Point> taken;
  {
    std::lock_guard lock(gOpenMutex);
    // Only windows of this thread: another thread's window moves on its own.
    for (const SDlgTipH* other : OpenProgressWindows()) {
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

void SDlgTipH::AttachExtractJob(FileUnCompressAction* job) { extractJob_ = job; }

void SDlgTipH::AttachCompressJob(FileCompressAction* job, bool shutdownWhenDone) {
  compressJob_ = job;
  shutdownWhenDone_ = shutdownWhenDone;
}

JobProgress* SDlgTipH::Progress() const {
  if (compressJob_) return &compressJob_->Progress();
  if (extractJob_) return &extractJob_->Progress();
  return nullptr;
}

tw::ui::SWindow* SDlgTipH::PageChild(std::wstring_view name) const {
  return page_ ? page_->FindChildByName(name) : nullptr;
}

tw::LRESULT SDlgTipH::ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) {
  switch (msg) {
    case tw::WM_CREATE: {
      // The face's size at the window's scale, once: a later scale change
      // keeps it in proportion.
      const FaceSize face = SizeOf(type_);
      Resize({tw::ui::ScaleByDpi(face.width, GetScale()), tw::ui::ScaleByDpi(face.height, GetScale())});
      return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
    }
    case tw::WM_INITDIALOG: {
      // The base takes the monitor's scale first, so that a text measured
      // below is measured at the scale it is shown at.
      const tw::LRESULT r = SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
      Initialise();
      return r;
    }
    case tw::WM_TIMER:
      if (wParam == kTimerPoll && IsProgressType()) Poll();
      break;
    case tw::WM_CLOSE:
      if (IsProgressType()) {
        CloseProgress();
      } else {
        EndDialog(kDlgEndClose);
      }
      return 0;
    default:
      break;
  }
  return SDlgBase::ProcessWindowMessage(msg, wParam, lParam);
}

void SDlgTipH::Initialise() {
  if (auto* tab = dynamic_cast<tw::ui::STabCtrl*>(FindChildByName(L"tab_page"))) {
    tab->SetCurSel(type_);
    page_ = tab->GetPage(type_);
  }
  if (auto* ok = PageChild(L"btn_ok"); ok && okText_ != TrText(L"确认")) ok->SetWindowText(okText_);
  if (auto* cancel = PageChild(L"btn_cancel"); cancel && cancelText_ != TrText(L"取消")) {
    cancel->SetWindowText(cancelText_);
  }
  if (auto* time = PageChild(L"end_time")) time->SetWindowText(NowText());
  if (auto* title = PageChild(L"text_title"); title && !IsProgressType()) title->SetWindowText(title_);
  if (auto* first = PageChild(L"text_tipText1"); first && !lines_[0].empty()) {
    first->SetWindowText(lines_[0]);
    const int width = first->GetDesiredSize(-1, -1).cx;
    if (width > first->ScalePx(kWideLine)) {
      const tw::ui::Rect r = GetWindowRect();
      MoveWindow(r.left, r.top, width + first->ScalePx(40), first->ScalePx(182));
    }
  }
  if (auto* second = PageChild(L"text_tipText2"); second && !lines_[1].empty()) second->SetWindowText(lines_[1]);
  if (IsProgressType()) {
    const std::wstring caption = TrText(type_ == CompressProgress ? L"压缩进度" : L"解压进度");
    SetTitle(caption);
    if (auto* title = PageChild(L"text_title")) title->SetWindowText(caption);
    if (auto* busy = PageChild(L"file_handleing_layout")) busy->SetVisible(true);
    if (auto* done = PageChild(L"file_handledone_layout")) done->SetVisible(false);
    if (auto* name = PageChild(L"tv_handle_fileName")) name->SetWindowText(L"");
    if (auto* bar = dynamic_cast<tw::ui::SProgress*>(PageChild(L"pg_handle"))) bar->SetValue(0);
    SetTimer(kTimerPoll, kPollMs);
    if (auto* close = PageChild(L"btn_close")) SetFocusElement(close);
  } else {
    SetTitle(title_);
  }
  UpdateLayout();
  ForceForeground(GetHwnd());
}

void SDlgTipH::Poll() {
  JobProgress* progress = Progress();
  if (!progress || finished_) return;
  const double percent = progress->Shown();
  const std::wstring file = progress->CurrentFile();
  if (auto* name = PageChild(L"tv_handle_fileName")) {
    name->SetWindowText(
        tw::FormatWide(TrText(type_ == CompressProgress ? L"正在压缩文件：\"%s\"" : L"当前解压文件：\"%s\""), file));
  }
  if (auto* bar = dynamic_cast<tw::ui::SProgress*>(PageChild(L"pg_handle"))) bar->SetValue(static_cast<int>(percent));
  if (auto* text = PageChild(L"tv_handle_pg")) text->SetWindowText(std::to_wstring(static_cast<int>(percent)) + L"%");
  if (percent >= 100) ShowFinishView();
}

void SDlgTipH::ShowFinishView() {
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
  const bool compress = type_ == CompressProgress;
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
      // One line, ended by "..." where it is long: the whole message is in
      // the tooltip, and a wrapped line could outgrow the fixed window.
      describe->SetAttribute(L"dotted", L"1");
      describe->SetWindowText(JoinLabel(TrText(compress ? L"压缩失败：" : L"解压失败："), failed.begin()->second));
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

void SDlgTipH::SetPaused(bool paused) {
  if (compressJob_) compressJob_->paused = paused;
  if (extractJob_) extractJob_->paused = paused;
}

void SDlgTipH::AskStop() {
  if (!HasJob() || asking_) return;
  asking_ = true;
  SetPaused(true);
  std::shared_ptr<bool> alive = alive_;
  SDlgTipChina question(TrText(L"提示"), TrText(L"确定"), TrText(L"取消"));
  question.AddText(
      TrText(type_ == CompressProgress ? L"你正在进行压缩，确定要终止操作?" : L"你正在进行解压，确定要终止操作?"));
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

void SDlgTipH::ReleaseJob() {
  if (compressJob_) compressJob_->RequestRelease();
  if (extractJob_) extractJob_->RequestRelease();
}

void SDlgTipH::OpenOutputFolderAndRelease() {
  if (extractJob_) {
    extractJob_->OpenOutputFolder();
    extractJob_->RequestRelease();
  } else if (compressJob_) {
    compressJob_->OpenOutputFolder();
    compressJob_->RequestRelease();
  }
}

void SDlgTipH::CloseProgress() {
  if (!finished_) {
    AskStop();
  } else {
    ReleaseJob();
  }
}

void SDlgTipH::OpenContactAndRelease() {
  if (openContactPage) openContactPage();
  ReleaseJob();
}

void SDlgTipH::OnEvent(tw::ui::EventArgs& evt) {
  // A result box ends with the button's code; a progress window acts.
  struct Button {
    const wchar_t* name;
    int code;
    void (SDlgTipH::*action)();
  };
  static const Button kButtons[] = {
      {L"btn_close", kDlgEndClose, &SDlgTipH::CloseProgress},
      {L"btn_ok", kDlgEndOk, &SDlgTipH::OpenOutputFolderAndRelease},
      {L"btn_cancel", kDlgEndCancel, &SDlgTipH::AskStop},
      {L"btn_help", 9, &SDlgTipH::OpenContactAndRelease},
  };
  if (evt.id == tw::ui::kEvtCmd) {
    for (const Button& button : kButtons) {
      if (evt.senderName != button.name) continue;
      evt.handled = true;
      if (IsProgressType()) {
        (this->*button.action)();
      } else {
        EndDialog(button.code);
      }
      return;
    }
  }
  SDlgBase::OnEvent(evt);
}

void SDlgTipH::ReportElements() const {
  // End-to-end tests find the buttons by these lines.
  if (ElementReportWanted() && page_) ::ReportElements(*page_, L"tiph.");
}
