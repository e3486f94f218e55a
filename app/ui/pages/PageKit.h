#pragma once
// What the module pages share around their list: the drop target, the
// output folder's text, browse and open, the file hand-over to the main
// window, and the tips. Everything runs on the UI thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/SWindow.h"
#include "platform/win/WinTypes.h"

namespace tw::ui {

// Drops on a page's list area: the paths, or null when the drop carried
// none. While `hint` is shown, dragging over gives it its hover look.
class PageDropTarget : public tw::ui::IDropTarget {
 public:
  using Handler = std::function<void(const std::vector<std::wstring>* paths)>;
  PageDropTarget(Handler onDrop, tw::ui::SWindow* hint) : onDrop_(std::move(onDrop)), hint_(hint) {}
  void OnDragEnter() override { Hover(true); }
  void OnDragLeave() override { Hover(false); }
  void OnDrop(const std::vector<std::string>& paths) override;

 private:
  void Hover(bool on);
  Handler onDrop_;
  tw::ui::SWindow* hint_;
};

// The tip with title "提示", one line, an OK text and, when asked, "取消";
// the answer (1 OK), 0 without a prompt.
int PageTip(const std::wstring& line, bool withCancel = false, const wchar_t* ok = L"确认");
// The question a page with files asks before another page or the home view
// replaces it, the same over every page: "返回首页将清除当前列表文件，请确认是否返回？"
// with "确认" and "取消". True on "确认".
bool AskLeavePage();
// "正在执行转换操作中！" / "请在转换完成后再执行此操作。"; always false, so a
// refusing handler can return it.
bool ShowBusyTip();

// The output folder as the page shows it: with the "TollwickZip"
// subfolder when `withSubfolder`.
std::wstring OutputFolderText(const std::wstring& outdir, bool withSubfolder);
// The output box of a page (its group and read-only edit): into the output
// folder (`custom`), the folder's text (OutputFolderText) as text and
// tooltip with the group enabled; beside the sources, a line that says where
// the files go, with the group (its browse and open buttons) disabled.
void ShowOutputBox(tw::ui::SWindow* group, tw::ui::SWindow* edit, const std::wstring& folderText, bool custom,
                   bool withSubfolder);
// Asks for a folder; true (and `outdir` set, created) when one was chosen.
bool BrowseOutputFolder(tw::HWND owner, std::wstring& outdir);
// Opens the folder in the file manager, creating it; a tip when it cannot.
void OpenOutputFolder(tw::HWND owner, const std::wstring& folder);

// Every file below the given paths (files stand for themselves).
std::unique_ptr<std::vector<std::wstring>> CollectPagePaths(const std::vector<std::wstring>& roots);
// Hands the files to the main window for `module` (UM_OPEN_FILES; it frees them).
void PostOpenFiles(tw::HWND main, std::unique_ptr<std::vector<std::wstring>> files, int module);

}  // namespace tw::ui
