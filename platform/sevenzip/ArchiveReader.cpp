/*
 * Opens an archive through the 7-Zip library, lists its items once, and runs test, extraction and
 * single-item streaming over the opened handler. The constructor opens the archive by trying
 * formats through OpenWith, then caches every item's details in items_; the counts and totals are
 * sums over that list. Test and Extract share Run, which builds an ExtractCallback around an
 * optional safe writer, while Stream uses a SinkCallback. A password answered during any call is
 * kept for later calls, and each run replaces the notes.
 */
#include "platform/sevenzip/ArchiveReader.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveDamage.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/callbacks/ExtractCallback.h"
#include "platform/sevenzip/ItemProperties.h"
#include "platform/sevenzip/callbacks/OpenCallback.h"
#include "platform/sevenzip/callbacks/SinkCallback.h"
#include "platform/sevenzip/SafeWriter.h"
#include "platform/sevenzip/library/SevenZipLibrary.h"
#include "platform/sevenzip/streams/VolumeInStream.h"

namespace tw::sevenzip {

namespace {

// Only "/" separates here: "dir/a.7z" gives "a.7z", and a path without a slash comes back whole.
std::wstring FileNameOf(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// "a.7z" gives ".", "/a.7z" gives "/", and "/x/a.7z" gives "/x".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool TrustsSizes(const InFormat& format) {
  return format == Formats::Zip || format == Formats::SevenZip || format == Formats::Tar;
}

}  // namespace

// Case is folded (ASCII A-Z only) for the comparison alone, so the name keeps its own case.
// "Backup.TGZ" gives "Backup.tar" and "data.gz" gives "data", while ".gz" (dot at position 0) and
// "README" come back unchanged.
std::wstring DefaultItemName(const std::wstring& archivePath) {
  std::wstring name = FileNameOf(archivePath);
  const std::size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return name;
  std::wstring extension = name.substr(dot + 1);
  for (wchar_t& c : extension)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  name.erase(dot);
  for (const wchar_t* tar : {L"tgz", L"taz", L"tbz", L"tbz2", L"txz", L"tlz", L"tzst"})
    if (extension == tar) return name + L".tar";
  return name;
}

// Counts every note that is not a rename, so each skipped link, hard link, device or metadata
// header of the last run.
unsigned ArchiveReader::SkippedSpecialItems() const {
  unsigned n = 0;
  for (const ItemNote& note : notes_) n += note.kind != ItemNoteKind::Renamed ? 1 : 0;
  return n;
}

ArchiveReader::ArchiveReader(const std::wstring& path, const InFormat& format, const std::wstring& password,
                             std::function<std::wstring()> askPassword, const std::atomic<bool>* keepGoing)
    : path_(path), format_(&format), password_(password), askPassword_(std::move(askPassword)), keepGoing_(keepGoing) {
  // Auto walks the detection list until one format leaves archive_ set. Only the final format is
  // the last chance, so earlier misfits pass silently. A password failure still throws at once and
  // ends detection with that error.
  if (format == Formats::Auto) {
    std::size_t count = 0;
    const InFormat* const* all = AllFormats(count);
    for (std::size_t i = 0; i < count && !archive_; ++i) OpenWith(*all[i], i + 1 == count);
  } else {
    OpenWith(format, true);
  }
  const abi::HRESULT counted = [&] {
    std::uint32_t n = 0;
    const abi::HRESULT hr = archive_->GetNumberOfItems(&n);
    if (hr == abi::kOk) {
      // A table that does not list exactly the library's items is not used.
      if (*format_ == Formats::Zip && VolumeInStream::VolumeSet(WideToUtf8Lossy(path_)).size() == 1)
        zipNames_ = ZipStoredNames::Read(WideToUtf8Lossy(path_));
      // The stored-name table is read only for a single-volume zip. Any table whose size differs
      // from the library's count, including an unread empty one, becomes empty, and
      // ReadItemDetails then does no recoding.
      if (zipNames_.Size() != n) zipNames_ = ZipStoredNames();
      items_.reserve(n);
      const ItemReadOptions options{&zipNames_, *format_ == Formats::Tar};
      for (std::uint32_t i = 0; i < n; ++i) {
        // Checked once per item, so clearing keepGoing stops a long listing between two items.
        if (keepGoing_ && !*keepGoing_) throw ArchiveError(ErrorCode::Aborted);
        items_.push_back(ReadItemDetails(archive_.Get(), i, options).item);
      }
    }
    return hr;
  }();
  if (counted != abi::kOk) throw ArchiveError(ErrorCode::OpenFailed);
}

ArchiveReader::~ArchiveReader() {
  if (archive_) archive_->Close();
}

void ArchiveReader::OpenWith(const InFormat& format, bool lastChance) {
  const std::string pathUtf8 = WideToUtf8Lossy(path_);
  // Split gets only the named file as its stream. Every other format gets the whole volume set, so
  // "name.001" of a 7z is read as one joined file.
  const bool split = format == Formats::Split;
  ComPtr<VolumeInStream> stream =
      VolumeInStream::Open(split ? std::vector<std::string>{pathUtf8} : VolumeInStream::VolumeSet(pathUtf8));
  if (!stream) throw ArchiveError(ErrorCode::CannotOpenFile);
  ComPtr<abi::IInArchive> archive;
  // A format the loaded library cannot create is skipped during detection. Its error reaches the
  // caller only on the last try.
  try {
    archive = SevenZipLibrary::Instance().CreateInArchive(format.Id());
  } catch (const ArchiveError&) {
    if (lastChance) throw;
    return;
  }
  ComPtr<OpenCallback> callback(
      new OpenCallback(FolderOf(pathUtf8), FileNameOf(path_), password_, askPassword_, keepGoing_));
  // Passed as the limit on how far into the stream the handler may look for the archive's start; 1
  // << 22 is 4,194,304 bytes.
  const std::uint64_t maxCheckStart = 1 << 22;
  const abi::HRESULT hr =
      archive->Open(static_cast<abi::IInStream*>(stream.Get()), &maxCheckStart,
                    static_cast<abi::IArchiveOpenCallback*>(callback.Get()));
  if (hr == abi::kOk) {
    std::uint64_t size = 0;
    // An unreadable size counts as 0 for the damage check instead of failing an open that already
    // succeeded.
    if (stream->GetSize(&size) != abi::kOk) size = 0;
    damage_ = ArchiveDamage(archive.Get(), format == Formats::Tar, size);
    archive_ = std::move(archive);
    format_ = &format;
    password_ = callback->Password();
    return;
  }
  archive->Close();
  // Cancellation is checked before the password results, so an abandoned open never reports a
  // wrong password.
  if (keepGoing_ && !*keepGoing_) throw ArchiveError(ErrorCode::Aborted);
  // Any answer other than S_OK is a failure; S_FALSE after a password was
  // asked is how a header-encrypted archive says the password is wrong.
  if (callback->PasswordRefused()) throw ArchiveError(ErrorCode::PasswordNotDefined);
  if (callback->PasswordAsked()) throw ArchiveError(ErrorCode::OpenWrongPassword);
  // Otherwise the format simply does not fit: archive_ stays empty and the detection loop moves
  // on.
  if (lastChance) throw ArchiveError(ErrorCode::OpenFailed);
}

std::uint32_t ArchiveReader::FoldersCount() const {
  std::uint32_t n = 0;
  for (const ArchiveItem& item : items_) n += item.isDir ? 1 : 0;
  return n;
}

std::uint32_t ArchiveReader::FilesCount() const { return ItemsCount() - FoldersCount(); }

std::uint64_t ArchiveReader::Size() const {
  std::uint64_t n = 0;
  for (const ArchiveItem& item : items_) n += item.size;
  return n;
}

std::uint64_t ArchiveReader::PackSize() const {
  std::uint64_t n = 0;
  for (const ArchiveItem& item : items_) n += item.packSize;
  return n;
}

// The sink keeps only what is still missing and returns false once head is full, which Stream
// treats as a stop without error. For 10 bytes and pieces of 6 and 8, it keeps 6, then 4, then
// stops. A zero request returns before anything is unpacked.
std::string ArchiveReader::ReadHead(std::uint32_t index, std::size_t bytes) {
  std::string head;
  if (bytes == 0) return head;
  Stream(index, [&](const char* data, std::size_t size) {
    head.append(data, std::min(size, bytes - head.size()));
    return head.size() < bytes;
  });
  return head;
}

void ArchiveReader::Stream(std::uint32_t index, const std::function<bool(const char*, std::size_t)>& sink,
                           const std::function<bool()>& keepGoing) {
  if (index >= items_.size()) throw ArchiveError(ErrorCode::IndexOutOfRange);
  ComPtr<SinkCallback> run(new SinkCallback(sink, keepGoing));
  const abi::HRESULT hr = archive_->Extract(&index, 1, 0, static_cast<abi::IArchiveExtractCallback*>(run.Get()));
  // Order matters here. An exception from the sink wins, then cancellation, then a deliberate
  // stop, which hides any item result. Only after those are the item's result and the call's own
  // result checked, and data after the end is accepted.
  if (run->Thrown()) std::rethrow_exception(run->Thrown());
  if (run->Cancelled()) throw ArchiveError(ErrorCode::Aborted);
  if (run->SinkStopped()) return;
  if (run->Result() != abi::kResultOk && run->Result() != abi::kResultDataAfterEnd)
    throw ArchiveError(ResultError(run->Result(), false, items_[index].encrypted));
  if (hr != abi::kOk) throw ArchiveError(ErrorCode::ExtractFailed);
}

void ArchiveReader::Test(const OperationCallbacks& callbacks) { Run(nullptr, {}, callbacks, {}); }

void ArchiveReader::Test(const std::vector<std::uint32_t>& indices, const OperationCallbacks& callbacks) {
  Run(nullptr, indices, callbacks, {});
}

void ArchiveReader::Extract(const std::wstring& outputFolder, const std::vector<std::uint32_t>& indices,
                            const OperationCallbacks& callbacks, const ItemPathMapper& mapPath) {
  Run(&outputFolder, indices, callbacks, mapPath);
}

void ArchiveReader::Run(const std::wstring* outputFolder, const std::vector<std::uint32_t>& indices,
                        const OperationCallbacks& callbacks, const ItemPathMapper& mapPath) {
  // All indices are checked before the writer exists, so a bad one fails before anything is
  // written.
  for (std::uint32_t index : indices)
    if (index >= items_.size()) throw ArchiveError(ErrorCode::IndexOutOfRange);
  std::unique_ptr<SafeWriter> writer;
  if (outputFolder) {
    writer = std::make_unique<SafeWriter>(WideToUtf8Lossy(*outputFolder));
    const std::string pathUtf8 = WideToUtf8Lossy(path_);
    // Each volume and each ProtectAlso path is registered with the writer by device and inode, so
    // no extracted item can replace it. A file that cannot be opened stays unregistered.
    std::vector<std::string> guarded = VolumeInStream::VolumeSet(pathUtf8);
    for (const std::wstring& also : alsoProtected_) guarded.push_back(WideToUtf8Lossy(also));
    for (const std::string& file : guarded) {
      ComPtr<VolumeInStream> stream = VolumeInStream::Open({file});
      if (stream) writer->ProtectFile(stream->Device(), stream->Inode());
    }
  }
  // An operation without its own password callback still asks the reader's.
  OperationCallbacks withPassword = callbacks;
  if (!withPassword.password) withPassword.password = askPassword_;
  CallbackProxy proxy(withPassword);
  ComPtr<ExtractCallback> run(
      new ExtractCallback(archive_.Get(), writer.get(), proxy, password_, DefaultItemName(path_),
                          ItemReadOptions{&zipNames_, *format_ == Formats::Tar}, TrustsSizes(*format_),
                          mapPath ? &mapPath : nullptr));
  // Empty indices pass a null list with 0xFFFFFFFF, the library's count for every item. The last
  // argument is the test flag: 1 when there is no output folder.
  const abi::HRESULT hr =
      archive_->Extract(indices.empty() ? nullptr : indices.data(),
                        indices.empty() ? 0xFFFFFFFFu : static_cast<std::uint32_t>(indices.size()),
                        outputFolder ? 0 : 1, static_cast<abi::IArchiveExtractCallback*>(run.Get()));
  // Notes and an answered password are taken before any throw, so they survive a failed run. The
  // callback's own failure is reported ahead of the call's result.
  notes_ = run->Notes();
  if (!run->Password().empty()) password_ = run->Password();
  if (const auto failure = run->Failure()) throw ArchiveError(*failure);
  if (hr != abi::kOk) throw ArchiveError(outputFolder ? ErrorCode::ExtractFailed : ErrorCode::TestFailed);
}

}  // namespace tw::sevenzip
