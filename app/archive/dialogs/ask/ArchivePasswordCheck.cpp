#include "app/archive/dialogs/ask/ArchivePasswordCheck.h"

#include "app/archive/ArchiveFormatDetect.h"
#include "platform/sevenzip/ArchiveError.h"
#include "platform/sevenzip/ArchiveReader.h"

namespace tw::archive {

namespace sz = tw::sevenzip;

PasswordCheckResult CheckArchivePassword(const std::wstring& archiveIn, const sz::InFormat* format,
                                         const std::wstring& password, const std::atomic<bool>* keepGoing) {
  const auto stopped = [&] { return keepGoing && !*keepGoing; };
  std::wstring archive = archiveIn;
  if (const std::wstring first = ResolveFirstVolume(archive); !first.empty()) archive = first;
  try {
    // The asker answers the same password, so a wrong one fails the open
    // instead of asking again.
    sz::ArchiveReader reader(archive, format ? *format : sz::Formats::Auto, password, [password] { return password; },
                             keepGoing);
    const sz::ArchiveItem* smallest = nullptr;
    for (const sz::ArchiveItem& item : reader.Items()) {
      if (item.isDir || !item.encrypted) continue;
      if (!smallest || item.size < smallest->size) smallest = &item;
    }
    if (!smallest) return stopped() ? PasswordCheckResult::Stopped : PasswordCheckResult::Right;
    sz::OperationCallbacks callbacks;
    callbacks.progress = [&](std::uint64_t) { return !stopped(); };
    callbacks.password = [password] { return password; };
    reader.Test({smallest->index}, callbacks);
    return stopped() ? PasswordCheckResult::Stopped : PasswordCheckResult::Right;
  } catch (const std::exception&) {
    // Any failure of the library counts as a wrong password: the user can
    // only answer it with another one, or close.
    return stopped() ? PasswordCheckResult::Stopped : PasswordCheckResult::Wrong;
  }
}

}  // namespace tw::archive
