#pragma once
// The extension lists that decide the menu: archives, and one list per
// compression command. Extensions are lower case without their dot and are
// matched whole and with case. Built once, read-only afterwards.
#include <cstdint>
#include <string>
#include <string_view>

bool IsShellArchiveExtension(std::wstring_view extension);

// The command of the first category list, in the order Word, Excel, PPT,
// GIF, PDF, video, image, audio, that holds the extension; 0 for none.
std::int32_t FindShellCategoryCommand(std::wstring_view extension);
