#pragma once
// The frame a later instance sends to the running one: the UTF-16LE bytes of
// "//||", the command-line elements joined with "\n", and "||//". No length
// prefix, no terminator.
//
// CommandLineFrameReader cuts frames out of one connection's byte stream. It
// works on bytes, so a character split between two reads is kept whole, and
// it keeps a possible start of a marker at the end of the buffer. Bytes that
// belong to no frame are dropped: up to and including a lone end marker, or
// all but a marker's possible beginning. A connection that holds more than
// kMaxFrameBytes without a complete frame is refused, and a frame whose text
// is not UTF-16LE (unpaired surrogate) is dropped.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;

using CommandLineElements = std::vector<std::wstring>;

// Nullopt when an element cannot be written as UTF-16 or the frame would
// exceed kMaxFrameBytes.
std::optional<std::string> EncodeCommandLineFrame(const CommandLineElements& elements);

// The payload between the markers split at every line feed (an empty piece
// stays an element, so an empty payload is one empty element).
CommandLineElements SplitCommandLinePayload(std::wstring_view payload);

class CommandLineFrameReader {
 public:
  enum class Status { kOk, kOversize };

  // Appends received bytes; complete frames go to `out` in order. Frames
  // that are not UTF-16LE are counted in badFrames and skipped.
  Status Feed(std::string_view bytes, std::vector<CommandLineElements>& out);
  std::size_t PendingBytes() const { return pending_.size(); }
  int BadFrames() const { return badFrames_; }

 private:
  std::string pending_;
  int badFrames_ = 0;
};

