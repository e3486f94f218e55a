/*
 * Turns dropped paths into a file list on background threads and posts it to a window. Folders are
 * walked recursively for archives, while other paths pass through as they are. CDropWalker keeps
 * one Walk per drop; finished walks are joined on the next Start, and destruction signals stop and
 * joins all of them.
 */
#include "app/shell/mainwnd/CDropWalker.h"

#include <filesystem>
#include <system_error>

#include "app/archive/ArchiveFormatDetect.h"
#include "app/core/files/OsPath.h"
#include "app/core/ui/WindowMessages.h"
#include "platform/base/DebugOutput.h"
#include "platform/win/Messages.h"

using namespace tw::archive;
using namespace tw::core;

namespace tw::shell {

namespace {

void WalkFolder(const std::string& folder, std::vector<std::wstring>& out, const std::atomic<bool>& stop) {
  std::error_code ec;
  std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                   ec);
  // A directory error ends the walk quietly, keeping what was already found.
  for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (stop) return;
    std::error_code typeError;
    // symlink_status: a link is neither walked into nor taken.
    if (!std::filesystem::is_regular_file(it->symlink_status(typeError))) continue;
    std::wstring wide = FromOsPath(it->path().native());
    // Only files with an archive extension whose path converts back to the same OS path are kept.
    if (HasArchiveExtension(wide) && ToOsPath(wide) == it->path().native()) out.push_back(std::move(wide));
  }
}

}  // namespace

std::vector<std::wstring> CollectDroppedArchives(const std::vector<std::wstring>& dropped,
                                                 const std::atomic<bool>& stop) {
  std::vector<std::wstring> out;
  for (const std::wstring& path : dropped) {
    if (stop) break;
    const auto os = ToOsPath(path);
    // Paths that cannot be converted to an OS path are dropped.
    if (!os) continue;
    std::error_code ec;
    // A link to a folder is not walked; it is passed through like any non-folder entry, without an
    // extension check.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(*os, ec))) {
      WalkFolder(*os, out, stop);
    } else {
      out.push_back(path);
    }
  }
  return out;
}

CDropWalker::~CDropWalker() {
  stop_ = true;
  for (auto& walk : walks_) walk->thread.join();
}

void CDropWalker::ReapFinished() {
  for (auto it = walks_.begin(); it != walks_.end();) {
    // done is set as the thread's last step, so this join waits for no real work.
    if ((*it)->done) {
      (*it)->thread.join();
      it = walks_.erase(it);
    } else {
      ++it;
    }
  }
}

void CDropWalker::Start(std::vector<std::wstring> dropped, tw::HWND window, int target) {
  ReapFinished();
  auto walk = std::make_unique<Walk>();
  Walk* raw = walk.get();
  try {
    walk->thread = std::thread([this, raw, dropped = std::move(dropped), window, target] {
      auto files = std::make_unique<std::vector<std::wstring>>(CollectDroppedArchives(dropped, stop_));
      // The list is handed to the window only when posting succeeds and no stop was asked;
      // otherwise unique_ptr frees it here.
      if (!stop_ && tw::PostMessage(window, UM_OPEN_FILES, reinterpret_cast<tw::WPARAM>(files.get()), target)) {
        files.release();  // the window frees it
      }
      raw->done = true;
    });
  } catch (const std::system_error& e) {
    tw::OutputDebugText(std::string("drop: no thread to walk the dropped folders: ") + e.what() + "\n");
    return;
  }
  walks_.push_back(std::move(walk));
}

}  // namespace tw::shell
