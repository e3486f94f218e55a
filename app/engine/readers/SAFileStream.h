// The readers' file object. Flags: 1 write ("w", else read), 2 binary (no
// effect here), 4 update. Only regular files are opened, and a file to write
// is never reached through a symbolic link: a pipe or device in place of a
// source would block or never end, a link could redirect the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tw::engine {

class SAFileStream {
public:
  enum : int { kWrite = 1, kBinary = 2, kUpdate = 4 };

  SAFileStream() = default;
  SAFileStream(const SAFileStream&) = delete;
  SAFileStream& operator=(const SAFileStream&) = delete;
  ~SAFileStream() { Close(); }

  bool Open(const std::string& path, int flags);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int64_t Size() const { return size_; }
  const std::string& Path() const { return path_; }

  // Whole reads and writes: true only when every byte went through.
  bool Read(void* data, size_t n);
  bool Write(const void* data, size_t n);
  bool Seek(int64_t offset);

private:
  int mode_ = 0;
  int64_t size_ = 0;
  std::string path_;
  int fd_ = -1;
};

}  // namespace tw::engine
