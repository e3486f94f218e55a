// Text, path and file-size helpers of the engine. The OEM code page is UTF-8
// on this platform; tag bytes that are not UTF-8 are read as GBK, the legacy
// code page such tags are written in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::engine {

std::wstring Utf8ToWString(const std::string& utf8);
std::wstring OemToWString(const std::string& oem);
std::string WStringToUtf8(const std::wstring& wide);
std::string WStringToOem(const std::wstring& wide);
// Bytes that are not UTF-8, from a legacy tag writer.
std::wstring LegacyToWString(const std::string& bytes);

// Size in bytes, 0 when the file cannot be opened.
int64_t GetFileSize64(const std::wstring& path);

// The text after the last "." of the last path component, case kept; empty
// without one.
std::wstring GetExtensionW(const std::wstring& path);
std::string GetExtensionA(const std::string& path);

// Pieces between separators, empty pieces included; an empty separator gives
// no pieces at all.
std::vector<std::wstring> SplitWString(const std::wstring& text, const std::wstring& separator);

}  // namespace tw::engine
