/*
 * Builds the argument list for one pdfwrite run and checks whether a file's first bytes make it a
 * PDF. Presets map to PDFSETTINGS names, and paths are prefixed so the interpreter cannot read
 * them as options; the output path also has its percent signs doubled before it joins
 * -sOutputFile.
 */
#include "GhostscriptArgs.h"

namespace tw::modules::documents {

std::wstring PdfSettingsOfPreset(int preset) {
  switch (preset) {
    case 1: return L"/screen";
    case 2: return L"/ebook";
    case 3: return L"/printer";
    case 4: return L"/prepress";
    default: return L"/default";
  }
}

std::wstring PlainFileArgument(const std::wstring& path) {
  // "/tmp/a.pdf" and an empty path stay as they are; "-x.pdf" becomes "./-x.pdf".
  if (path.empty() || path[0] == L'/') return path;
  return L"./" + path;
}

std::wstring OutputFileArgument(const std::wstring& path) {
  std::wstring out;
  for (wchar_t c : PlainFileArgument(path)) {
    out += c;
    // The prefix is added first, then each "%" is doubled: "a%d.pdf" becomes "./a%%d.pdf".
    if (c == L'%') out += L'%';
  }
  return out;
}

std::vector<std::wstring> BuildGhostscriptArgs(const std::wstring& inputPath, const std::wstring& outputPath,
                                               int preset, int imageResolution) {
  return {
      L"ghostscript",
      L"-sDEVICE=pdfwrite",
      L"-dCompatibilityLevel=1.7",
      L"-dPDFSETTINGS=" + PdfSettingsOfPreset(preset),
      L"-dCompressMode=3",
      L"-dColorImageResolution=" + std::to_wstring(imageResolution),
      L"-dNOPAUSE",
      L"-dPreserveAnnots=false",
      L"-dCompressPages=true",
      L"-dCompressFonts=true",
      // A classic cross-reference table and no object streams, which later
      // versions write by default at this level: the output check reads the
      // classic table. Earlier versions write that anyway and accept both.
      L"-dWriteXRefStm=false",
      L"-dWriteObjStms=false",
      L"-sOutputFile=" + OutputFileArgument(outputPath),
      PlainFileArgument(inputPath),
  };
}

bool LooksLikePdf(std::string_view head) {
  std::size_t i = 0;
  while (i < head.size() && static_cast<unsigned char>(head[i]) <= 32) ++i;
  // Bytes 0 to 32 (control characters and space) are skipped, and only the next 1023 bytes are
  // searched.
  std::string_view rest = head.substr(i, 1023);
  if (rest.starts_with("%!") || rest.starts_with("%%")) return false;
  std::size_t pdf = rest.find("%PDF-");
  if (pdf == std::string_view::npos) return false;
  // "%PDF-1.7" gives true; "x%!PS\n%PDF-" gives false, because a PostScript header comes before
  // the marker.
  return rest.substr(0, pdf).find("%!PS") == std::string_view::npos;
}

}  // namespace tw::modules::documents
