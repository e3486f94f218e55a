#pragma once
// The archive manager's one gateway to the 7-Zip front. A job makes one
// handle, sets the options of the next operation and its callbacks, and runs
// one operation on its worker thread; every callback runs synchronously on
// that thread. Every failure ends as one call of the error callback: -1 for
// any failure of compression and for other failures of extraction, -2 when
// no format fits, the front's own code for its errors. Progress is a ratio
// from 0 to 1; a false answer abandons the operation.
//
// Temporary files of an operation (the archive inside a compressed stream, a
// disk image's member) live in a random folder of their own below the data
// folder's "temp", removed on every way out; what is inside them is then
// extracted like any archive (item decisions, checks, progress and stop).
//
// A stop is sticky: once the progress callback answered false, or the owner
// cleared keepGoing, the operation ends at the next progress report, inside
// an item too; only ResetOptions sets keepGoing again.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/archive/FileHandleBase.h"
#include "platform/sevenzip/ArchiveCompressor.h"
#include "platform/sevenzip/ArchiveFormat.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "platform/sevenzip/ItemNote.h"
#include "platform/sevenzip/library/SevenZipLibrary.h"

namespace tw::archive {

// The format argument of Compress.
enum ArchiveFormatIndex { Format7z = 0, FormatZip, FormatBZip2, FormatXz, FormatWim, FormatTar, FormatGZip };

class FileBit7zHandle : public FileHandleBase {
 public:
  // Loads the library on first use; its ArchiveError leaves the constructor.
  FileBit7zHandle();
  ~FileBit7zHandle() override;

  void Compress(const std::vector<std::wstring>& sources, const std::wstring& archive, int format) override;
  void Extract(const std::wstring& archive, const std::wstring& outputFolder) override;
  void ExtractItems(std::wstring archive, std::wstring outputFolder, const std::wstring& tempFolder);

  void SetTotalCallback(std::function<void(std::uint64_t)> callback) override;
  void SetProgressCallback(std::function<bool(double)> callback) override;
  void SetErrorCallback(std::function<void(int, const std::wstring&, std::wstring)> callback) override;
  void SetFileCallback(std::function<void(std::wstring)> callback) override;
  void SetItemCallback(std::function<int(ExtractItemData)> callback) override;
  void SetItemsDoneCallback(std::function<void(bool)> callback) override;
  void SetPasswordCallback(std::function<std::wstring()> callback) override;
  // Told of every item that did not come out as itself: left out (links,
  // devices, metadata headers, sources that are no files) or renamed because
  // an earlier item took its name.
  void SetNoteCallback(std::function<void(const tw::sevenzip::ItemNote&)> callback);

  void ResetOptions();
  // Null for an index outside 0..6.
  std::unique_ptr<tw::sevenzip::ArchiveCompressor> CreateCompressor(int format) const;
  void BindKitCallbacks(tw::sevenzip::OperationCallbacks& callbacks);

  // The data the job is told of an item (names cleaned as the job needs them).
  static ExtractItemData ItemData(const tw::sevenzip::ArchiveItem& item, const std::wstring& archive);

  std::function<void(std::uint64_t)> totalCallback;
  std::function<bool(double)> progressCallback;
  std::function<void(std::wstring)> fileCallback;
  std::function<int(ExtractItemData)> itemCallback;
  std::function<void(bool)> itemsDoneCallback;
  std::function<void(int, const std::wstring&, std::wstring)> errorCallback;
  std::function<std::wstring()> passwordCallback;
  std::function<void(const tw::sevenzip::ItemNote&)> noteCallback;
  // Free bytes below a folder; tests replace it.
  std::function<std::uint64_t(const std::wstring&)> freeSpaceProbe;
  std::uint64_t total = 0;
  std::int32_t level = 0;
  std::int32_t updateMode = 2;
  bool solid = false;
  std::wstring password;
  bool encryptHeaders = false;
  std::uint64_t volumeSize = 0;
  const tw::sevenzip::SevenZipLibrary* library = nullptr;
  std::wstring extractPassword;
  const tw::sevenzip::InFormat* format = nullptr;
  bool phased = false;
  std::array<std::uint64_t, 3> phaseTotals{};
  std::atomic<bool> keepGoing{true};
  std::uint32_t phase = 0;

 private:
  void OnKitTotal(std::uint64_t t);
  bool OnKitProgress(std::uint64_t done);
  void OnKitFile(const std::wstring& name);
  std::wstring OnKitPassword();

  // Algorithm steps shared by Extract and ExtractItems: the archive path to
  // open and its format; false after the -2 report.
  bool ChooseFormat(std::wstring& archive);
  void RunExtraction(std::wstring archive, const std::wstring& outputFolder, const std::wstring& tempFolder,
                     bool withItems);
  // Opens the source with the chosen format (see OpenArchive) and keeps the
  // format that opened it.
  std::unique_ptr<tw::sevenzip::ArchiveReader> OpenReader(const std::wstring& source);
  std::unique_ptr<tw::sevenzip::ArchiveReader> ProbeArchivePassword(const std::wstring& source);
  void AskPasswordForExtractor(tw::sevenzip::ArchiveReader& reader);
  // The items' declared sizes (all items when indices is empty) against the
  // folder's free space; false after the report.
  bool CheckFreeSpace(const tw::sevenzip::ArchiveReader& reader, const std::vector<std::uint32_t>& indices,
                      const std::wstring& folder, const std::wstring& archive);
  // Opens the archive and extracts it into the folders.
  void ExtractFrom(const std::wstring& archive, const std::wstring& outputFolder, const std::wstring& tempFolder,
                   bool withItems);
  // Extracts an opened reader (the archive itself or a stage of it); names
  // and reports are those of archive.
  void ExtractOpened(tw::sevenzip::ArchiveReader& reader, const std::wstring& archive,
                     const std::wstring& outputFolder, const std::wstring& tempFolder, bool withItems);
  void ExtractGroup(tw::sevenzip::ArchiveReader& reader, const std::wstring& folder,
                    const std::vector<std::uint32_t>& indices, const tw::sevenzip::OperationCallbacks& callbacks,
                    const std::wstring& archive);
  void ExtractSingleStream(const std::wstring& archive, const std::wstring& outputFolder,
                           const std::wstring& tempFolder, bool withItems);
  void ExtractDiskImage(const std::wstring& archive, const std::wstring& outputFolder, const std::wstring& tempFolder,
                        bool withItems);
  // Runs a disk image's second stage: source, unpacked from archive, read as
  // inner. A failure other than a stop, a full disk or a password is the
  // stage's own (-1, "解压失败").
  void ExtractStage(const std::wstring& source, const tw::sevenzip::InFormat& inner, const std::wstring& archive,
                    const std::wstring& outputFolder, const std::wstring& tempFolder, bool withItems);
  bool StageProgress();
  void ReportKitError(const tw::sevenzip::ArchiveError& error, const std::wstring& archive);
  void ReportFailure(int code, const std::wstring& message, const std::wstring& archive);

  bool passwordRefused_ = false;  // the user refused the prompt for the archive in work
};

// The jobs' holder of the handle; the job that made both deletes both.
class Bit7zDelegate {
 public:
  virtual ~Bit7zDelegate() = default;
  void ExtractItems(const std::wstring& archive, const std::wstring& outputFolder, const std::wstring& tempFolder);
  void SetProgressCallback(std::function<bool(double)> callback);
  void SetErrorCallback(std::function<void(int, const std::wstring&, std::wstring)> callback);

  FileBit7zHandle* handle = nullptr;
  std::uint32_t kind = 0;  // 0: this front, the only kind the jobs make
};

}  // namespace tw::archive
