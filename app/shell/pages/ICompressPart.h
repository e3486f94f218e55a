#pragma once
// What the main window asks of a module page. The pages come from their own
// modules through the page factory; the main window offers on its home view
// only the modules whose page is registered.
#include <cstdint>
#include <string>
#include <vector>

// 1 image, 2 video, 3 audio, 4 PDF, 5 GIF, 6 PowerPoint, 7 Word, 8 Excel.
inline constexpr int kFirstModule = 1;
inline constexpr int kLastModule = 8;

class ICompressPart {
 public:
  virtual ~ICompressPart() = default;
  // May ask the user; false keeps the page.
  virtual bool CanLeave(int module, const std::vector<std::wstring>& files) = 0;
  // The number of list items after adding.
  virtual int AddFiles(const std::vector<std::wstring>& files) = 0;
  // True when the page is ready to be shown.
  virtual bool OnShow(int module, std::intptr_t argument) = 0;
  // True when the window may be destroyed at once; false when the page stops
  // in the background and posts WM_CLOSE to the main window later.
  virtual bool PrepareClose() = 0;
  virtual bool IsCloseReady() const = 0;
  virtual void OnOutputSubfolderChanged(bool on) = 0;
  virtual void Refresh() = 0;
};
