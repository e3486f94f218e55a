/*
 * Runs one compress job on a worker thread of its own. Start copies the sources and record, builds
 * a fresh engine whose callbacks send progress, errors and skipped-item notes back here, opens the
 * progress window and starts Run. Run picks the output folder and makes one archive of all
 * sources, or one per source, through CompressOne. It then deletes the sources, reports usage,
 * finishes the progress and posts the release. The cancelled and paused flags are shared with the
 * UI thread and read in the progress callback, which is how a stop reaches the engine.
 */
#include "app/archive/jobs/FileCompressAction.h"

#include <algorithm>

#include "app/archive/jobs/JobPaths.h"
#include "app/archive/jobs/JobUsage.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OutputFile.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"

using namespace tw::core;

namespace tw::archive {

using namespace archivejobs;

namespace {
// The folder refuses the archive's file: the words the extract job uses for
// the same cause.
const wchar_t* const kCannotCreateFile = L"Cannot create a file.";
}  // namespace

FileCompressAction::FileCompressAction(std::shared_ptr<ArchiveJobUi> ui) : ui_(std::move(ui)) {
  // -1 means no volume size; ApplyPreset applies a volume size only when it differs from -1.
  record_.volumeSize = -1;
}

// Order matters here. The flags stop the engine, and CancelRequests makes any dialog the worker is
// waiting in return. Only then can the join finish. The progress window closes after the worker is
// gone.
FileCompressAction::~FileCompressAction() {
  cancelled = true;
  if (engine_) engine_->keepGoing = false;
  if (ui_) ui_->CancelRequests();
  if (worker_.joinable()) worker_.join();
  if (ui_) ui_->CloseProgress();
}

void FileCompressAction::Start(const std::vector<std::wstring>& sources, const FileCompressParam& record) {
  sources_ = sources;
  record_ = record;
  settings_ = JobSettings::Current();
  // A previous run must end before its engine is replaced, because the worker uses engine_.
  if (worker_.joinable()) worker_.join();
  engine_ = std::make_unique<FileBit7zHandle>();
  engine_->SetProgressCallback([this](double ratio) { return OnProgress(ratio); });
  engine_->SetFileCallback([](std::wstring) {});
  engine_->SetErrorCallback(
      [this](int, const std::wstring& message, std::wstring path) { OnError(message, path); });
  engine_->SetNoteCallback([this](const tw::sevenzip::ItemNote& note) { OnNote(note); });
  progress_.SetArchiveCount(record_.mode == 0 && record_.archivePerItem ? static_cast<int>(sources_.size()) : 1);
  if (ui_) ui_->OpenProgress(*this, record_.exitWhenDone);
  // Cleared here, not on the worker, so a stop that comes before the worker runs holds.
  cancelled = false;
  worker_ = std::thread([this] { Run(); });
}

void FileCompressAction::Wait() {
  if (worker_.joinable()) worker_.join();
}

void FileCompressAction::RequestRelease() {
  // exchange makes the release post at most once, whether the cancel path or the finish path asks
  // first.
  if (releaseCount_.exchange(1) != 0 || !ui_) return;
  ui_->PostToMain(UM_RELEASE_WINDOW_HANDLE, static_cast<tw::WPARAM>(GetWindow()), record_.exitWhenDone ? 1 : 0);
}

std::wstring FileCompressAction::GetOutputFolder() {
  const std::wstring base = OutputBase(record_.customFolder ? record_.folder : FolderOf(sources_.front()), settings_.subfolder);
  // The folders made here are remembered so that a cancelled run can remove the empty ones again.
  madeFolders_ = MakeFolders(base);
  return base;
}

std::wstring FileCompressAction::ApplyPreset() {
  // Preset 0 is a zip at level 1, and preset 1 is a solid 7z at level 9. Preset 2 takes the
  // record's format and method: format 3 gives "gz", and method 2 then sets level 9. Format 0 or a
  // format out of range falls back to zip.
  switch (record_.preset) {
    case 0:
      engine_->level = 1;
      return L"zip";
    case 1:
      engine_->level = 9;
      engine_->solid = true;
      return L"7z";
    case 2: {
      static const wchar_t* const kExtensions[] = {L"zip", L"7z", L"tar", L"gz", L"bz2", L"xz", L"wim"};
      const std::wstring extension = record_.format >= 1 && record_.format <= 6 ? kExtensions[record_.format] : L"zip";
      // tar and wim get level 0 whatever the method, and a method other than 0 to 2 leaves the
      // level unchanged.
      if (extension == L"tar" || extension == L"wim") {
        engine_->level = 0;
      } else if (record_.method == 0) {
        engine_->level = 5;
      } else if (record_.method == 1) {
        engine_->level = 1;
      } else if (record_.method == 2) {
        engine_->level = 9;
      }
      if (record_.volumeSize != -1) engine_->volumeSize = static_cast<std::uint64_t>(record_.volumeSize);
      return extension;
    }
    default:
      return L"zip";
  }
}

// The order differs from ApplyPreset's list: "gz" is index 6 here but 3 there. An unknown
// extension gives FormatZip and the name "zip".
int FileCompressAction::FormatIndexFromExtension(const std::wstring& extension) {
  static const wchar_t* const kNames[] = {L"7z", L"zip", L"bz2", L"xz", L"wim", L"tar", L"gz"};
  for (int i = 0; i < 7; ++i) {
    if (extension == kNames[i]) {
      formatName_ = kNames[i];
      return i;
    }
  }
  formatName_ = L"zip";
  return FormatZip;
}

std::wstring FileCompressAction::ErrorText(const std::wstring& message, bool volumes) {
  // The create-file text passes through unchanged. A message that starts with kParam becomes one
  // of two fixed texts, chosen by whether it also contains the second fixed phrase. Any other
  // message becomes a text chosen by whether the job writes volumes.
  if (message == kCannotCreateFile) return message;
  static const std::wstring kParam = L"参数错误";
  if (message.starts_with(kParam)) {
    return message.find(L"系统无法打开指定的设备或文件") != std::wstring::npos ? L"磁盘存储空间不足" : L"无法压缩该文件";
  }
  return volumes ? L"分卷数值太小" : L"压缩参数错误";
}

bool FileCompressAction::OnProgress(double ratio) {
  // With one archive per source, each archive owns an equal share of 100: for 3 sources, item 1 at
  // ratio 0.5 gives 50/3 + 33.3 = 50.
  double p = ratio * 100;
  if (record_.archivePerItem && record_.mode == 0 && !sources_.empty()) {
    const double n = static_cast<double>(sources_.size());
    p = p / n + itemIndex_ * (100 / n);
  }
  // After advancing, the worker sleeps in 100 ms steps while paused and not cancelled, and
  // returning false asks the engine to stop.
  progress_.Advance(p);
  while (paused && !cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return !cancelled;
}

void FileCompressAction::OnError(const std::wstring& message, const std::wstring& path) {
  // Errors after a cancel are dropped, so stopping does not count as a failure.
  if (cancelled) return;
  hadError_ = true;
  // A failure without a path is the archive's in work.
  progress_.AddError(path.empty() && !outputs_.empty() ? outputs_.back() : path,
                     ErrorText(message, record_.volumeSize != -1));
}

void FileCompressAction::OnNote(const tw::sevenzip::ItemNote& note) {
  // A left-out path keeps the source holding it from being deleted in DeleteSources.
  leftOut_.push_back(note.path);
  progress_.AddNote(note.path, note.kind == tw::sevenzip::ItemNoteKind::SkippedLink ? L"skipped: link"
                                                                                     : L"skipped: device");
}

void FileCompressAction::CompressOne(const std::vector<std::wstring>& list, const std::wstring& folder,
                                     bool withPassword) {
  // Mode 5 always writes a zip at level 1 and never sets a password; the other modes take the
  // preset.
  std::wstring extension = record_.mode == 5 ? L"zip" : ApplyPreset();
  if (record_.mode == 5) engine_->level = 1;
  // A nonzero volume size set by the preset means a split archive.
  const bool volumes = engine_->volumeSize != 0;
  // A split archive is written as name.ext.001, ...: that first volume is the name held.
  const OutputFile reserved =
      ReserveOutputFile(folder, TitleOf(list.front()), volumes ? extension + L".001" : extension);
  std::wstring output = reserved.path;
  // Strips ".001": a reserved "a.7z.001" leaves "a.7z", the name the engine numbers its volumes
  // from.
  if (volumes && !output.empty()) output.resize(output.size() - 4);
  progress_.SetCurrentFile(NameOf(output));
  if (withPassword) {
    engine_->password = record_.passwordSet || !record_.password.empty() ? record_.password : L"";
    engine_->encryptHeaders = record_.encryptNames;
  }
  const int index = FormatIndexFromExtension(extension);
  // The reserved name is recorded even when reserving failed, so OnError can name it when the
  // engine reports no path.
  outputs_.push_back(reserved.path);
  if (output.empty()) {
    OnError(kCannotCreateFile, Join(folder, TitleOf(list.front()) + L"." + extension));
    return;
  }
  // The engine writes whole volumes under their names itself, and an archive
  // over the part file, which then takes the archive's name: the part file
  // holds the name until then.
  engine_->Compress(list, volumes ? output : reserved.partPath, index);
  // A split archive, a cancel or an empty part file leaves nothing to commit, and the part file is
  // deleted.
  if (volumes || cancelled || GetFileSizeByPath(reserved.partPath) == 0) {
    ShellDeleteFile(reserved.partPath);
    return;
  }
  // The name CommitOutputFile returns replaces the reserved one in outputs_, and an empty result
  // counts as a create failure.
  const std::wstring kept = CommitOutputFile(reserved);
  if (kept.empty()) {
    OnError(kCannotCreateFile, reserved.path);
    return;
  }
  outputs_.back() = kept;
}

void FileCompressAction::Run() {
  // An empty source list returns at once, without posting a release.
  if (sources_.empty()) return;
  if (record_.mode == 0) {
    const std::wstring folder = GetOutputFolder();
    if (record_.archivePerItem) {
      progress_.SetArchiveCount(static_cast<int>(sources_.size()));
      for (std::size_t i = 0; i < sources_.size() && !cancelled; ++i) {
        // Each archive starts from ResetOptions, and CompressOne then applies the preset again.
        engine_->ResetOptions();
        itemIndex_ = static_cast<int>(i);
        progress_.SetCurrentItem(itemIndex_);
        CompressOne({sources_[i]}, folder, true);
      }
    } else {
      progress_.SetArchiveCount(1);
      engine_->ResetOptions();
      CompressOne(sources_, folder, true);
    }
    // The main window comes back before the outcome is handled, unless the job ends the program.
    if (!record_.exitWhenDone && ui_) ui_->PostToMain(UM_RESTORE_MAIN_WINDOW, 0, 0);
    if (cancelled) {
      // A cancelled job leaves nothing it made; the stopped archive is gone already.
      RemoveEmptyFolders(madeFolders_);
      RequestRelease();
      return;
    }
    // Sources are deleted only after a run without errors.
    if (record_.deleteSources && !hadError_) DeleteSources();
    ReportUsage();
    progress_.Finish();
    if (settings_.openOutput && !hadError_) OpenOutputFolder();
    // Without a finish view nothing else asks for the release, so the job asks itself.
    if (ui_ && !ui_->ShowsFinishView()) RequestRelease();
  } else if (record_.mode == 5) {
    progress_.SetArchiveCount(1);
    engine_->ResetOptions();
    // Mode 5 writes beside the first source and creates that folder when it is missing.
    std::wstring folder = FolderOf(sources_.front());
    if (!IsFolder(folder)) CreateFolderPath(folder);
    CompressOne(sources_, folder, false);
    if (cancelled) {
      RequestRelease();
      return;
    }
    ReportUsage();
    progress_.Finish();
    if (ui_ && !ui_->ShowsFinishView()) RequestRelease();
  }
}

namespace {
bool Within(const std::wstring& path, const std::wstring& folder) {
  // A match needs a '/' right after the folder: "/a/b" holds "/a/b/c" but not "/a/bc".
  return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == L'/');
}
}  // namespace

void FileCompressAction::DeleteSources() {
  // Only archives written whole stand in for their sources.
  for (const auto& output : outputs_)
    if (!IsFile(output)) return;
  std::vector<std::wstring> archived;
  for (std::wstring source : sources_) {
    while (source.size() > 1 && source.back() == L'/') source.pop_back();
    const auto inside = [&](const std::wstring& path) { return Within(path, source); };
    // The new archive is never deleted, nor what was not stored.
    if (std::any_of(outputs_.begin(), outputs_.end(), inside)) {
      progress_.AddNote(source, L"kept: holds the archive");
    } else if (std::none_of(leftOut_.begin(), leftOut_.end(), inside)) {
      // A source is deleted only when no output and no left-out item lies under it.
      archived.push_back(source);
    }
  }
  DeletePaths(archived);
}

void FileCompressAction::ReportUsage() {
  ReportJobUsage(TrText(L"立即压缩"), {{L"function_module", L"compress"}, {L"export_format", formatName_}});
}

void FileCompressAction::OpenOutputFolder() {
  // The first output that exists as a file is selected; otherwise the first output's folder is
  // opened.
  if (!ui_ || outputs_.empty()) return;
  for (const auto& output : outputs_) {
    if (IsFile(output)) {
      ui_->SelectInFileManager(output);
      return;
    }
  }
  ui_->OpenFolder(FolderOf(outputs_.front()) + L"/");
}

}  // namespace tw::archive
