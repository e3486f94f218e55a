#pragma once
// The extension library's icons: PNG files in the "icons" folder of the
// program's data folder, named after their resource number ("icons/201.png"), drawn at
// menu size into a bitmap with an alpha channel.
#include <cstdint>
#include <memory>
#include <string>

#include "shellext/ShellMenuBitmap.h"

// Size of a menu icon, in pixels.
inline constexpr int kShellSmallIconSize = 16;

// Null when the file is missing or not a PNG.
std::unique_ptr<ShellMenuBitmap> LoadShellMenuIcon(const std::string& dataFolder, std::uint32_t iconId,
                                                   int width, int height);
