#pragma once
// A target of the file loading: a module page, or an archive dialog.
// LoadFiles runs on the loading dialog's worker thread; it touches only the
// target's own list and the three fields below, and reports through posts.
//
// Every LoadFiles: empties rejectedFiles; for each path while cancelLoading
// is 0 adds it or appends its display name to rejectedFiles and sets
// processedCount; at the end posts UM_FILES_LOADED to the main window with
// wParam a new copy of rejectedFiles (the receiver frees it) and lParam its
// ModuleIndex, or -1 when its list is empty (RunLoadFiles does these steps
// around a per-path test).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace tw::ui {

// The archive dialogs as loading targets; module pages are their module numbers.
inline constexpr int kCompressDialogTarget = 10;
inline constexpr int kExtractDialogTarget = 11;

class ILoadingFilePart {
 public:
  virtual ~ILoadingFilePart() = default;
  virtual void LoadFiles(std::vector<std::wstring> files) = 0;
  // The loading dialog opens and closes for this target (UI thread): a run
  // whose last file ends meanwhile waits for the files still to be listed.
  virtual void LoadingStarted() {}
  virtual void LoadingEnded() {}

  std::atomic<std::int32_t> processedCount{0};
  std::vector<std::wstring> rejectedFiles;
  std::atomic<std::int32_t> cancelLoading{0};
};

// The display name of a rejected input: the last path component.
std::wstring LoadingDisplayName(const std::wstring& path);
// A rejected input's line in the skipped-files list: its display name, and
// the reason after it in brackets when there is one.
std::wstring RejectedFileLine(const std::wstring& path, const std::wstring& reason);

// The common steps of LoadFiles. `add` answers whether the path was taken;
// `itemCount` the number of list items afterwards. Posts to `notify` (the
// main window; null posts nothing) and returns the lParam.
std::intptr_t RunLoadFiles(ILoadingFilePart& target, const std::vector<std::wstring>& files, int module,
                           const std::function<bool(const std::wstring&)>& add,
                           const std::function<int()>& itemCount, tw::HWND notify);
// The same, where `add` may say why it refused a path (left empty when the
// refusal needs no word, as for a listed file); the reason follows the
// file's name in the skipped-files list.
std::intptr_t RunLoadFilesWithReasons(ILoadingFilePart& target, const std::vector<std::wstring>& files, int module,
                                      const std::function<bool(const std::wstring&, std::wstring& reason)>& add,
                                      const std::function<int()>& itemCount, tw::HWND notify);

}  // namespace tw::ui
