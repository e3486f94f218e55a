/*
 * Gives one bounded Read over either a caller-owned string view or an open regular file. OfText
 * and OfFile set size_ and readable_; Read clamps the range to size_ and then slices the text or
 * calls ReadFileRange, which loops over pread.
 */
#include "PdfBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace tw::modules::documents {

std::optional<std::string> ReadFileRange(int fd, std::size_t offset, std::size_t length) {
  // An offset beyond the off_t range cannot be passed to pread.
  if (offset > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) return std::nullopt;
  std::string out(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
    // An interrupted call is retried; any other error returns nullopt with errno left set.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;  // the file ends here, or became shorter
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

PdfBytes PdfBytes::OfText(std::string_view text) {
  PdfBytes bytes;
  bytes.text_ = text;
  bytes.size_ = text.size();
  bytes.readable_ = true;
  return bytes;
}

PdfBytes PdfBytes::OfFile(const std::string& path, Links links) {
  PdfBytes bytes;
  // Without waiting: a FIFO in the file's place must not hold the check.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
  bytes.file_ = std::make_unique<tw::UniqueFd>(::open(path.c_str(), flags));
  struct stat info {};
  // A failed open (a link under O_NOFOLLOW too), a failed fstat or a file that is not regular
  // leaves readable_ false and size 0, so every Read returns nullopt.
  if (bytes.file_->Get() >= 0 && ::fstat(bytes.file_->Get(), &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.size_ = static_cast<std::size_t>(info.st_size);
    bytes.readable_ = true;
  }
  return bytes;
}

std::optional<std::string> PdfBytes::Read(std::size_t offset, std::size_t length) const {
  if (!readable_) return std::nullopt;
  // With size 100, Read(100, 5) gives an empty string and Read(90, 50) gives 10 bytes.
  if (offset >= size_) return std::string();
  length = std::min(length, size_ - offset);
  if (!file_) return std::string(text_.substr(offset, length));
  return ReadFileRange(file_->Get(), offset, length);
}

}  // namespace tw::modules::documents
