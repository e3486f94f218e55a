/*
 * Maps message names to numbers shared by the whole process, drawn in order from the registered
 * range.
 */
#include <cwctype>
#include <map>
#include <mutex>

#include "platform/win/Messages.h"

namespace tw {

UINT RegisterWindowMessage(std::wstring_view name) {
  if (name.empty()) return 0;
  static std::mutex mutex;
  static std::map<std::wstring, UINT> numbers;  // guarded by mutex
  static UINT next = kFirstRegisteredMessage;   // guarded by mutex
  std::wstring key(name);
  // Lowercasing first makes names that differ only in case share one number.
  for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  std::lock_guard lock(mutex);
  auto it = numbers.find(key);
  if (it != numbers.end()) return it->second;
  // Once the range is used up, new names get 0 while names already known still get theirs.
  if (next > kLastRegisteredMessage) return 0;
  numbers.emplace(key, next);
  return next++;
}

}  // namespace tw
