#include "ShellExtensionCategoryLists.h"

#include <set>
#include <vector>

#include "shellext/ShellCommandType.h"

namespace {

using ExtensionSet = std::set<std::wstring, std::less<>>;

struct Category {
  std::int32_t command;
  ExtensionSet extensions;
};

const ExtensionSet& ArchiveList() {
  static const ExtensionSet list = {
      L"zip",  L"rar", L"7z",   L"tar",  L"wim",    L"bz2",  L"gz",   L"xz",       L"apfs", L"ar",   L"arj",
      L"cab",  L"cpio", L"cramfs", L"dmg", L"ext",   L"fat",  L"gpt",  L"hfs",      L"ihex", L"iso",  L"lzh",
      L"lzma", L"mbr", L"nsis", L"ntfs", L"qcow2",  L"rpm",  L"squashfs", L"udf", L"uefi", L"vdi",  L"vhd",
      L"vhdx", L"vmdk", L"xar", L"z",    L"jar",    L"001",  L"z01",  L"crx",
      // Compressed tars by their short names, and the single-file compressors
      // ("x.tar.zst" is judged by "zst").
      L"tgz",  L"tbz2", L"txz", L"tzst", L"tlz",    L"zst",  L"lz"};
  return list;
}

// In the order of the tests: "gif" counts as GIF before image, "3gpp" as video before audio.
const std::vector<Category>& Categories() {
  static const std::vector<Category> categories = {
      {kShellCompressWord, {L"docx"}},
      {kShellCompressExcel, {L"xlsx"}},
      {kShellCompressPpt, {L"pptx"}},
      {kShellCompressGif, {L"gif"}},
      {kShellCompressPdf, {L"pdf"}},
      {kShellCompressVideo,
       {L"mp4", L"avi", L"mkv", L"wmv", L"flv", L"f4v", L"swf", L"ogv", L"mov", L"m4v", L"asf", L"vob", L"mxf",
        L"webm", L"mpg", L"mpeg", L"ps", L"wtv", L"m2ts", L"m2t", L"mts", L"ts", L"3gp", L"3gpp", L"dv", L"rmvb",
        L"rm", L"m2v"}},
      {kShellCompressImage,
       {L"aai",  L"art",  L"arw",   L"avs",   L"bpg",   L"bmp",   L"brf",  L"cals", L"cin",  L"crw",  L"cr2",
        L"cur",  L"dcx",  L"dds",   L"dib",   L"dng",   L"dpx",   L"exr",  L"emf",  L"fax",  L"fits", L"flif",
        L"gif",  L"hdr",  L"hrz",   L"heic",  L"ico",   L"jpg",   L"jpeg", L"jng",  L"jp2",  L"j2c",  L"j2k",
        L"mat",  L"miff", L"mng",   L"mpc",   L"mrw",   L"mtv",   L"orf",  L"otb",  L"pam",  L"pbm",  L"pcd",
        L"pcds", L"pcx",  L"pef",   L"pes",   L"pfa",   L"pfb",   L"pgm",  L"pict", L"pix",  L"png",  L"png8",
        L"png24", L"png32", L"png48", L"png64", L"pnm",  L"ppm",   L"psb",  L"psd",  L"ptif", L"pwp",  L"rla",
        L"sct",  L"sgi",  L"sun",   L"svg",   L"tga",   L"tif",   L"tiff", L"tim",  L"vicar", L"viff", L"wbmp",
        L"webp", L"wmf",  L"wpg",   L"xbm",   L"xcf",   L"xpm"}},
      {kShellCompressAudio,
       {L"3gpp", L"aac", L"ac3", L"aifc", L"aiff", L"amr", L"ape", L"au",  L"caf", L"dff", L"dsd", L"dsf", L"dst",
        L"flac", L"m4a", L"m4b", L"m4r",  L"mka",  L"mmf", L"mp2", L"mp3", L"ogg", L"sacd", L"voc", L"wav", L"wma",
        L"wv"}},
  };
  return categories;
}

}  // namespace

bool IsShellArchiveExtension(std::wstring_view extension) { return ArchiveList().contains(extension); }

std::int32_t FindShellCategoryCommand(std::wstring_view extension) {
  for (const Category& category : Categories()) {
    if (category.extensions.contains(extension)) return category.command;
  }
  return 0;
}
