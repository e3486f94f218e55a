#include "app/archive/jobs/FileUnCompressAction.h"

#include <algorithm>

#include "app/archive/jobs/FileCompressAction.h"
#include "app/archive/jobs/JobPaths.h"
#include "app/archive/jobs/JobUsage.h"
#include "app/core/files/AppFolders.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/core/ui/WindowMessages.h"

using namespace archivejobs;

namespace {
constexpr std::size_t kMaxOutputs = 10;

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

FileUnCompressAction::FileUnCompressAction(std::shared_ptr<ArchiveJobUi> ui) : ui_(std::move(ui)) {
  tempFolder_ = GetDataDir() + L"temp/" + RandomAlnumString(16) + L"/";
  CreateFolderPath(tempFolder_);
}

FileUnCompressAction::~FileUnCompressAction() {
  cancelled = true;
  if (engine_) engine_->keepGoing = false;
  if (ui_) ui_->CancelRequests();
  if (worker_.joinable()) worker_.join();
  if (ui_) ui_->CloseProgress();
  engine_.reset();
  if (IsFolder(tempFolder_)) DeleteFolder(tempFolder_.substr(0, tempFolder_.size() - 1));
}

void FileUnCompressAction::Start(const std::vector<std::wstring>& archives, const FileUnCompressParam& record) {
  archives_ = archives;
  record_ = record;
  settings_ = JobSettings::Current();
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
  if (has(L"Password is not defined") || has(L"已中止操作") || message == L"Could not open the archive: Wrong password?") {
    return L"未输入压缩包密码";
  }
  if (has(L"函数不正确") || has(L"Data Error: 未指定的错误")) return L"该文件已损坏";
  if (has(L"系统无法打开指定的设备或文件")) return L"系统无法打开指定的设备或文件";
  if (message == L"Failed to test the archive: Data error." || has(L"Could not open the archive:")) {
    return L"文件已损坏或分卷缺失";
  }
  return message;
}

std::wstring FileUnCompressAction::MakeUniqueFolder(const std::wstring& path) {
  std::wstring candidate = path;
  for (int n = 1; Exists(candidate) && n < 2147483647; ++n) candidate = path + L"(" + std::to_wstring(n) + L")";
  EnsureFolder(candidate);
  return candidate;
}

std::wstring FileUnCompressAction::FolderFor(std::size_t i) const {
  const std::wstring& archive = archives_[i];
  auto base = [&] { return OutputBase(record_.customFolder ? record_.folder : FolderOf(archive), settings_.subfolder); };
  switch (record_.mode) {
    case 0: {
      std::wstring folder = base();
      if (!record_.folderPerArchive) {
        if (!IsFolder(folder)) CreateFolderPath(folder);
        return folder;
      }
      if (severalArchives_) {
        CreateFolderPath(folder);
        folder = Join(folder, TitleOf(archive));
      } else {
        CreateFolderPath(FolderOf(folder));
      }
      return MakeUniqueFolder(folder);
    }
    case 1: {
      std::wstring folder = Join(FolderOf(archives_.front()), TitleOf(archives_.front()));
      if (!IsFolder(folder)) CreateFolderPath(folder);
      return folder;
    }
    case 2: {
      std::wstring folder = FolderOf(archives_.front());
      if (!IsFolder(folder)) CreateFolderPath(folder);
      return folder;
    }
    default:
      return MakeUniqueFolder(Join(FolderOf(archive), TitleOf(archive)));
  }
}

void FileUnCompressAction::ExtractOne(std::size_t i, const std::wstring& folder) {
  itemIndex_ = i;
  progress_.SetCurrentFile(NameOf(archives_[i]));
  currentOutput_ = folder;
  if (i == 0 && severalArchives_) outputs_.push_back(folder);
  if (!record_.password.empty()) engine_->extractPassword = record_.password;
  engine_->ExtractItems(archives_[i], folder, tempFolder_);
  engine_->ResetOptions();
  if (cancelled) engine_->keepGoing = false;
  topLevelFolders_.clear();
}

void FileUnCompressAction::Run() {
  const bool dialog = record_.mode == 0;
  for (std::size_t i = 0; i < archives_.size(); ++i) {
    ExtractOne(i, FolderFor(i));
    if (cancelled) {
      if (dialog && !record_.launchedFromShell && ui_) ui_->PostToMain(UM_RESTORE_MAIN_WINDOW, 0, 0);
      RequestRelease();
      return;
    }
  }
  Finish(dialog);
}

void FileUnCompressAction::Finish(bool dialog) {
  if (dialog && !record_.launchedFromShell && ui_) ui_->PostToMain(UM_RESTORE_MAIN_WINDOW, 0, 0);
  if (dialog && record_.deleteArchives && !hadError_) DeleteArchives();
  ReportUsage();
  progress_.Finish();
  if (dialog && settings_.openOutput && !hadError_) OpenOutputFolder();
  if (ui_ && !ui_->ShowsFinishView()) RequestRelease();
}

bool FileUnCompressAction::OnProgress(double ratio) {
  const double n = archives_.empty() ? 1.0 : static_cast<double>(archives_.size());
  progress_.Advance(ratio * 100 / n + (100 / n) * static_cast<double>(itemIndex_));
  while (paused && !cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return !cancelled;
}

void FileUnCompressAction::AddOutput(const std::wstring& path) {
  if (!severalArchives_ && outputs_.size() < kMaxOutputs) outputs_.push_back(path);
}

int FileUnCompressAction::OnItem(const ExtractItemData& item) {
  if (itemIndex_ == 0 && !record_.items.empty() &&
      !std::binary_search(record_.items.begin(), record_.items.end(), item.index)) {
    return Skip;
  }
  const auto slash = item.path.find(L'/');
  if (slash == std::wstring::npos && !item.isFolder) {
    const std::wstring target = Join(currentOutput_, item.path);
    AddOutput(target);
    if (Exists(target)) {
      conflicts_[target] = tempFolder_ + item.path;
      return ExtractAlone;
    }
    return OutputGroup;
  }
  const std::wstring top = Join(currentOutput_, slash == std::wstring::npos ? item.path : item.path.substr(0, slash));
  const std::wstring rest = slash == std::wstring::npos ? std::wstring() : item.path.substr(slash + 1);
  auto found = topLevelFolders_.find(top);
  if (found == topLevelFolders_.end()) {
    found = topLevelFolders_.emplace(top, Exists(top) ? MakeUniqueFolder(top) : top).first;
  }
  const std::wstring finalPath = rest.empty() ? found->second : Join(found->second, rest);
  if (item.isFolder) {
    AddOutput(found->second);
    if (!IsFolder(finalPath)) CreateFolderPath(finalPath);
    return Skip;
  }
  if (found->second == top) return OutputGroup;
  moves_[finalPath] = tempFolder_ + item.path;
  return TempGroup;
}

void FileUnCompressAction::OnItemsExtracted(bool group) {
  if (ResolveNameConflicts(group)) {
    cancelled = true;
    if (engine_) engine_->keepGoing = false;
  }
}

bool FileUnCompressAction::ResolveNameConflicts(bool group) {
  if (group) {
    for (const auto& [finalPath, temporary] : moves_) {
      if (IsFile(temporary)) {
        CreateFolderPath(FolderOf(finalPath));
        ShellMoveFile(temporary, finalPath);
      }
    }
    moves_.clear();
    return false;
  }
  bool stop = false;
  std::wstring lastCopy;
  for (const auto& [target, copy] : conflicts_) {
    lastCopy = copy;
    if (renameAll_) {
      RenameExtracted(target, copy);
    } else if (replaceAll_ && !skipAll_) {
      ReplaceExisting(target, copy);
    } else if (skipAll_) {
    } else {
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
          break;
        case NameConflictChoice::Skip:
          break;
        case NameConflictChoice::RenameAll:
          renameAll_ = true;
          [[fallthrough]];
        case NameConflictChoice::Rename:
          RenameExtracted(target, copy);
          break;
        case NameConflictChoice::Cancel:
        case NameConflictChoice::Close:
          stop = true;
          break;
      }
    }
    if (stop) break;
  }
  if (!lastCopy.empty() && Exists(lastCopy)) ShellDeleteFile(lastCopy);
  conflicts_.clear();
  return stop;
}

void FileUnCompressAction::RenameExtracted(const std::wstring& target, const std::wstring& copy) {
  const std::wstring extension = ExtensionOf(target);
  const std::wstring renamed = FileCompressAction::MakeUniqueOutputPath(FolderOf(target), TitleOf(target), extension);
  if (renamed.empty()) {
    OnError(L"系统无法打开指定的设备或文件", target);
    return;
  }
  ShellDeleteFile(renamed);
  if (!CopyFileReplace(copy, renamed)) {
    OnError(L"系统无法打开指定的设备或文件", target);
    return;
  }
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
  if (!CopyFileReplace(copy, target)) OnError(L"系统无法打开指定的设备或文件", target);
}

void FileUnCompressAction::OnError(const std::wstring& message, const std::wstring& archive) {
  if (cancelled) return;
  hadError_ = true;
  progress_.AddError(archive, ErrorText(message));
}

void FileUnCompressAction::OnNote(const tw::sevenzip::ItemNote& note) {
  // Left-out items are listed with the failures but do not count as one.
  progress_.AddNote(note.path, NoteText(note.kind));
}

std::wstring FileUnCompressAction::OnPasswordRequest() {
  if (cancelled || !ui_) return L"";
  ArchivePasswordRequest request;
  request.archive = archives_[itemIndex_];
  request.library = engine_->library;
  request.format = engine_->format;
  return ui_->AskPassword(request);
}

void FileUnCompressAction::DeleteArchives() { DeletePaths(archives_); }

std::wstring FileUnCompressAction::ArchiveKinds(const std::vector<std::wstring>& archives) {
  std::map<std::wstring, int> counts;
  for (const auto& archive : archives) ++counts[ExtensionOf(archive)];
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
  ui_->OpenFolder(outputs_.empty() ? currentOutput_ : FolderOf(outputs_.front()));
}
