#pragma once
// The pipe between the Ghostscript helper program and its client.
// The helper writes records to its standard output; each is one type byte,
// the payload length in decimal, a line feed and the payload bytes:
//   'O' one line of the interpreter's standard output (with its line feed)
//   'E' one line of the interpreter's error output
//   'N' instance creation failed; payload is the code in decimal
//   'R' the run ended; payload is the final code in decimal
// 'N' or 'R' is the last record of a run. A pipe that ends without one means
// the helper died.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

struct GsRecord {
  char type = 0;
  std::string payload;
};

std::string EncodeGsRecord(char type, std::string_view payload);
std::string EncodeGsCodeRecord(char type, int code);
// The code of an 'N' or 'R' record; nullopt when the payload is no integer.
std::optional<int> GsRecordCode(const GsRecord& record);

// Takes the pipe's bytes as they come and hands out whole records.
class CGsRecordReader {
 public:
  void Feed(std::string_view bytes);
  // The next whole record, nullopt when more bytes are needed or the stream
  // is broken.
  std::optional<GsRecord> Next();
  // A header that is not "<type><digits>\n" or announces more than the cap.
  bool Broken() const { return broken_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;
  bool broken_ = false;
};

}  // namespace tw
