#pragma once
// What the image business object asks of the page's view: the main window,
// the list redraw, the start button, the drop hint and settings panel, and
// the output-folder field. Everything runs on the UI thread.
#include <string>

#include "platform/win/WinTypes.h"

namespace tw::modules::imagegif {

class IImagePageView {
 public:
  virtual ~IImagePageView() = default;
  // Owner of the dialogs and the task pool's notify window.
  virtual tw::HWND MainWindow() const = 0;
  // The rows are drawn again from the list.
  virtual void NotifyListChanged() = 0;
  // NotifyListChanged, then `row` selected without a selection event (-1 none).
  virtual void RefreshList(int row) = 0;
  virtual void SetStartButtonText(const std::wstring& text) = 0;
  // The drop hint shows and the settings panel is disabled while the list is empty.
  virtual void ShowListState(bool hasRows) = 0;
  virtual void SetOutputFolderText(const std::wstring& text) = 0;
  virtual std::wstring GetOutputFolderText() = 0;
  // The page may be closed now (its close-ready flag).
  virtual void SetCloseReady() = 0;
};

}  // namespace tw::modules::imagegif
