/*
 * Decides which compression command, if any, a file extension gets. A fixed list of categories,
 * each pairing a command with a set of extensions, is searched in list order, and the first set
 * that holds the extension wins. Archive recognition is handed straight to the core's archive
 * extension check. The lists are built on first use and only read afterwards.
 */
#include "ShellExtensionCategoryLists.h"

#include <set>
#include <vector>

#include "app/core/files/ArchiveExtensions.h"
#include "shellext/ShellCommandType.h"

namespace {

using ExtensionSet = std::set<std::wstring, std::less<>>;

struct Category {
  std::int32_t command;
  ExtensionSet extensions;
};

// In the order of the tests: "gif" counts as GIF before image, "3gpp" as video before audio.
const std::vector<Category>& Categories() {
  // A function-local static is built on the first call and shared by every later call. Its
  // initialisation is thread-safe under C++11 rules.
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

// Delegates unchanged, so the extension keeps no archive list of its own.
bool IsShellArchiveExtension(std::wstring_view extension) { return tw::core::IsArchiveExtension(extension); }

// Walks the eight categories in order, and each set lookup is logarithmic in the set's size. For
// "gif" the GIF set matches before the image set, so the result is kShellCompressGif (10), never
// kShellCompressImage.
std::int32_t FindShellCategoryCommand(std::wstring_view extension) {
  for (const Category& category : Categories()) {
    // The sets use the transparent comparator std::less<>, so the wstring_view is looked up
    // without first building a wstring.
    if (category.extensions.contains(extension)) return category.command;
  }
  // Zero lies outside the command types, which start at 1.
  return 0;
}
