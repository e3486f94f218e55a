#pragma once
// The one list of the extensions that name archives: the file-manager menus
// offer extraction for them, and the extract dialog's intake and picker take
// them. Lower case, without the dot, matched whole.
#include <string>
#include <string_view>
#include <vector>

namespace tw::core {

// In a fixed order: the archives and disk images first, then the compressed
// tars' short names and the single-file compressors ("x.tar.zst" goes by "zst").
const std::vector<std::wstring>& ArchiveExtensions();

// The extension, as it stands (no letter case folded), is one of them.
bool IsArchiveExtension(std::wstring_view extension);

}  // namespace tw::core
