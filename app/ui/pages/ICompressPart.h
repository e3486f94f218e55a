#pragma once
// What the main window asks of a module page. A page is the handler of its
// part element in the main window and a file-loading target. The pages come
// from their own modules through the page factory; the main window offers
// on its home view only the modules whose page is registered.
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/pages/ILoadingFilePart.h"
#include "app/ui/parts/ISCtrlPartHandler.h"

namespace tw::ui {

// 1 image, 2 video, 3 audio, 4 PDF, 5 GIF, 6 PowerPoint, 7 Word, 8 Excel.
inline constexpr int kFirstModule = 1;
inline constexpr int kLastModule = 8;

class ICompressPart : public ISCtrlPartHandler, public ILoadingFilePart {
 public:
  ~ICompressPart() override = default;
  // The page redraws its output-folder text (with the "TollwickZip"
  // subfolder when `withSubfolder`).
  virtual void OnOutputSubfolderChanged(bool withSubfolder) = 0;
  // The number of list items after adding; below 1 makes a switch fail.
  virtual int AddFiles(const std::vector<std::wstring>& files) = 0;
  // Right after a successful switch; false: "初始化模块失败".
  virtual bool OnShow(int module, std::intptr_t argument) = 0;
  // True when the window may be destroyed at once; false when the page stops
  // in the background, then sets closeReady and posts WM_CLOSE.
  virtual bool PrepareClose() = 0;
  // May ask the user; false keeps the page.
  virtual bool CanLeave(int module, const std::vector<std::wstring>& files) = 0;
  virtual void Refresh() = 0;

  bool IsCloseReady() const { return closeReady; }
  bool closeReady = false;
};

}  // namespace tw::ui
