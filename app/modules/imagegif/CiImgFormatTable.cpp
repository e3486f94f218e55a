/*
 * Builds the picture format table once per process and hands out either the whole table or
 * filtered copies of its readable or writable rows, along with the mode and quality names. The
 * rows come from one extension list whose order fixes the ids. Three exception lists clear the
 * read or write flags.
 */
#include "app/modules/imagegif/CiImgFormatTable.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string_view>

namespace tw::modules::imagegif {

namespace {

// In table order; ids count from 0 but skip 17, 40 and 44.
constexpr std::array<std::wstring_view, 83> kExtensions{
    L"aai",  L"art",  L"arw",   L"avs",   L"bpg",   L"bmp",   L"brf",  L"cals", L"cin",  L"crw",  L"cr2",  L"cur",
    L"dcx",  L"dds",  L"dib",   L"dng",   L"dpx",   L"exr",   L"emf",  L"fax",  L"fits", L"flif", L"gif",  L"hdr",
    L"hrz",  L"heic", L"ico",   L"jpg",   L"jpeg",  L"jng",   L"jp2",  L"j2c",  L"j2k",  L"mat",  L"miff", L"mng",
    L"mpc",  L"mrw",  L"mtv",   L"orf",   L"otb",   L"pam",   L"pbm",  L"pcd",  L"pcds", L"pcx",  L"pef",  L"pes",
    L"pfa",  L"pfb",  L"pgm",   L"pict",  L"pix",   L"png",   L"png8", L"png24", L"png32", L"png48", L"png64", L"pnm",
    L"ppm",  L"psb",  L"psd",   L"ptif",  L"pwp",   L"rla",   L"sct",  L"sgi",  L"sun",  L"svg",  L"tga",  L"tif",
    L"tiff", L"tim",  L"vicar", L"viff",  L"wbmp",  L"webp",  L"wmf",  L"wpg",  L"xbm",  L"xcf",  L"xpm"};

// These rows lose only the writable flag. kWriteOnly clears only readable, and kNeither clears
// both.
constexpr std::array<std::wstring_view, 26> kReadOnly{
    L"arw", L"avs", L"bpg", L"cals", L"crw", L"cr2", L"cur", L"dng", L"emf", L"heic", L"ico", L"mrw", L"orf",
    L"pef", L"pes", L"pfa", L"pfb", L"pix", L"pwp", L"rla", L"sct", L"svg", L"tim", L"wmf", L"wpg", L"xcf"};
constexpr std::array<std::wstring_view, 1> kWriteOnly{L"brf"};
constexpr std::array<std::wstring_view, 1> kNeither{L"gif"};

template <std::size_t N>
bool Contains(const std::array<std::wstring_view, N>& list, std::wstring_view ext) {
  return std::find(list.begin(), list.end(), ext) != list.end();
}

std::wstring Upper(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(c));
  return out;
}

std::vector<CiImgFormat> BuildFormats() {
  std::vector<CiImgFormat> rows;
  rows.reserve(kExtensions.size());
  int id = 0;
  for (std::wstring_view ext : kExtensions) {
    // Steps over the skipped ids before assigning one: exr at position 17 gets 18, jpg at 27 gets
    // 28, orf at 39 gets 41, pbm at 42 gets 45, and the last of the 83 rows gets 85.
    if (id == 17 || id == 40 || id == 44) ++id;
    CiImgFormat row;
    row.id = id++;
    row.ext = ext;
    row.EXT = Upper(ext);
    // Both flags default to 1. For example, svg is readable only, brf is writable only and gif is
    // neither.
    const bool neither = Contains(kNeither, ext);
    row.readable = (neither || Contains(kWriteOnly, ext)) ? 0 : 1;
    row.writable = (neither || Contains(kReadOnly, ext)) ? 0 : 1;
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

CiImgFormatTable& CiImgFormatTable::GetInstance() {
  static CiImgFormatTable table;
  return table;
}

CiImgFormatTable::CiImgFormatTable()
    : modeNames_{{0, L"Fast compression"}, {1, L"Compress by ratio"}, {2, L"Fixed pixel"}, {3, L"Fixed size"}},
      qualityNames_{{0, L"Normal"}, {1, L"Maximum"}, {2, L"Original Quality"}} {}

const std::vector<CiImgFormat>& CiImgFormatTable::GetFormats() {
  // call_once builds the rows on the first call even when callers arrive concurrently. Later calls
  // return the same vector, which is never rebuilt.
  std::call_once(formatsOnce_, [this] { formats_ = BuildFormats(); });
  return formats_;
}

// Returns a copy, filtered from the full table on each call.
std::vector<CiImgFormat> CiImgFormatTable::GetWritableFormats() {
  std::vector<CiImgFormat> out;
  for (const CiImgFormat& row : GetFormats()) {
    if (row.writable == 1) out.push_back(row);
  }
  return out;
}

std::vector<CiImgFormat> CiImgFormatTable::GetReadableFormats() {
  std::vector<CiImgFormat> out;
  for (const CiImgFormat& row : GetFormats()) {
    if (row.readable == 1) out.push_back(row);
  }
  return out;
}

std::wstring CiImgFormatTable::GetModeName(int index) {
  std::lock_guard lock(namesMutex_);
  // operator[] inserts an empty name for an unknown index, so even this lookup changes the map and
  // must hold the lock.
  return modeNames_[index];
}

std::wstring CiImgFormatTable::GetQualityName(int index) {
  std::lock_guard lock(namesMutex_);
  return qualityNames_[index];
}

}  // namespace tw::modules::imagegif
