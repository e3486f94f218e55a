#pragma once
// One child program started by absolute path with an argument vector, never
// through a shell. Its standard streams are each /dev/null, a pipe read by the
// owner, or the owner's own stream. Pipe ends are close-on-exec, so a child
// started at the same time by another thread inherits none of them.
// The owner joins the child: the destructor kills a child that still runs and
// waits for it, so no zombie outlives the object.
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tw {

class CChildProcess {
 public:
  enum class Stream { Null, Pipe, Inherit };

  struct Options {
    std::string program;            // absolute path of the program file
    std::vector<std::string> argv;  // argv[0] included; empty means {program}
    Stream in = Stream::Null;       // Pipe is not offered for input
    Stream out = Stream::Null;
    Stream err = Stream::Null;
  };

  CChildProcess() = default;
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // False with a reason when the program is not absolute or cannot be started.
  bool Start(const Options& options, std::string* error);

  // Read ends of the piped streams, -1 when not piped or already closed.
  int OutFd() const { return outFd_; }
  int ErrFd() const { return errFd_; }
  void CloseOut();
  void CloseErr();

  bool Running() const { return pid_ > 0; }

  // Wait status once the child has ended; nullopt while it still runs.
  std::optional<int> TryWait();
  // Waits at most timeoutMs for the child to end; nullopt while it still runs.
  std::optional<int> WaitFor(int timeoutMs);
  // Blocks until the child ends; its wait status (-1 when none was started).
  int Wait();
  // SIGKILL, then waits; the wait status.
  int Kill();

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
};

// Reads what is there on a non-blocking-ready descriptor and appends it.
// Returns false at end of input or on a read error other than EINTR/EAGAIN.
bool ReadAvailable(int fd, std::string& into);

}  // namespace tw
