#pragma once
// Item names as the extract job sees them: characters that the job's names
// may not hold become "_", and reserved device names get a "_" in front.
// On this system "/" separates the parts of a path (and a "\" inside an
// item's name, which the writer also treats as a separator, becomes "/").
#include <string>

namespace tw::archive {

std::wstring ReplaceInvalidPathChars(std::wstring path);
// The cleaned path; fileName receives the cleaned (trimmed) file name.
std::wstring FixReservedFileName(const std::wstring& path, std::wstring& fileName);
// The text after the dot of the file name's extension; empty when none.
std::wstring ExtensionOf(const std::wstring& path);
// Where the safe writer lands an archive item below the output folder: the
// item's path through the writer's own normalisation, pieces joined by '/';
// empty when nothing of it remains. Every decision about an item uses this.
// outside: whether the name pointed out of the folder ("..", "/x").
std::wstring LandingPath(const std::wstring& itemPath, bool* outside = nullptr);

}  // namespace tw::archive
