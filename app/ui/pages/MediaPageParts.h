#pragma once
// What the media pages (video, GIF) share around their list: the tips they
// show, the drop target of their list area and their output-folder row.
// UI thread only.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/SWindow.h"
#include "platform/win/WinTypes.h"

namespace tw::shell {

// A tip with one line, title "提示"; `ok` untranslated. The answer, or 0
// when no prompt is set.
int ShowPageTip(const std::wstring& line, bool withCancel = false, const wchar_t* ok = L"确认");
// "正在执行转换操作中！" / "请在转换完成后再执行此操作。"; always false, so a
// refusing handler can return it.
bool ShowBusyTip();

// Drops on a page's list area: the dropped paths, or null when the drop held
// no file list; the first path that cannot be read ends the list. `hint`
// (may be null) shows the hover state while it is visible.
class PathDropTarget : public tw::ui::IDropTarget {
 public:
  using Handler = std::function<void(const std::vector<std::wstring>* paths)>;
  PathDropTarget(Handler onDrop, tw::ui::SWindow* hint) : onDrop_(std::move(onDrop)), hint_(hint) {}
  void OnDragEnter() override { Hover(true); }
  void OnDragLeave() override { Hover(false); }
  void OnDrop(const std::vector<std::string>& paths) override;

 private:
  void Hover(bool on);
  Handler onDrop_;
  tw::ui::SWindow* hint_;
};

// The output folder as its row shows it: with the program's subfolder when
// outputs go into one.
std::wstring ShownOutputFolder(const std::wstring& outdir, bool withSubfolder);
// The folder picker; true with `outdir` set to the chosen (created) folder.
bool ChooseOutputFolder(tw::HWND owner, std::wstring& outdir);
// Opens `folder` (created when missing) in the file manager, or tells why not.
void OpenOutputFolder(tw::HWND owner, const std::wstring& folder);

}  // namespace tw::shell
