#pragma once
// The registration of the two extension libraries in a registry store (the
// machine's, or a user's): the class keys (description, server path, threading, type library
// and version) and the handler keys that name the class for files, folders
// and drives. Written with the registrar's rules: a key marked "keep" is
// created but never removed, a key marked "replace" is removed with all it
// holds before it is written and again on removal, any other key is removed
// once it has no subkeys left. Registering twice, or removing twice, leaves
// the store as once does.
#include <string>

#include "platform/registry/Registry.h"
#include "shellext/ShellExtensionKind.h"


// The library's file name in the program's folder ("libTWZipExtShell.so").
std::wstring ShellExtensionFileName(ShellExtensionKind kind);

// modulePath: the library's full path, the server's value. Returns the first
// failure of the store.
tw::RegStatus RegisterShellExtension(tw::Registry& registry, ShellExtensionKind kind, const std::wstring& modulePath);
tw::RegStatus UnregisterShellExtension(tw::Registry& registry, ShellExtensionKind kind);
