/*
 * Runs one extract job on a worker of its own. Start makes the paths absolute, builds an engine
 * whose callbacks send progress, item choices, password prompts, errors and notes back here, and
 * starts Run. Run extracts each archive through ExtractOne. For each archive, FolderFor picks and
 * makes the output folder, and OnItem sends each item to the output, to a staging folder or to be
 * skipped. The items-done callback and SettleArchive then place the staged copies and ask about
 * name conflicts. Each path the job creates is logged in made_, so a cancel or a refused password
 * removes exactly those.
 */
#include "app/archive/jobs/FileUnCompressAction.h"

#include <algorithm>

#include "app/archive/ArchiveDiskSpace.h"
#include "app/archive/ArchiveNameCleaning.h"
#include "app/archive/CompressedStream.h"
#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/JobPaths.h"
#include "app/archive/jobs/JobUsage.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OutputFile.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"
#include "platform/base/PartFile.h"
#include "platform/base/TextCodec.h"

using namespace tw::core;

namespace tw::archive {

using namespace archivejobs;

namespace {
// Caps the outputs listed for a single archive; OpenOutputFolder selects among them.
constexpr std::size_t kMaxOutputs = 10;
const wchar_t* const kItemFailed = L"解压失败";
const wchar_t* const kNoPassword = L"未输入压缩包密码";

// Any kind not named in the switch gets the plain "skipped".
const wchar_t* NoteText(tw::sevenzip::ItemNoteKind kind) {
  switch (kind) {
    case tw::sevenzip::ItemNoteKind::SkippedLink:
      return L"skipped: link";
    case tw::sevenzip::ItemNoteKind::SkippedHardLink:
      return L"skipped: hard link";
    case tw::sevenzip::ItemNoteKind::SkippedDevice:
      return L"skipped: device";
    case tw::sevenzip::ItemNoteKind::SkippedMetadata:
      return L"skipped: metadata";
    case tw::sevenzip::ItemNoteKind::Renamed:
      return L"renamed";
  }
  return L"skipped";
}
}  // namespace

FileUnCompressAction::FileUnCompressAction(std::shared_ptr<ArchiveJobUi> ui) : ui_(std::move(ui)) {}

FileUnCompressAction::~FileUnCompressAction() {
  cancelled = true;
  if (engine_) engine_->keepGoing = false;
  if (ui_) ui_->CancelRequests();
  if (worker_.joinable()) worker_.join();
  if (ui_) ui_->CloseProgress();
  // The engine goes only after the worker that used it has been joined.
  engine_.reset();
}

void FileUnCompressAction::Start(const std::vector<std::wstring>& archives, const FileUnCompressParam& record) {
  // Read, decided and written against one place whatever the working folder.
  archives_.clear();
  for (const auto& archive : archives) archives_.push_back(AbsolutePath(archive));
  record_ = record;
  settings_ = JobSettings::Current();
  if (record_.customFolder) record_.folder = AbsolutePath(record_.folder);
  // Two or more archives change the layout in FolderFor and stop AddOutput from listing items.
  severalArchives_ = archives_.size() >= 2;
  if (worker_.joinable()) worker_.join();
  engine_ = std::make_unique<FileBit7zHandle>();
  engine_->SetTotalCallback([](std::uint64_t) {});
  engine_->SetProgressCallback([this](double ratio) { return OnProgress(ratio); });
  engine_->SetItemCallback([this](ExtractItemData item) { return OnItem(item); });
  engine_->SetItemsDoneCallback([this](bool group) { OnItemsExtracted(group); });
  engine_->SetErrorCallback(
      [this](int, const std::wstring& message, std::wstring archive) { OnError(message, archive); });
  engine_->SetPasswordCallback([this] { return OnPasswordRequest(); });
  engine_->SetNoteCallback([this](const tw::sevenzip::ItemNote& note) { OnNote(note); });
  progress_.SetArchiveCount(static_cast<int>(archives_.size()));
  if (ui_) ui_->OpenProgress(*this, record_.launchedFromShell);
  // Cleared here, not on the worker, so a stop that comes before the worker runs holds.
  cancelled = false;
  worker_ = std::thread([this] { Run(); });
}

void FileUnCompressAction::Wait() {
  if (worker_.joinable()) worker_.join();
}

void FileUnCompressAction::RequestRelease() {
  if (released_.exchange(true) || !ui_) return;
  ui_->PostToMain(UM_RELEASE_WINDOW_HANDLE, static_cast<tw::WPARAM>(GetWindow()), record_.launchedFromShell ? 1 : 0);
}

std::wstring FileUnCompressAction::ErrorText(const std::wstring& message) {
  auto has = [&](const wchar_t* text) { return message.find(text) != std::wstring::npos; };
  // The first matching check wins. The password cases return the same text as kNoPassword, and a
  // message nothing matches passes through unchanged.
  if (has(L"Password is not defined") || has(L"已中止操作") || message == L"Could not open the archive: Wrong password?") {
    return L"未输入压缩包密码";
  }
  if (has(L"函数不正确") || has(L"Data Error: 未指定的错误")) return L"该文件已损坏";
  // The engine's text for what the file system refused carries the system's reason.
  if (has(L"系统无法打开指定的设备或文件") || has(TrText(L"系统无法打开指定的设备或文件").c_str())) return message;
  if (message == L"Failed to test the archive: Data error." || has(L"Could not open the archive:")) {
    return L"文件已损坏或分卷缺失";
  }
  return message;
}

std::wstring FileUnCompressAction::MakeUniqueFolder(const std::wstring& path) {
  std::wstring candidate = path;
  // Suffixes go on the original path: with "out" and "out(1)" taken, the result is "out(2)", which
  // is then made.
  for (int n = 1; Exists(candidate) && n < 2147483647; ++n) candidate = path + L"(" + std::to_wstring(n) + L")";
  EnsureFolder(candidate);
  return candidate;
}

std::wstring FileUnCompressAction::FolderFor(std::size_t i) {
  const std::wstring& archive = archives_[i];
  // An output folder nobody named stays empty: the engine refuses it.
  if (record_.customFolder && record_.folder.empty()) return L"";
  auto base = [&] { return OutputBase(record_.customFolder ? record_.folder : FolderOf(archive), settings_.subfolder); };
  // A folder made by unique is logged as the job's own, so a cancel deletes it whole. When it had
  // to be numbered, takenOutput_ keeps the name it could not have.
  auto unique = [&](const std::wstring& path) {
    const std::wstring folder = MakeUniqueFolder(path);
    Made(folder);
    if (folder != path) takenOutput_ = path;
    return folder;
  };
  // Mode 0 uses the configured base, with a numbered folder per archive when asked. Mode 1 puts
  // every archive into one folder beside the first archive, named after its contents. Mode 2
  // extracts into the first archive's folder. Any other mode gives each archive a numbered folder
  // beside itself.
  switch (record_.mode) {
    case 0: {
      std::wstring folder = base();
      if (!record_.folderPerArchive) {
        // Folders of a chain are logged as shared, so they are removed only when empty.
        MakeFolderChain(folder);
        return folder;
      }
      if (severalArchives_) {
        MakeFolderChain(folder);
        folder = Join(folder, ContentsTitle(archive));
      } else {
        // With one archive the base itself is numbered, so only its parent chain is made first.
        MakeFolderChain(FolderOf(folder));
      }
      return unique(folder);
    }
    case 1: {
      std::wstring folder = Join(FolderOf(archives_.front()), ContentsTitle(archives_.front()));
      MakeFolderChain(folder);
      return folder;
    }
    case 2: {
      std::wstring folder = FolderOf(archives_.front());
      MakeFolderChain(folder);
      return folder;
    }
    default:
      return unique(Join(FolderOf(archive), ContentsTitle(archive)));
  }
}

void FileUnCompressAction::ExtractOne(std::size_t i) {
  itemIndex_ = i;
  progress_.SetCurrentItem(static_cast<int>(i));
  progress_.SetCurrentFile(NameOf(archives_[i]));
  // The made_ entries added from here on belong to this archive, and they are what a refused
  // password removes.
  const std::size_t madeBefore = made_.size();
  takenOutput_.clear();
  const std::wstring folder = FolderFor(i);
  currentOutput_ = folder;
  passwordRefused_ = false;
  // A selection is never the whole archive.
  if (i == 0 && !record_.items.empty()) whole_ = false;
  // With several archives, only the first archive's folder is listed as an output.
  if (i == 0 && severalArchives_) outputs_.push_back(folder);
  if (!record_.password.empty()) engine_->extractPassword = record_.password;
  // Named now, made by the engine when an item goes there.
  stage_ = folder.empty() ? std::wstring() : Join(folder, tw::Utf8ToWideLossy(tw::PartFileName("extract", "", true)));
  // Items go to folder or under stage_, as OnItem decides for each item.
  engine_->ExtractItems(archives_[i], folder, stage_);
  if (!cancelled) SettleArchive();
  // The staging folder is removed after every archive, whatever the outcome.
  if (!stage_.empty() && Exists(stage_)) DeleteFolder(stage_);
  conflicts_.clear();
  renamedTops_.clear();
  renames_.clear();
  engine_->ResetOptions();
  // Set after ResetOptions so a cancelled job leaves the engine told to stop.
  if (cancelled) engine_->keepGoing = false;
  // A refused password ends this archive; what was made for it goes.
  if (passwordRefused_ && !cancelled) RemoveMade(madeBefore);
  topLevelFolders_.clear();
  sweptFolders_.clear();
}

void FileUnCompressAction::Run() {
  const bool dialog = record_.mode == 0;
  for (std::size_t i = 0; i < archives_.size(); ++i) {
    ExtractOne(i);
    // A cancel removes everything the job made, for every archive so far, not only the current
    // one.
    if (cancelled) {
      RemoveMade(0);
      if (dialog && !record_.launchedFromShell && ui_) ui_->PostToMain(UM_RESTORE_MAIN_WINDOW, 0, 0);
      RequestRelease();
      return;
    }
  }
  Finish(dialog);
}

void FileUnCompressAction::Made(const std::wstring& path) { made_.push_back({path, false}); }

void FileUnCompressAction::MakeFolderChain(const std::wstring& folder) {
  for (const auto& made : MakeFolders(folder)) made_.push_back({made, true});
}

void FileUnCompressAction::RemoveMade(std::size_t from) {
  // Walks backwards so that files and inner folders go before the folders holding them.
  for (std::size_t i = made_.size(); i > from; --i) {
    const std::wstring& path = made_[i - 1].path;
    if (made_[i - 1].shared) {
      RemoveEmptyFolders({path});
    } else if (IsFolder(path)) {
      DeleteFolder(path);
    } else if (Exists(path)) {
      ShellDeleteFile(path);
    }
  }
  if (made_.size() > from) made_.resize(from);
}

void FileUnCompressAction::Finish(bool dialog) {
  if (dialog && !record_.launchedFromShell && ui_) ui_->PostToMain(UM_RESTORE_MAIN_WINDOW, 0, 0);
  // The archive may be the only copy of what did not come out.
  if (dialog && record_.deleteArchives && !hadError_ && whole_) DeleteArchives();
  ReportUsage();
  progress_.Finish();
  if (dialog && settings_.openOutput && !hadError_) OpenOutputFolder();
  if (ui_ && !ui_->ShowsFinishView()) RequestRelease();
}

bool FileUnCompressAction::OnProgress(double ratio) {
  // Each archive owns an equal share of 100: with 4 archives, index 2 at ratio 0.5 gives 12.5 + 50
  // = 62.5.
  const double n = archives_.empty() ? 1.0 : static_cast<double>(archives_.size());
  progress_.Advance(ratio * 100 / n + (100 / n) * static_cast<double>(itemIndex_));
  while (paused && !cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return !cancelled;
}

void FileUnCompressAction::AddOutput(const std::wstring& path) {
  if (!severalArchives_ && outputs_.size() < kMaxOutputs) outputs_.push_back(path);
}

int FileUnCompressAction::OnItem(const ExtractItemData& item) {
  // The selection applies only to the first archive and is searched with binary_search, so
  // record_.items must be sorted.
  if (itemIndex_ == 0 && !record_.items.empty() &&
      !std::binary_search(record_.items.begin(), record_.items.end(), item.index)) {
    return Skip;
  }
  bool outside = false;
  const std::wstring path = LandingPath(item.path, &outside);
  if (path.empty()) {
    // Nothing of the name is left: the output folder itself ("./"), or an
    // item with no place (a file, or a folder named out of it: "../").
    if (!item.isFolder || outside) {
      whole_ = false;
      progress_.AddNote(item.path, L"skipped: no name");
    }
    return Skip;
  }
  const auto slash = path.find(L'/');
  // A file with no '/' lands directly in the output folder, where its name may already exist.
  if (slash == std::wstring::npos && !item.isFolder) {
    SweepEarlierPlace(takenOutput_, path);
    return OnTopLevelFile(path);
  }
  const std::wstring topName = path.substr(0, slash);
  const std::wstring top = Join(currentOutput_, topName);
  auto found = topLevelFolders_.find(top);
  // The first item under a top folder decides its place. An existing "docs" gets a numbered
  // sibling such as "docs(1)", and its items go to the stage's "docs", to be moved after the
  // group.
  if (found == topLevelFolders_.end()) {
    std::wstring place = top;
    if (Exists(top)) {
      place = MakeUniqueFolder(top);
      renamedTops_[Join(Stage(), topName)] = place;
    }
    Made(place);
    found = topLevelFolders_.emplace(top, place).first;
  }
  // Folders are listed as outputs, and files sweep the earlier place once. Items under a numbered
  // top folder go to TempGroup, so they are staged.
  if (item.isFolder) {
    AddOutput(found->second);
  } else {
    // A numbered top folder stands beside the one an earlier run filled.
    SweepEarlierPlace(found->second == top ? takenOutput_ : currentOutput_, path);
  }
  // Folders too: the writer makes them with their modes, or the move does.
  return found->second == top ? OutputGroup : TempGroup;
}

void FileUnCompressAction::SweepEarlierPlace(const std::wstring& output, const std::wstring& path) {
  // An empty output means there is nothing to sweep, and sweptFolders_ limits SweepPartFiles to
  // once per folder per archive.
  if (output.empty()) return;
  const std::wstring folder = Join(output, FolderOf(path));
  if (sweptFolders_.insert(folder).second) SweepPartFiles(folder);
}

int FileUnCompressAction::OnTopLevelFile(const std::wstring& path) {
  const std::wstring target = Join(currentOutput_, path);
  AddOutput(target);
  // A free name goes straight to the output and is logged as made.
  if (!Exists(target)) {
    Made(target);
    return OutputGroup;
  }
  // An answer for all decides here, in the one extraction pass.
  if (renameAll_) {
    renames_.emplace_back(target, Join(Stage(), path));
    return TempGroup;
  }
  if (replaceAll_ && !skipAll_) return OutputGroup;  // the writer renames a complete file over it
  if (skipAll_) {
    whole_ = false;
    return Skip;
  }
  // Otherwise the item is extracted alone into the stage and waits in conflicts_ until
  // ResolveNameConflicts asks about it.
  conflicts_[target] = Join(Stage(), path);
  return ExtractAlone;
}

const std::wstring& FileUnCompressAction::Stage() {
  // The first use of the stage in an archive sweeps the output folder once.
  if (sweptFolders_.insert(currentOutput_).second) SweepPartFiles(currentOutput_);
  return stage_;
}

void FileUnCompressAction::OnItemsExtracted(bool group) {
  // A Cancel or Close answer stops the whole job, not only this archive.
  if (ResolveNameConflicts(group)) {
    cancelled = true;
    if (engine_) engine_->keepGoing = false;
  }
}

void FileUnCompressAction::SettleArchive() {
  // The group pass runs first. Any conflict still open when the archive ends is reported as a
  // failure, and its staged copy is deleted.
  ResolveNameConflicts(true);
  for (const auto& [target, copy] : conflicts_) {
    OnError(kItemFailed, target);
    if (Exists(copy)) ShellDeleteFile(copy);
  }
  conflicts_.clear();
}

bool FileUnCompressAction::ResolveNameConflicts(bool group) {
  if (group) {
    // Numbered top folders are merged from the stage into their places, and each file that cannot
    // move is reported.
    for (const auto& [temporary, place] : renamedTops_) {
      MoveTreeInto(temporary, place, [this](const std::wstring& target) { OnError(kItemFailed, target); });
      if (Exists(temporary)) DeleteFolder(temporary);
    }
    renamedTops_.clear();
    for (const auto& [target, copy] : renames_) {
      if (IsFile(copy)) {
        RenameExtracted(target, copy);
        ShellDeleteFile(copy);
      } else {
        OnError(kItemFailed, target);
      }
    }
    renames_.clear();
    return false;
  }
  bool stop = false;
  // An answer for all, set by an earlier dialog, applies to the remaining conflicts without
  // asking, and renameAll_ is checked before the others.
  for (const auto& [target, copy] : conflicts_) {
    if (stop) break;
    if (!IsFile(copy)) {
      OnError(kItemFailed, target);  // the item never came out: nothing to decide
    } else if (renameAll_) {
      RenameExtracted(target, copy);
    } else if (replaceAll_ && !skipAll_) {
      ReplaceExisting(target, copy);
    } else if (skipAll_) {
      whole_ = false;
    } else {
      // Without a UI the copy is renamed, so nothing existing is overwritten.
      const NameConflictChoice choice = ui_ ? ui_->AskNameConflict(target, copy) : NameConflictChoice::Rename;
      switch (choice) {
        case NameConflictChoice::ReplaceAll:
          replaceAll_ = true;
          [[fallthrough]];
        case NameConflictChoice::Replace:
          ReplaceExisting(target, copy);
          break;
        case NameConflictChoice::SkipAll:
          skipAll_ = true;
          whole_ = false;
          break;
        case NameConflictChoice::Skip:
          whole_ = false;
          break;
        case NameConflictChoice::RenameAll:
          renameAll_ = true;
          [[fallthrough]];
        case NameConflictChoice::Rename:
          RenameExtracted(target, copy);
          break;
        case NameConflictChoice::Cancel:
        case NameConflictChoice::Close:
          // Cancel or Close leaves the remaining conflicts unasked, and their copies are deleted
          // below.
          stop = true;
          break;
      }
    }
  }
  for (const auto& [target, copy] : conflicts_)
    if (Exists(copy)) ShellDeleteFile(copy);
  conflicts_.clear();
  return stop;
}

void FileUnCompressAction::RenameExtracted(const std::wstring& target, const std::wstring& copy) {
  const std::wstring extension = archivejobs::ExtensionOf(target);
  // Reserves a free name beside the target with the same title and extension; the name
  // CommitOutputFile returns is where the copy ends up.
  const OutputFile reserved = ReserveOutputFile(FolderOf(target), TitleOf(target), extension);
  // The copy fills the part file, which takes the free name when whole.
  const bool copied = !reserved.empty() && CopyFileReplace(copy, reserved.partPath, CopyTime::Source);
  const std::wstring renamed = copied ? CommitOutputFile(reserved) : std::wstring();
  if (renamed.empty()) {
    if (!reserved.empty()) ShellDeleteFile(reserved.partPath);
    OnError(L"系统无法打开指定的设备或文件", target);
    return;
  }
  // The renamed file is logged so a cancel removes it. For a single archive it also replaces the
  // target in outputs_.
  Made(renamed);
  if (!severalArchives_) {
    for (auto& output : outputs_) {
      if (output == target) {
        output = renamed;
        break;
      }
    }
  }
}

void FileUnCompressAction::ReplaceExisting(const std::wstring& target, const std::wstring& copy) {
  if (!CopyFileReplace(copy, target, CopyTime::Source)) OnError(L"系统无法打开指定的设备或文件", target);
}

void FileUnCompressAction::OnError(const std::wstring& message, const std::wstring& archive) {
  // After a refused password the archive's end is that refusal, told once.
  if (cancelled || passwordRefused_) return;
  hadError_ = true;
  progress_.AddError(archive, ErrorText(message));
}

void FileUnCompressAction::OnNote(const tw::sevenzip::ItemNote& note) {
  // Left-out items are listed with the failures but do not count as one;
  // the archive then holds what no output does.
  if (note.kind != tw::sevenzip::ItemNoteKind::Renamed) whole_ = false;
  progress_.AddNote(note.path, NoteText(note.kind));
}

std::wstring FileUnCompressAction::OnPasswordRequest() {
  // A cancelled job answers with an empty password and reports nothing.
  if (cancelled || !ui_) return L"";
  ArchivePasswordRequest request;
  request.archive = archives_[itemIndex_];
  request.library = engine_->library;
  request.format = engine_->format;
  std::wstring answer = ui_->AskPassword(request);
  if (answer.empty() && !cancelled) {
    // A cancelled prompt ends this archive: nothing more of it is written.
    hadError_ = true;
    progress_.AddError(request.archive, kNoPassword);
    passwordRefused_ = true;
    // Only this archive ends here; cancelled stays clear, so Run moves on to the next archive.
    engine_->keepGoing = false;
  }
  return answer;
}

void FileUnCompressAction::DeleteArchives() { DeletePaths(archives_); }

std::wstring FileUnCompressAction::ArchiveKinds(const std::vector<std::wstring>& archives) {
  // std::map keeps extensions sorted: if ExtensionOf gives zip, zip and rar, the result is
  // "{rar:1,zip:2}".
  std::map<std::wstring, int> counts;
  for (const auto& archive : archives) ++counts[archivejobs::ExtensionOf(archive)];
  std::wstring out = L"{";
  for (const auto& [extension, count] : counts) {
    if (out.size() > 1) out += L",";
    out += extension + L":" + std::to_wstring(count);
  }
  return out + L"}";
}

void FileUnCompressAction::ReportUsage() {
  ReportJobUsage(TrText(L"立即解压"),
                 {{L"function_module", L"decompressing"}, {L"material_phonology", ArchiveKinds(archives_)}});
}

void FileUnCompressAction::OpenOutputFolder() {
  if (!ui_) return;
  for (const auto& output : outputs_) {
    if (Exists(output)) {
      ui_->SelectInFileManager(output);
      return;
    }
  }
  // With no existing output, the first output's folder is opened, or currentOutput_ when nothing
  // was listed.
  ui_->OpenFolder(outputs_.empty() ? currentOutput_ : FolderOf(outputs_.front()));
}

}  // namespace tw::archive
