/*
 * Drives compression and extraction for a caller that hears everything through callbacks.
 * RunExtraction checks that the file opens, picks a format and makes the paths absolute. It then
 * sends compressed streams through OpenStreamContents, dmg images through their largest member,
 * and all other archives straight to ExtractOpened. ExtractOpened either unpacks everything or
 * asks about each item and extracts in up to three phases, whose totals the progress handlers join
 * into one ratio. Library errors end up in errorCallback rather than being thrown. The extract
 * password is shared state: it is kept from opening, asked for at most once, and dropped on a
 * wrong-password error.
 */
#include "app/archive/FileBit7zHandle.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "app/archive/ArchiveDiskSpace.h"
#include "app/archive/ArchiveFormatDetect.h"
#include "app/archive/ArchiveNameCleaning.h"
#include "app/archive/ArchiveOpen.h"
#include "app/archive/ArchiveStrings.h"
#include "app/archive/CompressedStream.h"
#include "app/archive/DiskImage.h"
#include "app/archive/ScopedWorkFolder.h"
#include "app/core/files/AppFolders.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"

using namespace tw::core;

namespace tw::archive {

namespace sz = tw::sevenzip;

namespace {

const wchar_t* const kNoFormat = L"没有支持的解压的格式";
const wchar_t* const kExtractFailed = L"解压失败";

// Covers the library's wrong-password codes at extraction, test and open; ReportKitError uses it
// to forget the kept password.
bool IsWrongPassword(sz::ErrorCode code) {
  return code == sz::ErrorCode::ExtractWrongPassword || code == sz::ErrorCode::TestWrongPassword ||
         code == sz::ErrorCode::OpenWrongPassword;
}

// Failures of a second stage that the caller must see as they are.
bool PassesThroughStage(sz::ErrorCode code) {
  return code == sz::ErrorCode::Aborted || code == sz::ErrorCode::DiskFull ||
         code == sz::ErrorCode::PasswordNotDefined || IsWrongPassword(code);
}

// Damage of what a stream holds, and a form in it this program does not
// read, are told as such, as for an archive read as it is.
bool IsContentFailure(sz::ErrorCode code) {
  // ExtractSingleStream rethrows these, so RunExtraction reports the library's own code instead of
  // the generic failure.
  return code == sz::ErrorCode::OpenFailed || code == sz::ErrorCode::ExtractDataError ||
         code == sz::ErrorCode::ExtractUnexpectedEnd || code == sz::ErrorCode::ExtractHeadersError ||
         code == sz::ErrorCode::ExtractUnsupportedMethod;
}

// The items before the damage the library met in the headers are out; the
// archive is still a damaged one.
void ThrowDamage(const sz::ArchiveReader& reader) {
  // Called only after an extraction returns normally, so a reader that met header damage still
  // fails with that code after writing what it could.
  if (const std::optional<sz::ErrorCode> damage = reader.Damage()) throw sz::ArchiveError(*damage);
}

}  // namespace

// ResetOptions runs here so that every option holds its default before the first call.
FileBit7zHandle::FileBit7zHandle() : freeSpaceProbe(AvailableBytesFor), library(&sz::SevenZipLibrary::Instance()) {
  ResetOptions();
}

FileBit7zHandle::~FileBit7zHandle() = default;

// Puts the options and the progress state back to their defaults. keepGoing becomes true again, so
// progress can run after an earlier stop, and the refusal of a password prompt is forgotten.
void FileBit7zHandle::ResetOptions() {
  updateMode = 2;
  level = 0;
  solid = false;
  password.clear();
  extractPassword.clear();
  encryptHeaders = false;
  volumeSize = 0;
  total = 0;
  phaseTotals = {};
  phased = false;
  keepGoing = true;
  passwordRefused_ = false;
}

void FileBit7zHandle::SetTotalCallback(std::function<void(std::uint64_t)> callback) {
  totalCallback = std::move(callback);
}
void FileBit7zHandle::SetProgressCallback(std::function<bool(double)> callback) {
  progressCallback = std::move(callback);
}
void FileBit7zHandle::SetErrorCallback(std::function<void(int, const std::wstring&, std::wstring)> callback) {
  errorCallback = std::move(callback);
}
void FileBit7zHandle::SetFileCallback(std::function<void(std::wstring)> callback) {
  fileCallback = std::move(callback);
}
void FileBit7zHandle::SetItemCallback(std::function<int(ExtractItemData)> callback) {
  itemCallback = std::move(callback);
}
void FileBit7zHandle::SetItemsDoneCallback(std::function<void(bool)> callback) {
  itemsDoneCallback = std::move(callback);
}
void FileBit7zHandle::SetPasswordCallback(std::function<std::wstring()> callback) {
  passwordCallback = std::move(callback);
}
void FileBit7zHandle::SetNoteCallback(std::function<void(const sz::ItemNote&)> callback) {
  noteCallback = std::move(callback);
}

// formatIndex selects from kFormats in this order: 7z, zip, bzip2, xz, wim, tar, gzip. Any other
// index gives null, which Compress treats as nothing to do. Only 7z and zip take the password, and
// only 7z can encrypt headers.
std::unique_ptr<sz::ArchiveCompressor> FileBit7zHandle::CreateCompressor(int formatIndex) const {
  static const sz::InFormat* const kFormats[] = {&sz::Formats::SevenZip, &sz::Formats::Zip, &sz::Formats::BZip2,
                                                 &sz::Formats::Xz,       &sz::Formats::Wim, &sz::Formats::Tar,
                                                 &sz::Formats::GZip};
  if (formatIndex < 0 || formatIndex > 6) return nullptr;
  auto compressor = std::make_unique<sz::ArchiveCompressor>(*kFormats[formatIndex]);
  // Tar and wim are always written at level 0; the front ignores the level for them.
  compressor->Options().level = (formatIndex == FormatWim || formatIndex == FormatTar) ? 0 : level;
  if ((formatIndex == Format7z || formatIndex == FormatZip) && !password.empty()) {
    compressor->Options().password = password;
    compressor->Options().encryptHeaders = formatIndex == Format7z && encryptHeaders;
  }
  return compressor;
}

// Routes the library's total, progress and file events into this handle's own handlers, which add
// the phase offsets and the stop flag.
void FileBit7zHandle::BindKitCallbacks(sz::OperationCallbacks& callbacks) {
  callbacks.total = [this](std::uint64_t t) { OnKitTotal(t); };
  callbacks.progress = [this](std::uint64_t d) { return OnKitProgress(d); };
  callbacks.file = [this](std::wstring name) { OnKitFile(name); };
}

// A total of zero is kept as 1. During a phased run the total fills the slot of the current phase
// (phases above 2 share slot 2) and is not passed on, because the caller's total is the reader
// size set in ExtractOpened.
void FileBit7zHandle::OnKitTotal(std::uint64_t t) {
  if (t == 0) t = 1;
  if (phased) {
    phaseTotals[std::min<std::uint32_t>(phase, 2)] = t;
    return;
  }
  total = t;
  if (totalCallback) totalCallback(t);
}

// Progress in a later phase counts from the end of the earlier ones. For example, in phase 2 with
// phase totals 100 and 50, a done value of 10 becomes 160 and is divided by total. Once the caller
// answers false, keepGoing stays false until ResetOptions, and the library is told to stop.
bool FileBit7zHandle::OnKitProgress(std::uint64_t done) {
  if (phased) {
    if (phase >= 1) done += phaseTotals[0];
    if (phase >= 2) done += phaseTotals[1];
  }
  if (progressCallback && keepGoing) {
    // An empty operation is complete, never a division by zero.
    const double ratio = total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    if (!progressCallback(ratio)) keepGoing = false;
  }
  return keepGoing;
}

// Serves as keepGoing for first stages (stream unpacking and the dmg member): it passes a stop
// along but moves no progress.
bool FileBit7zHandle::StageProgress() {
  // A first stage has no share of the ratio; it only hears a stop.
  if (progressCallback && keepGoing && !progressCallback(0.0)) keepGoing = false;
  return keepGoing;
}

void FileBit7zHandle::OnKitFile(const std::wstring& name) {
  if (fileCallback) fileCallback(name);
}

// A kept password is returned as it is, and an empty answer sets passwordRefused_, so later items
// get the empty string without a new prompt.
std::wstring FileBit7zHandle::OnKitPassword() {
  // A refused prompt stands for the rest of the archive: one prompt, not one per item.
  if (passwordCallback && extractPassword.empty() && !passwordRefused_) {
    extractPassword = passwordCallback();
    passwordRefused_ = extractPassword.empty();
  }
  return extractPassword;
}

void FileBit7zHandle::ReportFailure(int code, const std::wstring& message, const std::wstring& archive) {
  if (errorCallback) errorCallback(code, message, archive);
}

void FileBit7zHandle::ReportKitError(const sz::ArchiveError& error, const std::wstring& archive) {
  // A password counts as right only when every item came out.
  if (IsWrongPassword(error.Code())) extractPassword.clear();
  ReportFailure(error.CodeValue(), Utf8ToWide(error.what()), archive);
}

// Items the library skips become notes: a symbolic link, found by lstat on the UTF-8 path, or
// otherwise a device file. A path that does not convert strictly counts as a device. Any exception
// is reported with code -1 and no archive name.
void FileBit7zHandle::Compress(const std::vector<std::wstring>& sources, const std::wstring& archive,
                               int formatIndex) {
  try {
    std::unique_ptr<sz::ArchiveCompressor> compressor = CreateCompressor(formatIndex);
    if (!compressor) return;
    compressor->Options().solid = solid;
    compressor->Options().volumeSize = volumeSize;
    sz::OperationCallbacks callbacks;
    BindKitCallbacks(callbacks);
    callbacks.skipped = [this](std::wstring path) {
      if (!noteCallback) return;
      const auto os = tw::WideToUtf8Strict(path);
      struct stat st {};
      const bool link = os && lstat(os->c_str(), &st) == 0 && S_ISLNK(st.st_mode);
      noteCallback(sz::ItemNote{0, path, link ? sz::ItemNoteKind::SkippedLink : sz::ItemNoteKind::SkippedDevice, {}});
    };
    compressor->Compress(sources, archive, callbacks);
  } catch (const std::exception& e) {
    ReportFailure(-1, Utf8ToWide(e.what()), L"");
  }
}

// Sets format for the archive; when none is found it reports code -2 and the run ends.
bool FileBit7zHandle::ChooseFormat(std::wstring& archive) {
  format = ExtractionFormat(archive);
  if (!format) {
    ReportFailure(-2, TrText(kNoFormat), archive);
    return false;
  }
  return true;
}

// Opens with the kept password and uses OnKitPassword as the prompt. It then keeps the format the
// reader actually opened, which the later steps compare against.
std::unique_ptr<sz::ArchiveReader> FileBit7zHandle::OpenReader(const std::wstring& source) {
  std::unique_ptr<sz::ArchiveReader> reader =
      OpenArchive(source, *format, extractPassword, [this] { return OnKitPassword(); });
  format = &reader->Format();
  return reader;
}

std::unique_ptr<sz::ArchiveReader> FileBit7zHandle::ProbeArchivePassword(const std::wstring& source) {
  // Opening asks for the password of an archive with encrypted names before
  // anything is unpacked; the answer is kept for the extraction.
  std::unique_ptr<sz::ArchiveReader> reader = OpenReader(source);
  if (!reader->Password().empty()) extractPassword = reader->Password();
  // Cleared so the reader does not prompt on its own later; ExtractOpened sets OnKitPassword again
  // when it asks about items.
  reader->SetPasswordCallback({});
  return reader;
}

// Prompts before an encrypted item is offered, so the decision about it is made with a password in
// hand. No prompt follows once one was refused.
void FileBit7zHandle::AskPasswordForExtractor(sz::ArchiveReader& reader) {
  if (!passwordCallback || passwordRefused_) return;
  extractPassword = passwordCallback();
  passwordRefused_ = extractPassword.empty();
  reader.SetPassword(extractPassword);
}

// Sums the file sizes of the given items, or of every item when indices is empty; folders add
// nothing, and the sum saturates instead of overflowing. The folder is created first so that its
// free space can be probed. Needing zero bytes always passes. A shortfall is reported as DiskFull
// and returns false, which every caller takes as the end of the run.
bool FileBit7zHandle::CheckFreeSpace(const sz::ArchiveReader& reader, const std::vector<std::uint32_t>& indices,
                                     const std::wstring& folder, const std::wstring& archive) {
  std::uint64_t needed = 0;
  const auto count = [&](const sz::ArchiveItem& item) {
    if (!item.isDir) needed = SaturatingAdd(needed, item.size);
  };
  if (indices.empty())
    for (const sz::ArchiveItem& item : reader.Items()) count(item);
  else
    for (std::uint32_t index : indices) count(reader.Items().at(index));
  CreateFolderPath(folder);
  if (needed == 0 || freeSpaceProbe(folder) >= needed) return true;
  ReportKitError(sz::ArchiveError(sz::ErrorCode::DiskFull), archive);
  return false;
}

// Extracts the whole archive straight into outputFolder, with no questions about items and no
// temporary folder.
void FileBit7zHandle::Extract(const std::wstring& archive, const std::wstring& outputFolder) {
  RunExtraction(archive, outputFolder, L"", false);
}

void FileBit7zHandle::ExtractItems(std::wstring archive, std::wstring outputFolder, const std::wstring& tempFolder) {
  RunExtraction(std::move(archive), outputFolder, tempFolder, true);
}

void FileBit7zHandle::RunExtraction(std::wstring archive, const std::wstring& outputFolderIn,
                                    const std::wstring& tempFolderIn, bool withItems) {
  // Each run may prompt again, even after an earlier run's prompt was refused.
  passwordRefused_ = false;
  // What the file system refuses is told as such, never as a damaged archive.
  if (const std::wstring reason = CannotOpenReason(archive); !reason.empty()) {
    ReportFailure(static_cast<int>(sz::ErrorCode::CannotOpenFile), CannotOpenText(reason), archive);
    return;
  }
  if (!ChooseFormat(archive)) return;
  // Checks and writes work on absolute paths: free space of a relative one is unknown.
  archive = AbsolutePath(archive);
  // An output folder nobody named is an error, never a guess.
  if (outputFolderIn.empty()) {
    ReportKitError(sz::ArchiveError(sz::ErrorCode::CannotCreateOutputFolder), archive);
    return;
  }
  const std::wstring outputFolder = AbsolutePath(outputFolderIn);
  const std::wstring tempFolder = AbsolutePath(tempFolderIn);
  // Both catches report instead of throwing, so the caller learns of failures only through
  // errorCallback.
  try {
    if (IsCompressedStream(*format))
      ExtractSingleStream(archive, outputFolder, tempFolder, withItems);
    else if (*format == sz::Formats::Dmg)
      ExtractDiskImage(archive, outputFolder, tempFolder, withItems);
    else
      ExtractFrom(archive, outputFolder, tempFolder, withItems);
  } catch (const sz::ArchiveError& e) {
    ReportKitError(e, archive);
  } catch (const std::exception& e) {
    ReportFailure(-1, Utf8ToWide(e.what()), L"");
  }
  // Cleared even after a failure, so a later whole-archive run passes totals to the caller again.
  phased = false;
}

// An item with no name (the content of a single stream) takes the archive's default name plus the
// item's extension. A folder keeps a cleaned path and an empty name. A file's path comes from
// FixReservedFileName, which is also handed data.name.
ExtractItemData FileBit7zHandle::ItemData(const sz::ArchiveItem& item, const std::wstring& archive) {
  ExtractItemData data;
  data.isFolder = item.isDir;
  data.index = item.index;
  if (item.name.empty()) {
    data.path = sz::DefaultItemName(archive);
    if (!item.extension.empty()) data.path += L"." + item.extension;
    data.name = data.path;
  } else if (item.isDir) {
    data.path = ReplaceInvalidPathChars(item.path);
  } else {
    data.path = FixReservedFileName(item.path, data.name);
  }
  return data;
}

// Names each item by the path from ItemData, so the files on disk match what the item callback was
// shown. The reader's notes reach noteCallback whether the extraction finishes or throws.
void FileBit7zHandle::ExtractGroup(sz::ArchiveReader& reader, const std::wstring& folder,
                                   const std::vector<std::uint32_t>& indices, const sz::OperationCallbacks& callbacks,
                                   const std::wstring& archive) {
  const auto mapPath = [&](const sz::ArchiveItem& item) { return ItemData(item, archive).path; };
  const auto tell = [&] {
    if (noteCallback)
      for (const sz::ItemNote& note : reader.Notes()) noteCallback(note);
  };
  try {
    reader.Extract(folder, indices, callbacks, mapPath);
  } catch (...) {
    tell();
    throw;
  }
  tell();
}

void FileBit7zHandle::ExtractFrom(const std::wstring& archive, const std::wstring& outputFolder,
                                  const std::wstring& tempFolder, bool withItems) {
  ExtractOpened(*ProbeArchivePassword(archive), archive, outputFolder, tempFolder, withItems);
}

// Without items, there is one free-space check and one extraction of the whole archive, which
// passes an empty index list. With items, ExtractAlone items go out at once (phase 0), then the
// output group (phase 1), then the temp group (phase 2). itemsDoneCallback is told false after
// each lone item and true after the temp group. With no item callback, every item joins the output
// group.
void FileBit7zHandle::ExtractOpened(sz::ArchiveReader& reader, const std::wstring& archive,
                                    const std::wstring& outputFolder, const std::wstring& tempFolder, bool withItems) {
  if (!withItems) {
    if (!CheckFreeSpace(reader, {}, outputFolder, archive)) return;
    sz::OperationCallbacks callbacks;
    BindKitCallbacks(callbacks);
    ExtractGroup(reader, outputFolder, {}, callbacks, archive);
    ThrowDamage(reader);
    return;
  }
  // Set again here because ProbeArchivePassword cleared it; an encrypted item met during
  // extraction may still prompt.
  reader.SetPasswordCallback([this] { return OnKitPassword(); });
  sz::OperationCallbacks callbacks;
  callbacks.total = [this](std::uint64_t t) { OnKitTotal(t); };
  callbacks.progress = [this](std::uint64_t d) { return OnKitProgress(d); };
  phased = true;
  // The overall total is the reader's size, while the library's total for each phase fills
  // phaseTotals; OnKitProgress adds the earlier phases to reach the overall figure.
  total = reader.Size();
  std::vector<std::uint32_t> outputGroup, tempGroup;
  for (const sz::ArchiveItem& item : reader.Items()) {
    if (item.volumeLabel) continue;  // nothing to decide: it is never written
    if (!itemCallback) {
      outputGroup.push_back(item.index);
      continue;
    }
    if (item.encrypted && extractPassword.empty()) AskPasswordForExtractor(reader);
    // A stop heard during a prompt or a lone extraction ends the questions, and the Aborted thrown
    // below reports it.
    if (!keepGoing) break;
    const int decision = itemCallback(ItemData(item, archive));
    if (decision == Skip) continue;
    if (decision == OutputGroup) {
      outputGroup.push_back(item.index);
    } else if (decision == TempGroup) {
      tempGroup.push_back(item.index);
    } else {
      // A lone item that does not fit ends the whole run; the DiskFull report has already been
      // made.
      if (!CheckFreeSpace(reader, {item.index}, tempFolder, archive)) return;
      phase = 0;
      ExtractGroup(reader, tempFolder, {item.index}, callbacks, archive);
      if (itemsDoneCallback) itemsDoneCallback(false);
    }
  }
  if (!keepGoing) throw sz::ArchiveError(sz::ErrorCode::Aborted);
  if (!outputGroup.empty()) {
    if (!CheckFreeSpace(reader, outputGroup, outputFolder, archive)) return;
    phase = 1;
    ExtractGroup(reader, outputFolder, outputGroup, callbacks, archive);
  }
  if (!tempGroup.empty()) {
    // Its items are moved on to the output folder: that needs the room too.
    if (!CheckFreeSpace(reader, tempGroup, tempFolder, archive)) return;
    if (!CheckFreeSpace(reader, tempGroup, outputFolder, archive)) return;
    phase = 2;
    ExtractGroup(reader, tempFolder, tempGroup, callbacks, archive);
    if (itemsDoneCallback) itemsDoneCallback(true);
  }
  ThrowDamage(reader);
}

// Extracts an inner archive made by a first stage. source is the file to read, while archive is
// the name used in reports and item names. Stops, full disks and password errors rise to
// RunExtraction; any other error becomes the generic failure with code -1.
void FileBit7zHandle::ExtractStage(const std::wstring& source, const sz::InFormat& inner, const std::wstring& archive,
                                   const std::wstring& outputFolder, const std::wstring& tempFolder, bool withItems) {
  std::unique_ptr<sz::ArchiveReader> reader;
  try {
    format = &inner;
    reader = ProbeArchivePassword(source);
    reader->ProtectAlso(archive);
  } catch (const sz::ArchiveError& e) {
    if (PassesThroughStage(e.Code())) throw;
    return ReportFailure(-1, TrText(kExtractFailed), archive);
  }
  try {
    ExtractOpened(*reader, archive, outputFolder, tempFolder, withItems);
  } catch (const sz::ArchiveError& e) {
    if (PassesThroughStage(e.Code())) throw;
    ReportFailure(-1, TrText(kExtractFailed), archive);
  }
}

void FileBit7zHandle::ExtractSingleStream(const std::wstring& archive, const std::wstring& outputFolder,
                                          const std::wstring& tempFolder, bool withItems) {
  // The work folder lives for the whole extraction, so a container or file unpacked into it stays
  // readable until ExtractOpened returns.
  ScopedWorkFolder work;
  StreamStage stage;
  // Sets format before probing because OpenReader opens with format.
  stage.open = [this](const std::wstring& path, const sz::InFormat& with) {
    format = &with;
    return ProbeArchivePassword(path);
  };
  stage.keepGoing = [this] { return StageProgress(); };
  stage.freeSpace = freeSpaceProbe;
  try {
    std::unique_ptr<sz::ArchiveReader> reader = OpenStreamContents(archive, *format, work.Path(), stage);
    reader->ProtectAlso(archive);
    ExtractOpened(*reader, archive, outputFolder, tempFolder, withItems);
  } catch (const sz::ArchiveError& e) {
    // Content failures keep their code as well, so a damaged stream is reported like a damaged
    // archive.
    if (PassesThroughStage(e.Code()) || IsContentFailure(e.Code())) throw;
    ReportFailure(-1, TrText(kExtractFailed), archive);
  }
}

// Checks for room in the work folder, unpacks the largest member there, detects its format by
// content and then by extension, and extracts it as a second stage. A member of no known format is
// OpenFailed, which becomes the generic failure like any error that does not pass through.
void FileBit7zHandle::ExtractDiskImage(const std::wstring& archive, const std::wstring& outputFolder,
                                       const std::wstring& tempFolder, bool withItems) {
  try {
    ScopedWorkFolder work;
    sz::ArchiveReader image(archive, sz::Formats::Dmg);
    const sz::ArchiveItem& largest = LargestMember(image);
    if (!CheckFreeSpace(image, {largest.index}, work.Path(), archive)) return;
    const std::wstring member = UnpackMember(image, largest, work.Path(), [this] { return StageProgress(); });
    const sz::InFormat* inner = DetectByContentThenExtension(member);
    if (!inner) throw sz::ArchiveError(sz::ErrorCode::OpenFailed);
    ExtractStage(member, *inner, archive, outputFolder, tempFolder, withItems);
  } catch (const sz::ArchiveError& e) {
    if (PassesThroughStage(e.Code())) throw;
    ReportFailure(-1, TrText(kExtractFailed), archive);
  } catch (const std::exception&) {
    ReportFailure(-1, TrText(kExtractFailed), archive);
  }
}

// Forwards to handle, which must be set before any call.
void Bit7zDelegate::ExtractItems(const std::wstring& archive, const std::wstring& outputFolder,
                                 const std::wstring& tempFolder) {
  handle->ExtractItems(archive, outputFolder, tempFolder);
}

void Bit7zDelegate::SetProgressCallback(std::function<bool(double)> callback) {
  handle->SetProgressCallback(std::move(callback));
}

void Bit7zDelegate::SetErrorCallback(std::function<void(int, const std::wstring&, std::wstring)> callback) {
  handle->SetErrorCallback(std::move(callback));
}

}  // namespace tw::archive
