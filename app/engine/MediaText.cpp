/*
 * Thin wrappers over the platform text codec plus path, extension and file-size helpers; the OEM
 * conversions run the same lossy UTF-8 conversions as the plain ones.
 */
#include "app/engine/MediaText.h"

#include "app/core/text/TextUtil.h"
#include "platform/base/TextCodec.h"

#include <sys/stat.h>

namespace tw::engine {

std::wstring Utf8ToWString(const std::string& utf8) { return tw::Utf8ToWideLossy(utf8); }

std::wstring OemToWString(const std::string& oem) { return tw::Utf8ToWideLossy(oem); }

std::string WStringToUtf8(const std::wstring& wide) { return tw::WideToUtf8Lossy(wide); }

std::string WStringToOem(const std::wstring& wide) { return tw::WideToUtf8Lossy(wide); }

std::wstring LegacyToWString(const std::string& bytes) {
  // GBK is tried first; only bytes it rejects fall back to a lossy UTF-8 reading.
  if (auto wide = tw::CodePageToWide(bytes, "GBK")) return *wide;
  return tw::Utf8ToWideLossy(bytes);
}

int64_t GetFileSize64(const std::wstring& path) {
  // Asked without opening: opening a FIFO would wait for a writer.
  struct stat info {};
  // Anything but a regular file, such as a directory, device or pipe, counts as size 0, as does a
  // failed stat.
  if (::stat(WStringToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return info.st_size;
}

namespace {
template <typename S>
S ExtensionOf(const S& path) {
  // Only '/' counts as a separator: "dir.d/name" gives empty, "name." gives empty and ".profile"
  // gives "profile".
  const auto dot = path.rfind('.');
  if (dot == S::npos) return S();
  const auto slash = path.rfind('/');
  if (slash != S::npos && slash > dot) return S();
  return path.substr(dot + 1);
}
}  // namespace

std::wstring GetExtensionW(const std::wstring& path) { return ExtensionOf(path); }
std::string GetExtensionA(const std::string& path) { return ExtensionOf(path); }

std::vector<std::wstring> SplitWString(const std::wstring& text, const std::wstring& separator) {
  // Checked here so an empty separator gives no pieces, whatever SplitByDelimiter would do with
  // it.
  if (separator.empty()) return {};
  return SplitByDelimiter(text, separator);
}

}  // namespace tw::engine
