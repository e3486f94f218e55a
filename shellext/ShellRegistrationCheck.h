#pragma once
// Whether a file-manager extension may offer its menu: only while its class
// is registered, in the machine's store (the program's data folder, written
// by a system installation) or in the user's own, with this library as its
// server and the entry that brings its menu in. Both stores are read as
// they stand: writers replace them atomically.
#include <string>

#include "platform/registry/RegistryNode.h"
#include "shellext/ShellExtensionKind.h"

// The machine's store in a data folder.
std::string MachineRegistryPath(const std::string& dataFolder);

bool IsShellExtensionRegistered(const tw::RegistryNode& store, ShellExtensionKind kind, const std::wstring& modulePath);

// modulePath: the library's resolved path. Reads both stores.
bool ShellExtensionRegisteredFor(ShellExtensionKind kind, const std::wstring& modulePath);
