/*
 * The tools shared by mission pages: the drop target, the tips, the output-folder box and its
 * buttons, and collecting dropped paths and posting them to the main window. UI thread.
 */
#include "app/ui/pages/PageKit.h"

#include "app/core/files/DesktopOpen.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "platform/win/Messages.h"

using namespace tw::core;

namespace tw::ui {

void PageDropTarget::OnDrop(const std::vector<std::string>& paths) {
  Hover(false);
  if (paths.empty()) {
    onDrop_(nullptr);
    return;
  }
  std::vector<std::wstring> wide;
  for (const auto& p : paths) {
    std::wstring w = Utf8ToWide(p);
    if (w.empty()) break;  // the first path that cannot be read ends the list
    wide.push_back(std::move(w));
  }
  onDrop_(&wide);
}

void PageDropTarget::Hover(bool on) {
  if (!hint_ || !hint_->IsVisible()) return;
  hint_->ModifyState(on ? unsigned{tw::ui::kStateHover} : 0u, on ? 0u : unsigned{tw::ui::kStateHover});
  hint_->Invalidate();
}

int PageTip(const std::wstring& line, bool withCancel, const wchar_t* ok) {
  auto prompt = GetUserPrompt();
  // Returns 0 when no prompt is set, so a 0 can never be read as a yes.
  if (!prompt) return 0;
  return prompt->ShowTip({TrText(L"提示"), {line}, TrText(ok), withCancel ? TrText(L"取消") : L""});
}

// Only the OK answer (1) leaves the page; cancelling, closing the dialog or having no prompt keeps
// it.
bool AskLeavePage() { return PageTip(TrText(L"返回首页将清除当前列表文件，请确认是否返回？"), true, L"确认") == 1; }

bool ShowBusyTip() {
  if (auto prompt = GetUserPrompt())
    prompt->ShowTip({TrText(L"提示"), {TrText(L"正在执行转换操作中！"), TrText(L"请在转换完成后再执行此操作。")},
                     TrText(L"确认"), L""});
  // Always false, so a refusing handler can return the call directly.
  return false;
}

std::wstring OutputFolderText(const std::wstring& outdir, bool withSubfolder) {
  // Trailing slash removed first: "D:/out/" becomes "D:/out/TollwickZip/".
  return withSubfolder ? RemoveTrailingSlash(outdir) + L"/TollwickZip/" : outdir;
}

void ShowOutputBox(tw::ui::SWindow* group, tw::ui::SWindow* edit, const std::wstring& folderText, bool custom,
                   bool withSubfolder) {
  // The group is enabled only for a custom folder; when the box is off, the edit shows fixed text
  // instead of a path.
  if (group) group->EnableWindow(custom);
  if (!edit) return;
  std::wstring text = folderText;
  // These placeholder texts replace the folder text whenever no custom folder is chosen, and the
  // tooltip repeats whatever is shown.
  if (!custom) text = TrText(withSubfolder ? L"原文件所在目录下的TollwickZip文件夹" : L"原文件所在目录");
  edit->SetWindowText(text);
  edit->SetToolTipText(text);
}

bool BrowseOutputFolder(tw::HWND owner, std::wstring& outdir) {
  std::vector<std::wstring> chosen;
  // A cancelled picker, or an empty choice, returns false with `outdir` left as it was.
  if (!PickFolders(chosen, owner) || chosen.empty()) return false;
  // Only the first chosen folder is taken, and it must be made or found before `outdir` changes.
  const std::wstring folder = MakeUniqueFolder(chosen.front());
  if (folder.empty()) return false;
  outdir = folder;
  return true;
}

void OpenOutputFolder(tw::HWND owner, const std::wstring& folder) {
  const std::wstring made = MakeUniqueFolder(folder);
  // One tip covers both a folder that could not be made and a folder that would not open.
  if (made.empty() || !OpenFolderInExplorer(owner, made)) PageTip(TrText(L"该目录不存在"));
}

std::unique_ptr<std::vector<std::wstring>> CollectPagePaths(const std::vector<std::wstring>& roots) {
  auto files = std::make_unique<std::vector<std::wstring>>();
  // Folders are walked by CollectFiles and their files are all added to one list in root order.
  for (const auto& p : roots) CollectFiles(p.c_str(), *files);
  return files;
}

void PostOpenFiles(tw::HWND main, std::unique_ptr<std::vector<std::wstring>> files, int module) {
  // On success ownership passes with the message; on failure `files` frees the list when the
  // function returns.
  if (tw::PostMessage(main, UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), module))
    files.release();  // the main window frees it
}

}  // namespace tw::ui
