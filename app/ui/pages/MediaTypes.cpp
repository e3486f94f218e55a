/*
 * Decides which files the pages accept by extension text alone. A single table of video formats
 * feeds both the extension set used for the support test and the picker's filters, and the
 * one-type tests of the other pages compare a lower-cased extension.
 */
#include "app/ui/pages/MediaTypes.h"

#include <cwctype>

#include "app/core/text/CPrefixTree.h"

using namespace tw::core;

namespace tw::ui {

namespace {

struct VideoFormat {
  const wchar_t* patterns;
  // The mime text is never read.
  const wchar_t* mime;  // kept with its row; nothing reads it
  const wchar_t* description;
};

// Patterns always start with "*." and are joined by ';'; ListVideoExtensions relies on both. An
// extension may appear in more than one row, as m4v does.
constexpr VideoFormat kVideoFormats[] = {
    {L"*.mp4", L"video/mp4", L"MPEG-4 File (*.mp4)"},
    {L"*.avi", L"video/x-msvideo", L"Audio Video Interleaved File (*.avi)"},
    {L"*.mkv", L"video/x-matroska", L"MKV file format File (*.mkv)"},
    {L"*.wmv", L"video/x-ms-wmv", L"Windows Media File (*.wmv)"},
    {L"*.flv", L"video/x-flv", L"Flash Video File (*.flv)"},
    {L"*.f4v", L"video/x-f4v", L"Flash Video File (*.f4v)"},
    {L"*.swf", L"application/x-shockwave-flash", L"Shock wave flash (*.swf)"},
    {L"*.ogv", L"video/ogg", L"Ogg Video File (*.ogv)"},
    {L"*.mov", L"video/quicktime", L"QuickTime File (*.mov)"},
    {L"*.m4v", L"video/x-m4v", L"M4v File (*.m4v)"},
    {L"*.asf", L"video/x-ms-asf", L"Microsoft Advanced Systems Format (ASF) File (*.asf)"},
    {L"*.vob", L"video/x-ms-vob", L"Video Object File (*.vob)"},
    {L"*.mxf", L"application/mxf", L"Material eXchange Format (*.mxf)"},
    {L"*.webm", L"video/webm", L"Open Web Media Project - Video File (*.webm)"},
    {L"*.mpg;*.mpeg;*.ps", L"video/mpeg", L"MPEG program stream File(*.mpg,*.mpeg,*.ps)"},
    {L"*.wtv", L"video/wtv", L"Windows Recorded TV Show File (*.wtv)"},
    {L"*.m2ts;*.m2t;*.mts;*.ts", L"video/wtv", L"MPEG-2 Transport Stream File(*.ts,*.mts,*.m2t,*.m2ts)"},
    {L"*.3gp;*.3gpp", L"video/3gp", L"3GPP file format(*.3gp,*.3gpp)"},
    {L"*.dv", L"video/x-dv", L"Digital Video Format File (*.dv)"},
    {L"*.rmvb", L"application/vnd.rn-realmedia", L"RealMedia VBR File (*.rmvb)"},
    {L"*.rm", L"application/vnd.rn-realmedia", L"RealMedia File (*.rm)"},
    {L"*.m2v", L"video/mpeg", L"raw MPEG-2 video File (*.m2v)"},
    {L"*.m4v;*.m4b", L"video/mp4", L"iPod H.264 MP4 (MPEG-4 Part 14) File (*.m4v,*.m4b)"},
};

struct VideoExtensions {
  // Each extension from the table is inserted once, in table order; the repeated m4v is inserted
  // twice.
  VideoExtensions() {
    for (const std::wstring& e : ListVideoExtensions()) tree.Insert(e.c_str(), static_cast<int>(e.size()));
  }
  CPrefixTree tree;  // folds case
};

const CPrefixTree& VideoExtensionSet() {
  // A function-local static, built on the first call; C++ makes that first build happen once even
  // when threads race.
  static const VideoExtensions set;
  return set.tree;
}

bool HasExtension(const std::wstring& path, const wchar_t* wanted) {
  std::wstring extension = PathExtension(path);
  // Lower-cased before the compare, so "Report.DOCX" matches "docx".
  for (auto& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return extension == wanted;
}

}  // namespace

std::wstring PathExtension(const std::wstring& path) {
  // Only '/' counts as a separator here, and the last dot wins: "a/b.tar.gz" gives "gz".
  const auto slash = path.rfind(L'/');
  const auto dot = path.rfind(L'.');
  // A dot inside a folder name is not an extension: "a.b/c" gives "". A trailing dot, as in
  // "file.", gives "" as well.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
  return path.substr(dot + 1);
}

std::vector<std::wstring> ListVideoExtensions() {
  std::vector<std::wstring> out;
  for (const VideoFormat& row : kVideoFormats) {
    std::wstring list = row.patterns;
    std::size_t pos = 0;
    // Worked on "*.mpg;*.mpeg;*.ps" (17 characters): the ';' at 5 gives "mpg", the one at 12 gives
    // "mpeg", and the end of the text gives "ps"; pos then becomes 18, so the loop stops.
    while (pos <= list.size()) {
      std::size_t end = list.find(L';', pos);
      if (end == std::wstring::npos) end = list.size();
      out.push_back(list.substr(pos + 2, end - pos - 2));  // after "*."
      pos = end + 1;
    }
  }
  // Duplicates are kept, so m4v appears twice in the output.
  return out;
}

bool IsSupportedVideoFile(const std::wstring& path) {
  const std::wstring extension = PathExtension(path);
  // The empty check keeps paths with no extension from being looked up; letter case is left to the
  // set.
  return !extension.empty() && VideoExtensionSet().Contains(extension.c_str(), extension.size());
}

const std::vector<tw::ui::FileFilter>& GetVideoFileFilters() {
  // Built once, by a static lambda, on the first call; later calls return the same vector.
  static const std::vector<tw::ui::FileFilter> filters = [] {
    std::vector<tw::ui::FileFilter> out;
    std::wstring all;
    for (const VideoFormat& row : kVideoFormats) {
      if (!all.empty()) all += L";";
      all += row.patterns;
    }
    // The first filter joins every row's patterns with ';', so a single choice shows all supported
    // video files.
    out.push_back({L"All Supported Formats File (" + all + L")", all});
    // One filter for each table row, with repeated extensions left as they are.
    for (const VideoFormat& row : kVideoFormats) out.push_back({row.description, row.patterns});
    return out;
  }();
  return filters;
}

// Each test compares the whole extension, so "a.docx.bak" is not a Word file.
bool IsWordFile(const std::wstring& path) { return HasExtension(path, L"docx"); }
bool IsExcelFile(const std::wstring& path) { return HasExtension(path, L"xlsx"); }
bool IsPowerPointFile(const std::wstring& path) { return HasExtension(path, L"pptx"); }
bool IsPdfFile(const std::wstring& path) { return HasExtension(path, L"pdf"); }
bool IsGifFile(const std::wstring& path) { return HasExtension(path, L"gif"); }

}  // namespace tw::ui
