#pragma once
// What the registry of open dialogs needs of a modal dialog.
#include "platform/win/WinTypes.h"

namespace tw::ui {

// End codes every modal dialog of the program shares.
inline constexpr int kDlgEndOk = 1;
inline constexpr int kDlgEndCancel = 2;
inline constexpr int kDlgEndClose = 8;
inline constexpr int kDlgEndRecalled = 100;

class IDlgRecall {
 public:
  virtual ~IDlgRecall() = default;
  // Ends the dialog with kDlgEndRecalled and returns that code.
  virtual int Close() = 0;
  virtual tw::HWND GetHwnd() const = 0;
};

}  // namespace tw::ui
