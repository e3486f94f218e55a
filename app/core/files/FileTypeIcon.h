#pragma once
// Icons of file types and of folders, as the file lists show them: the
// desktop's content type of a name with that extension (GIO) looked up in
// the icon theme, then its generic icon; a plain drawn page or folder when
// the theme has neither. Every thread may call; each call gives a picture
// of its own.
#include <string>

#include "platform/ui/paint/Image.h"

namespace tw::core {

// The icon of files with the extension ("zip" or ".zip"), `size` pixels
// square; null for an empty extension.
tw::ui::ImagePtr GetFileTypeIcon(const std::wstring& extension, int size = 32);
tw::ui::ImagePtr GetFolderIcon(int size = 32);
// The icon of a file of no known type.
tw::ui::ImagePtr GetGenericFileIcon(int size = 32);

}  // namespace tw::core
