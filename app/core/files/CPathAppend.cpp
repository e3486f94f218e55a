/*
 * Joins parts onto the stored path with one '/' at each seam.
 */
#include "app/core/files/CPathAppend.h"

namespace tw::core {

void CPathAppend::Append(const std::wstring& part) {
  if (path.empty()) {
    path = part;
    return;
  }
  const bool endsWithSlash = path.back() == L'/';
  const bool startsWithSlash = !part.empty() && part.front() == L'/';
  // Both sides have a slash: "a/" plus "/b" gives "a/b".
  if (endsWithSlash && startsWithSlash) path += part.substr(1);
  else if (endsWithSlash || startsWithSlash) path += part;
  else path += L'/' + part;
}

}  // namespace tw::core
