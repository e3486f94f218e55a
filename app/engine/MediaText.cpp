#include "app/engine/MediaText.h"

#include "app/core/TextUtil.h"
#include "platform/base/TextCodec.h"

#include <cstdio>
#include <memory>

std::wstring Utf8ToWString(const std::string& utf8) { return tw::Utf8ToWideLossy(utf8); }

std::wstring OemToWString(const std::string& oem) { return tw::Utf8ToWideLossy(oem); }

std::string WStringToUtf8(const std::wstring& wide) { return tw::WideToUtf8Lossy(wide); }

std::string WStringToOem(const std::wstring& wide) { return tw::WideToUtf8Lossy(wide); }

std::wstring LegacyToWString(const std::string& bytes) {
  if (auto wide = tw::CodePageToWide(bytes, "GBK")) return *wide;
  return tw::Utf8ToWideLossy(bytes);
}

int64_t GetFileSize64(const std::wstring& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(WStringToUtf8(path).c_str(), "rb"),
                                             std::fclose);
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file.get());
  return size < 0 ? 0 : size;
}

namespace {
template <typename S>
S ExtensionOf(const S& path) {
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
  if (separator.empty()) return {};
  return SplitByDelimiter(text, separator);
}
