#pragma once
// The interpreter's command line for one PDF-to-PDF rewrite, built by pure
// functions so that tests can check it as text.
#include <string>
#include <string_view>
#include <vector>

namespace tw::modules::documents {

// The -dPDFSETTINGS value of a preset: 1 "/screen", 2 "/ebook", 3 "/printer",
// 4 "/prepress", anything else "/default".
std::wstring PdfSettingsOfPreset(int preset);

// A path as the interpreter must see it to open exactly that file: a relative
// path gains "./" so that no leading "-", "@", "|" or "%" is read as an
// option, an argument file, a pipe or a device.
std::wstring PlainFileArgument(const std::wstring& path);

// The OutputFile value for a path: "%" doubled, since the interpreter would
// otherwise read it as a page-number format and write other files.
std::wstring OutputFileArgument(const std::wstring& path);

// The fourteen arguments of a run, the program name first, the input last.
std::vector<std::wstring> BuildGhostscriptArgs(const std::wstring& inputPath, const std::wstring& outputPath,
                                               int preset, int imageResolution);

// Whether the interpreter will read a file that begins with these bytes as a
// PDF and not as a PostScript program: after leading blanks, "%PDF-" within
// the first kilobyte, with no PostScript header before it.
bool LooksLikePdf(std::string_view head);

}  // namespace tw::modules::documents
