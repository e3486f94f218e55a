#pragma once
// The names the two extension libraries are registered under.
#include "shellext/ShellExtensionKind.h"

struct ShellExtensionIdentity {
  const wchar_t* handler;      // the handler key's name
  const wchar_t* classId;      // in braces
  const wchar_t* description;  // the class key's default value
  const wchar_t* typeLibrary;
};

inline constexpr ShellExtensionIdentity kCommandIdentity = {
    L"TWZipExtShell", L"{2EC24D6C-A843-428D-9A8E-0C507BF6BB26}", L"TWZip ExplorerShell Ext Class",
    L"{8EBB05E0-F71E-4EFF-A738-5BC79400CC8D}"};
inline constexpr ShellExtensionIdentity kContextMenuIdentity = {
    L"TWZipExt", L"{8436D069-7FD5-417B-A07F-3F8889C1EF4A}", L"TWZip ContextMenuExt Class",
    L"{D0E3707F-F527-4500-8337-0D7328B65CCC}"};

inline const ShellExtensionIdentity& IdentityOf(ShellExtensionKind kind) {
  return kind == ShellExtensionKind::kCommand ? kCommandIdentity : kContextMenuIdentity;
}
