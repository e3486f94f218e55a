#pragma once
// Bounded reads from a PDF held in memory or in a file. The PDF checks read
// only the parts they follow, never the whole of a large file, and through
// read calls: an I/O error on a failing disk becomes a failed read, where a
// mapped page would end the program with a signal.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/UniqueFd.h"

namespace tw::modules::documents {

// Up to `length` bytes of a file from `offset`, fewer where it ends; nullopt
// (errno set) when it cannot be read there.
std::optional<std::string> ReadFileRange(int fd, std::size_t offset, std::size_t length);

class PdfBytes {
 public:
  // The text must outlive the reader.
  static PdfBytes OfText(std::string_view text);
  enum class Links { Follow, Refuse };
  // A regular file opened for reading; not Readable() when it cannot be
  // (also when it is a link and links are refused).
  static PdfBytes OfFile(const std::string& path, Links links);

  bool Readable() const { return readable_; }
  std::size_t Size() const { return size_; }
  // Up to `length` bytes from `offset`, fewer at the end; nullopt when the
  // file cannot be read there.
  std::optional<std::string> Read(std::size_t offset, std::size_t length) const;

 private:
  std::string_view text_;
  std::unique_ptr<tw::UniqueFd> file_;
  std::size_t size_ = 0;
  bool readable_ = false;
};

}  // namespace tw::modules::documents
