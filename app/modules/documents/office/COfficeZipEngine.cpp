/*
 * Runs Office package compression jobs. AddJob checks each document with CheckDocument and records
 * it under its absolute input path, and Run walks the jobs in path order, giving each one a fresh
 * OfficeJobFolder. A job unpacks every entry into that folder, recompresses the pictures in the
 * part folders' media folders on a worker pool, then packs the folder into the output. Along the
 * way it reports 1, 2, 5, 10, 10–90 and 100 percent. Failures go out through the failure callback
 * with either an engine code or the archive library's code. A stop flag is polled between steps
 * and inside the library's progress callback.
 */
#include "app/modules/documents/office/COfficeZipEngine.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "app/core/files/AppFolders.h"
#include "app/core/files/FileOps.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "app/core/text/FailCause.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/documents/LockedDocument.h"
#include "app/modules/documents/PlainFile.h"
#include "app/modules/documents/office/OfficeJobFolder.h"
#include "app/modules/documents/office/OfficePackage.h"
#include "app/modules/documents/office/OfficePicture.h"
#include "app/modules/documents/office/OfficePicturePool.h"
#include "app/modules/documents/office/OfficeStrength.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveCompressor.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"

using namespace tw::core;

namespace tw::modules::documents {

namespace {

// Thrown out of a job when the owner asked it to stop.
struct JobStopped {};

// The conversion is lossy, so a what() text that is not valid UTF-8 still gives a message for the
// debug output.
std::wstring ArchiveMessage(const sevenzip::ArchiveError& e) { return tw::Utf8ToWideLossy(e.what()); }

// What the row says of an archive failure: its cause in the user's words
// (the library's English message goes to the debug output).
std::wstring ArchiveCauseText(const sevenzip::ArchiveError& e) {
  using sevenzip::ErrorCode;
  switch (e.Code()) {
    case ErrorCode::OpenWrongPassword:
    case ErrorCode::PasswordNotDefined:
    case ErrorCode::ExtractWrongPassword:
    case ErrorCode::TestWrongPassword:
      return FailCauseText(FailCause::Password);
    case ErrorCode::OpenFailed:
    case ErrorCode::ExtractDataError:
    case ErrorCode::ExtractUnexpectedEnd:
    case ErrorCode::ExtractHeadersError:
    case ErrorCode::TestDataError:
    case ErrorCode::TestUnexpectedEnd:
    case ErrorCode::TestHeadersError:
    case ErrorCode::ItemLargerThanDeclared:
      return FailCauseText(FailCause::Damaged);
    case ErrorCode::UnsupportedFormat:
    case ErrorCode::ExtractUnsupportedMethod:
    case ErrorCode::TestUnsupportedMethod:
      return FailCauseText(FailCause::Unreadable);
    case ErrorCode::DiskFull:
    case ErrorCode::CompressDiskFull:
      return FailCauseText(FailCause::NoRoom);
    case ErrorCode::CannotOpenFile:
    case ErrorCode::CannotReadSource:
    case ErrorCode::WriteFailed:
    case ErrorCode::CannotCreateItem:
    case ErrorCode::CannotCreateOutputFolder:
    case ErrorCode::CannotCreateArchive:
      return FailCauseText(FailCause::FileAccess);
    default:
      return FailCauseText(FailCause::Failed);
  }
}

std::wstring ExceptionCauseText(const std::exception& e) {
  // An allocation failure is shown as lack of room; any other exception is shown as a plain
  // failure.
  return FailCauseText(dynamic_cast<const std::bad_alloc*>(&e) != nullptr ? FailCause::NoRoom : FailCause::Failed);
}

// A folder itself, not a link to one.
bool IsRealFolder(const std::wstring& path) {
  const auto os = ToOsPath(path);
  struct stat st{};
  // lstat does not follow links, so a link named media is never collected from, even when it
  // points to a folder.
  return os && !os->empty() && ::lstat(os->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::wstring COfficeZipEngine::TempRoot() {
  const std::wstring common = GetCommonAppDataPath();
  // An empty data home gives an empty root, which Run reports as a temporary-folder failure.
  return common.empty() ? std::wstring() : common + L"TWZip/tempOffice/";
}

void COfficeZipEngine::Progress(double percent, const std::wstring& input) const {
  // The whole percent is floored, so 37.9 is reported as 37 on a scale of 100.
  if (jobProgress_) jobProgress_(percent, static_cast<int>(std::floor(percent)), 100, input);
}

void COfficeZipEngine::Fail(int code, const std::wstring& message, const std::wstring& input) const {
  if (failure_) failure_(code, message, input);
}

bool COfficeZipEngine::CheckDocument(const std::wstring& input) {
  const std::wstring unsupported = TrText(L"不支持该该文件压缩");
  // The signature test comes before any archive parsing, so a file without one can only be sorted
  // into the encrypted, unreadable or inaccessible causes.
  if (!HasZipSignature(input)) {
    if (IsPasswordOfficePackage(input))
      Fail(kOfficeEncrypted, FailCauseText(FailCause::Password), input);
    else  // no zip at all: a file of another kind, or no file to read
      Fail(kOfficeUnsupported, FailCauseText(IsPlainFile(input) ? FailCause::Unreadable : FailCause::FileAccess),
           input);
    return false;
  }
  try {
    sevenzip::ArchiveReader reader(input, sevenzip::Formats::Zip);
    const OfficePackageInfo info = InspectOfficePackage(reader.Items());
    if (info.encrypted) {
      Fail(kOfficeEncrypted, FailCauseText(FailCause::Password), input);
      return false;
    }
    // Entries that escape the folder, are special or would be renamed, and sizes past the limits,
    // all share the one unsupported refusal.
    if (info.unsafeEntry || !OfficeUnpackedSizeAllowed(reader.Size(), GetFileSizeByPath(input))) {
      Fail(kOfficeUnsupported, unsupported, input);
      return false;
    }
    // A package with no part folder is refused silently: no failure callback runs for it.
    return info.hasPart;
  } catch (const sevenzip::ArchiveError& e) {
    // The library's English text and the file's name go only to the debug output; the row gets the
    // translated cause.
    tw::OutputDebugText(FormatWString(L"Error Message: %s. File: %s", ArchiveMessage(e), GetFileNameNoExt(input)));
    Fail(e.CodeValue(), ArchiveCauseText(e), input);
  } catch (const std::exception& e) {
    tw::OutputDebugText(FormatWString(L"Error Message: %s. File: %s", ExceptionText(e), GetFileNameNoExt(input)));
    Fail(kOfficeInternal, ExceptionCauseText(e), input);
  }
  return false;
}

bool COfficeZipEngine::AddJob(const std::wstring& inputPath, const std::wstring& outputPath) {
  // Made absolute once, here: free space is known only for an absolute path.
  const std::wstring input = AbsolutePath(inputPath);
  if (!CheckDocument(input)) return false;
  // std::map keys the jobs by input, so adding the same input twice keeps a single job with the
  // second output.
  jobs_[input] = AbsolutePath(outputPath);
  return true;
}

void COfficeZipEngine::Run() {
  if (jobs_.empty()) {
    Fail(kOfficeNoJobs, TrText(L"没有要处理的文件"), L"");
    return;
  }
  const std::wstring root = TempRoot();
  // A failure here is reported but the loop still runs; each job then makes its own folder and
  // reports its own failure.
  if (root.empty() || CreateDirRecursive(root.c_str()) != 0) Fail(kOfficeTempFolder, TrText(L"临时目录创建失败"), L"");
  int done = 0;
  const int count = static_cast<int>(jobs_.size());
  for (const auto& [input, output] : jobs_) {
    if (stop_.load()) return;
    // A job that is not counted ends the run only when a stop was asked; otherwise the next job
    // runs.
    if (!RunJob(input, output, root)) {
      if (stop_.load()) return;
      continue;
    }
    ++done;
    // Example: with three jobs where the second is not counted, the calls report 1/3 and then 2/3,
    // and never reach 1.
    if (overall_) overall_(static_cast<double>(done) / count, done, count);
  }
}

bool COfficeZipEngine::RunJob(const std::wstring& input, const std::wstring& output, const std::wstring& root) {
  if (jobStarted_) jobStarted_(input);
  if (output.empty()) {
    Fail(kOfficeOutputPath, TrText(L"输出文件夹不能为空"), input);
    return false;
  }
  Progress(1, input);
  if (CreateDirRecursive(GetFolderOf(output).c_str()) != 0) {
    Fail(kOfficeOutputPath, TrText(L"输出路径错误"), input);
    return false;
  }
  if (stop_.load()) return false;
  if (!CheckDocument(input)) {
    Fail(kOfficeUnsupported, TrText(L"不支持该该文件压缩"), input);
    return true;  // counted: the job reached its check
  }
  // The job folder lives for the whole try below, so its destructor removes the unpacked files on
  // return, on stop and on exception alike.
  OfficeJobFolder folder(root);
  if (folder.Path().empty()) {
    Fail(kOfficeTempFolder, TrText(L"临时目录创建失败"), input);
    return false;
  }
  try {
    return UnpackRecompressPack(input, output, folder.Path());
  } catch (const JobStopped&) {
    return false;
  } catch (const sevenzip::ArchiveError& e) {
    // A stop asked during extraction or packing may surface as an archive error once the progress
    // callback answers false; it is then not reported as a failure.
    if (stop_.load()) return false;
    tw::OutputDebugText(FormatWString(L"posixCode: %d. Error Message: %s. File: %s", e.CodeValue(), ArchiveMessage(e),
                                      GetFileNameNoExt(input)));
    Fail(e.CodeValue(), ArchiveCauseText(e), input);
  } catch (const std::exception& e) {
    tw::OutputDebugText(FormatWString(L"Error Message: %s. File: %s", ExceptionText(e), GetFileNameNoExt(input)));
    Fail(kOfficeInternal, ExceptionCauseText(e), input);
  }
  return false;
}

bool COfficeZipEngine::UnpackRecompressPack(const std::wstring& input, const std::wstring& output,
                                            const std::wstring& folder) {
  auto checkStop = [this] {
    if (stop_.load()) throw JobStopped{};
  };
  sevenzip::OperationCallbacks callbacks;
  callbacks.progress = [this](std::uint64_t) { return !stop_.load(); };

  sevenzip::ArchiveReader reader(input, sevenzip::Formats::Zip);
  const std::uint64_t unpacked = reader.Size();
  // The file may have changed since its check: the check holds for what is unpacked now.
  if (InspectOfficePackage(reader.Items()).unsafeEntry ||
      !OfficeUnpackedSizeAllowed(unpacked, GetFileSizeByPath(input))) {
    Fail(kOfficeUnsupported, TrText(L"不支持该该文件压缩"), input);
    return false;
  }
  const std::wstring outputFolder = GetFolderOf(output);
  // Both the job folder's disk and the output's disk need twice the unpacked size free: 300 MB
  // unpacked needs 600 MB free on each.
  if (GetDiskFreeBytes(folder) < 2 * unpacked || GetDiskFreeBytes(outputFolder) < 2 * unpacked) {
    Fail(kOfficeDiskSpace, FailCauseText(FailCause::NoRoom), input);
    return false;
  }
  Progress(2, input);
  std::vector<std::uint32_t> indices;
  indices.reserve(reader.Items().size());
  // Every entry index is extracted, and an empty package skips the extract call altogether.
  for (const auto& item : reader.Items()) indices.push_back(item.index);
  checkStop();
  // Through the safe writer: no name, link or absolute path leaves the job folder.
  if (!indices.empty()) reader.Extract(folder, indices, callbacks);
  checkStop();
  Progress(5, input);

  std::vector<std::wstring> files;
  for (const auto& part : OfficePartFolders()) {
    const std::wstring media = folder + part + L"/media/";
    // Only the four part folders' media folders are searched; pictures elsewhere in the package
    // are packed unchanged.
    if (IsRealFolder(media)) CollectFiles(media.c_str(), files);
  }
  checkStop();
  Progress(10, input);

  const int strength = strength_.load();
  const unsigned processors = std::thread::hardware_concurrency();
  // Only picture files size the pool, but every collected file is handed to it, and work skips the
  // files that are not pictures.
  const auto pictures = static_cast<std::size_t>(std::count_if(files.begin(), files.end(), IsOfficePicture));
  OfficePicturePoolCalls calls;
  calls.work = [strength](const std::wstring& file) {
    if (IsOfficePicture(file)) RecompressOfficePicture(file, strength);
  };
  calls.stopRequested = [this] { return stop_.load(); };
  calls.handled = [&](std::size_t n) {
    // Progress spans 10 to 90 over all collected files: 10 of 40 handled gives 10 + 80 × 10/40 =
    // 30.
    const float percent = 10.0f + 80.0f * static_cast<float>(n) / static_cast<float>(files.size());
    Progress(percent, input);
  };
  checkStop();
  RunOfficePicturePool(files, OfficePictureThreads(pictures, processors), calls);
  checkStop();
  Progress(90, input);

  // Free space is checked again because it may have changed while the pictures were recompressed.
  if (GetDiskFreeBytes(outputFolder) < 2 * unpacked) {
    Fail(kOfficeDiskSpace, FailCauseText(FailCause::NoRoom), input);
    return false;
  }
  sevenzip::ArchiveCompressor compressor(sevenzip::Formats::Zip);
  compressor.Options().level = OfficeZipLevel(strength);
  // The thread count depends on the unpacked size as well as on the number of processors.
  compressor.Options().threads = OfficeZipThreads(unpacked, processors);
  // The writer builds the archive under a temporary name and renames it over
  // the output only when it is complete.
  compressor.CompressFolderContents(folder, output, callbacks);
  // A stop during packing leaves no output file behind.
  if (stop_.load()) {
    ShellDeleteFile(output);
    return false;
  }
  Progress(100, input);
  return true;
}

}  // namespace tw::modules::documents
