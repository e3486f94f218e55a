#pragma once
// The file and folder pickers of the pages, the archive dialogs and the main
// window, over the toolkit's chooser (IFilePicker). While a picker is open it
// is listed with the registry of open dialogs, so owner windows stay
// disabled. Patterns match without case ("*.JPG" is a JPEG). A picker opens
// in the folder it is given, else where the last choice was made, else in
// the home folder: always in a real folder, where a typed path works.
#include <string>
#include <vector>

#include "app/ui/windows/IDlgRecall.h"
#include "platform/ui/host/IFilePicker.h"

namespace tw::ui {

class CDlgFileSel : public IDlgRecall {
 public:
  static constexpr int kCancelled = 100;
  static constexpr int kChosen = 101;
  static constexpr int kNothing = 102;

  // The folder of the last choice made in this run of the program.
  static std::wstring LastFolder();
  // An empty pattern list is ignored.
  void AddFilter(const std::wstring& name, const std::wstring& patterns);
  void SetFolder(const std::wstring& path) { startFolder_ = path; }
  void SetFolderMode(bool folders) { folders_ = folders; }
  void SetMultiple(bool multiple) { multiple_ = multiple; }
  // 101 with results, 100 when cancelled or closed from outside.
  int Show(tw::HWND owner);
  const std::vector<std::wstring>& Results() const { return results_; }

  // IDlgRecall: the picker has no window of its own.
  int Close() override;
  tw::HWND GetHwnd() const override { return nullptr; }

 private:
  std::vector<tw::ui::FileFilter> filters_;
  std::wstring startFolder_;
  bool folders_ = false;
  bool multiple_ = true;
  bool open_ = false;
  bool closed_ = false;
  std::vector<std::wstring> results_;
};

// A chosen folder without its trailing separators; the root stays "/".
std::wstring TrimFolderPath(std::wstring path);

// The pages' add buttons. Without filters: one filter "All File Suport(*.*)".
// False when the user cancelled (nothing appended).
bool PickFiles(std::vector<std::wstring>& out, tw::HWND owner, const std::vector<tw::ui::FileFilter>& filters = {});
bool PickFolders(std::vector<std::wstring>& out, tw::HWND owner);
// The main window's add buttons: one filter "All Files" of the patterns
// (lower case, each followed by ";"); no patterns: every file.
bool PickFilesByPatterns(const std::vector<std::wstring>& patterns, tw::HWND owner, std::vector<std::wstring>& out);

// After adding files to a page: "列表中已存在该文件" when one requested file
// was already listed, else the filtered count when some were not added.
void ShowFilteredFilesTip(int added, int requested);

}  // namespace tw::ui
