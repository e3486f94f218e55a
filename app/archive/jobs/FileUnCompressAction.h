#pragma once
// One extract job over one or more archives, on a worker thread of its own.
// Every item gets a decision so that nothing existing is overwritten
// silently: a top-level file whose name exists goes to the archive's staging
// folder and the user decides; a top-level folder whose name exists is
// filled under a free "name(N)" instead, through the staging folder. That
// folder is hidden beside the output, on its disk, so what leaves it is
// renamed, never copied; it carries a part name, so a later sweep removes
// what a killed run left there. Decisions use the item's path as the safe
// writer lands it, so the job and the writer agree on every place. A
// cancelled job removes what it made.
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/archive/ArchiveParams.h"
#include "app/archive/jobs/JobPaths.h"
#include "app/archive/ExtractItemData.h"
#include "app/archive/FileBit7zHandle.h"
#include "app/archive/IWindowHandle.h"
#include "app/archive/jobs/ArchiveJobUi.h"
#include "app/archive/jobs/JobProgress.h"

namespace tw::archive {

class FileUnCompressAction : public IWindowHandle {
 public:
  explicit FileUnCompressAction(std::shared_ptr<ArchiveJobUi> ui);
  // Ends pending requests, stops and joins the worker.
  ~FileUnCompressAction() override;
  void Close() override {}

  void Start(const std::vector<std::wstring>& archives, const FileUnCompressParam& record);
  // Posts the release once.
  void RequestRelease();
  void OpenOutputFolder();
  void Wait();

  std::atomic<bool> paused{false};
  std::atomic<bool> cancelled{false};

  JobProgress& Progress() { return progress_; }
  const std::vector<std::wstring>& Outputs() const { return outputs_; }
  bool HadError() const { return hadError_; }

  static std::wstring ErrorText(const std::wstring& message);
  // The first of path, path(1), path(2), ... that does not exist, created (one level).
  static std::wstring MakeUniqueFolder(const std::wstring& path);
  // The usage event's count of archives by extension: "{rar:1,zip:2}".
  static std::wstring ArchiveKinds(const std::vector<std::wstring>& archives);

 private:
  void Run();
  void ExtractOne(std::size_t index);
  // The output folder of an archive, made when missing.
  std::wstring FolderFor(std::size_t index);
  bool OnProgress(double ratio);
  int OnItem(const ExtractItemData& item);
  void OnItemsExtracted(bool group);
  bool ResolveNameConflicts(bool group);
  int OnTopLevelFile(const std::wstring& path);
  // The staging folder of the archive in work, for an item about to go
  // there; what a killed run staged beside the output goes first.
  const std::wstring& Stage();
  // Moves the temporary group to its places; then drops conflicts whose item
  // never came out, each told as failed.
  void SettleArchive();
  void RenameExtracted(const std::wstring& target, const std::wstring& copy);
  void ReplaceExisting(const std::wstring& target, const std::wstring& copy);
  void OnError(const std::wstring& message, const std::wstring& archive);
  // Records a path this job made, for removal on cancel.
  void Made(const std::wstring& path);
  // Creates a missing folder with its parents, recording each one made as shared.
  void MakeFolderChain(const std::wstring& folder);
  // Removes what this job made, newest first, from entry `from` on.
  void RemoveMade(std::size_t from);
  void OnNote(const tw::sevenzip::ItemNote& note);
  std::wstring OnPasswordRequest();
  void AddOutput(const std::wstring& path);
  // A run killed while it filled the place this archive's files would take
  // left its part files beside them; no later run writes there (each takes a
  // numbered place instead), so they go now: those in the folder of file
  // `path` below `output` (none when empty), once per archive.
  void SweepEarlierPlace(const std::wstring& output, const std::wstring& path);
  void DeleteArchives();
  void ReportUsage();
  void Finish(bool openAndDelete);

  std::shared_ptr<ArchiveJobUi> ui_;
  std::unique_ptr<FileBit7zHandle> engine_;
  std::thread worker_;
  std::vector<std::wstring> archives_;
  FileUnCompressParam record_;
  archivejobs::JobSettings settings_;  // copied by Start
  JobProgress progress_;
  std::map<std::wstring, std::wstring> conflicts_;        // existing target -> its copy, extracted alone
  std::map<std::wstring, std::wstring> renamedTops_;      // top folder in the staging folder -> its "top(N)"
  std::vector<std::pair<std::wstring, std::wstring>> renames_;  // "rename all" items of the staged group
  std::map<std::wstring, std::wstring> topLevelFolders_;
  std::wstring takenOutput_;  // the output folder an earlier one made this archive number, if any
  std::set<std::wstring> sweptFolders_;
  struct MadePath {
    std::wstring path;
    bool shared;  // an output folder other jobs may fill too: removed only when empty
  };
  std::vector<MadePath> made_;  // what this job made, oldest first
  bool whole_ = true;               // every item of every archive came out, as itself
  bool passwordRefused_ = false;    // for the archive in work
  std::wstring stage_;  // the archive in work's staging folder, made when an item goes there
  std::wstring currentOutput_;
  std::vector<std::wstring> outputs_;
  std::size_t itemIndex_ = 0;
  bool skipAll_ = false;
  bool renameAll_ = false;
  bool replaceAll_ = false;
  std::atomic<bool> hadError_{false};
  std::atomic<bool> released_{false};
  bool severalArchives_ = false;
};

}  // namespace tw::archive
