#include "app/shell/handover/CommandLineFrame.h"

#include "platform/base/TextCodec.h"

namespace tw::shell {

namespace {

// "//||" and "||//" as UTF-16LE.
constexpr std::string_view kStart{"/\0/\0|\0|\0", 8};
// A reader checks the bytes as they arrive: first the token, compared in constant time, then the
// start marker right after it, at most one end marker closing the frame, and the size limit.
// Finish accepts only an exact token, start, payload, end sequence, then decodes the UTF-16LE
// payload and splits it at newlines. A refusal clears the buffered bytes, and every later call
// fails.
constexpr std::string_view kEnd{"|\0|\0/\0/\0", 8};

// Compares without stopping at the first difference, so the time taken
// tells nothing about how much of a guessed token was right.
bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The first even offset at or after `from` where the end marker starts.
std::size_t FindEnd(std::string_view frame, std::size_t from) {
  // The markers are made of UTF-16 units. A match at an odd offset straddles two characters, so
  // the search moves on by one byte.
  for (std::size_t pos = frame.find(kEnd, from); pos != std::string_view::npos; pos = frame.find(kEnd, pos + 1)) {
    if (pos % 2 == 0) return pos;
  }
  return std::string_view::npos;
}

}  // namespace

// Elements are joined with '\n', so splitting gives the same list back only when no element
// contains a newline. For example, {"a","b"} becomes "//||a\nb||//" before encoding.
std::optional<std::string> EncodeCommandLineFrame(const CommandLineElements& elements) {
  std::wstring text = L"//||";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i) text += L'\n';
    text += elements[i];
  }
  text += L"||//";
  auto bytes = tw::WideToUtf16Le(text);
  // Fails if the text cannot be encoded or the whole frame with its markers exceeds
  // kMaxFrameBytes.
  if (!bytes || bytes->size() > kMaxFrameBytes) return std::nullopt;
  return bytes;
}

// Every newline starts a new element. An empty payload gives one empty element, and "a\n" gives
// "a" and "".
CommandLineElements SplitCommandLinePayload(std::wstring_view payload) {
  CommandLineElements out;
  std::size_t start = 0;
  while (true) {
    const std::size_t lf = payload.find(L'\n', start);
    out.emplace_back(payload.substr(start, lf == std::wstring_view::npos ? std::wstring_view::npos : lf - start));
    if (lf == std::wstring_view::npos) break;
    start = lf + 1;
  }
  return out;
}

CommandLineFrameReader::CommandLineFrameReader(std::string token) : token_(std::move(token)) {}

// Clearing pending_ frees the buffered bytes. The non-empty refusal_ is what makes Feed and Finish
// fail from now on.
bool CommandLineFrameReader::Refuse(std::string why) {
  refusal_ = std::move(why);
  pending_.clear();
  return false;
}

bool CommandLineFrameReader::CheckSoFar() {
  const std::string_view all = pending_;
  // Too few bytes to judge the token yet is not a refusal.
  if (all.size() < token_.size()) return true;
  if (!SameBytes(all.substr(0, token_.size()), token_)) return Refuse("not this instance's token");
  const std::string_view frame = all.substr(token_.size());
  // A frame still shorter than the start marker is compared only on the bytes that have arrived,
  // so a start split across reads passes.
  const std::size_t head = std::min(frame.size(), kStart.size());
  if (frame.substr(0, head) != kStart.substr(0, head)) return Refuse("no frame right after the token");
  const std::size_t end = FindEnd(frame, kStart.size());
  // Anything after the first even-offset end marker is refused.
  if (end != std::string_view::npos && frame.size() > end + kEnd.size()) return Refuse("bytes after the frame");
  // The token's bytes are not counted against the frame limit.
  if (frame.size() > kMaxFrameBytes) return Refuse("frame larger than 64 KiB");
  return true;
}

bool CommandLineFrameReader::Feed(std::string_view bytes) {
  if (!refusal_.empty()) return false;
  pending_.append(bytes);
  return CheckSoFar();
}

std::optional<CommandLineElements> CommandLineFrameReader::Finish() {
  if (!refusal_.empty() || !CheckSoFar()) return std::nullopt;
  if (pending_.size() < token_.size()) {
    Refuse("the connection ended before the token");
    return std::nullopt;
  }
  const std::string_view frame = std::string_view(pending_).substr(token_.size());
  // The search for the end marker starts after the start marker, so the two can never overlap.
  const std::size_t end = frame.size() >= kStart.size() ? FindEnd(frame, kStart.size()) : std::string_view::npos;
  if (end == std::string_view::npos || end + kEnd.size() != frame.size()) {
    Refuse("the connection ended without a whole frame");
    return std::nullopt;
  }
  // Only the bytes between the markers are decoded. An empty payload decodes to one empty element.
  auto wide = tw::Utf16LeToWide(frame.substr(kStart.size(), end - kStart.size()));
  if (!wide) {
    Refuse("frame dropped: not UTF-16LE");
    return std::nullopt;
  }
  pending_.clear();
  return SplitCommandLinePayload(*wide);
}

}  // namespace tw::shell
