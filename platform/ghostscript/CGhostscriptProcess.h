#pragma once
// Client of the Ghostscript helper program: starts it for one run with the
// interpreter's arguments, hands back its records one at a time, and ends it
// on request. Not shared between threads: one owner drives it.
#include <memory>
#include <string>
#include <vector>

#include "platform/process/CChildProcess.h"
#include "platform/ghostscript/GsProtocol.h"

namespace tw {

class CGhostscriptProcess {
 public:
  struct Event {
    enum class Kind {
      None,              // nothing arrived in time
      Stdout,            // one output line in text
      Stderr,            // one error line in text
      InstanceFailed,    // no interpreter instance; code
      Finished,          // the run ended; code
      Lost,              // the helper ended without a final record, or wrote garbage
    };
    Kind kind = Kind::None;
    std::string text;
    int code = 0;
  };

  // helperPath empty: GhostscriptHelperPath(). args: the interpreter's
  // arguments, the program name first. False with a reason on failure.
  bool Start(const std::vector<std::string>& args, std::string* error, const std::string& helperPath = {});
  // Waits at most timeoutMs for the next event. After Finished,
  // InstanceFailed or Lost only Lost follows.
  Event Next(int timeoutMs);
  // Ends the helper at once and waits for it.
  void Kill();
  // Waits for the helper to end; its wait status.
  int Wait();

 private:
  CChildProcess child_;
  CGsRecordReader reader_;
  bool ended_ = false;
};

}  // namespace tw
