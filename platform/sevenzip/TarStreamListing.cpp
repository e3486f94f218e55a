#include "platform/sevenzip/TarStreamListing.h"

#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "platform/sevenzip/ArchiveDamage.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"
#include "platform/sevenzip/ItemProperties.h"
#include "platform/sevenzip/library/SevenZipLibrary.h"
#include "platform/sevenzip/streams/StreamHelpers.h"
#include "platform/sevenzip/streams/StreamPipe.h"

namespace tw::sevenzip {

namespace {

// The tar handler meets the items one by one as it runs through the stream
// in test mode; each is read while it is the current one.
class ListCallback final : public abi::IArchiveExtractCallback, public RefCounted<ListCallback> {
 public:
  ListCallback(abi::IInArchive* tar, const std::function<bool()>& keepGoing) : tar_(tar), keepGoing_(keepGoing) {}

  std::vector<ArchiveItem>& Items() { return items_; }
  std::optional<ErrorCode> Failure() const { return failure_; }
  bool Cancelled() const { return cancelled_; }
  std::exception_ptr Thrown() const { return thrown_; }
  bool NeedsFile() const { return needsFile_; }

  TW_SEVENZIP_REFCOUNT
  abi::HRESULT QueryInterface(const abi::GUID& iid, void** out) noexcept override {
    return QueryExtractCallback(this, iid, out);
  }
  abi::HRESULT SetTotal(std::uint64_t) noexcept override { return abi::kOk; }
  abi::HRESULT SetCompleted(const std::uint64_t*) noexcept override { return Step(); }
  abi::HRESULT GetStream(std::uint32_t index, abi::ISequentialOutStream** out, std::int32_t) noexcept override {
    *out = nullptr;
    try {
      ItemDetails details = ReadItemDetails(tar_, index, ItemReadOptions{nullptr, true});
      // The handler reads a GNU sparse item through the tar's random access,
      // which a one-way stream does not give (it would crash): stop before it.
      if (details.tarType == L'S') {
        needsFile_ = true;
        return abi::kAbort;
      }
      items_.push_back(std::move(details.item));
    } catch (...) {
      thrown_ = std::current_exception();
      return abi::kAbort;
    }
    return Step();
  }
  abi::HRESULT PrepareOperation(std::int32_t) noexcept override { return abi::kOk; }
  abi::HRESULT SetOperationResult(std::int32_t result) noexcept override {
    if (result != abi::kResultOk && result != abi::kResultDataAfterEnd && !failure_)
      failure_ = ResultError(result, false, false);
    return abi::kOk;
  }

 private:
  friend class RefCounted<ListCallback>;
  ~ListCallback() = default;

  abi::HRESULT Step() noexcept {
    try {
      if (!keepGoing_()) cancelled_ = true;
    } catch (...) {
      thrown_ = std::current_exception();
    }
    return cancelled_ || thrown_ ? abi::kAbort : abi::kOk;
  }

  abi::IInArchive* tar_;
  const std::function<bool()>& keepGoing_;
  std::vector<ArchiveItem> items_;
  std::optional<ErrorCode> failure_;
  bool cancelled_ = false;
  bool needsFile_ = false;
  std::exception_ptr thrown_;
};

// Unpacks the stream's one item into the pipe on a thread of its own. The
// destructor closes the reading side, which wakes a blocked writer, and
// joins: no path out of the listing leaves the thread running.
class StreamFeeder {
 public:
  StreamFeeder(ArchiveReader& stream, std::shared_ptr<StreamPipe> pipe, const std::function<bool()>& keepGoing)
      : pipe_(std::move(pipe)), thread_([this, &stream, &keepGoing] { Run(stream, keepGoing); }) {}
  ~StreamFeeder() {
    pipe_->CloseReading();
    Join();
  }
  StreamFeeder(const StreamFeeder&) = delete;
  StreamFeeder& operator=(const StreamFeeder&) = delete;

  // What ended the unpacking other than its end, and the bytes it gave; read
  // after Join().
  std::exception_ptr Failure() const { return failure_; }
  std::uint64_t Written() const { return written_; }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run(ArchiveReader& stream, const std::function<bool()>& keepGoing) {
    try {
      // Once the reader has gone (the tar failed, or was cancelled) the rest
      // of the stream is not wanted.
      stream.Stream(
          0,
          [&](const char* data, std::size_t size) {
            written_ += size;
            return pipe_->Write(data, size);
          },
          keepGoing);
    } catch (...) {
      failure_ = std::current_exception();
    }
    pipe_->CloseWriting(failure_ != nullptr);
  }

  std::shared_ptr<StreamPipe> pipe_;
  std::exception_ptr failure_;
  std::uint64_t written_ = 0;
  std::thread thread_;
};

// Reads what is left in the pipe, so damage after the tar's end is found too.
void Drain(StreamPipe& pipe, const std::function<bool()>& keepGoing) {
  std::vector<char> scrap(1 << 16);
  for (;;) {
    if (!keepGoing()) throw ArchiveError(ErrorCode::Aborted);
    const std::int64_t got = pipe.Read(scrap.data(), scrap.size());
    if (got <= 0) return;  // the end, or the feeder's failure, which the caller reports
  }
}

}  // namespace

std::optional<std::vector<ArchiveItem>> ListTarInStream(const std::wstring& path, const InFormat& stream,
                                                        const std::function<bool()>& keepGoing) {
  ArchiveReader outer(path, stream);
  if (outer.ItemsCount() != 1) throw ArchiveError(ErrorCode::OpenFailed);
  ComPtr<abi::IInArchive> tar = SevenZipLibrary::Instance().CreateInArchive(Formats::Tar.Id());
  ComPtr<abi::IArchiveOpenSeq> sequential = tar.Query<abi::IArchiveOpenSeq>();
  if (!sequential) throw ArchiveError(ErrorCode::UnsupportedFormat);

  auto pipe = std::make_shared<StreamPipe>();
  ComPtr<ListCallback> list(new ListCallback(tar.Get(), keepGoing));
  abi::HRESULT hr;
  std::exception_ptr streamFailure;
  std::uint64_t streamSize = 0;
  {
    StreamFeeder feeder(outer, pipe, keepGoing);
    ComPtr<abi::ISequentialInStream> in = StreamPipe::ReadingSide(pipe);
    hr = sequential->OpenSeq(in.Get());
    if (hr == abi::kOk)
      hr = tar->Extract(nullptr, 0xFFFFFFFFu, 1, static_cast<abi::IArchiveExtractCallback*>(list.Get()));
    if (hr == abi::kOk && !list->Failure() && !list->Thrown() && !list->Cancelled()) Drain(*pipe, keepGoing);
    pipe->CloseReading();
    feeder.Join();
    streamFailure = feeder.Failure();
    streamSize = feeder.Written();
  }
  const std::uint32_t flags = hr == abi::kOk ? ArchiveErrorFlags(tar.Get()) : 0;
  // The test run copies the items' data past the handler's count of what it read.
  std::uint64_t itemData = 0;
  for (const ArchiveItem& item : list->Items()) itemData += item.isDir ? 0 : item.packSize;
  const std::optional<ErrorCode> damage =
      hr == abi::kOk ? ArchiveDamage(tar.Get(), true, streamSize, itemData) : std::nullopt;
  tar->Close();

  if (list->Thrown()) std::rethrow_exception(list->Thrown());
  if (list->Cancelled() || !keepGoing()) throw ArchiveError(ErrorCode::Aborted);
  if (list->NeedsFile()) return std::nullopt;
  // The stream's own damage explains whatever the tar handler made of it.
  if (streamFailure) std::rethrow_exception(streamFailure);
  if (list->Failure()) throw ArchiveError(*list->Failure());
  if (hr != abi::kOk) throw ArchiveError(ErrorCode::ExtractFailed);
  // Not even a first item: no tar, as opening it from a file would find.
  const std::uint32_t noTar = abi::kErrorIsNotArc | abi::kErrorHeaders | abi::kErrorUnexpectedEnd;
  if (list->Items().empty() && (flags & noTar)) throw ArchiveError(ErrorCode::OpenFailed);
  if (damage) throw ArchiveError(*damage);
  return std::move(list->Items());
}

}  // namespace tw::sevenzip
