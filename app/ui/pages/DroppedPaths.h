#pragma once
// The paths of a drop on a page, as the page takes them.
#include <optional>
#include <string>
#include <vector>

// Nothing when the dropped data held no file list; otherwise the wide paths,
// ending at the first path that cannot be read.
std::optional<std::vector<std::wstring>> DroppedPaths(const std::vector<std::string>& paths);
