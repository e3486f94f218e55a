#pragma once
// Whether a password is the archive's: the archive opens with it (encrypted
// names are checked there) and its smallest encrypted item tests clean. One
// small item instead of the whole archive keeps a check short for any size.
#include <atomic>
#include <string>

#include "platform/sevenzip/ArchiveFormat.h"

namespace tw::archive {

enum class PasswordCheckResult { Right, Wrong, Stopped };

// format may be null (the library finds it). Clearing *keepGoing from another
// thread ends the check with Stopped.
PasswordCheckResult CheckArchivePassword(const std::wstring& archive, const tw::sevenzip::InFormat* format,
                                         const std::wstring& password, const std::atomic<bool>* keepGoing);

}  // namespace tw::archive
