/*
 * Writes the helper's records to the client's pipe, buffering each stream separately until a line
 * feed completes a line.
 */
#include "CGsHelperSession.h"

#include <cerrno>
#include <unistd.h>

#include "GsProtocol.h"

namespace tw {

void CGsHelperSession::Output(char stream, std::string_view text) {
  std::string& pending = stream == 'E' ? pendingErr_ : pendingOut_;
  pending.append(text);
  std::size_t start = 0;
  // Each complete line, line feed included, becomes one record: "ab\ncd" sends "ab\n" and keeps
  // "cd" for the next call.
  for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1)
    Write(EncodeGsRecord(stream, std::string_view(pending).substr(start, nl + 1 - start)));
  pending.erase(0, start);
}

void CGsHelperSession::Flush() {
  if (!pendingOut_.empty()) Write(EncodeGsRecord('O', pendingOut_));
  if (!pendingErr_.empty()) Write(EncodeGsRecord('E', pendingErr_));
  pendingOut_.clear();
  pendingErr_.clear();
}

void CGsHelperSession::SendCode(char type, int code) { Write(EncodeGsCodeRecord(type, code)); }

void CGsHelperSession::Write(const std::string& bytes) {
  std::size_t done = 0;
  // Short writes resume where they stopped and EINTR retries; any other failure clears ok_, which
  // turns every later write into a no-op.
  while (ok_ && done < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      ok_ = false;
    }
  }
}

}  // namespace tw
