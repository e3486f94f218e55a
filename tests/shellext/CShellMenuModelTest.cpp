/*
 * Tests CShellMenuModel, which turns a list of selected paths into shell menu entries. The tests
 * cover the titles chosen by file category and selection size, and the two icon forms, an icon
 * string naming the module or a cached bitmap loaded from an icons folder. They also cover where
 * that icon is looked up in a build folder and in an installed layout. The fixture makes real
 * folders in a temporary directory, because a folder and a file with the same name are judged
 * differently once several items are selected. Smaller tests pin down the command texts and verbs
 * and the extension helper.
 */
#include "shellext/CShellMenuModel.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdlib>
#include <filesystem>

#include "app/core/files/ArchiveExtensions.h"
#include "platform/base/TextCodec.h"
#include "shellext/ShellCommandType.h"
#include "shellext/ShellMenuActivation.h"
#include "shellext/ShellMenuIcon.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, and every path given to the model lies inside it
// whether or not that path exists.
class CShellMenuModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // backup.zip is made a folder so that the cases can check that a lone folder is judged by its
    // name.
    fs::create_directories(dir_ / "Photos");
    fs::create_directories(dir_ / "backup.zip");
  }

  // Joins a name onto the temporary folder and returns the result as the wide string the model
  // takes.
  std::wstring P(const char* name) const { return tw::Utf8ToWideLossy((dir_ / name).string()); }

  std::vector<std::wstring> Titles(const std::vector<std::wstring>& paths) {
    CShellMenuModel model(P("libTWZipExtShell.so"));
    std::vector<ShellMenuEntry> entries{ShellMenuEntry{}};  // cleared by the call
    // true selects the icon-string form of the entries, as IconStringFormNamesTheModule shows, and
    // the returned count must match the vector's size.
    const auto count = model.BuildShellMenu(paths, true, entries);
    EXPECT_EQ(entries.size(), count);
    std::vector<std::wstring> titles;
    for (const auto& e : entries) titles.push_back(e.title);
    return titles;
  }

  twtest::TempDir folder_{"shellmenu"};
  // Declared after folder_, so folder_ is built first and dir_ can read its path.
  const fs::path dir_ = folder_.Path();
};

const std::wstring kZip = L"Compress to ZIP file";
const std::vector<std::wstring> kOneArchive = {L"Extract files", L"Extract to the current folder",
                                               L"Add to TollwickZip", L"Preview the archive"};
const std::vector<std::wstring> kManyArchives = {L"Extract files", L"Extract to the current folder",
                                                 L"Add to TollwickZip", L"Extract each archive to separate folder"};

TEST_F(CShellMenuModelTest, MenuBySelectionAndCategory) {
  struct Case {
    std::vector<const char*> names;
    std::vector<std::wstring> titles;
  };
  // Each case gives the selection by name and the exact titles in order. A mixed selection falls
  // back to the ZIP entry alone, and an empty selection gives no entries.
  const std::vector<Case> cases = {
      {{"Report.DOCX"}, {kZip, L"Compress Word file size"}},
      {{"sheet.xlsx"}, {kZip, L"Compress Excel file size"}},
      {{"talk.pptx"}, {kZip, L"Compress PPT file size"}},
      {{"a.gif"}, {kZip, L"Compress GIF file size"}},  // GIF before image
      {{"doc.pdf"}, {kZip, L"Compress PDF file size"}},
      {{"clip.3gpp"}, {kZip, L"Compress video file size"}},  // video before audio
      {{"photo.HEIC"}, {kZip, L"Compress image file size"}},
      {{"song.flac"}, {kZip, L"Compress audio file size"}},
      {{"notes.txt"}, {kZip}},
      {{"README"}, {kZip}},
      {{"odd.tar gz"}, {kZip}},  // a blank after the dot: no extension
      {{"x.ZIP"}, kOneArchive},
      // Compressed tars by every name they go by, and single compressed files.
      {{"src.tgz"}, kOneArchive},
      {{"src.tbz2"}, kOneArchive},
      {{"src.txz"}, kOneArchive},
      {{"src.tzst"}, kOneArchive},
      {{"src.tar.zst"}, kOneArchive},
      {{"log.zst"}, kOneArchive},
      {{"src.tlz"}, kOneArchive},
      {{"src.tar.lz"}, kOneArchive},
      {{"a.tgz", "b.tar.zst"}, kManyArchives},
      {{"backup.zip"}, kOneArchive},  // a folder, judged by its name alone
      {{"Photos"}, {kZip}},
      {{"a.jpg", "b.png", "c.webp"}, {kZip, L"Compress image file size"}},
      {{"a.jpg", "b.gif"}, {kZip}},
      {{"a.rar", "b.7z"}, kManyArchives},
      {{"a.rar", "Photos"}, {kZip}},
      {{"a.rar", "backup.zip"}, {kZip}},  // with several items a folder is a folder
      {{"a.rar", "w.docx"}, {kZip}},
      {{"w.docx", "v.DOCX"}, {kZip, L"Compress Word file size"}},
      {{"a.mp3", "notes.txt", "b.mp3"}, {kZip}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> paths;
    for (const char* name : c.names) paths.push_back(P(name));
    // The first name identifies a failing case.
    EXPECT_EQ(c.titles, Titles(paths)) << (c.names.empty() ? "(empty)" : c.names.front());
  }
}

// The menu offers extraction for every name of the one archive list.
TEST_F(CShellMenuModelTest, EveryArchiveExtensionGetsTheArchiveMenu) {
  // Every name in the shared archive list, written as pack.<name>, must give the single-archive
  // menu.
  for (const std::wstring& extension : tw::core::ArchiveExtensions())
    EXPECT_EQ(kOneArchive, Titles({P("pack.") + extension})) << tw::WideToUtf8Lossy(extension);
}

TEST_F(CShellMenuModelTest, IconStringFormNamesTheModule) {
  CShellMenuModel model(P("libTWZipExtShell.so"));
  std::vector<ShellMenuEntry> entries;
  ASSERT_EQ(2, model.BuildShellMenu({P("a.pdf")}, true, entries));
  // The icon string is the module path followed by ", 0".
  EXPECT_EQ(P("libTWZipExtShell.so") + L", 0", entries[0].iconString);
  EXPECT_EQ(nullptr, entries[0].bitmap);
  // The entries keep the order of their titles: ZIP first, then the category entry.
  EXPECT_EQ(kShellCompressZip, entries[0].type);
  EXPECT_EQ(kShellCompressPdf, entries[1].type);
  EXPECT_EQ(L"TollwickZip", GetShellMenuTitle());
}

TEST_F(CShellMenuModelTest, BitmapFormReusesTheCachedIcon) {
  fs::create_directories(dir_ / "icons");
  {
    // A 32x32 opaque red picture without alpha channel.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 32, 32);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Written into the icons folder beside the library path given to the model, which is where the
    // model looks for it.
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(s, (dir_ / "icons/201.png").c_str()));
    cairo_surface_destroy(s);
  }
  CShellMenuModel model(P("libTWZipExt.so"));
  std::vector<ShellMenuEntry> first, second;
  // false selects the bitmap form. An archive gives four entries and a text file gives one.
  ASSERT_EQ(4, model.BuildShellMenu({P("a.7z")}, false, first));
  ASSERT_EQ(1, model.BuildShellMenu({P("a.txt")}, false, second));
  ASSERT_NE(nullptr, first[0].bitmap);
  // The second build reuses the same bitmap object instead of loading the file again.
  EXPECT_EQ(first[0].bitmap, second[0].bitmap);
  EXPECT_TRUE(first[0].iconString.empty());
  // The 32 by 32 picture is scaled to 16 by 16, which is 256 pixels.
  EXPECT_EQ(16, first[0].bitmap->width);
  EXPECT_EQ(16u * 16u, first[0].bitmap->pixels.size());
  EXPECT_EQ(0xFFFF0000u, first[0].bitmap->pixels[0]);  // opaque once drawn
}

// Installed, the library lies among the parts and the icon in the data
// folder: the bitmap and the file handed to the file manager are the same
// picture, found in the same place.
TEST_F(CShellMenuModelTest, AnInstalledLibraryFindsItsIconInTheDataFolder) {
  // Builds prefix/lib/tollwickzip and prefix/share/tollwickzip/icons, with the library two levels
  // under the prefix and the icon in the data folder.
  fs::create_directories(dir_ / "lib/tollwickzip");
  fs::create_directories(dir_ / "share/tollwickzip/icons");
  const fs::path icon = dir_ / "share/tollwickzip/icons/201.png";
  fs::copy_file(twtest::BinaryDir() + "/bin/icons/201.png", icon);
  CShellMenuModel model(P("lib/tollwickzip/libTWZipExt.so"));
  std::vector<ShellMenuEntry> entries;
  ASSERT_EQ(1, model.BuildShellMenu({P("a.txt")}, false, entries));
  EXPECT_NE(nullptr, entries[0].bitmap);
  // After the build, ShellMenuIconFile reports the copied file, the same one the bitmap came from.
  EXPECT_EQ(icon.string(), ShellMenuIconFile());
  EXPECT_TRUE(fs::exists(ShellMenuIconFile()));
}

TEST_F(CShellMenuModelTest, AMissingIconLeavesTheMenuWithoutBitmap) {
  CShellMenuModel model(P("libTWZipExt.so"));
  std::vector<ShellMenuEntry> entries;
  // With no icon found, the menu is still built, only without a bitmap.
  ASSERT_EQ(1, model.BuildShellMenu({P("a.txt")}, false, entries));
  EXPECT_EQ(nullptr, entries[0].bitmap);
  EXPECT_EQ(kZip, entries[0].title);
}

// The program's own icon ships in the build's program folder (an installation
// puts it in its data folder) and draws as a visible 16 by 16 bitmap.
TEST(ShellMenuIconTest, TheShippedIconIsInTheProgramFolderAndDraws) {
  const std::string folder = twtest::BinaryDir() + "/bin";
  ASSERT_TRUE(fs::exists(folder + "/icons/" + std::to_string(kShellMenuIconId) + ".png"));
  const auto bitmap = LoadShellMenuIcon(folder, kShellMenuIconId, kShellSmallIconSize, kShellSmallIconSize);
  ASSERT_NE(nullptr, bitmap);
  EXPECT_EQ(16, bitmap->width);
  // Counted over all 256 pixels, with alpha in the top byte.
  std::size_t opaque = 0, white = 0;
  for (std::uint32_t pixel : bitmap->pixels) {
    opaque += (pixel >> 24) == 0xFF;
    white += pixel == 0xFFFFFFFFu;
  }
  EXPECT_GT(opaque, 150u);  // a filled shape, not an empty picture
  EXPECT_GT(white, 10u);    // with a mark on it
}

TEST(ShellCommandTypeTest, TextsAndVerbs) {
  EXPECT_EQ(L"Add to TollwickZip", GetShellCommandText(kShellAddToApp));
  EXPECT_EQ(L"extractto", GetShellCommandVerb(kShellAddToApp));
  EXPECT_EQ(L"compresspowerpoint", GetShellCommandVerb(kShellCompressPpt));
  EXPECT_EQ(L"compressaudio", GetShellCommandVerb(kShellCompressAudio));
  // 0, 15 and -1 all name no command and yield an empty text and an empty verb.
  for (int outside : {0, 15, -1}) {
    EXPECT_EQ(L"", GetShellCommandText(outside));
    EXPECT_EQ(L"", GetShellCommandVerb(outside));
  }
}

TEST(GetLowerExtensionTest, Cases) {
  EXPECT_EQ(L"zip", GetLowerExtension(L"/a/B.ZIP", true));
  EXPECT_EQ(L"ZIP", GetLowerExtension(L"/a/B.ZIP", false));
  EXPECT_EQ(L"gz", GetLowerExtension(L"/a/b.tar.gz", true));
  // The dot lies in a folder name, not in the file name, so there is no extension.
  EXPECT_EQ(L"", GetLowerExtension(L"/a.d/file", true));
  // A trailing dot gives an empty extension.
  EXPECT_EQ(L"", GetLowerExtension(L"/a/file.", true));
  EXPECT_EQ(L"Äb", GetLowerExtension(L"/a/file.ÄB", true));  // only A-Z are lowered
}

}  // namespace
