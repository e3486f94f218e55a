#pragma once
// The menu core shared by both file-manager extensions: turns a selection
// into its ordered menu entries, knows the extension library's own path (a
// process-wide value, set again by every model) and keeps the menu bitmaps
// alive as long as the model lives.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shellext/ShellMenuBitmap.h"
#include "shellext/ShellMenuEntry.h"

// The icon resource the bitmap form shows.
inline constexpr std::uint32_t kShellMenuIconId = 201;

// The full path of the library that contains `address`; empty when unknown.
std::wstring ModulePathOf(const void* address);

// The process-wide path of the extension library; empty until a model is made.
std::wstring GetShellModulePath();

std::wstring GetShellMenuTitle();     // "TollwickZip"
std::wstring GetShellMenuIconPath();  // module path + ", 0"

// The text after the last dot of the path's last component (the dot
// excluded), with A-Z lowered when asked; empty when there is none.
std::wstring GetLowerExtension(std::wstring_view path, bool lowerCase);

class CShellMenuModel {
 public:
  // modulePath: the extension library's file (see ModulePathOf).
  explicit CShellMenuModel(std::wstring modulePath);
  CShellMenuModel(const CShellMenuModel&) = delete;
  CShellMenuModel& operator=(const CShellMenuModel&) = delete;

  // Clears entries and appends the menu of the selection (full paths, in
  // selection order). Returns the number of entries (at most four).
  std::uint16_t BuildShellMenu(const std::vector<std::wstring>& paths, bool useIconString,
                               std::vector<ShellMenuEntry>& entries);

  // The cached bitmap of an icon resource, made on first use; null when it
  // cannot be loaded (a later call tries again).
  const ShellMenuBitmap* GetBitmap(std::uint32_t iconId);

 private:
  std::wstring modulePath_;
  std::map<std::uint32_t, std::unique_ptr<ShellMenuBitmap>> bitmaps_;
};
