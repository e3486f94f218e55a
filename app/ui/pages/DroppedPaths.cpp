/*
 * Turns a drop's UTF-8 paths into wide paths; an empty drop gives no value, while an unreadable
 * first path gives an empty list.
 */
#include "app/ui/pages/DroppedPaths.h"

#include "app/core/text/TextUtil.h"

std::optional<std::vector<std::wstring>> DroppedPaths(const std::vector<std::string>& paths) {
  if (paths.empty()) return std::nullopt;
  std::vector<std::wstring> wide;
  for (const auto& p : paths) {
    std::wstring w = Utf8ToWide(p);
    // Later paths are dropped too, even readable ones.
    if (w.empty()) break;
    wide.push_back(std::move(w));
  }
  return wide;
}
