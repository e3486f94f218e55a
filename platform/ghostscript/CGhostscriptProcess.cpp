/*
 * Runs the Ghostscript helper as a child process with its standard output piped back, and turns
 * the records it writes into events. Start launches it, and Kill or Wait end it. Next alternates
 * between draining whole records from the CGsRecordReader and polling the pipe for more bytes. The
 * ended_ flag is set by a final record, a broken stream, a closed pipe or Kill, and once set it
 * makes every later Next return Lost.
 */
#include "CGhostscriptProcess.h"

#include <cerrno>
#include <poll.h>

#include "GsHelperPath.h"

namespace tw {
namespace {

CGhostscriptProcess::Event MakeEvent(CGhostscriptProcess::Event::Kind kind, std::string text = {}, int code = 0) {
  CGhostscriptProcess::Event ev;
  ev.kind = kind;
  ev.text = std::move(text);
  ev.code = code;
  return ev;
}

}  // namespace

bool CGhostscriptProcess::Start(const std::vector<std::string>& args, std::string* error,
                                const std::string& helperPath) {
  CChildProcess::Options options;
  // The helper is named by absolute path; argv[0] repeats it, so the interpreter's own program
  // name, the first of args, comes next.
  options.program = helperPath.empty() ? GhostscriptHelperPath() : helperPath;
  options.argv.push_back(options.program);
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.in = CChildProcess::Stream::Null;
  options.out = CChildProcess::Stream::Pipe;
  options.err = CChildProcess::Stream::Inherit;
  ended_ = false;
  return child_.Start(options, error);
}

CGhostscriptProcess::Event CGhostscriptProcess::Next(int timeoutMs) {
  using Kind = Event::Kind;
  for (;;) {
    if (ended_) return MakeEvent(Kind::Lost);
    // Buffered records are returned before the pipe is polled again, so one read holding several
    // lines yields them over several calls without waiting.
    if (auto record = reader_.Next()) {
      switch (record->type) {
        case 'O':
          return MakeEvent(Kind::Stdout, std::move(record->payload));
        case 'E':
          return MakeEvent(Kind::Stderr, std::move(record->payload));
        default: {
          auto code = GsRecordCode(*record);
          ended_ = true;
          if (!code) return MakeEvent(Kind::Lost);
          return MakeEvent(record->type == 'N' ? Kind::InstanceFailed : Kind::Finished, {}, *code);
        }
      }
    }
    if (reader_.Broken() || child_.OutFd() < 0) {
      ended_ = true;
      return MakeEvent(Kind::Lost);
    }
    pollfd p{child_.OutFd(), POLLIN, 0};
    int n = ::poll(&p, 1, timeoutMs);
    // An interrupted poll reports None so that the caller can simply call again.
    if (n < 0 && errno == EINTR) return MakeEvent(Kind::None);
    if (n <= 0) {
      if (n < 0) child_.CloseOut();
      return MakeEvent(n == 0 ? Kind::None : Kind::Lost);
    }
    std::string bytes;
    // When ReadAvailable returns false the read end is closed, but its bytes are still fed, so a
    // final record that came with them is returned before Lost.
    if (!ReadAvailable(child_.OutFd(), bytes)) child_.CloseOut();
    reader_.Feed(bytes);
  }
}

void CGhostscriptProcess::Kill() {
  child_.Kill();
  child_.CloseOut();
  ended_ = true;
}

int CGhostscriptProcess::Wait() {
  child_.CloseOut();
  return child_.Wait();
}

}  // namespace tw
