/*
 * Works out the optimiser's command line from plain values: target size, colour count, whether to
 * unoptimise, and escaped paths. The only file access is two checks on the source: reading one
 * byte of its header and testing that it is a regular file.
 */
#include "app/modules/imagegif/gif/GifOptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/text/TextUtil.h"

using namespace tw::core;

namespace tw::modules::imagegif {

int GifTargetSide(int side, int ratio) {
  // Computed in 64 bits so side × ratio cannot overflow. For example, 640 at 50 gives 320, and 1
  // at 50 gives 0, which is raised to 1.
  const std::int64_t v = static_cast<std::int64_t>(side) * ratio / 100;
  return v < 1 ? 1 : (v > INT32_MAX ? INT32_MAX : static_cast<int>(v));
}

int GifColorCount(int level, int sizeBits) {
  // The level and size bits set the count: n = level − 3 + bits, at least 4, and the count is
  // 2^(n+1). With bits 7, levels 0, 1 and 2 give 32, 64 and 128 colours. With bits 4 or fewer, or
  // with level 3, no limit is given.
  if (sizeBits <= 4 || level == 3) return 0;
  int n = level - 3 + sizeBits;
  if (n < 4) n = 4;
  return 1 << (n + 1);
}

bool GifUnoptimise(int width, int height, std::int64_t frameCount) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  // Huge or negative counts and sizes are rejected before the multiplication.
  if (frameCount >= kLimit) return false;
  if (width < 0 || height < 0 || frameCount < 0) return false;
  if (frameCount == 0) return true;
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;  // below 2^62
  // Both factors below 2^30, so the product cannot overflow.
  return pixels < kLimit / 4 && pixels * 4 * frameCount < kLimit;
}

int ReadGifColorSizeBits(const std::wstring& path) {
  const std::string os = WideToUtf8(path);
  if (os.empty()) return 7;
  // O_NONBLOCK keeps the open from waiting on a FIFO. fstat then rejects anything that is not a
  // regular file before the read.
  const int fd = ::open(os.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return 7;
  struct stat st {};
  unsigned char byte = 0;
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, &byte, 1, 10) == 1;
  ::close(fd);
  // Only the low three bits of the packed byte are returned. A short file, a failed open or a
  // failed read all give 7.
  return ok ? (byte & 7) : 7;
}

bool IsRegularGifSource(const std::wstring& path) {
  const std::string os = WideToUtf8(path);
  struct stat st {};
  return !os.empty() && ::stat(os.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string GifPathArgument(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

std::vector<std::string> BuildGifArgs(const GifArgsInput& in) {
  // With -U, 320×240 and 64 colours, the arguments are: gifsicle -U --resize 320x240 in.gif
  // --colors=64 -O3 -o out.gif.
  std::vector<std::string> args{"gifsicle"};
  if (in.unoptimise) args.push_back("-U");
  args.push_back("--resize");
  args.push_back(std::to_string(in.targetWidth) + "x" + std::to_string(in.targetHeight));
  args.push_back(GifPathArgument(in.input));
  if (in.colors > 0) args.push_back("--colors=" + std::to_string(in.colors));
  args.push_back("-O3");
  args.push_back("-o");
  args.push_back(GifPathArgument(in.output));
  return args;
}

}  // namespace tw::modules::imagegif
