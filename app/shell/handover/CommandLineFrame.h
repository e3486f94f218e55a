#pragma once
// What a later instance sends to the running one over one connection: the
// running instance's token (random bytes it published in its 0600 port
// file), then at once one frame, then the end of the stream. The frame is
// the UTF-16LE bytes of "//||", the command-line elements joined with "\n",
// and "||//".
//
// The token proves the sender could read the port file: a program that only
// knows the port (a web page's request, say) cannot send a command line.
// CommandLineFrameReader takes one connection's bytes as they arrive and
// decides once the sender has finished. Anything other than token + exactly
// one frame is refused: bytes before the frame (junk, HTTP headers), a
// second frame, a trailing byte, a frame that is not UTF-16LE, more than
// kMaxFrameBytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::shell {

inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;
inline constexpr std::size_t kHandOverTokenBytes = 32;

using CommandLineElements = std::vector<std::wstring>;

// Nullopt when an element cannot be written as UTF-16 or the frame would
// exceed kMaxFrameBytes.
std::optional<std::string> EncodeCommandLineFrame(const CommandLineElements& elements);

// The payload between the markers split at every line feed (an empty piece
// stays an element, so an empty payload is one empty element).
CommandLineElements SplitCommandLinePayload(std::wstring_view payload);

class CommandLineFrameReader {
 public:
  // `token`: the bytes every connection must start with.
  explicit CommandLineFrameReader(std::string token);

  // Takes received bytes; false once the connection is refused (Refusal()
  // says why). A refusal is decided as early as the bytes allow.
  bool Feed(std::string_view bytes);
  // The sender has ended its stream: the one frame, or nullopt with Refusal().
  std::optional<CommandLineElements> Finish();
  const std::string& Refusal() const { return refusal_; }
  std::size_t PendingBytes() const { return pending_.size(); }

 private:
  bool Refuse(std::string why);
  bool CheckSoFar();

  std::string token_;
  std::string pending_;
  std::string refusal_;
};

}  // namespace tw::shell
