#pragma once
// The tray icon element ("shellnotifyicon"): draws nothing in its window; it
// puts the program's icon into the desktop's tray once the main window
// attaches it, keeps the menu's first entry in step with the main window
// ("隐藏主窗口" while visible, else "打开主界面", then "退出程序"), sends the
// chosen command to the main window as WM_COMMAND, and can cycle through its
// icons as an animation. Without a tray host it does nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/tray/ITrayHost.h"
#include "platform/ui/host/SHostWnd.h"
#include "platform/ui/SWindow.h"

namespace tw::ui {
class ObjectFactory;
}

namespace tw::shell {

class SShellNotifyIcon : public tw::ui::SWindow {
 public:
  SShellNotifyIcon();
  ~SShellNotifyIcon() override;

  // The factory of tray hosts (the desktop's by default); tests replace it.
  static void SetTrayHostFactory(TrayHostFactory factory);

  // Adds the icon; its commands go to `mainWindow`. False without a tray host.
  bool Attach(tw::HWND mainWindow, bool mainWindowVisible);
  // Asked before a menu command goes on: false (a modal dialog is open)
  // drops it.
  void SetMayAct(std::function<bool()> mayAct) { mayAct_ = std::move(mayAct); }
  bool HasTray() const { return host_ != nullptr; }
  // Rebuilds the menu for the main window's visibility.
  void UpdateMenu(bool mainWindowVisible);
  void StartAnimation();
  void StopAnimation();
  bool IsAnimating() const { return animating_; }
  int IconCount() const { return static_cast<int>(icons_.size()); }
  // The icon file shown now.
  const std::string& ShownIcon() const { return shown_; }

 protected:
  tw::ui::AttrResult OnAttribute(std::wstring_view name, std::wstring_view value) override;
  void OnPaint(tw::ui::Canvas&) override {}
  void OnTimer(tw::UINT_PTR id) override;

 private:
  void ShowIcon(int index);

  std::vector<std::string> icons_;  // icon files
  std::wstring tip_;
  std::wstring menuRes_;
  int defaultIcon_ = 0;
  int frame_ = 0;
  int startFrame_ = 1;
  int duration_ = 200;
  bool animating_ = false;
  std::string shown_;
  tw::HWND mainWindow_ = nullptr;
  std::function<bool()> mayAct_;
  std::unique_ptr<ITrayHost> host_;
};

// Registers "shellnotifyicon" with the toolkit's object factory.

void RegisterTrayIconClass(tw::ui::ObjectFactory& factory);

}  // namespace tw::shell
