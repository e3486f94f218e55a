#pragma once
#include <cstdint>
#include <string>

#include "shellext/ShellMenuBitmap.h"

// One entry of the menu as a file-manager handler shows it.
struct ShellMenuEntry {
  std::int32_t type = 0;         // a ShellCommandType
  std::wstring title;            // its menu text
  std::wstring iconString;       // "<module path>, 0" in the icon-string form, else empty
  const ShellMenuBitmap* bitmap = nullptr;  // the bitmap form; owned by the model, may be null
};
