#pragma once
// The helper program's side of the pipe: cuts the interpreter's output into
// lines and writes them, and the final code, as records (see GsProtocol.h).
#include <string>
#include <string_view>

namespace tw {

class CGsHelperSession {
 public:
  explicit CGsHelperSession(int fd) : fd_(fd) {}

  // Stream 'O' or 'E'; whole lines are sent at once, the rest is kept.
  void Output(char stream, std::string_view text);
  // Sends what is left of both streams as last, unterminated lines.
  void Flush();
  void SendCode(char type, int code);
  // False once a write failed (the client has gone).
  bool Ok() const { return ok_; }

 private:
  void Write(const std::string& bytes);

  int fd_;
  bool ok_ = true;
  std::string pendingOut_;
  std::string pendingErr_;
};

}  // namespace tw
