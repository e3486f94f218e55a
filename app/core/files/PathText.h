#pragma once
// Path text helpers. The separator is "/". Two families answer similar
// questions in slightly different ways because callers rely on each:
// the first works on the name after the last separator the way the shell's
// path functions do, the second ("...OfPath", GetFileTitle, GetFileExtension)
// on plain text positions. None touches the file system except PathExists
// and GetFolderOf.
#include <cstddef>
#include <string>

namespace tw::core {

// The longest path in UTF-16 units the program takes from a list or a picker.
inline constexpr std::size_t kMaxPathUnits = 200;
bool WithinPathLimit(const std::wstring& path);

std::wstring RemoveTrailingSlash(const std::wstring& path);  // at most one "/" or "\"
void NormalizeFolderPath(std::wstring& path);                  // appends "/" unless empty or present
bool PathExists(const std::wstring& path);
std::wstring GetFileNameOf(const std::wstring& path, bool stripExtension);
std::wstring GetExtensionOf(const std::wstring& path);    // ".ext", empty when none
std::wstring GetPathExtension(const std::wstring& path);  // "ext", empty when none
std::wstring GetFileNameNoExt(const std::wstring& path);
std::wstring GetParentPath(const std::wstring& path);  // keeps the trailing "/"
std::wstring GetFolderOf(const std::wstring& path);
std::wstring AddBackslash(const std::wstring& text);   // appends the separator

std::wstring GetFolderOfPath(const std::wstring& path, bool withSlash);
std::wstring GetFileTitle(const std::wstring& path);
std::wstring GetFileExtension(const std::wstring& path);  // after the last dot anywhere

}  // namespace tw::core
