#pragma once
// Debugger output lines; on Linux they go to standard error, each text as one
// line (a newline is added when the text has none).
#include <string_view>

namespace tw {

void OutputDebugText(std::wstring_view text);
void OutputDebugText(std::string_view text);

}  // namespace tw
