#pragma once
// What a job asks of the windows around it. The progress window implements
// it; tests replace it. Requests from the worker (password, name conflict)
// must return once CancelRequests was called, so a job's owner can end them
// before it joins the worker.
#include <cstdint>
#include <string>

#include "platform/win/Messages.h"

namespace tw::archive {

class FileCompressAction;
class FileUnCompressAction;

// The end codes of the name-conflict dialog.
enum class NameConflictChoice { Replace, ReplaceAll, Skip, SkipAll, Rename, RenameAll, Cancel, Close };

struct ArchivePasswordRequest {
  std::wstring archive;
  const void* library = nullptr;
  const void* format = nullptr;
};

class ArchiveJobUi {
 public:
  virtual ~ArchiveJobUi() = default;
  // Posts to the main window; never blocks.
  virtual void PostToMain(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) = 0;
  // Worker thread: the password the user typed; empty when cancelled.
  virtual std::wstring AskPassword(const ArchivePasswordRequest& request) = 0;
  // Worker thread: the user's answer for an extracted top-level file whose name exists.
  virtual NameConflictChoice AskNameConflict(const std::wstring& existing, const std::wstring& extracted) = 0;
  virtual void SelectInFileManager(const std::wstring& path) = 0;
  virtual void OpenFolder(const std::wstring& folder) = 0;
  // Whether a window shows the result and asks for the release; without
  // one a job that ran to its end requests its release itself.
  virtual bool ShowsFinishView() const { return false; }
  // Ends a pending request and refuses later ones (answering cancel).
  virtual void CancelRequests() {}
  // UI thread, before the worker starts: the job's progress window. Without
  // an owner when the job ends the program.
  virtual void OpenProgress(FileCompressAction& /*job*/, bool /*ownerless*/) {}
  virtual void OpenProgress(FileUnCompressAction& /*job*/, bool /*ownerless*/) {}
  // UI thread, once the worker has ended: the progress window goes.
  virtual void CloseProgress() {}
};

}  // namespace tw::archive
