#pragma once
// A host run modally: DoModal shows the dialog over its owner, disables the
// owner, and runs a nested loop until EndDialog; the window is destroyed
// before DoModal returns. The command events of ids 1 (OK), 2 (Cancel) and
// 8 (close) end the dialog with their id unless a handler took them.
// Loops nest: a dialog ended while a dialog it opened still runs returns
// once that inner loop has ended. The dialog object outlives its window, so
// a caller reads its fields after the run. Deleting the dialog while its
// loop runs ends the loop with -1, and DoModal then returns without touching
// the object again.
#include <functional>
#include <optional>

#include "platform/ui/host/SHostWnd.h"
#include "platform/win/ModalLoop.h"

namespace tw::ui {

class SHostDialog : public SHostWnd {
 public:
  using SHostWnd::SHostWnd;
  ~SHostDialog() override;

  // The end code, or -1 when a quit ended the loop (or the window could not
  // be made).
  virtual int DoModal(HWND owner = nullptr);
  virtual void EndDialog(int code);
  bool IsInModalLoop() const { return loop_ != nullptr; }

  void OnEvent(EventArgs& evt) override;

  // Tests answer dialogs that code deep inside opens: the hook sees each
  // dialog once it is initialised and, by giving a code, ends it at once.
  using ModalHook = std::function<std::optional<int>(SHostDialog&)>;
  static void SetModalHook(ModalHook hook);

 protected:
  // WM_CLOSE ends the dialog with 2.
  void OnClose() override { EndDialog(2); }

 private:
  tw::ModalLoop* loop_ = nullptr;
  // Set by the destructor while DoModal runs: a flag on DoModal's frame.
  bool* deleted_ = nullptr;
  bool ended_ = false;
  int endCode_ = 0;
};

}  // namespace tw::ui
