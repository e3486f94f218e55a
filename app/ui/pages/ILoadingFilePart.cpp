/*
 * Shared file-loading steps for every loading target. The two naming helpers build a rejected
 * file's line, and RunLoadFilesWithReasons walks the paths, fills the target's counters and
 * rejected list, then hands a copy of that list to the main window. RunLoadFiles wraps a plain
 * yes-or-no test so that it fits the reasoned form.
 */
#include "app/ui/pages/ILoadingFilePart.h"

#include <memory>

#include "app/core/ui/WindowMessages.h"
#include "platform/win/Messages.h"

using namespace tw::core;

namespace tw::ui {

std::wstring LoadingDisplayName(const std::wstring& path) {
  std::wstring name = path;
  while (name.size() > 1 && name.back() == L'/') name.pop_back();
  const auto slash = name.rfind(L'/');
  return slash == std::wstring::npos ? name : name.substr(slash + 1);
}

std::wstring RejectedFileLine(const std::wstring& path, const std::wstring& reason) {
  // For example "C:/in/clip.mov" with reason "too large" gives "clip.mov (too large)".
  return reason.empty() ? LoadingDisplayName(path) : LoadingDisplayName(path) + L" (" + reason + L")";
}

std::intptr_t RunLoadFiles(ILoadingFilePart& target, const std::vector<std::wstring>& files, int module,
                           const std::function<bool(const std::wstring&)>& add,
                           const std::function<int()>& itemCount, tw::HWND notify) {
  // The adapter never fills the reason, so each rejected line is the bare display name.
  return RunLoadFilesWithReasons(
      target, files, module, [&add](const std::wstring& path, std::wstring&) { return add(path); }, itemCount,
      notify);
}

std::intptr_t RunLoadFilesWithReasons(ILoadingFilePart& target, const std::vector<std::wstring>& files, int module,
                                      const std::function<bool(const std::wstring&, std::wstring& reason)>& add,
                                      const std::function<int()>& itemCount, tw::HWND notify) {
  // Cleared on every run, so the list only ever holds this call's refusals.
  target.rejectedFiles.clear();
  std::int32_t handled = 0;
  for (const std::wstring& path : files) {
    // Checked before each path: a cancel stops before the next file, and the file in progress
    // still finishes and is counted.
    if (target.cancelLoading.load() != 0) break;
    std::wstring reason;
    if (!add(path, reason)) target.rejectedFiles.push_back(RejectedFileLine(path, reason));
    // Stored after each path, including refused ones, so the dialog's progress reaches
    // files.size() unless the run is cancelled.
    target.processedCount.store(++handled);
  }
  // The list is judged as a whole, so earlier loads count too: with 3 items already listed and
  // every new path refused, the result is still `module`.
  const std::intptr_t result = itemCount() > 0 ? module : -1;
  if (notify) {
    // The report carries its own copy: the target may be gone, or load again,
    // before the main window handles it.
    auto rejected = std::make_unique<std::vector<std::wstring>>(target.rejectedFiles);
    // When the post fails, `rejected` still owns the copy and frees it on leaving scope.
    if (tw::PostMessage(notify, UM_FILES_LOADED, reinterpret_cast<tw::WPARAM>(rejected.get()), result)) {
      (void)rejected.release();  // the receiver frees it
    }
  }
  return result;
}

}  // namespace tw::ui
