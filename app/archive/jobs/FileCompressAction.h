#pragma once
// One compress job: one archive of all sources, or one per source, on a
// worker thread of its own over the engine front. The main window registers
// it, starts it and deletes it when it posts its release.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/archive/ArchiveParams.h"
#include "app/archive/jobs/JobPaths.h"
#include "app/archive/FileBit7zHandle.h"
#include "app/archive/IWindowHandle.h"
#include "app/archive/jobs/ArchiveJobUi.h"
#include "app/archive/jobs/JobProgress.h"

namespace tw::archive {

class FileCompressAction : public IWindowHandle {
 public:
  explicit FileCompressAction(std::shared_ptr<ArchiveJobUi> ui);
  ~FileCompressAction() override;
  void Close() override {}

  void Start(const std::vector<std::wstring>& sources, const FileCompressParam& record);
  // Posts the release once.
  void RequestRelease();
  void OpenOutputFolder();
  // Waits for the worker; for callers without a message loop (tests, bench).
  void Wait();

  // Set by the progress window while its stop question is open.
  std::atomic<bool> paused{false};
  std::atomic<bool> cancelled{false};

  JobProgress& Progress() { return progress_; }
  const std::vector<std::wstring>& Outputs() const { return outputs_; }
  bool HadError() const { return hadError_; }
  bool ShutdownWhenDone() const { return record_.shutdownWhenDone; }

  // Extension for the record's preset; sets the engine's level, solid mode and volume size.
  std::wstring ApplyPreset();
  // Format index of an extension (exact comparison); remembers its name.
  int FormatIndexFromExtension(const std::wstring& extension);
  // The fixed text for an engine message.
  static std::wstring ErrorText(const std::wstring& message, bool volumes);
  const std::wstring& FormatName() const { return formatName_; }
  FileBit7zHandle* Engine() { return engine_.get(); }

 private:
  void Run();
  // The output folder, made when missing (then removed again on cancel).
  std::wstring GetOutputFolder();
  void CompressOne(const std::vector<std::wstring>& list, const std::wstring& output, bool withPassword);
  bool OnProgress(double ratio);
  void OnError(const std::wstring& message, const std::wstring& path);
  void OnNote(const tw::sevenzip::ItemNote& note);
  // Deletes the sources that were archived whole and hold no output.
  void DeleteSources();
  void ReportUsage();

  std::shared_ptr<ArchiveJobUi> ui_;
  std::unique_ptr<FileBit7zHandle> engine_;
  std::thread worker_;
  std::vector<std::wstring> sources_;
  std::vector<std::wstring> outputs_;
  std::vector<std::wstring> leftOut_;  // what the compressor did not store
  std::vector<std::wstring> madeFolders_;  // the output folders this job made
  FileCompressParam record_;
  archivejobs::JobSettings settings_;  // copied by Start
  JobProgress progress_;
  int itemIndex_ = 0;
  std::atomic<bool> hadError_{false};
  std::wstring formatName_;
  std::atomic<int> releaseCount_{0};
};

}  // namespace tw::archive
