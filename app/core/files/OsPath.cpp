/*
 * Converts paths for OS calls: strict UTF-8 going out, lossy decoding coming back.
 */
#include "app/core/files/OsPath.h"

#include "platform/base/TextCodec.h"

namespace tw::core {

std::optional<std::string> ToOsPath(std::wstring_view path) {
  // A NUL would end the C string early.
  if (path.find(L'\0') != std::wstring_view::npos) return std::nullopt;
  return tw::WideToUtf8Strict(path);
}

std::wstring FromOsPath(std::string_view path) { return tw::Utf8ToWideLossy(path); }

}  // namespace tw::core
