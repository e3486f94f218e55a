#pragma once
// What the mission pages (GIF, Office) do alike: their tips, their drop
// target, handing files to the main window, the output-folder controls and
// the summary at the end of a run.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/SWindow.h"
#include "platform/win/WinTypes.h"

namespace tw::shell {

// The tip titled "提示" with one line; the dialog's end code (1 OK), 0 without a prompt.
int PageTip(const std::wstring& line, bool withCancel = false, const wchar_t* ok = L"确认");
// The refusal of adding, clearing or leaving while a run is going.
void ShowBusyTip();

// Drops on a page's list area: files dragged over give the hint its hover
// look while it shows; a drop hands over its paths, or null when the drop
// had none (the first path that cannot be read ends the list).
class PageDropTarget : public tw::ui::IDropTarget {
 public:
  using Handler = std::function<void(const std::vector<std::wstring>*)>;
  PageDropTarget(Handler onDrop, tw::ui::SWindow* hint) : onDrop_(std::move(onDrop)), hint_(hint) {}
  void OnDragEnter() override { Hover(true); }
  void OnDragLeave() override { Hover(false); }
  void OnDrop(const std::vector<std::string>& paths) override;

 private:
  void Hover(bool on);
  Handler onDrop_;
  tw::ui::SWindow* hint_;
};

// Every file of the paths, folders walked.
std::unique_ptr<std::vector<std::wstring>> CollectPagePaths(const std::vector<std::wstring>& paths);
// UM_OPEN_FILES to the main window for the module; the receiver frees the list.
void PostOpenFiles(tw::HWND main, std::unique_ptr<std::vector<std::wstring>> files, int module);

// The output folder as the page shows it: with the program's subfolder when
// that option is on, never with a doubled separator.
std::wstring OutputFolderText(const std::wstring& outdir, bool withSubfolder);
// A folder picked by the user (made when missing, with a trailing "/"), or empty.
std::wstring BrowseOutputFolder(tw::HWND owner);
// Opens the folder the edit shows, or tells that it does not exist.
void OpenOutputFolder(tw::HWND owner, const std::wstring& shown);

struct RunCounts {
  int succeeded = 0;
  int done = 0;
  int cancelled = 0;
  int failed = 0;
};
// The end of a run: the failure tip when nothing succeeded and nothing was
// cancelled, else the counts (none when every mission was cancelled); OK on
// the counts selects the first output in the file manager. `mixedKey` is
// the page's text for successes with failures.
void ShowRunSummary(tw::HWND main, const RunCounts& counts, const wchar_t* mixedKey,
                    const std::function<std::wstring()>& firstOutput);

}  // namespace tw::shell
