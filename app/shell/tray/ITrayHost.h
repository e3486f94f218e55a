#pragma once
// The desktop's notification area as the tray element uses it. The real one
// is a StatusNotifierItem (libayatana-appindicator3); tests install fakes.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tw::shell {

struct TrayMenuItem {
  int id = 0;
  std::wstring text;
};

class ITrayHost {
 public:
  virtual ~ITrayHost() = default;
  // An icon file (PNG).
  virtual void SetIcon(const std::string& pngPath) = 0;
  virtual void SetTip(const std::wstring& tip) = 0;
  // Replaces the menu; a chosen entry calls the command handler with its id.
  virtual void SetMenu(const std::vector<TrayMenuItem>& items) = 0;
};

using TrayCommandHandler = std::function<void(int id)>;
// Null when the desktop has no tray host.
using TrayHostFactory = std::function<std::unique_ptr<ITrayHost>(TrayCommandHandler)>;

// The desktop's tray: null (with one debug line) when no tray host owns the
// session bus's StatusNotifierWatcher name, or there is no session bus.
std::unique_ptr<ITrayHost> OpenDesktopTray(TrayCommandHandler onCommand);

}  // namespace tw::shell
