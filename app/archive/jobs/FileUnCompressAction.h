#pragma once
// One extract job over one or more archives, on a worker thread of its own.
// Every item gets a decision so that nothing existing is overwritten
// silently: a top-level file whose name exists goes to the job's temporary
// folder and the user decides; a top-level folder whose name exists is
// filled under a free "name(N)" instead.
#include <atomic>
#include <map>
#include <memory>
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

class FileUnCompressAction : public IWindowHandle {
 public:
  // Makes the job's own temporary folder below the data folder.
  explicit FileUnCompressAction(std::shared_ptr<ArchiveJobUi> ui);
  // Ends pending requests, stops and joins the worker, removes the temporary folder.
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
  const std::wstring& TempFolder() const { return tempFolder_; }

  static std::wstring ErrorText(const std::wstring& message);
  // The first of path, path(1), path(2), ... that does not exist, created (one level).
  static std::wstring MakeUniqueFolder(const std::wstring& path);
  // The usage event's count of archives by extension: "{rar:1,zip:2}".
  static std::wstring ArchiveKinds(const std::vector<std::wstring>& archives);

 private:
  void Run();
  void ExtractOne(std::size_t index, const std::wstring& folder);
  std::wstring FolderFor(std::size_t index) const;
  bool OnProgress(double ratio);
  int OnItem(const ExtractItemData& item);
  void OnItemsExtracted(bool group);
  bool ResolveNameConflicts(bool group);
  void RenameExtracted(const std::wstring& target, const std::wstring& copy);
  void ReplaceExisting(const std::wstring& target, const std::wstring& copy);
  void OnError(const std::wstring& message, const std::wstring& archive);
  void OnNote(const tw::sevenzip::ItemNote& note);
  std::wstring OnPasswordRequest();
  void AddOutput(const std::wstring& path);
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
  std::map<std::wstring, std::wstring> conflicts_;
  std::map<std::wstring, std::wstring> moves_;
  std::map<std::wstring, std::wstring> topLevelFolders_;
  std::wstring tempFolder_;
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
