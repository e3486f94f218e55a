/*
 * Takes the library's extraction callbacks and routes each item's data into a SafeWriter file,
 * keeping the worst failure across items. GetStream reads an item's details and normalises or maps
 * its path. It then makes a folder, copies a hard link, notes a skipped special item, or creates a
 * file whose ItemOutStream shares an ItemState with this callback. SetOperationResult later
 * commits or discards that file. A full disk or write failure returns kFail to the library; other
 * item failures are recorded and the run goes on, with taken_ and written_ keeping the names used
 * so far.
 */
#include "platform/sevenzip/callbacks/ExtractCallback.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ItemProperties.h"
#include "platform/sevenzip/SafeWriter.h"
#include "platform/sevenzip/library/SevenZipLibrary.h"
#include "platform/sevenzip/streams/StreamHelpers.h"

namespace tw::sevenzip {

namespace {

// Worse failures win over milder ones when several items fail.
int Rank(ErrorCode code) {
  // Record keeps the highest-ranked code, and an equal rank keeps the first. Example: a data error
  // (60) followed by a full disk (90) reports DiskFull, and so does the reverse order.
  switch (code) {
    case ErrorCode::PasswordNotDefined: return 100;
    case ErrorCode::Aborted: return 95;
    case ErrorCode::DiskFull: return 90;
    case ErrorCode::WriteFailed: return 85;
    case ErrorCode::ExtractWrongPassword:
    case ErrorCode::TestWrongPassword: return 80;
    case ErrorCode::ExtractUnavailable:
    case ErrorCode::TestUnavailable: return 75;
    case ErrorCode::ExtractUnexpectedEnd:
    case ErrorCode::TestUnexpectedEnd: return 70;
    case ErrorCode::ExtractHeadersError:
    case ErrorCode::TestHeadersError: return 65;
    case ErrorCode::ExtractDataError:
    case ErrorCode::TestDataError: return 60;
    case ErrorCode::ExtractUnsupportedMethod:
    case ErrorCode::TestUnsupportedMethod: return 50;
    case ErrorCode::UnsafeItem: return 40;
    case ErrorCode::CannotCreateItem: return 38;
    case ErrorCode::ItemLargerThanDeclared: return 35;
    default: return 10;
  }
}

// One item's output: writes go to the safe file; a write error ends the item
// (and, for a full disk, the whole operation).
class ItemOutStream final : public abi::ISequentialOutStream, public RefCounted<ItemOutStream> {
 public:
  explicit ItemOutStream(std::shared_ptr<ExtractCallback::ItemState> state) : state_(std::move(state)) {}
  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override {
    return QueryOutStream(this, iid, out);
  }
  abi::HRESULT Write(const void* data, std::uint32_t size, std::uint32_t* processed) noexcept override {
    // processed is zeroed first, so a rejected call reports no bytes taken.
    if (processed) *processed = 0;
    // After a fatal write in this item, every later call fails again, so the library keeps being
    // told to stop.
    if (state_->fatal) return abi::kFail;
    // An item that already failed swallows the rest of its data, so the
    // other items still come out.
    if (state_->file) {
      try {
        if (state_->sparse)
          state_->sparse->Write(static_cast<const char*>(data), size);
        else
          state_->file->Write(data, size);
      } catch (const ArchiveError& e) {
        // The expander goes before the file it writes into. Resetting the file destroys the
        // SafeFile, which removes the partial file.
        state_->sparse.reset();
        state_->file.reset();
        state_->failure = e.Code();
        // Only a full disk or a write failure is fatal. ItemLargerThanDeclared, for example, drops
        // this item, yet its remaining data is still accepted so that reading goes on to the next
        // items.
        if (e.Code() == ErrorCode::DiskFull || e.Code() == ErrorCode::WriteFailed) {
          state_->fatal = true;
          return abi::kFail;
        }
      }
    }
    // The whole buffer is reported as taken even when it was discarded, so a dropped item does not
    // read as a failed write.
    if (processed) *processed = size;
    return abi::kOk;
  }

 private:
  friend class RefCounted<ItemOutStream>;
  ~ItemOutStream() = default;
  std::shared_ptr<ExtractCallback::ItemState> state_;
};

}  // namespace

ExtractCallback::ExtractCallback(abi::IInArchive* archive, SafeWriter* writer, CallbackProxy& proxy,
                                 std::wstring password, std::wstring defaultName, const ItemReadOptions& readOptions,
                                 bool trustSizes, const std::function<std::wstring(const ArchiveItem&)>* mapPath)
    : archive_(archive),
      writer_(writer),
      proxy_(proxy),
      password_(std::move(password)),
      defaultName_(std::move(defaultName)),
      readOptions_(readOptions),
      trustSizes_(trustSizes),
      mapPath_(mapPath) {}

ExtractCallback::~ExtractCallback() = default;

abi::HRESULT ExtractCallback::QueryInterface(const abi::GUID& iid, void** out) noexcept {
  if (iid == abi::kIID_IUnknown || iid == abi::IProgress::kIid || iid == abi::IArchiveExtractCallback::kIid)
    *out = static_cast<abi::IArchiveExtractCallback*>(this);
  else if (iid == abi::ICryptoGetTextPassword::kIid)
    *out = static_cast<abi::ICryptoGetTextPassword*>(this);
  else {
    *out = nullptr;
    return abi::kNoInterface;
  }
  // One reference is added for each interface handed out.
  AddRef();
  return abi::kOk;
}

void ExtractCallback::Record(ErrorCode code) {
  if (!worst_ || Rank(code) > Rank(*worst_)) worst_ = code;
}

std::optional<ErrorCode> ExtractCallback::Failure() const {
  // Precedence: a refused password, then the caller's abort, then the pending failure of the item
  // still open, then the worst recorded code.
  if (passwordRefused_) return ErrorCode::PasswordNotDefined;
  if (proxy_.Aborted()) return ErrorCode::Aborted;
  // A write failure that ended the operation before the item's result came.
  if (current_ && current_->failure && (!worst_ || Rank(*current_->failure) > Rank(*worst_)))
    return current_->failure;
  return worst_;
}

abi::HRESULT ExtractCallback::SetTotal(std::uint64_t total) noexcept {
  try {
    proxy_.Total(total);
    return abi::kOk;
  } catch (...) {
    return abi::kFail;
  }
}

abi::HRESULT ExtractCallback::SetCompleted(const std::uint64_t* completed) noexcept {
  try {
    // A null completed pointer is simply accepted; a progress callback that throws counts as an
    // abort.
    if (completed && !proxy_.Progress(*completed)) return abi::kAbort;
    return abi::kOk;
  } catch (...) {
    return abi::kAbort;
  }
}

std::vector<std::string> ExtractCallback::FreePieces(std::vector<std::string> pieces) {
  // Example: when "a/b.txt" is taken, "a/b_1.txt", "a/b_2.txt" and so on are tried, and the first
  // that is neither taken this run nor present on disk is returned. ".bashrc" has no extension
  // (dot at 0) and becomes ".bashrc_1". A name not yet taken is returned even when something
  // already exists there. CannotCreateItem is thrown after 65534 tries.
  if (!taken_.count(pieces)) return pieces;
  const std::string name = pieces.back();
  const std::size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  const std::string stem = hasExtension ? name.substr(0, dot) : name;
  const std::string extension = hasExtension ? name.substr(dot) : "";
  for (unsigned n = 1; n < 65535; ++n) {
    pieces.back() = stem + "_" + std::to_string(n) + extension;
    if (!taken_.count(pieces) && !writer_->Exists(pieces)) return pieces;
  }
  throw ArchiveError(ErrorCode::CannotCreateItem);
}

namespace {

std::string JoinPieces(const std::vector<std::string>& pieces) {
  std::string joined;
  for (const std::string& piece : pieces) joined += (joined.empty() ? "" : "/") + piece;
  return joined;
}

ItemNoteKind SkipKind(ItemKind kind) {
  switch (kind) {
    case ItemKind::HardLink: return ItemNoteKind::SkippedHardLink;
    case ItemKind::Device: return ItemNoteKind::SkippedDevice;
    case ItemKind::Metadata: return ItemNoteKind::SkippedMetadata;
    default: return ItemNoteKind::SkippedLink;
  }
}

}  // namespace

// A hard link to a file this run wrote becomes a copy of that file, read
// back through the writer's own walk, so it never reaches outside.
void ExtractCallback::CopyHardLink(const ItemDetails& details, const std::vector<std::string>& pieces) {
  // The link target is normalised the same way the written_ keys are, so "./x" and "x" find the
  // same earlier item. A target not written this run, or no longer a regular file, is noted as
  // skipped instead of being read from disk.
  const auto source = written_.find(JoinPieces(SafeWriter::NormalizePath(details.linkTarget)));
  const int fd = source == written_.end() ? -1 : writer_->OpenRegularFile(source->second);
  if (fd < 0) {
    notes_.push_back({details.item.index, details.item.path, ItemNoteKind::SkippedHardLink, {}});
    return;
  }
  struct stat st {};
  // The copy takes its permission bits from the written source, not from the link item.
  fstat(fd, &st);
  try {
    std::unique_ptr<SafeFile> copy =
        writer_->CreateFile(pieces, std::nullopt, st.st_mode & 0777, details.mtimeSeconds,
                            static_cast<long>(details.mtimeNanoseconds));
    // 64 KiB buffer. EINTR retries the read; any other read error throws WriteFailed, which
    // GetStream treats as fatal.
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw ArchiveError(ErrorCode::WriteFailed);
      if (n == 0) break;
      copy->Write(buffer, static_cast<std::size_t>(n));
    }
    copy->Commit();
    close(fd);
  } catch (...) {
    // By the time this handler runs, the copy has been destroyed, removing its partial file; the
    // descriptor is closed on this path and on the success path.
    close(fd);
    throw;
  }
  // Recorded only after the commit, so a failed copy leaves its name free, and a later link to
  // this link's path finds this copy.
  taken_.insert(pieces);
  written_[JoinPieces(SafeWriter::NormalizePath(details.item.path))] = pieces;
}

abi::HRESULT ExtractCallback::GetStream(std::uint32_t index, abi::ISequentialOutStream** out,
                                        std::int32_t askMode) noexcept {
  *out = nullptr;
  // Cleared first, so that a failure thrown below is never blamed on the previous item in
  // Failure().
  current_.reset();
  try {
    const ItemDetails details = ReadItemDetails(archive_, index, readOptions_);
    currentEncrypted_ = details.item.encrypted;
    // Test and skip modes, and a run with no writer, only read the details; currentEncrypted_ is
    // kept for SetOperationResult.
    if (askMode != abi::kAskExtract || !writer_) return abi::kOk;
    current_ = std::make_shared<ItemState>();
    std::vector<std::string> pieces =
        SafeWriter::NormalizePath(mapPath_ ? (*mapPath_)(details.item) : details.item.path);
    if (pieces.empty()) {
      if (details.item.isDir || defaultName_.empty()) return abi::kOk;  // the output folder itself
      pieces = SafeWriter::NormalizePath(defaultName_);
    }
    // Checked before special items; a hard link to a file is copied under a free name and returned
    // with no stream.
    if (details.kind == ItemKind::HardLink && !details.item.isDir) {
      CopyHardLink(details, FreePieces(pieces));
      return abi::kOk;
    }
    if (details.special) {
      // Volume labels are dropped silently; other special items are noted with their kind.
      if (details.item.volumeLabel) return abi::kOk;
      notes_.push_back({index, details.item.path, SkipKind(details.kind), {}});
      return abi::kOk;
    }
    if (details.item.isDir) {
      // Only the permission, set-id and sticky bits (07777) are passed on, and SafeWriter caps
      // what it applies.
      writer_->MakeFolder(pieces, details.posixMode ? std::optional(*details.posixMode & 07777) : std::nullopt);
      return abi::kOk;
    }
    // A sparse form this program cannot read is left out, never written as
    // its data blocks.
    if (details.sparse && details.sparse->failure) throw ArchiveError(*details.sparse->failure);
    // 0644 is used when the item has no mode or its permission bits are all zero; for example, a
    // mode of 0100000 gives 0644.
    unsigned mode = 0644;
    if (details.posixMode && (*details.posixMode & 0777)) mode = *details.posixMode & 0777;
    // Two items that come to the same name never overwrite each other.
    const std::vector<std::string> target = FreePieces(pieces);
    if (target != pieces) {
      std::wstring newPath;
      for (const std::string& piece : target) newPath += (newPath.empty() ? L"" : L"/") + Utf8ToWideLossy(piece);
      notes_.push_back({index, details.item.path, ItemNoteKind::Renamed, newPath});
    }
    // The name is reserved before CreateFile, so it stays taken even if creation fails. written_
    // is keyed by the item's own unmapped path, since hard link targets name archive paths.
    taken_.insert(target);
    written_[JoinPieces(SafeWriter::NormalizePath(details.item.path))] = target;
    proxy_.File(details.item.path.empty() ? defaultName_ : details.item.path);
    // A declared size bounds writing only when trustSizes_ is set and the item reports a size.
    current_->file = writer_->CreateFile(
        target, trustSizes_ && details.hasSize ? std::optional(details.item.size) : std::nullopt, mode,
        details.mtimeSeconds, static_cast<long>(details.mtimeNanoseconds));
    if (details.sparse) current_->sparse = std::make_unique<SparseExpander>(*details.sparse, *current_->file);
    // The stream shares current_ with this callback, so its write failures reach
    // SetOperationResult and Failure().
    ComPtr<ItemOutStream> stream(new ItemOutStream(current_));
    *out = stream.Detach();
    return abi::kOk;
  } catch (const ArchiveError& e) {
    Record(e.Code());
    if (e.Code() == ErrorCode::DiskFull || e.Code() == ErrorCode::WriteFailed) return abi::kFail;
    return abi::kOk;  // this item is left out; the others go on
  } catch (...) {
    // Any other exception is treated as a write failure and stops the operation.
    Record(ErrorCode::WriteFailed);
    return abi::kFail;
  }
}

abi::HRESULT ExtractCallback::PrepareOperation(std::int32_t) noexcept { return abi::kOk; }

abi::HRESULT ExtractCallback::SetOperationResult(std::int32_t result) noexcept {
  // Moving current_ out ends the item here: Failure() no longer sees it, and an uncommitted file
  // is removed when item is released.
  std::shared_ptr<ItemState> item = std::move(current_);
  try {
    // Data after the end of a stream is a warning, not a damaged item.
    if (result != abi::kResultOk && result != abi::kResultDataAfterEnd) {
      // The result is mapped with whether this is a run with no writer and whether the item was
      // encrypted.
      Record(ResultError(result, writer_ == nullptr, currentEncrypted_));
      if (item) item->file.reset();  // removes the partial file
      return abi::kOk;
    }
    if (!item) return abi::kOk;
    // A failure caught in ItemOutStream::Write is recorded here; a fatal one stops the library.
    if (item->failure) {
      Record(*item->failure);
      return item->fatal ? abi::kFail : abi::kOk;
    }
    // The expander finishes before the commit; if it throws, the catch below removes the file.
    if (item->sparse) item->sparse->Finish();
    if (item->file) item->file->Commit();
    return abi::kOk;
  } catch (const ArchiveError& e) {
    Record(e.Code());
    if (item) {
      item->sparse.reset();
      item->file.reset();  // removes a sparse file whose map the data did not fill
    }
    return abi::kOk;
  } catch (...) {
    Record(ErrorCode::WriteFailed);
    return abi::kFail;
  }
}

abi::HRESULT ExtractCallback::CryptoGetTextPassword(abi::BSTR* password) noexcept {
  std::function<std::wstring()> ask;
  // A password callback is offered only when the caller set one. passwordRefused_ is handed to
  // SupplyPassword, and Failure() reports it ahead of every other failure.
  if (proxy_.HasPasswordCallback()) ask = [this] { return proxy_.AskPassword(); };
  return SupplyPassword(password_, ask, passwordRefused_, password);
}

}  // namespace tw::sevenzip
