/*
 * Encodes helper records as a type byte, a decimal length, a line feed and the payload, and parses
 * them back incrementally. The reader keeps one growing buffer and the offset of its first unread
 * byte. A malformed header latches broken_, and no record follows it.
 */
#include "GsProtocol.h"

#include <charconv>

namespace tw {
namespace {

// One interpreter line never comes near this; a larger length means garbage.
constexpr std::size_t kMaxPayload = 1 << 20;
// A type byte plus the seven digits of kMaxPayload fit well inside this, so a longer header still
// missing its line feed cannot be valid.
constexpr std::size_t kMaxHeader = 16;

bool KnownType(char t) { return t == 'O' || t == 'E' || t == 'N' || t == 'R'; }

}  // namespace

std::string EncodeGsRecord(char type, std::string_view payload) {
  std::string out(1, type);
  out += std::to_string(payload.size());
  out += '\n';
  out.append(payload);
  return out;
}

std::string EncodeGsCodeRecord(char type, int code) { return EncodeGsRecord(type, std::to_string(code)); }

std::optional<int> GsRecordCode(const GsRecord& record) {
  int value = 0;
  const char* b = record.payload.data();
  const char* e = b + record.payload.size();
  auto [p, ec] = std::from_chars(b, e, value);
  // The whole payload must be one integer: "-101" gives -101, while "" or "12x" give nullopt.
  if (ec != std::errc() || p != e || b == e) return std::nullopt;
  return value;
}

void CGsRecordReader::Feed(std::string_view bytes) {
  // The consumed prefix is dropped only once it is at least half the buffer, so the cost of
  // compacting is spread over many records.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

std::optional<GsRecord> CGsRecordReader::Next() {
  if (broken_) return std::nullopt;
  std::string_view rest(buffer_);
  rest.remove_prefix(start_);
  if (rest.empty()) return std::nullopt;
  std::size_t nl = rest.find('\n');
  if (nl == std::string_view::npos) {
    if (rest.size() > kMaxHeader) broken_ = true;
    return std::nullopt;
  }
  std::size_t length = 0;
  const char* digits = rest.data() + 1;
  auto [p, ec] = std::from_chars(digits, rest.data() + nl, length);
  if (!KnownType(rest[0]) || nl < 2 || ec != std::errc() || p != rest.data() + nl || length > kMaxPayload) {
    broken_ = true;
    return std::nullopt;
  }
  // A complete header with a partial payload consumes nothing and waits for more bytes.
  if (rest.size() - nl - 1 < length) return std::nullopt;
  GsRecord record{rest[0], std::string(rest.substr(nl + 1, length))};
  start_ += nl + 1 + length;
  return record;
}

}  // namespace tw
