#pragma once
// The caller's callbacks of one archive operation behind one lock. The
// library may report progress from its worker threads while it compresses
// with several threads, so every call goes through here, one at a time.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace tw::sevenzip {

struct OperationCallbacks {
  std::function<void(std::uint64_t)> total;
  // Bytes done; false abandons the operation.
  std::function<bool(std::uint64_t)> progress;
  std::function<void(std::wstring)> file;
  // The password, asked when the archive needs one; empty means refused.
  std::function<std::wstring()> password;
  // A source left out of compression: not a regular file or folder (a link to
  // a folder, a dangling link, a pipe, a socket or a device).
  std::function<void(std::wstring)> skipped;
};

class CallbackProxy {
 public:
  explicit CallbackProxy(const OperationCallbacks& callbacks) : callbacks_(callbacks) {}

  void Total(std::uint64_t total);
  // False once the caller asked to stop; stays false afterwards.
  bool Progress(std::uint64_t done);
  void File(const std::wstring& name);
  std::wstring AskPassword();
  bool HasPasswordCallback() const { return static_cast<bool>(callbacks_.password); }
  bool Aborted() const;

 private:
  mutable std::mutex lock_;
  const OperationCallbacks& callbacks_;  // guarded by lock_ while called
  bool aborted_ = false;                 // guarded by lock_
};

}  // namespace tw::sevenzip
