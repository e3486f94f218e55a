#pragma once
// What the audio business object and task center need of the audio page:
// its windows, its list and the few controls they change. The page
// implements it; tests use a fake. Every call comes on the UI thread.
#include <string>

#include "platform/win/WinTypes.h"

namespace tw::modules::audiovideo {

struct CaConvertParams;

class ICaPageView {
 public:
  virtual ~ICaPageView() = default;
  // The main window hosting the page: tasks post their messages to it, file
  // lists go to it with UM_OPEN_FILES; owner of pickers.
  virtual tw::HWND MainWindow() = 0;
  // The list's observers are told that rows changed.
  virtual void NotifyRowsChanged() = 0;
  // Selects a row of the list without selection events (-1: none).
  virtual void SelectRow(int row) = 0;
  // Empty list: the drop hint shown and the settings column disabled;
  // otherwise the opposite. Both redrawn at once.
  virtual void ShowEmptyList(bool empty) = 0;
  virtual void SetStartButtonText(const std::wstring& text) = 0;
  virtual void SetOutputPathText(const std::wstring& text) = 0;
  virtual std::wstring GetOutputPathText() = 0;
  // The list re-bound (selection kept, row 0 when none) and the settings
  // panel's combos set from the working values.
  virtual void RefreshSettingsView(const CaConvertParams& working) = 0;
  // ICompressPart's close-ready flag, set before the page closes the window again.
  virtual void SetCloseReady() = 0;
};

}  // namespace tw::modules::audiovideo
