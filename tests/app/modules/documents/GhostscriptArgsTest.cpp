/*
 * Checks the command line built for a Ghostscript pdfwrite rewrite and the header test that
 * decides whether an input is read as a PDF. One case pins the whole argument vector. The others
 * rely on its fixed positions: the settings at index 3, the resolution at index 5, the output
 * second to last and the input last.
 */
#include "app/modules/documents/GhostscriptArgs.h"

#include <gtest/gtest.h>

using namespace tw::modules::documents;

namespace {

// The output check reads a classic cross-reference table: it is asked for,
// since later versions write a stream at this level by default.
TEST(GhostscriptArgs, ArgumentsInOrder) {
  // Preset 1 selects /screen, and the dpi value appears unchanged as the colour image resolution.
  EXPECT_EQ(BuildGhostscriptArgs(L"/in/a.pdf", L"/out/a.pdf", 1, 450),
            (std::vector<std::wstring>{L"ghostscript", L"-sDEVICE=pdfwrite", L"-dCompatibilityLevel=1.7",
                                       L"-dPDFSETTINGS=/screen", L"-dCompressMode=3", L"-dColorImageResolution=450",
                                       L"-dNOPAUSE", L"-dPreserveAnnots=false", L"-dCompressPages=true",
                                       L"-dCompressFonts=true", L"-dWriteXRefStm=false", L"-dWriteObjStms=false",
                                       L"-sOutputFile=/out/a.pdf", L"/in/a.pdf"}));
}

TEST(GhostscriptArgs, PresetsAndResolutions) {
  // Presets 1 to 4 map to named settings, and any other value, including 0, 5 and -1, falls back
  // to /default. The dpi is passed through whatever its size, from 40 up to 600.
  struct Case { int preset, dpi; const wchar_t* settings; const wchar_t* resolution; } cases[] = {
      {1, 40, L"-dPDFSETTINGS=/screen", L"-dColorImageResolution=40"},
      {2, 150, L"-dPDFSETTINGS=/ebook", L"-dColorImageResolution=150"},
      {3, 600, L"-dPDFSETTINGS=/printer", L"-dColorImageResolution=600"},
      {4, 72, L"-dPDFSETTINGS=/prepress", L"-dColorImageResolution=72"},
      {0, 150, L"-dPDFSETTINGS=/default", L"-dColorImageResolution=150"},
      {5, 72, L"-dPDFSETTINGS=/default", L"-dColorImageResolution=72"},
      {-1, 72, L"-dPDFSETTINGS=/default", L"-dColorImageResolution=72"},
  };
  for (auto c : cases) {
    auto args = BuildGhostscriptArgs(L"/a.pdf", L"/b.pdf", c.preset, c.dpi);
    // These fixed indexes hold only while the order pinned above stays the same; any argument
    // inserted before them shifts both checks.
    EXPECT_EQ(args[3], c.settings) << c.preset;
    EXPECT_EQ(args[5], c.resolution) << c.dpi;
  }
}

TEST(GhostscriptArgs, PathsReachTheInterpreterAsPlainFiles) {
  // In the output path each % is doubled, so "%%%" becomes six. A path starting with "-", "@", "|"
  // or "%" gets a "./" prefix, so Ghostscript cannot read it as an option, an argument file, a
  // pipe or a device such as %stdout. The input path is never escaped.
  struct Case { const wchar_t* in; const wchar_t* out; const wchar_t* wantIn; const wchar_t* wantOut; } cases[] = {
      {L"/d/a b ü.pdf", L"/d/o 100%d.pdf", L"/d/a b ü.pdf", L"-sOutputFile=/d/o 100%%d.pdf"},
      {L"/d/%%.pdf", L"/d/%%%.pdf", L"/d/%%.pdf", L"-sOutputFile=/d/%%%%%%.pdf"},
      {L"-dNOSAFER.pdf", L"|rm x", L"./-dNOSAFER.pdf", L"-sOutputFile=./|rm x"},
      {L"@args", L"%stdout", L"./@args", L"-sOutputFile=./%%stdout"},
  };
  for (auto c : cases) {
    auto args = BuildGhostscriptArgs(c.in, c.out, 1, 72);
    // The output argument comes second to last and the input path last.
    EXPECT_EQ(args[args.size() - 2], c.wantOut);
    EXPECT_EQ(args.back(), c.wantIn);
  }
}

// "%PDF-" may follow blank space or a junk line, but it must lie within the first 1024 bytes. At
// byte 1000 it fits; at byte 1020 it runs past. Any earlier PostScript sign ("%!" or a "%%"
// comment) makes the file read as PostScript instead.
TEST(GhostscriptArgs, OnlyWhatTheInterpreterReadsAsPdfPasses) {
  struct Case { std::string head; bool pdf; } cases[] = {
      {"%PDF-1.7\n", true},
      {"  \r\n\t%PDF-1.4\n", true},
      {"junk line\n%PDF-1.4\n", true},
      {std::string(1000, 'x') + "%PDF-1.4", true},
      {std::string(1020, 'x') + "%PDF-1.4", false},  // beyond the first kilobyte
      {"%!PS-Adobe-3.0\n%PDF-1.4\n", false},
      {"%%BoundingBox\n%PDF-1.4\n", false},
      {"junk %!PS\n%PDF-1.4\n", false},
      {"(hello) print\n", false},
      {"", false},
      {"GIF89a", false},
  };
  // The message shows only the first 40 bytes, so the kilobyte-long heads stay readable when a
  // case fails.
  for (const auto& c : cases) EXPECT_EQ(LooksLikePdf(c.head), c.pdf) << c.head.substr(0, 40);
}

}  // namespace
