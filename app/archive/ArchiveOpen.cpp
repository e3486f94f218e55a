#include "app/archive/ArchiveOpen.h"

#include "platform/sevenzip/ArchiveError.h"

namespace tw::archive {

namespace sz = tw::sevenzip;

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
        if (again.Code() != sz::ErrorCode::OpenFailed) throw;
      }
    }
    // A first volume whose later volumes are missing is no archive of its
    // own: joined as a plain split file it would come out cut short.
    if (reader && reader->Format() == sz::Formats::Split && format != sz::Formats::Split) reader.reset();
    if (!reader) throw;
  }
  return reader;
}

}  // namespace tw::archive
