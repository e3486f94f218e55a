#include "platform/sevenzip/LzipStream.h"

#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/base/UniqueFd.h"
#include "platform/sevenzip/ArchiveError.h"

namespace tw::sevenzip {

namespace {

// lzip allows dictionaries up to 512 MiB; a header asking for more is damage.
constexpr std::uint64_t kMemoryLimit = 600ull << 20;
constexpr std::size_t kChunk = 1 << 16;

class Decoder {
 public:
  Decoder() {
    if (lzma_lzip_decoder(&stream_, kMemoryLimit, LZMA_CONCATENATED) != LZMA_OK)
      throw ArchiveError(ErrorCode::ExtractFailed);
  }
  ~Decoder() { lzma_end(&stream_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  lzma_stream& Stream() { return stream_; }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

// A regular file only: a FIFO named like an archive must not block the open.
int OpenSource(const std::string& source, std::uint64_t& size) {
  const int fd = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    throw ArchiveError(ErrorCode::CannotOpenFile);
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

// Feeds the source through the decoder; sink takes each piece of output and
// answers false when it has enough. Throws on damage, a cut and a stop.
void Decode(int fd, std::uint64_t size, const LzipProgress& progress,
            const std::function<bool(const std::uint8_t*, std::size_t)>& sink) {
  Decoder decoder;
  lzma_stream& s = decoder.Stream();
  std::array<std::uint8_t, kChunk> in{}, out{};
  std::uint64_t read = 0;
  lzma_action action = LZMA_RUN;
  s.next_out = out.data();
  s.avail_out = out.size();
  while (true) {
    if (s.avail_in == 0 && action == LZMA_RUN) {
      ssize_t n;
      do n = ::read(fd, in.data(), in.size());
      while (n < 0 && errno == EINTR);
      if (n < 0) throw ArchiveError(ErrorCode::ExtractFailed);
      read += static_cast<std::uint64_t>(n);
      s.next_in = in.data();
      s.avail_in = static_cast<std::size_t>(n);
      if (n == 0) action = LZMA_FINISH;
      if (progress && !progress(read, size)) throw ArchiveError(ErrorCode::Aborted);
    }
    const lzma_ret ret = lzma_code(&s, action);
    if (s.avail_out == 0 || ret == LZMA_STREAM_END) {
      const std::size_t produced = out.size() - s.avail_out;
      if (produced > 0 && !sink(out.data(), produced)) return;
      s.next_out = out.data();
      s.avail_out = out.size();
    }
    if (ret == LZMA_STREAM_END) return;
    if (ret == LZMA_OK) continue;
    if (ret == LZMA_FORMAT_ERROR) throw ArchiveError(ErrorCode::OpenFailed);
    if (ret == LZMA_BUF_ERROR) throw ArchiveError(ErrorCode::ExtractUnexpectedEnd);
    throw ArchiveError(ErrorCode::ExtractDataError);
  }
}

}  // namespace

void UnpackLzip(const std::string& source, const LzipSink& sink, const LzipProgress& progress) {
  std::uint64_t size = 0;
  tw::UniqueFd in(OpenSource(source, size));
  Decode(in.Get(), size, progress, [&](const std::uint8_t* data, std::size_t length) {
    sink(reinterpret_cast<const char*>(data), length);
    return true;
  });
}

std::string ReadLzipHead(const std::string& source, std::size_t bytes) {
  std::string head;
  try {
    std::uint64_t size = 0;
    tw::UniqueFd in(OpenSource(source, size));
    Decode(in.Get(), size, {}, [&](const std::uint8_t* data, std::size_t length) {
      head.append(reinterpret_cast<const char*>(data), std::min(length, bytes - head.size()));
      return head.size() < bytes;
    });
  } catch (const ArchiveError&) {
    // What came out before the damage is the head.
  }
  return head;
}

}  // namespace tw::sevenzip
