/*
 * Lets the main window put an icon and a small menu into the desktop's tray. Layout attributes
 * fill the element's state first; Attach then asks a process-wide, replaceable factory for an
 * ITrayHost and pushes the default icon, the tip and the menu into it. A chosen menu entry is
 * posted to the main window as WM_COMMAND, unless the may-act check refuses it. The animation runs
 * on an element timer of the hosting window that steps frame_ through icons_ from startFrame_, and
 * StopAnimation brings back the default icon.
 */
#include "app/shell/tray/SShellNotifyIcon.h"

#include <mutex>

#include "app/core/ui/WindowMessages.h"
#include "platform/ui/layout/ObjectFactory.h"
#include "platform/ui/host/UiApp.h"
#include "platform/ui/layout/ValueParse.h"
#include "platform/win/Messages.h"

using namespace tw::core;

namespace tw::shell {

namespace {

// The one timer id this element sets; OnTimer hands any other id to SWindow.
constexpr tw::UINT_PTR kAnimationTimer = 8;

// Factory() is read and replaced only while holding this mutex.
std::mutex gFactoryMutex;
TrayHostFactory& Factory() {
  // Function-local static, so the desktop tray is the factory until someone replaces it.
  static TrayHostFactory factory = OpenDesktopTray;
  return factory;
}

// "ICON_LOGO:16" -> the icon's file; empty when it cannot be found.
std::string IconFile(std::wstring_view entry) {
  // Without a running UiApp there are no resources to look the icon up in.
  auto* app = tw::ui::UiApp::Current();
  if (!app) return {};
  std::wstring_view name = entry;
  int size = 16;
  if (const auto colon = entry.find(L':'); colon != std::wstring_view::npos) {
    name = entry.substr(0, colon);
    // The size stays 16 when there is no colon or the suffix is not a number: "ICON_APP:32" gives
    // ICON_APP at 32, while "ICON_APP:x" gives ICON_APP at 16.
    if (auto n = tw::ui::ParseInt(entry.substr(colon + 1))) size = *n;
  }
  return app->Resources().IconFilePath(name, size).value_or(std::string());
}

}  // namespace

// Hidden from the start; the element paints nothing and exists only for its tray icon.
SShellNotifyIcon::SShellNotifyIcon() { SetAttribute(L"show", L"0"); }

// Stopping the animation here kills the element timer before the element goes away.
SShellNotifyIcon::~SShellNotifyIcon() { StopAnimation(); }

void SShellNotifyIcon::SetTrayHostFactory(TrayHostFactory factory) {
  std::lock_guard lock(gFactoryMutex);
  // A null factory puts OpenDesktopTray back instead of leaving an empty function.
  Factory() = factory ? std::move(factory) : TrayHostFactory(OpenDesktopTray);
}

tw::ui::AttrResult SShellNotifyIcon::OnAttribute(std::wstring_view name, std::wstring_view value) {
  using tw::ui::AttrResult;
  if (tw::ui::IEquals(name, L"ico")) {
    icons_.clear();
    std::size_t start = 0;
    // Splits on ';' and skips empty pieces, so "A:16;;B:32" looks up A and B. Files that cannot be
    // found are dropped, so icon indices count only the files that were found.
    while (start <= value.size()) {
      const std::size_t semi = value.find(L';', start);
      // When no ';' is left, substr with npos takes the rest of the value, which makes the last
      // piece count too.
      const std::wstring_view entry = value.substr(start, semi == std::wstring_view::npos ? semi : semi - start);
      if (!entry.empty()) {
        std::string file = IconFile(entry);
        if (!file.empty()) icons_.push_back(std::move(file));
      }
      if (semi == std::wstring_view::npos) break;
      start = semi + 1;
    }
    return AttrResult::Ok;
  }
  if (tw::ui::IEquals(name, L"tip")) {
    tip_ = value;
    // Before Attach there is no host yet, and Attach sends the stored tip itself.
    if (host_) host_->SetTip(tip_);
    return AttrResult::Ok;
  }
  if (tw::ui::IEquals(name, L"menu")) {
    menuRes_ = value;
    return AttrResult::Ok;
  }
  // A value that is not a number is refused and leaves the field as it was.
  auto integer = [&](int& field) {
    auto n = tw::ui::ParseInt(value);
    if (!n) return AttrResult::Refused;
    field = *n;
    return AttrResult::Ok;
  };
  if (tw::ui::IEquals(name, L"deficoidx")) return integer(defaultIcon_);
  if (tw::ui::IEquals(name, L"startframe")) return integer(startFrame_);
  if (tw::ui::IEquals(name, L"duration")) return integer(duration_);
  return SWindow::OnAttribute(name, value);
}

bool SShellNotifyIcon::Attach(tw::HWND mainWindow, bool mainWindowVisible) {
  mainWindow_ = mainWindow;
  // The factory is copied under the lock and called outside it, so creating the host does not hold
  // the mutex.
  TrayHostFactory factory;
  {
    std::lock_guard lock(gFactoryMutex);
    factory = Factory();
  }
  host_ = factory([this](int id) {
    if (mayAct_ && !mayAct_()) return;
    // Posted rather than sent, so the command runs later in the main window's message loop; the
    // item id becomes wParam.
    if (mainWindow_) tw::PostMessage(mainWindow_, tw::WM_COMMAND, static_cast<tw::WPARAM>(id), 0);
  });
  // With no host, host_ stays null and every other method that needs it returns early.
  if (!host_) return false;
  if (icons_.empty()) icons_.push_back(IconFile(L"ICON_LOGO:16"));
  // An out-of-range deficoidx falls back to the first icon.
  if (defaultIcon_ < 0 || defaultIcon_ >= IconCount()) defaultIcon_ = 0;
  ShowIcon(defaultIcon_);
  host_->SetTip(tip_);
  UpdateMenu(mainWindowVisible);
  return true;
}

void SShellNotifyIcon::UpdateMenu(bool mainWindowVisible) {
  if (!host_) return;
  auto* app = tw::ui::UiApp::Current();
  auto tr = [&](const wchar_t* text) { return app ? app->Tr(text) : std::wstring(text); };
  std::vector<TrayMenuItem> items;
  if (mainWindowVisible) {
    items.push_back({kCmdHideMainWindow, tr(L"隐藏主窗口")});
  } else {
    items.push_back({kCmdToggleMainWindow, tr(L"打开主界面")});
  }
  items.push_back({kCmdQuitProgram, tr(L"退出程序")});
  host_->SetMenu(items);
}

void SShellNotifyIcon::ShowIcon(int index) {
  // Out-of-range indices are ignored, so a missing frame keeps the current icon.
  if (!host_ || index < 0 || index >= IconCount()) return;
  shown_ = icons_[static_cast<std::size_t>(index)];
  host_->SetIcon(shown_);
}

void SShellNotifyIcon::StartAnimation() {
  // With only the resting icon and the first frame there is nothing to cycle.
  if (!host_ || IconCount() == startFrame_ + 1 || startFrame_ >= IconCount()) return;
  // The cycle starts at startFrame_, so with the default 1 the resting icon 0 is left out.
  frame_ = startFrame_;
  // duration_ is the number of milliseconds each frame is shown.
  if (auto* host = GetHost()) host->SetElementTimer(this, kAnimationTimer, static_cast<tw::UINT>(duration_));
  animating_ = true;
}

void SShellNotifyIcon::StopAnimation() {
  frame_ = 0;
  if (animating_) {
    if (auto* host = GetHost()) host->KillElementTimer(this, kAnimationTimer);
    animating_ = false;
  }
  // The default icon is shown again even when no animation was running.
  ShowIcon(defaultIcon_);
}

void SShellNotifyIcon::OnTimer(tw::UINT_PTR id) {
  if (id != kAnimationTimer) return SWindow::OnTimer(id);
  // Wraps back to startFrame_: with 4 icons and startFrame_ 1 the frames go 1, 2, 3, 1, 2, 3.
  if (frame_ >= IconCount()) frame_ = startFrame_;
  ShowIcon(frame_++);
}

void RegisterTrayIconClass(tw::ui::ObjectFactory& factory) {
  factory.RegisterWindow<SShellNotifyIcon>(L"shellnotifyicon", L"window");
}

}  // namespace tw::shell
