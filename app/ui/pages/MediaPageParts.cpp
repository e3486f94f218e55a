/*
 * Helpers for the media pages: the tip dialogs, the list area's drop handling and the
 * output-folder row, which shows the folder text, picks a folder and opens it.
 */
#include "app/ui/pages/MediaPageParts.h"

#include "app/core/files/DesktopOpen.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/pickers/CDlgFileSel.h"

namespace tw::shell {

int ShowPageTip(const std::wstring& line, bool withCancel, const wchar_t* ok) {
  auto prompt = GetUserPrompt();
  // Without a prompt nothing is shown and the caller gets 0, never a user's answer.
  if (!prompt) return 0;
  return prompt->ShowTip({TrText(L"提示"), {line}, TrText(ok), withCancel ? TrText(L"取消") : L""});
}

bool ShowBusyTip() {
  if (auto prompt = GetUserPrompt())
    prompt->ShowTip({TrText(L"提示"), {TrText(L"正在执行转换操作中！"), TrText(L"请在转换完成后再执行此操作。")},
                     TrText(L"确认"), L""});
  // The tip has no cancel button, so its answer is not needed.
  return false;
}

void PathDropTarget::OnDrop(const std::vector<std::string>& paths) {
  Hover(false);
  if (paths.empty()) {
    // Handing over null, rather than an empty list, lets the page tell a drop with no files apart
    // from one whose first path could not be read.
    onDrop_(nullptr);
    return;
  }
  std::vector<std::wstring> wide;
  for (const auto& p : paths) {
    std::wstring w = Utf8ToWide(p);
    if (w.empty()) break;
    wide.push_back(std::move(w));
  }
  onDrop_(&wide);
}

void PathDropTarget::Hover(bool on) {
  // With no hint, or while it is hidden, nothing is repainted.
  if (!hint_ || !hint_->IsVisible()) return;
  hint_->ModifyState(on ? unsigned{tw::ui::kStateHover} : 0u, on ? 0u : unsigned{tw::ui::kStateHover});
  hint_->Invalidate();
}

std::wstring ShownOutputFolder(const std::wstring& outdir, bool withSubfolder) {
  // For example "D:/out/" gives "D:/out/TollwickZip/", with the trailing slash dropped first so
  // the separator is not doubled.
  return withSubfolder ? RemoveTrailingSlash(outdir) + L"/TollwickZip/" : outdir;
}

bool ChooseOutputFolder(tw::HWND owner, std::wstring& outdir) {
  std::vector<std::wstring> chosen;
  // Only the first chosen folder is used.
  if (!PickFolders(chosen, owner) || chosen.empty()) return false;
  const std::wstring folder = MakeUniqueFolder(chosen.front());
  // On any failure `outdir` keeps its old value.
  if (folder.empty()) return false;
  outdir = folder;
  return true;
}

void OpenOutputFolder(tw::HWND owner, const std::wstring& folder) {
  const std::wstring made = MakeUniqueFolder(folder);
  if (made.empty() || !OpenFolderInExplorer(owner, made)) ShowPageTip(TrText(L"该目录不存在"));
}

}  // namespace tw::shell
