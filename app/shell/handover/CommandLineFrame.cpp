#include "app/shell/handover/CommandLineFrame.h"

#include "platform/base/TextCodec.h"

namespace {

// "//||" and "||//" as UTF-16LE.
constexpr std::string_view kStart{"/\0/\0|\0|\0", 8};
constexpr std::string_view kEnd{"|\0|\0/\0/\0", 8};

// The first even offset at or after `from` where `marker` starts.
std::size_t FindAligned(std::string_view text, std::string_view marker, std::size_t from) {
  for (std::size_t pos = text.find(marker, from); pos != std::string_view::npos; pos = text.find(marker, pos + 1)) {
    if (pos % 2 == 0) return pos;
  }
  return std::string_view::npos;
}

// How many trailing bytes could begin a start marker; they are kept.
std::size_t MarkerPrefixAtEnd(std::string_view text) {
  for (std::size_t n = kStart.size() - 1; n > 0; --n) {
    if (text.size() >= n && (text.size() - n) % 2 == 0 && text.substr(text.size() - n) == kStart.substr(0, n)) {
      return n;
    }
  }
  return 0;
}

}  // namespace

std::optional<std::string> EncodeCommandLineFrame(const CommandLineElements& elements) {
  std::wstring text = L"//||";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i) text += L'\n';
    text += elements[i];
  }
  text += L"||//";
  auto bytes = tw::WideToUtf16Le(text);
  if (!bytes || bytes->size() > kMaxFrameBytes) return std::nullopt;
  return bytes;
}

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

CommandLineFrameReader::Status CommandLineFrameReader::Feed(std::string_view bytes, std::vector<CommandLineElements>& out) {
  pending_.append(bytes);
  while (true) {
    std::string_view text = pending_;
    const std::size_t start = FindAligned(text, kStart, 0);
    if (start == std::string_view::npos) {
      const std::size_t end = FindAligned(text, kEnd, 0);
      if (end != std::string_view::npos) {
        pending_.erase(0, end + kEnd.size());
        continue;
      }
      const std::size_t keep = MarkerPrefixAtEnd(text);
      // Keep the parity of the stream: an odd byte waits for its partner.
      const std::size_t keepOdd = (keep == 0 && text.size() % 2 == 1) ? 1 : keep;
      pending_.erase(0, pending_.size() - keepOdd);
      return Status::kOk;
    }
    const std::size_t end = FindAligned(text, kEnd, start + kStart.size());
    if (end == std::string_view::npos) {
      if (start > 0) pending_.erase(0, start);
      return pending_.size() > kMaxFrameBytes ? Status::kOversize : Status::kOk;
    }
    if (end + kEnd.size() - start > kMaxFrameBytes) return Status::kOversize;
    const std::string_view payload = text.substr(start + kStart.size(), end - start - kStart.size());
    if (auto wide = tw::Utf16LeToWide(payload)) {
      out.push_back(SplitCommandLinePayload(*wide));
    } else {
      ++badFrames_;
    }
    pending_.erase(0, end + kEnd.size());
  }
}

