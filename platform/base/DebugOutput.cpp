#include "DebugOutput.h"

#include <cstdio>
#include <string>

#include "TextCodec.h"

namespace tw {

void OutputDebugText(std::string_view text) {
  // One write call per line keeps lines from threads apart.
  if (text.empty()) return;
  std::string line(text);
  if (line.back() != '\n') line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void OutputDebugText(std::wstring_view text) { OutputDebugText(std::string_view(WideToUtf8Lossy(text))); }

}  // namespace tw
