/*
 * Runs the file and folder pickers over the toolkit's chooser. Show builds a pick request from the
 * filters and modes and lists the picker with the dialog registry while the chooser runs. It then
 * converts the UTF-8 results to wide text and records the folder of the first choice for later
 * pickers. Close marks a running picker closed and closes the chooser, so Show reports a cancel.
 * The free functions wrap one picker each for the add buttons and report files the pages filtered
 * out.
 */
#include "app/ui/pickers/CDlgFileSel.h"

#include <cwctype>
#include <filesystem>
#include <mutex>

#include "app/core/ui/CountText.h"
#include "app/core/ui/UiBridge.h"
#include "app/ui/windows/CDlgRecallMgr.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WideFormat.h"
#include "platform/ui/host/UiApp.h"

using namespace tw::core;

namespace tw::ui {

void CDlgFileSel::AddFilter(const std::wstring& name, const std::wstring& patterns) {
  if (patterns.empty()) return;
  filters_.push_back({name, patterns});
}

namespace {

// Shared by every picker in the process; read and written only under gLastMutex.
std::mutex gLastMutex;
std::wstring gLastFolder;

bool IsFolder(const std::wstring& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_directory(std::filesystem::path(path), ec);
}

// The folder that holds a chosen path.
std::wstring HoldingFolder(const std::wstring& path) {
  // For example, "/home/a/x.png" gives "/home/a", and "/x" gives "/". A path without a slash gives
  // an empty string, which IsFolder rejects, so the last folder stays unchanged.
  const std::size_t slash = path.find_last_of(L'/');
  if (slash == std::wstring::npos) return {};
  return slash == 0 ? L"/" : path.substr(0, slash);
}

}  // namespace

std::wstring CDlgFileSel::LastFolder() {
  std::lock_guard lock(gLastMutex);
  return gLastFolder;
}

// For example, "/data/out//" becomes "/data/out", and "/" is kept because the loop stops at size
// 1.
std::wstring TrimFolderPath(std::wstring path) {
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

int CDlgFileSel::Show(tw::HWND owner) {
  auto* app = tw::ui::UiApp::Current();
  if (!app) return kCancelled;
  tw::ui::PickRequest request;
  request.owner = owner;
  request.title = TrText(folders_ ? L"选择文件夹" : L"选择文件");
  request.filters = filters_;
  request.folders = folders_;
  request.multiple = multiple_;
  // The start folder falls back from the given folder to the last choice, then to the home folder,
  // and to "/" when the home path does not convert.
  std::wstring start = IsFolder(startFolder_) ? startFolder_ : LastFolder();
  if (!IsFolder(start)) start = tw::Utf8ToWideStrict(tw::HomeDir()).value_or(L"/");
  request.startFolder = tw::WideToUtf8Strict(start).value_or(std::string("/"));
  // Reset before opening so a Close from an earlier run cannot cancel this one; open_ tells Close
  // whether a chooser is running.
  closed_ = false;
  results_.clear();
  open_ = true;
  CDlgRecallMgr::Instance().AddDialog(this, owner);
  auto chosen = app->FilePicker().Pick(request);
  CDlgRecallMgr::Instance().RemoveDialog(this);
  open_ = false;
  // A Close during Pick counts as a cancel even when the chooser returned paths.
  if (closed_ || !chosen) return kCancelled;
  for (const std::string& path : *chosen) {
    // A name without an exact text form would name another file.
    auto wide = tw::Utf8ToWideStrict(path);
    if (!wide) continue;
    results_.push_back(folders_ ? TrimFolderPath(*wide) : *wide);
  }
  // kNothing means the chooser returned paths but none converted.
  if (results_.empty()) return kNothing;
  // For a chosen folder the recorded folder is its parent, so "/a/b/" records "/a".
  if (std::wstring folder = HoldingFolder(TrimFolderPath(results_.front())); IsFolder(folder)) {
    std::lock_guard lock(gLastMutex);
    gLastFolder = folder;
  }
  return kChosen;
}

int CDlgFileSel::Close() {
  if (open_) {
    closed_ = true;
    // Only a running picker is closed, but the answer is kCancelled either way.
    if (auto* app = tw::ui::UiApp::Current()) app->FilePicker().Close();
  }
  return kCancelled;
}

bool PickFiles(std::vector<std::wstring>& out, tw::HWND owner, const std::vector<tw::ui::FileFilter>& filters) {
  CDlgFileSel picker;
  // The default filter is added only when the caller gave none.
  if (filters.empty()) picker.AddFilter(L"All File Suport(*.*)", L"*.*");
  for (const auto& f : filters) picker.AddFilter(f.name, f.patterns);
  if (picker.Show(owner) != CDlgFileSel::kChosen) return false;
  out.insert(out.end(), picker.Results().begin(), picker.Results().end());
  return true;
}

bool PickFolders(std::vector<std::wstring>& out, tw::HWND owner) {
  CDlgFileSel picker;
  picker.SetFolderMode(true);
  if (picker.Show(owner) != CDlgFileSel::kChosen) return false;
  out.insert(out.end(), picker.Results().begin(), picker.Results().end());
  return true;
}

bool PickFilesByPatterns(const std::vector<std::wstring>& patterns, tw::HWND owner, std::vector<std::wstring>& out) {
  std::wstring list;
  for (const auto& p : patterns) list += p + L";";
  // "*.JPG;" becomes "*.jpg;".
  for (auto& c : list) c = static_cast<wchar_t>(std::towlower(c));
  CDlgFileSel picker;
  picker.AddFilter(L"All Files", list);
  if (picker.Show(owner) != CDlgFileSel::kChosen) return false;
  out.insert(out.end(), picker.Results().begin(), picker.Results().end());
  // True when out holds any entry, including entries it already had before the call.
  return !out.empty();
}

void ShowFilteredFilesTip(int added, int requested) {
  std::wstring line;
  // For example, 0 of 1 shows the already-listed tip, 3 of 5 shows a filtered count of 2, and
  // equal counts show nothing.
  if (added == 0 && requested == 1) {
    line = TrText(L"列表中已存在该文件");
  } else if (requested != added) {
    line = FormatCounts(L"已为您过滤%d个无法识别或已存在的文件", {requested - added});
  } else {
    return;
  }
  if (auto prompt = GetUserPrompt()) prompt->ShowTip({TrText(L"提示"), {line}, TrText(L"确认"), L""});
}

}  // namespace tw::ui
