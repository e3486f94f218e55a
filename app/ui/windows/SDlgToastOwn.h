#pragma once
// The one toast of the process ("LAYOUT:dlg_toast_own"): a short white text
// with an optional icon, centred over the newest dialog (else the main
// window) for one second. A new Show during a display replaces the text at
// once and restarts the second. Callers pass translated texts; UI thread
// only (workers post to a window of the UI thread first).
#include <string>
#include <vector>

#include "app/ui/windows/SDlgToastBase.h"

namespace tw::ui {

class SDlgToastOwn : public SDlgToastBase {
 public:
  SDlgToastOwn();
  ~SDlgToastOwn() override;

  // The process's toast, made (with a hidden window without owner) on first
  // use; the start-up makes it before the main window.
  static SDlgToastOwn& Instance();
  // Destroys the process's toast; the start-up calls it after the loop.
  static void DestroyInstance();

  void Show(const std::wstring& text, const std::wstring& iconSkin = L"");
  const std::vector<std::wstring>& GetLines() const { return lines_; }

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;
  // Icon and lines into the window, sized to them, centred on the parent.
  void Rebuild();

 private:
  std::wstring iconSkin_;
  std::vector<std::wstring> lines_;
  std::vector<int> textElements_;  // handles
};

}  // namespace tw::ui
