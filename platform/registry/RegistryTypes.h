#pragma once
// Status codes, views and access rights of the per-user registry store.
// The status values are the Windows error numbers, so callers written
// against the Windows registry compare them as they always did.
namespace tw {

using RegStatus = long;

inline constexpr RegStatus kRegSuccess = 0;
inline constexpr RegStatus kRegFileNotFound = 2;
inline constexpr RegStatus kRegAccessDenied = 5;
inline constexpr RegStatus kRegInvalidHandle = 6;
inline constexpr RegStatus kRegWriteFault = 29;      // the store could not be saved
inline constexpr RegStatus kRegInvalidParameter = 87;
inline constexpr RegStatus kRegMoreData = 234;
inline constexpr RegStatus kRegBadDb = 1009;         // the store file is unreadable
inline constexpr RegStatus kRegKeyDeleted = 1018;

// HKEY_CLASSES_ROOT shows the user's own classes (HKEY_CURRENT_USER\Software\Classes).
enum class RegRoot { ClassesRoot, CurrentUser };

inline constexpr unsigned kKeyRead = 1;
inline constexpr unsigned kKeyWrite = 2;
inline constexpr unsigned kKeyAllAccess = kKeyRead | kKeyWrite;

// Longest key name component, in characters.
inline constexpr unsigned kMaxKeyNameLength = 255;

}  // namespace tw
