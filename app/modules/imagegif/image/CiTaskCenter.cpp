/*
 * Builds the pool's set of accepted extensions from the readable-format table, lowercased. That
 * set filters files added to the list and builds the picker's "All Support" filter. The
 * constructor sizes the worker pool and makes sure the module's data folder exists. AddFile lists
 * each new accepted path and queues an information read that reports to the page's main window.
 */
#include "app/modules/imagegif/image/CiTaskCenter.h"

#include <algorithm>
#include <thread>

#include "app/core/files/AppFolders.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/ui/WindowMessages.h"
#include "app/modules/imagegif/CiImgFormatTable.h"
#include "app/modules/imagegif/image/IImagePageView.h"
#include "app/modules/imagegif/image/ImageTasks.h"
#include "app/ui/pickers/CDlgFileSel.h"
#include "platform/win/Messages.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::imagegif {

namespace {
// Only ASCII A–Z are lowered: "JPG" becomes "jpg", and other characters stay as given.
std::wstring LowerAsciiText(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return text;
}
}  // namespace

int CiTaskCenter::DefaultWorkerCount() {
  // With 8 hardware threads this gives 4. When hardware_concurrency returns 1 or 0, the quotient
  // is 0 and the result is 1.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2));
}

CiTaskCenter::CiTaskCenter() {
  SetMaxWorkers(DefaultWorkerCount());
  const std::wstring folder = GetDataDir() + L"module-image";
  if (!PathExists(folder)) CreateFolderPath(folder);
  for (const CiImgFormat& row : CiImgFormatTable::GetInstance().GetReadableFormats())
    readableExtensions_.insert(LowerAsciiText(row.ext));
}

CiTaskCenter::~CiTaskCenter() {
  window_.Set(nullptr);
  CancelAll(true);
}

bool CiTaskCenter::IsAcceptedFile(const std::wstring& path) const {
  const std::wstring ext = LowerAsciiText(GetFileExtension(path));
  // A path with no extension is rejected; "a.PNG" is accepted through "png".
  return !ext.empty() && readableExtensions_.count(ext) != 0;
}

std::wstring CiTaskCenter::AllSupportPatterns() const {
  // The set is ordered, so {"jpg","png"} gives "*.jpg;*.png;", including the trailing semicolon.
  std::wstring patterns;
  for (const std::wstring& ext : readableExtensions_) patterns += L"*." + ext + L";";
  return LowerAsciiText(patterns);
}

void CiTaskCenter::AddFile(const std::wstring& path) {
  const int listed = list_.IndexOf(path);
  // A duplicate only selects its row; its information is not read again.
  if (listed >= 0) {
    if (page_) page_->RefreshList(listed);
    return;
  }
  if (!IsAcceptedFile(path)) return;
  CiImgItem item;
  item.SetPath(path);
  // The row is listed before the read is queued, so the task finds it.
  list_.Set(item);
  LoadImageInfo(*this, path, page_ ? page_->MainWindow() : nullptr, false);
}

bool CiTaskCenter::ChooseFiles(tw::HWND owner, std::vector<std::wstring>& paths) {
  PickFiles(paths, owner,
            {{L"All Support", AllSupportPatterns()},
             {L"JPG", L"*.jpg;*.jpeg"},
             {L"PNG", L"*.png;*.png8;*.png24;*.png32;*.png48;*.png64"}});
  return !paths.empty();
}

bool CiTaskCenter::ChooseFolders(tw::HWND owner) {
  std::vector<std::wstring> folders;
  if (!PickFolders(folders, owner) || folders.empty()) return false;
  auto files = std::make_unique<std::vector<std::wstring>>();
  for (const std::wstring& folder : folders) CollectFiles(folder.c_str(), *files);
  // Ownership of the list passes to the message's receiver only when posting succeeds.
  if (tw::PostMessage(owner, UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), 1)) files.release();
  return true;
}

}  // namespace tw::modules::imagegif
