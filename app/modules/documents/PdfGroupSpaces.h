#pragma once
// Ghostscript's renderer starts a transparency group that names its blending
// colour space with the initial colour (black), while its PDF writer leaves
// out a colour the group shares with where it is drawn: a page whose white
// background is painted inside such a group renders black there, though
// other renderers show it right. Without the entry a group blends in the
// space of its page, which for a DeviceRGB group on a screen is the same.
// The entry is overwritten with blanks, so every offset in the file holds.
// The group a luminosity soft mask is drawn through keeps it: poppler
// ignores a mask whose group names no space and draws the object opaque.
#include <cstddef>
#include <string>

namespace tw::modules::documents {

// Blanks "/CS/DeviceRGB" in every transparency group dictionary written out
// of streams, except in the groups of soft masks; returns how many it blanked.
std::size_t BlankGroupRgbSpaces(char* bytes, std::size_t size);

// The same on a file, in place. False with a reason when it cannot be done.
bool BlankGroupRgbSpacesInFile(const std::string& path, std::string& error);

}  // namespace tw::modules::documents
