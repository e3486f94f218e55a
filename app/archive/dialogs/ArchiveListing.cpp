/*
 * Runs one archive listing per generation on a worker thread that fills the tree, while Start,
 * Cancel and AnswerPassword are called from the UI side. The mutex guards the generation, the
 * cancel flag and the pending answer; the condition variable wakes a password wait on either an
 * answer or a cancel. Start always stops and joins the previous worker first, so only one Run
 * touches the tree and password_ at a time.
 */
#include "app/archive/dialogs/ArchiveListing.h"

#include <exception>
#include <memory>
#include <vector>

#include "app/archive/ArchiveDiskSpace.h"
#include "app/archive/ArchiveFormatDetect.h"
#include "app/archive/ArchiveOpen.h"
#include "app/archive/CompressedStream.h"
#include "app/archive/DiskImage.h"
#include "app/archive/ScopedWorkFolder.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"

namespace tw::archive {

ArchiveListing::~ArchiveListing() { Stop(); }

std::uint64_t ArchiveListing::Start(std::wstring path, const tw::sevenzip::InFormat& format, std::wstring password,
                                    Callbacks callbacks) {
  // Joining here keeps the old worker from writing the tree or password_ after they are reset
  // below.
  Stop();
  std::uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    // A new generation makes answers meant for an earlier prompt fail the check in AnswerPassword.
    generation = ++generation_;
    cancelled_ = false;
    answer_.reset();
  }
  password_ = std::move(password);
  tree_.Clear();
  tree_.running = true;
  worker_ = std::thread(&ArchiveListing::Run, this, generation, std::move(path), format, std::move(callbacks));
  return generation;
}

void ArchiveListing::Cancel() {
  // Clearing running first makes the open and unpack steps, which poll it, stop soon; the flag set
  // under the lock then ends a password wait.
  tree_.running = false;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  answered_.notify_all();
}

void ArchiveListing::Stop() {
  Cancel();
  if (worker_.joinable()) worker_.join();
}

void ArchiveListing::AnswerPassword(std::uint64_t generation, std::wstring password) {
  {
    std::lock_guard lock(mutex_);
    // A stale answer, such as one for generation 3 arriving after Start made 4, is dropped.
    if (generation != generation_) return;
    answer_ = std::move(password);
  }
  answered_.notify_all();
}

std::wstring ArchiveListing::WaitForPassword(std::uint64_t generation, const Callbacks& callbacks) {
  {
    std::lock_guard lock(mutex_);
    // Drops an answer left from a previous prompt, so the wait below takes only a fresh one.
    answer_.reset();
  }
  // Without a prompt callback the open goes on with an empty password.
  if (!callbacks.passwordNeeded) return {};
  callbacks.passwordNeeded(generation);
  std::unique_lock lock(mutex_);
  answered_.wait(lock, [&] { return cancelled_ || answer_.has_value(); });
  if (cancelled_ || !answer_) return {};
  std::wstring answer = std::move(*answer_);
  answer_.reset();
  return answer;
}

void ArchiveListing::Run(std::uint64_t generation, std::wstring path, tw::sevenzip::InFormat format,
                         Callbacks callbacks) {
  std::wstring error;
  std::wstring asked;
  openError_.clear();
  try {
    if (const std::wstring reason = CannotOpenReason(path); !reason.empty()) {
      openError_ = CannotOpenText(reason);
      throw tw::sevenzip::ArchiveError(tw::sevenzip::ErrorCode::CannotOpenFile);
    }
    // Listed as its extraction reads it: a compressed archive as the archive
    // inside, a disk image as its largest member.
    const auto keepGoing = [this] { return tree_.running.load(); };
    const auto open = [&](const std::wstring& file, const tw::sevenzip::InFormat& with) {
      return OpenArchive(
          file, with, password_,
          [&] {
            asked = WaitForPassword(generation, callbacks);
            return asked;
          },
          &tree_.running);
    };
    // The work folder lives until the end of the try block, so its stage files stay until the tree
    // is built.
    std::optional<ScopedWorkFolder> work;
    std::unique_ptr<tw::sevenzip::ArchiveReader> reader;
    std::vector<tw::sevenzip::ArchiveItem> tarItems;
    if (IsCompressedStream(format)) {
      work.emplace();
      StreamListing listing = ListStreamContents(path, format, work->Path(), {open, keepGoing, AvailableBytesFor});
      reader = std::move(listing.reader);
      tarItems = std::move(listing.tarItems);
    } else if (format == tw::sevenzip::Formats::Dmg) {
      work.emplace();
      tw::sevenzip::ArchiveReader image(path, format, L"", {}, &tree_.running);
      const std::wstring member = UnpackMember(image, LargestMember(image), work->Path(), keepGoing);
      const tw::sevenzip::InFormat* inner = DetectByContentThenExtension(member);
      if (!inner) throw tw::sevenzip::ArchiveError(tw::sevenzip::ErrorCode::OpenFailed);
      reader = open(member, *inner);
    } else {
      reader = open(path, format);
    }
    // A password typed at a prompt replaces the given one, so Password() reports the one that
    // opened the archive.
    if (!asked.empty()) password_ = asked;
    // Damage in the headers fails the listing as it fails the extraction.
    if (reader && reader->Damage()) throw tw::sevenzip::ArchiveError(*reader->Damage());
    if (tree_.running) reader ? tree_.Build(*reader, true) : tree_.Build(tarItems, path, false, true);
  } catch (const std::exception& e) {
    error = tw::Utf8ToWideLossy(e.what());
    // done takes an empty error as success, so a failure with an empty message is reported as a
    // question mark.
    if (error.empty()) error = L"?";
  }
  bool cancelled;
  {
    std::lock_guard lock(mutex_);
    cancelled = cancelled_;
  }
  // A cancelled listing leaves an empty tree and never calls done.
  if (cancelled || !tree_.running) {
    tree_.Clear();
    return;
  }
  tree_.running = false;
  if (callbacks.done) callbacks.done(generation, error);
}

}  // namespace tw::archive
