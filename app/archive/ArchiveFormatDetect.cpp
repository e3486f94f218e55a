/*
 * Maps an archive path to an input format of the 7-Zip front. It can read the file's leading bytes
 * through the type detector, look its extension up in the front's table, or both, as the mode
 * asks. Detector type names become formats through one lower-cased table. Extraction first moves a
 * member of a numbered set to its .001 volume. It then sends disc images by extension, the LZMA
 * family through an Lzip check, and everything else content first.
 */
#include "app/archive/ArchiveFormatDetect.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "app/archive/ArchiveNameCleaning.h"
#include "app/archive/ArchiveStrings.h"
#include "app/archive/CArchiveTypeDetector.h"
#include "app/core/files/ArchiveExtensions.h"
#include "platform/base/TextCodec.h"

namespace tw::archive {

namespace F = tw::sevenzip::Formats;

namespace {

// Text after the last "." of the whole path; the whole path without one.
std::wstring LastExtension(const std::wstring& path) {
  const std::size_t dot = path.rfind(L'.');
  return dot == std::wstring::npos ? path : path.substr(dot + 1);
}

// Also true for the empty string; the only caller checks for exactly three characters first.
bool AllDigits(const std::wstring& text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

}  // namespace

// Keys are lower case and the name is lower-cased first, so the detector's "7Zip" finds "7zip";
// "crx" opens as Zip.
const BitInFormat* FormatFromTypeName(std::wstring typeName) {
  static const std::map<std::wstring, const BitInFormat*> kTable = {
      {L"rar", &F::Rar},         {L"rar5", &F::Rar5},       {L"7zip", &F::SevenZip}, {L"bzip2", &F::BZip2},
      {L"gzip", &F::GZip},       {L"wim", &F::Wim},         {L"xz", &F::Xz},         {L"zip", &F::Zip},
      {L"apm", &F::APM},         {L"arj", &F::Arj},         {L"cab", &F::Cab},       {L"chm", &F::Chm},
      {L"compound", &F::Compound}, {L"cpio", &F::Cpio},     {L"deb", &F::Deb},       {L"elf", &F::Elf},
      {L"pe", &F::Pe},           {L"flv", &F::Flv},         {L"lzma", &F::Lzma},     {L"lzma86", &F::Lzma86},
      {L"macho", &F::Macho},     {L"mub", &F::Mub},         {L"mslz", &F::Mslz},     {L"ppmd", &F::Ppmd},
      {L"qcow", &F::QCow},       {L"rpm", &F::Rpm},         {L"squashfs", &F::SquashFS}, {L"swf", &F::Swf},
      {L"swfc", &F::Swfc},       {L"te", &F::TE},           {L"vmdk", &F::VMDK},     {L"vdi", &F::VDI},
      {L"vhd", &F::Vhd},         {L"xar", &F::Xar},         {L"z", &F::Z},           {L"lzh", &F::Lzh},
      {L"ntfs", &F::Ntfs},       {L"nsis", &F::Nsis},       {L"cramfs", &F::CramFS}, {L"tar", &F::Tar},
      {L"gpt", &F::GPT},         {L"fat", &F::Fat},         {L"hfs", &F::Hfs},       {L"ext", &F::Ext},
      {L"iso", &F::Iso},         {L"udf", &F::Udf},         {L"crx", &F::Zip},       {L"zstd", &F::Zstd},
      {L"lzip", &F::Lzip},
  };
  const auto found = kTable.find(AsciiLower(std::move(typeName)));
  return found == kTable.end() ? nullptr : found->second;
}

// Modes 0 and 1 read the file's content first; mode 1 stops there, while modes 0 and 2 go on to
// the extension. Only mode 2 turns a three-digit extension into Split.
const BitInFormat* DetectArchiveFormat(const std::wstring& path, int mode, bool preferContent) {
  const BitInFormat* content = nullptr;
  if (mode == ContentThenExtension || mode == ContentOnly) {
    std::wstring type;
    if (CArchiveTypeDetector().Detect(path, type)) content = FormatFromTypeName(type);
    if (mode == ContentOnly) return content;
  }
  const std::wstring extension = AsciiLower(LastExtension(path));
  const BitInFormat* byExtension = tw::sevenzip::FormatByExtension(extension);
  if (mode == ContentThenExtension) {
    // When the extension names the split format, preferContent gives the content result, which may
    // be null; otherwise Split wins over content.
    if (byExtension && *byExtension == F::Split) return preferContent ? content : byExtension;
    return content ? content : byExtension;
  }
  // Only three digits number a volume: "backup.2023" is no part of a set.
  if (!byExtension && extension.size() == 3 && AllDigits(extension)) return &F::Split;
  return byExtension;
}

const BitInFormat* DetectByContentThenExtension(const std::wstring& path) {
  // Unlike mode 0, the extension step here is mode 2, so a three-digit volume number still counts
  // when content names nothing.
  const BitInFormat* found = DetectArchiveFormat(path, ContentOnly, false);
  return found ? found : DetectArchiveFormat(path, ExtensionOnly, false);
}

const BitInFormat* ExtractionFormat(std::wstring& path) {
  // The path is rewritten before any content is read, so the content checks below read the first
  // volume's bytes.
  const std::wstring first = ResolveFirstVolume(path);
  if (!first.empty()) path = first;
  const std::wstring extension = AsciiLower(ExtensionOf(path));
  // These go by extension alone, never by content.
  if (extension == L"dmg" || extension == L"mbr" || extension == L"gpt") {
    return DetectArchiveFormat(path, ExtensionOnly, false);
  }
  // The LZMA family's names serve both of its file forms: an lzip file
  // carries its mark, a raw LZMA stream (the older ".tlz") has none.
  if (extension == L"lzma" || extension == L"lz" || extension == L"tlz") {
    std::wstring type;
    // Any detector result but Lzip, including an unreadable file, gives Lzma.
    return CArchiveTypeDetector().Detect(path, type) && type == L"Lzip" ? &F::Lzip : &F::Lzma;
  }
  return DetectByContentThenExtension(path);
}

std::wstring ResolveFirstVolume(const std::wstring& path) {
  const BitInFormat* format = DetectArchiveFormat(path, ExtensionOnly, false);
  if (!format || !(*format == F::Split)) return L"";
  // A name already ending in .001 (any case) is returned as is, without checking that it exists.
  if (AsciiLower(LastExtension(path)) == L"001") return path;
  const std::size_t dot = path.rfind(L'.');
  // Reached for a bare name such as "123", whose whole text counts as its extension.
  if (dot == std::wstring::npos) return L"";
  const std::wstring candidate = path.substr(0, dot + 1) + L"001";
  struct stat st {};
  // Example: "pack.7z.003" gives "pack.7z.001", returned only when stat finds it.
  return stat(tw::WideToUtf8Lossy(candidate).c_str(), &st) == 0 ? candidate : L"";
}

bool HasArchiveExtension(const std::wstring& path) {
  // ExtensionOf ignores a dot in a folder name, unlike LastExtension above.
  const std::wstring extension = ExtensionOf(path);
  return !extension.empty() && core::IsArchiveExtension(AsciiLower(extension));
}

}  // namespace tw::archive
