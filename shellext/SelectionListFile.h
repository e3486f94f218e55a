#pragma once
// The file that hands a selection to the main program: one line per item,
// each the Base64 text of the item's path as UTF-16LE, every line ended by
// CR LF, no byte-order mark. Its name is 16 random letters and digits; the
// main program reads it and deletes it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The Base64 line of one path; empty when the path is not valid text.
std::wstring EncodePathBase64(const std::wstring& path);

// Writes a new list file into folder (which must exist) and returns its
// name. The file is created exclusively, never through a link, readable by
// the user only. nullopt when it cannot be created or written completely;
// nothing is left behind then.
std::optional<std::wstring> WriteSelectionListFile(const std::string& folder, const std::vector<std::wstring>& paths);
// The same with the names drawn by drawName (a name taken, a link included,
// draws the next).
std::optional<std::wstring> WriteSelectionListFile(const std::string& folder, const std::vector<std::wstring>& paths,
                                                   const std::function<std::wstring()>& drawName);
