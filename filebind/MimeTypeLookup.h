#pragma once
// The MIME types the desktop gives files of an extension, read from the
// shared MIME database's globs2 files ($XDG_DATA_HOME, then
// $XDG_DATA_DIRS). Text types are left out: an archive extension that a
// text format shares (".vhd" is also VHDL source) must not take those files.
#include <string>
#include <vector>

// extension: with its dot, lower case. In database order, without repeats.
std::vector<std::string> MimeTypesForExtension(const std::wstring& extension);

// The one MIME type the desktop itself gives a file with this extension (its
// guess from the name alone); empty when it knows none, or only a text type.
std::string DesktopTypeForExtension(const std::wstring& extension);
