#pragma once
// The registry side of one archive type: the extension key names the
// ProgID; the ProgID key holds the type name, DefaultIcon, and the open
// command that starts the main program with "doubleClickFile".
#include <string>

#include "platform/registry/Registry.h"

// Writes the five keys of one type. False, with nothing written, when the
// path, ProgID or DefaultIcon value is empty, when the path holds a double
// quote (it would break out of the quoted command) or when the command
// would not fit its 260-unit buffer; false too when a key or value cannot
// be stored (what was written before stays).
bool WriteAssociation(tw::Registry& registry, const std::wstring& extension, const std::wstring& path,
                      const std::wstring& progId, const std::wstring& defaultIcon, const std::wstring& typeName);

// Removes the association only while the extension still names the ProgID
// (in any case); the ProgID key stays. Returns whether it removed it.
bool RemoveAssociationWeak(tw::Registry& registry, const std::wstring& extension, const std::wstring& progId);

// Removes the extension's default value whatever it names, the ProgID's
// tree (only for a ProgID of the table) and the contents of the per-user
// key of the extension.
void RemoveAssociationStrong(tw::Registry& registry, const std::wstring& extension, const std::wstring& progId);

void DeleteUserChoice(tw::Registry& registry, const std::wstring& extension);

// The per-user key of an extension, relative to HKEY_CURRENT_USER.
std::wstring GetFileExtsKeyPath(const std::wstring& extension);

// The open command: the path in double quotes, then doubleClickFile "%1".
std::wstring FormatOpenCommand(const std::wstring& path);
