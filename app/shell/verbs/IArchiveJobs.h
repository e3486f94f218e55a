#pragma once
// The one route from the verb dispatch to the archive jobs and archive
// dialogs. The default starts the jobs, opens the extract dialog and runs the
// compress dialog in the main window. Tests install their own with
// SetArchiveJobs.
#include <memory>
#include <string>
#include <vector>

#include "app/archive/ArchiveParams.h"

namespace tw::shell {

// Who asked for the extract dialog: a file-manager verb (its release may end
// a verb-started run), or the program's own home view (the dialog closes
// after it starts the job).
enum class DialogOrigin { Shell, Program };

class IArchiveJobs {
 public:
  virtual ~IArchiveJobs() = default;
  // A FileUnCompressAction over the archives (modes 1, 2 and 4 from verbs).
  virtual void StartExtractJob(const std::vector<std::wstring>& archives, const archive::FileUnCompressParam& param) = 0;
  // A FileCompressAction over the sources (mode 5 from "compresshere").
  virtual void StartCompressHereJob(const std::vector<std::wstring>& sources, const archive::FileCompressParam& param) = 0;
  // The compress dialog SDlgFileCompress on the sources, run while the main window is hidden.
  virtual void OpenCompressDialog(const std::vector<std::wstring>& sources) = 0;
  // The extract dialog SDlgFileDeCompress (mode 0) on the archives.
  virtual void OpenExtractDialog(const std::vector<std::wstring>& archives, DialogOrigin origin) = 0;
  // The extract dialog in preview mode (4) on one archive, launched from the shell.
  virtual void OpenPreviewDialog(const std::wstring& archive) = 0;
};

// Null restores the default.
void SetArchiveJobs(std::unique_ptr<IArchiveJobs> jobs);
IArchiveJobs& ArchiveJobs();

}  // namespace tw::shell
