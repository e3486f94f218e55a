#pragma once
// Lists one archive into a CArchiveEntryTree on a worker thread. The worker
// never waits on the UI thread unless it asks for a password, and that wait
// ends with an empty answer when the listing is cancelled, so a closing
// dialog can cancel and join without a deadlock. The callbacks run on the
// worker: they only post to the UI thread. After Stop() returns none runs.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/archive/CArchiveEntryTree.h"
#include "platform/sevenzip/ArchiveFormat.h"

namespace tw::archive {

class ArchiveListing {
 public:
  struct Callbacks {
    // The archive needs a password: answer with AnswerPassword(generation, ...).
    std::function<void(std::uint64_t generation)> passwordNeeded;
    // The listing ended; error empty on success. Not called when cancelled.
    std::function<void(std::uint64_t generation, const std::wstring& error)> done;
  };

  ArchiveListing() = default;
  ~ArchiveListing();
  ArchiveListing(const ArchiveListing&) = delete;
  ArchiveListing& operator=(const ArchiveListing&) = delete;

  // Stops a running listing first. Returns the generation of the new one.
  std::uint64_t Start(std::wstring path, const tw::sevenzip::InFormat& format, std::wstring password,
                      Callbacks callbacks);
  // Asks the worker to stop at its next step; does not wait.
  void Cancel();
  // Cancel, then join the worker.
  void Stop();
  void AnswerPassword(std::uint64_t generation, std::wstring password);

  // The tree of the finished listing; read it after done, once Stop() (then
  // immediate) has joined the worker.
  CArchiveEntryTree& Tree() { return tree_; }
  // The password that opened the archive (asked or given).
  const std::wstring& Password() const { return password_; }
  // What a person is told when the file system refused the archive (see
  // CannotOpenText); empty otherwise. Read it as the tree.
  const std::wstring& OpenError() const { return openError_; }

 private:
  void Run(std::uint64_t generation, std::wstring path, tw::sevenzip::InFormat format, Callbacks callbacks);
  std::wstring WaitForPassword(std::uint64_t generation, const Callbacks& callbacks);

  CArchiveEntryTree tree_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<std::wstring> answer_;
  bool cancelled_ = false;
  std::uint64_t generation_ = 0;
  std::wstring password_;
  std::wstring openError_;
};

}  // namespace tw::archive
