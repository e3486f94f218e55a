/*
 * Reports why a file cannot be read, in the system's error text, and opens an archive reader with
 * a chosen format. When that format fails to open the file, the opener retries the optical-disc
 * formats and then automatic detection, keeping the first reader that opens. It rethrows the first
 * error if none opens or if the only success joined a split file.
 */
#include "app/archive/ArchiveOpen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/core/ui/UiBridge.h"
#include "platform/base/TextCodec.h"
#include "platform/sevenzip/ArchiveError.h"

namespace tw::archive {

namespace sz = tw::sevenzip;

std::wstring CannotOpenReason(const std::wstring& path) {
  // A path with no strict UTF-8 form is reported as a missing file.
  const auto os = tw::WideToUtf8Strict(path);
  if (!os) return tw::Utf8ToWideLossy(std::strerror(ENOENT));
  const int fd = open(os->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return tw::Utf8ToWideLossy(std::strerror(errno));
  struct stat st {};
  // A folder opens read-only without error, so it is turned into EISDIR by hand.
  const int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  close(fd);
  return error ? tw::Utf8ToWideLossy(std::strerror(error)) : std::wstring();
}

std::wstring CannotOpenText(const std::wstring& reason) {
  return core::TrText(L"系统无法打开指定的设备或文件") + L": " + reason;
}

std::unique_ptr<sz::ArchiveReader> OpenArchive(const std::wstring& path, const sz::InFormat& format,
                                               const std::wstring& password,
                                               std::function<std::wstring()> askPassword,
                                               const std::atomic<bool>* keepGoing) {
  const auto open = [&](const sz::InFormat& with) {
    return std::make_unique<sz::ArchiveReader>(path, with, password, askPassword, keepGoing);
  };
  std::unique_ptr<sz::ArchiveReader> reader;
  try {
    reader = open(format);
  } catch (const sz::ArchiveError& e) {
    // A hybrid disc image carries a partition map in its system area.
    if (e.Code() != sz::ErrorCode::OpenFailed || format == sz::Formats::Auto) throw;
    for (const sz::InFormat* next : {&sz::Formats::Iso, &sz::Formats::Udf, &sz::Formats::Auto}) {
      if (*next == format) continue;
      try {
        reader = open(*next);
        break;
      } catch (const sz::ArchiveError& again) {
        // A retry failing in any other way ends the search with that error.
        if (again.Code() != sz::ErrorCode::OpenFailed) throw;
      }
    }
    // A first volume whose later volumes are missing is no archive of its
    // own: joined as a plain split file it would come out cut short.
    if (reader && reader->Format() == sz::Formats::Split && format != sz::Formats::Split) reader.reset();
    // A bare throw here rethrows the first format's error, not a retry's.
    if (!reader) throw;
  }
  return reader;
}

}  // namespace tw::archive
