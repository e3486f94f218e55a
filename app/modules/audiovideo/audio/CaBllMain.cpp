/*
 * Implements the audio business object's lifetime and its list commands. One object lives in a
 * function-local holder: GetInstance makes it on the first call, DestroyInstance deletes it, and a
 * later GetInstance makes a fresh one. Construction loads the settings into the working copy, sets
 * the four run-statistics entries to zero, deletes the plain files of the cache folder and
 * registers the object as the task center's progress sink. Destruction stops the workers first and
 * saves the settings last. The list commands refuse while the affected tasks run, ask before
 * removing, and then tell the page to redraw its rows.
 */
#include "app/modules/audiovideo/audio/CaBllMain.h"

#include <algorithm>
#include <filesystem>

#include "app/core/files/DesktopOpen.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/audiovideo/audio/data/CaAudioFolders.h"
#include "app/modules/audiovideo/audio/page/ICaPageView.h"
#include "app/ui/pages/PageKit.h"
#include "platform/win/Messages.h"

using namespace tw::core;

namespace tw::modules::audiovideo {

namespace {

std::unique_ptr<CaBllMain>& Instance() {
  static std::unique_ptr<CaBllMain> instance;
  return instance;
}

// Deletes the plain files of the cache folder; folders stay.
void EmptyCacheFolder() {
  const std::wstring cache = GetAudioCacheDir();
  if (cache.empty()) return;
  CreateFolderPath(cache);
  const auto os = ToOsPath(cache);
  if (!os) return;
  std::error_code error;
  std::vector<std::wstring> files;
  // Listing stops at the first error. Names are collected before any deletion, so the folder does
  // not change while it is iterated. An entry whose type cannot be read counts as a file, because
  // is_directory reports false on error.
  for (auto it = std::filesystem::directory_iterator(*os, error); !error && it != std::filesystem::directory_iterator();
       it.increment(error)) {
    std::error_code typeError;
    if (!it->is_directory(typeError)) files.push_back(cache + FromOsPath(it->path().filename().string()));
  }
  for (const std::wstring& file : files) ShellDeleteFile(file);
}

}  // namespace

CaBllMain* CaBllMain::GetInstance() {
  if (!Instance()) Instance() = std::make_unique<CaBllMain>();
  return Instance().get();
}

void CaBllMain::DestroyInstance() { Instance().reset(); }

CaBllMain::CaBllMain(const std::wstring& settingsPath) {
  const std::wstring path = settingsPath.empty() ? CaFileArgConvert::DefaultPath() : settingsPath;
  if (!path.empty()) settingsFile_.SetFile(path);
  settingsFile_.Load();
  working_ = settingsFile_.GetParams();
  // Keys 0 to 3 exist from the start, so later lookups by queue find counts at zero.
  for (int key = 0; key < 4; ++key) runStats_[key] = CaRunStats{};
  EmptyCacheFolder();
  taskCenter_.SetProgressSink(this);
}

CaBllMain::~CaBllMain() {
  // The workers report progress to this object: they end before it does.
  taskCenter_.StopAndJoin();
  Files().Clear();
  runStats_.clear();
  SaveSettings();
}

void CaBllMain::SetPage(ICaPageView* page) {
  page_ = page;
  taskCenter_.SetPage(page);
}

void CaBllMain::SaveSettings() {
  settingsFile_.SetParams(working_);
  settingsFile_.Save();
}

void CaBllMain::ShowBusyTip(bool withCancel) {
  if (auto prompt = GetUserPrompt()) {
    prompt->ShowTip({TrText(L"提示"),
                     {TrText(L"正在执行转换操作中！"), TrText(L"请在转换完成后再执行此操作。")},
                     TrText(L"确定"),
                     withCancel ? TrText(L"取消") : std::wstring()});
  }
}

bool CaBllMain::Confirm(const std::wstring& question) {
  auto prompt = GetUserPrompt();
  return prompt && prompt->ShowTip({TrText(L"提示"), {TrText(question)}, TrText(L"确定"), TrText(L"取消")}) == 1;
}

void CaBllMain::ShowEmptyListWhenEmpty() {
  if (page_ && Files().GetCount() == 0) page_->ShowEmptyList(true);
}

bool CaBllMain::CheckIdle() {
  if (HasState(kCaStateRunning | kCaStateWholeList)) {
    ShowBusyTip(false);
    return false;
  }
  return true;
}

bool CaBllMain::RemoveOne(int index) {
  if (index < 0) return false;
  // The row and its path are copied before the question, because the list can change while the
  // dialog is open.
  const CaFileInfo row = Files().GetAt(static_cast<std::size_t>(index));
  const std::wstring path = row.media.path;
  if (taskCenter_.HasTask(path)) {
    ShowBusyTip(true);
    return false;
  }
  if (!Confirm(L"是否从列表中移除该文件？")) return false;
  // The list may have changed while the question was open.
  if (static_cast<std::size_t>(index) >= Files().GetCount()) return false;
  taskCenter_.CancelTask(path);
  Files().RemoveAt(static_cast<std::size_t>(index));
  const int n = static_cast<int>(Files().GetCount());
  if (page_) {
    page_->NotifyRowsChanged();
    // The selection keeps its position or moves to the new last row: removing row 4 of 5 leaves 4
    // rows and selects 3; removing the only row selects -1, none.
    page_->SelectRow(n == 0 ? -1 : std::min(index, n - 1));
  }
  ShowEmptyListWhenEmpty();
  return true;
}

bool CaBllMain::RemoveAll() {
  if (!CheckIdle()) return false;
  // Returns false only when refused as busy; an empty list or a declined question still returns
  // true.
  if (Files().GetCount() > 0 && Confirm(L"是否移除列表中所有的文件？")) {
    taskCenter_.CancelAll();
    Files().Clear();
    if (page_) page_->NotifyRowsChanged();
    ShowEmptyListWhenEmpty();
  }
  return true;
}

bool CaBllMain::ConfirmBackHome() {
  if (HasState(kCaStateRunning)) {
    ShowBusyTip(false);
    return false;
  }
  if (Files().GetCount() > 0 && !tw::ui::AskLeavePage()) return false;
  taskCenter_.CancelAll();
  Files().Clear();
  if (page_) page_->NotifyRowsChanged();
  SaveSettings();
  return true;
}

bool CaBllMain::StopAll() {
  // Cleared first so no file listed while stopping joins a run. While tasks are busy the closing
  // bit stays set; OnAllDone later sees it, calls StopAll again and closes the window.
  joining_ = false;
  if (taskCenter_.IsBusy(true)) {
    AddState(kCaStateClosing);
    taskCenter_.CancelAll();
    if (page_) tw::PostMessage(page_->MainWindow(), UM_SHOW_MODAL_MASK, 0, 0);
    return false;
  }
  Files().Clear();
  SaveSettings();
  return true;
}

bool CaBllMain::OnDropFiles(const std::vector<std::wstring>& dropped) {
  auto files = std::make_unique<std::vector<std::wstring>>();
  for (const std::wstring& path : dropped) CollectFiles(path.c_str(), *files);
  // Ownership of the vector passes to the main window's handler only when the post succeeds;
  // otherwise the unique_ptr frees it here.
  if (page_ && tw::PostMessage(page_->MainWindow(), UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), 3))
    files.release();
  return true;
}

bool CaBllMain::OpenOutputFolder(tw::HWND owner, const std::wstring& path) {
  if (!path.empty()) return OpenFolderInExplorer(owner, path);
  const std::wstring shown = page_ ? page_->GetOutputPathText() : std::wstring();
  MakeUniqueFolder(shown);
  return OpenFolderInExplorer(owner, shown);
}

bool CaBllMain::RefreshView() {
  if (page_) page_->RefreshSettingsView(working_);
  return true;
}

bool CaBllMain::OnProgress(const std::wstring& name, int64_t done, int64_t total) {
  if (total <= 0) return true;
  // A done of 150 against a total of 100 gives 1.0, and a negative done gives 0.0, so the stored
  // fraction stays in range.
  const double fraction = std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
  taskCenter_.UpdateProgressByName(name, fraction);
  return true;
}

}  // namespace tw::modules::audiovideo
