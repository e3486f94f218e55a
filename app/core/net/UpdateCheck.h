#pragma once
// The update check: offers a newer version and starts the updater "TwUp"
// from the program's folder; the caller closes the program when it returns true.
#include <string>

#include "platform/win/WinTypes.h"

namespace tw::core {

// Dotted version numbers compared number by number ("10.0" > "9.0"; a
// missing part counts as 0; text after the digits of a part is ignored).
int CompareVersions(const std::wstring& a, const std::wstring& b);

// True only when the updater was started. serviceBase is the app server's
// address base handed to the updater.
// The owner window is kept for callers; tips take their parent from the dialog registry.
bool CheckForUpdate(tw::HWND owner, const std::wstring& serviceBase, bool interactive);
// The folder the updater is started from; the program's folder by default (tests).
void SetUpdaterFolder(const std::string& folder);

}  // namespace tw::core
