#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <sys/inotify.h>
#include <unistd.h>

#include "tests/filebind/FilebindRun.h"

namespace {

using tw::RegRoot;

// The program path holds a space, so every command and Exec line checked below must carry it
// inside quotes.
constexpr char kApp[] = "/opt/Tollwick App/TWZip";
constexpr wchar_t kAppW[] = L"/opt/Tollwick App/TWZip";

// A "###" prefix marks an extension list and ".ZIP" is matched in lower case; the expected dump
// lists keys in sorted order, with icon index 5 for rar and 8 for zip.
TEST(FilebindProgramTest, AssociatesListedTypesInStoreAndDesktop) {
  FilebindSandbox box;
  EXPECT_EQ(0, box.Run({"onFileRelation", "###.ZIP,.Rar", kApp, "1"}));
  EXPECT_EQ(
      "TWZip registry 1\n"
      "[Software]\n"
      "[Software\\Classes]\n"
      "[Software\\Classes\\.rar]\n"
      "@=\"TWZip.rar\"\n"
      "[Software\\Classes\\.zip]\n"
      "@=\"TWZip.zip\"\n"
      "[Software\\Classes\\TWZip.rar]\n"
      "@=\"rarFile\"\n"
      "[Software\\Classes\\TWZip.rar\\DefaultIcon]\n"
      "@=\"\\\"/opt/Tollwick App/TWZip\\\",5\"\n"
      "[Software\\Classes\\TWZip.rar\\Shell]\n"
      "@=\"Open\"\n"
      "[Software\\Classes\\TWZip.rar\\Shell\\Open]\n"
      "[Software\\Classes\\TWZip.rar\\Shell\\Open\\Command]\n"
      "@=\"\\\"/opt/Tollwick App/TWZip\\\" doubleClickFile \\\"%1\\\"\"\n"
      "[Software\\Classes\\TWZip.zip]\n"
      "@=\"zipFile\"\n"
      "[Software\\Classes\\TWZip.zip\\DefaultIcon]\n"
      "@=\"\\\"/opt/Tollwick App/TWZip\\\",8\"\n"
      "[Software\\Classes\\TWZip.zip\\Shell]\n"
      "@=\"Open\"\n"
      "[Software\\Classes\\TWZip.zip\\Shell\\Open]\n"
      "[Software\\Classes\\TWZip.zip\\Shell\\Open\\Command]\n"
      "@=\"\\\"/opt/Tollwick App/TWZip\\\" doubleClickFile \\\"%1\\\"\"\n",
      box.Store().Dump());
  // The desktop Exec line takes the file as an unquoted %f, while the registry command quotes
  // "%1".
  EXPECT_EQ("\"/opt/Tollwick App/TWZip\" doubleClickFile %f",
            FilebindSandbox::KeyFileString(box.DesktopEntry(), "Desktop Entry", "Exec"));
  EXPECT_EQ("tollwickzip", FilebindSandbox::KeyFileString(box.DesktopEntry(), "Desktop Entry", "Icon"));
  EXPECT_EQ("application/zip;application/vnd.rar;",
            FilebindSandbox::KeyFileList(box.DesktopEntry(), "Desktop Entry", "MimeType"));
  // On a fresh sandbox .zip becomes the default application, while .rar is only added as an
  // association.
  EXPECT_EQ("TWZip.desktop;", FilebindSandbox::KeyFileList(box.MimeApps(), "Default Applications", "application/zip"));
  EXPECT_EQ("TWZip.desktop;", FilebindSandbox::KeyFileList(box.MimeApps(), "Added Associations", "application/vnd.rar"));
  EXPECT_TRUE(box.Notified());
  EXPECT_EQ("", box.Output());

  // Writing again leaves the same state.
  const std::string before = box.Store().Dump();
  // Running the same association a second time must leave the store dump byte for byte the same.
  EXPECT_EQ(0, box.Run({"onFileRelation", "###.zip", kApp, "0"}));
  EXPECT_EQ(before, box.Store().Dump());
  EXPECT_FALSE(box.Notified());
}

// Each case runs in a fresh sandbox and checks the exit code, the notification, silent output, and
// which of five extensions name TWZip afterwards. For example, ".tgz,.7z" exits 255 yet still
// leaves .7z associated, so one bad piece fails the run without undoing the pieces that were
// written.
TEST(FilebindProgramTest, ExitCodesWritesAndNotifications) {
  struct Case {
    std::vector<std::string> args;
    int exit;
    bool notified;
    std::vector<std::wstring> associated;  // extensions that name TWZip afterwards
  };
  const std::vector<Case> cases = {
      {{"onFileRelation", "###.zip,.rar,", kApp, "1"}, 255, true, {L".zip", L".rar"}},  // empty last piece
      {{"onFileRelation", "###zip", kApp, "1"}, 255, true, {}},
      {{"onFileRelation", ".zip", kApp, "1"}, 255, false, {}},  // no "###": no list
      // A program path that is not absolute is refused before anything is written.
      {{"onFileRelation", "*", "", "1"}, 255, false, {}},
      {{"onFileRelation", "###.zip", "TWZip", "1"}, 255, false, {}},
      {{"onFileRelation", "###.zip", "bin/TWZip", "1"}, 255, false, {}},
      {{"onPartFileRelation", "###.gz", "", "strong", "TWZip", "1"}, 255, false, {}},
      {{"onFileRelation", "###.zip", "/opt/a\"b/TWZip", "1"}, 255, true, {}},  // a quote would break the command
      {{"onFileRelation", "###.zip", "/" + std::string(240, 'p') + "/TWZip", "1"}, 255, true, {}},
      {{"onFileRelation", "###.tgz,.7z", kApp, "1"}, 255, true, {L".7z"}},
      {{"onFileRelation", "###.zip", "/opt/\xff/TWZip", "1"}, 255, false, {}},  // not valid text
      {{"onFileRelation", "*", kApp}, 255, true, {}},  // too few elements
      {{"onfilerelation", "*", kApp, "1"}, 255, false, {}},
      {{"onPartFileRelation", "###.gz,.xz,", "", "strong", kApp, "1"}, 0, true, {L".gz", L".xz"}},
      {{"onPartFileRelation", "*", "", "strong", kApp, "0"}, 0, true, {}},  // "*" is no list here
      {{"onPartFileRelation", "###.gz,.bogus,", "", "strong", kApp, "1"}, 255, true, {L".gz"}},
      // A verb without all its elements changes nothing.
      {{"onPartFileRelation", "###.gz", "", "strong"}, 255, true, {}},
      {{"onPartFileRelation", "###.gz", "", "strong", kApp}, 255, true, {}},
      {{"onRemoveRelation", "*", "weak", kApp}, 255, true, {}},
  };
  for (const Case& c : cases) {
    FilebindSandbox box;
    const std::string what = c.args[0] + " " + c.args[1];
    EXPECT_EQ(c.exit, box.Run(c.args)) << what;
    EXPECT_EQ(c.notified, box.Notified()) << what;
    EXPECT_EQ("", box.Output()) << what;
    // An extension counts as associated when its default value is "TWZip" plus the extension, e.g.
    // "TWZip.zip" for .zip.
    for (const std::wstring ext : {L".zip", L".rar", L".7z", L".gz", L".xz"}) {
      const bool expected = std::find(c.associated.begin(), c.associated.end(), ext) != c.associated.end();
      EXPECT_EQ(expected, box.Default(ext) == L"TWZip" + ext) << what;
    }
  }
}

// "*" takes every row of the table, from .zip to .crx, including .cramfs, .squashfs, .001 and
// .z01.
TEST(FilebindProgramTest, AllTypesWithoutNotification) {
  FilebindSandbox box;
  EXPECT_EQ(0, box.Run({"onFileRelation", "*", kApp, "0"}));
  EXPECT_FALSE(box.Notified());
  for (const wchar_t* ext : {L".zip", L".cramfs", L".squashfs", L".001", L".z01", L".crx"}) {
    EXPECT_EQ(std::wstring(L"TWZip") + ext, box.Default(ext));
  }
  // The DefaultIcon value is the quoted program path followed by a comma and the row's icon index:
  // 1 for 7z and 4 for iso.
  EXPECT_EQ(L"\"/opt/Tollwick App/TWZip\",1", box.Default(L"TWZip.7z\\DefaultIcon"));
  EXPECT_EQ(L"\"/opt/Tollwick App/TWZip\",4", box.Default(L"TWZip.iso\\DefaultIcon"));
  // ".vhd" is VHDL source text too; only its disk-image type is taken.
  const std::string types = FilebindSandbox::KeyFileList(box.DesktopEntry(), "Desktop Entry", "MimeType");
  EXPECT_NE(std::string::npos, types.find("application/x-vhd-disk;"));
  EXPECT_EQ(std::string::npos, types.find("text/"));
}

// .zip and .rar associated; .rar's extension then taken by another program,
// the user's own choices recorded for .zip, and another program first for rar.
void PrepareRemoval(FilebindSandbox& box) {
  // A store copy is edited and then saved back to the sandbox's mimeapps.list through GLib; the
  // tests after this depend on both the registry edits and the key-file edits being in place.
  ASSERT_EQ(0, box.Run({"onFileRelation", "###.zip,.rar", kApp, "1"}));
  tw::Registry store = box.Store();
  tw::RegistryKey key;
  ASSERT_EQ(tw::kRegSuccess, store.CreateKey(tw::Registry::Root(RegRoot::ClassesRoot), L".zip", tw::kKeyAllAccess, &key));
  ASSERT_EQ(tw::kRegSuccess, store.SetStringValue(key, L"", L"TWZIP.ZIP"));  // case does not matter
  ASSERT_EQ(tw::kRegSuccess, store.CreateKey(tw::Registry::Root(RegRoot::ClassesRoot), L".rar", tw::kKeyAllAccess, &key));
  ASSERT_EQ(tw::kRegSuccess, store.SetStringValue(key, L"", L"Other.rar"));
  // A UserChoice ProgId of "Chosen" is recorded for both .zip and .rar under FileExts.
  for (const wchar_t* ext : {L".zip", L".rar"}) {
    const std::wstring path =
        std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\") + ext + L"\\UserChoice";
    ASSERT_EQ(tw::kRegSuccess, store.CreateKey(tw::Registry::Root(RegRoot::CurrentUser), path, tw::kKeyAllAccess, &key));
    ASSERT_EQ(tw::kRegSuccess, store.SetStringValue(key, L"ProgId", L"Chosen"));
  }
  // Comments are kept when the file is saved again, and the .rar list puts other.desktop ahead of
  // TWZip.desktop.
  GKeyFile* kf = g_key_file_new();
  ASSERT_TRUE(g_key_file_load_from_file(kf, box.MimeApps().c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr));
  const gchar* rar[] = {"other.desktop", "TWZip.desktop"};
  g_key_file_set_string_list(kf, "Default Applications", "application/vnd.rar", rar, 2);
  g_key_file_set_string(kf, "Default Applications", "text/plain", "editor.desktop;");
  ASSERT_TRUE(g_key_file_save_to_file(kf, box.MimeApps().c_str(), nullptr));
  g_key_file_free(kf);
}

// Weak removal clears .zip, which still names TWZIP.ZIP, together with its UserChoice. It keeps
// .rar, which names Other.rar, along with that choice and every ProgID tree. In mimeapps.list only
// the zip default goes: the added association, the rar list and the desktop entry's types all
// stay.
TEST(FilebindProgramTest, WeakRemovalOnlyTakesWhatIsStillOurs) {
  FilebindSandbox box;
  PrepareRemoval(box);
  EXPECT_EQ(0, box.Run({"onRemoveRelation", "*", "weak", kApp, "1"}));
  EXPECT_TRUE(box.Notified());
  const std::wstring exts = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
  EXPECT_EQ(L"<none>", box.Default(L".zip"));
  EXPECT_FALSE(box.KeyExists(RegRoot::CurrentUser, exts + L".zip\\UserChoice"));
  EXPECT_EQ(L"Open", box.Default(L"TWZip.zip\\Shell"));  // the ProgID stays
  EXPECT_EQ(L"Other.rar", box.Default(L".rar"));
  EXPECT_TRUE(box.KeyExists(RegRoot::CurrentUser, exts + L".rar\\UserChoice"));

  const auto list = [&](const char* group, const char* type) {
    return FilebindSandbox::KeyFileList(box.MimeApps(), group, type);
  };
  EXPECT_EQ("<none>", list("Default Applications", "application/zip"));
  EXPECT_EQ("TWZip.desktop;", list("Added Associations", "application/zip"));
  EXPECT_EQ("other.desktop;TWZip.desktop;", list("Default Applications", "application/vnd.rar"));
  EXPECT_EQ("editor.desktop;", list("Default Applications", "text/plain"));
  EXPECT_EQ("application/zip;application/vnd.rar;",
            FilebindSandbox::KeyFileList(box.DesktopEntry(), "Desktop Entry", "MimeType"));

  // A later write restores the association completely.
  EXPECT_EQ(0, box.Run({"onFileRelation", "###.zip", kApp, "1"}));
  EXPECT_EQ(L"TWZip.zip", box.Default(L".zip"));
  EXPECT_EQ("TWZip.desktop;", list("Default Applications", "application/zip"));
}

// Ticking a compressor's type also takes the tars it compresses, over the
// user's own default, which unticking gives back.
TEST(FilebindProgramTest, CompressorsTakeTheirCompressedTarsAndGiveThemBack) {
  struct Case {
    const char* extension;
    const char* type;
    const char* tarType;
  };
  const Case cases[] = {{".gz", "application/gzip", "application/x-compressed-tar"},
                        {".bz2", "application/x-bzip", "application/x-bzip-compressed-tar"},
                        {".xz", "application/x-xz", "application/x-xz-compressed-tar"},
                        {".z", "application/x-compress", "application/x-tarz"}};
  for (const Case& c : cases) {
    FilebindSandbox box;
    // The user's own default for the tar type is mine.desktop; ticking must put TWZip first in
    // front of it, and unticking must give it back.
    std::ofstream(box.MimeApps()) << "[Default Applications]\n" << c.tarType << "=mine.desktop;\n";
    const auto list = [&](const char* type) {
      return FilebindSandbox::KeyFileList(box.MimeApps(), "Default Applications", type);
    };
    const std::string ticked = std::string("###") + c.extension;
    // The elements are the ticked list, the unticked list, the mode, the program and the flag.
    ASSERT_EQ(0, box.Run({"onPartFileRelation", ticked, "", "strong", kApp, "1"})) << c.extension;
    EXPECT_EQ("TWZip.desktop;", list(c.type)) << c.extension;
    EXPECT_EQ("TWZip.desktop;mine.desktop;", list(c.tarType)) << c.extension;
    EXPECT_NE(std::string::npos,
              FilebindSandbox::KeyFileList(box.DesktopEntry(), "Desktop Entry", "MimeType").find(c.tarType));

    // Swapping the two lists unticks the extension: the compressor's default goes, and the tar
    // list returns to mine.desktop alone.
    ASSERT_EQ(0, box.Run({"onPartFileRelation", "", ticked, "strong", kApp, "1"})) << c.extension;
    EXPECT_EQ("<none>", list(c.type)) << c.extension;
    EXPECT_EQ("mine.desktop;", list(c.tarType)) << c.extension;
  }
}

// Strong removal clears every extension default, .rar included, and deletes both ProgID trees. The
// extension keys and the FileExts key stay, but UserChoice goes. TWZip is taken out of every
// mimeapps list, and the desktop entry file is deleted.
TEST(FilebindProgramTest, StrongRemovalTakesEverythingOfOurs) {
  FilebindSandbox box;
  PrepareRemoval(box);
  EXPECT_EQ(0, box.Run({"onRemoveRelation", "*", "strong", kApp, "1"}));
  const std::wstring exts = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
  EXPECT_EQ(L"<none>", box.Default(L".zip"));
  EXPECT_EQ(L"<none>", box.Default(L".rar"));  // whatever it named
  EXPECT_TRUE(box.KeyExists(RegRoot::ClassesRoot, L".rar"));  // the extension key itself stays
  EXPECT_FALSE(box.KeyExists(RegRoot::ClassesRoot, L"TWZip.zip"));
  EXPECT_FALSE(box.KeyExists(RegRoot::ClassesRoot, L"TWZip.rar"));
  EXPECT_TRUE(box.KeyExists(RegRoot::CurrentUser, exts + L".zip"));
  EXPECT_FALSE(box.KeyExists(RegRoot::CurrentUser, exts + L".zip\\UserChoice"));

  const auto list = [&](const char* group, const char* type) {
    return FilebindSandbox::KeyFileList(box.MimeApps(), group, type);
  };
  EXPECT_EQ("<none>", list("Default Applications", "application/zip"));
  EXPECT_EQ("<none>", list("Added Associations", "application/zip"));
  EXPECT_EQ("other.desktop;", list("Default Applications", "application/vnd.rar"));
  EXPECT_EQ("editor.desktop;", list("Default Applications", "text/plain"));
  EXPECT_FALSE(std::filesystem::exists(box.DesktopEntry()));

  // A second strong removal finds nothing and fails nowhere.
  EXPECT_EQ(0, box.Run({"onRemoveRelation", "*", "strong", kApp, "1"}));
  EXPECT_EQ("", box.Output());
}

// Taking every association back leaves no empty trace: groups and files the
// associations filled and the removal emptied go; what was there before stays.
TEST(FilebindProgramTest, RemovalLeavesNoEmptyTraces) {
  // An empty before means no mimeapps.list exists before the association; an empty after means the
  // file must be gone once the removal is done.
  struct Case {
    std::string before;  // mimeapps.list before the association; empty: none
    std::string after;   // after the removal; empty: gone
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"# mine\n", "# mine\n"},
      {"[Default Applications]\ntext/plain=editor.desktop;\n", "[Default Applications]\ntext/plain=editor.desktop;\n"},
      {"[Added Associations]\ntext/plain=editor.desktop;\n", "[Added Associations]\ntext/plain=editor.desktop;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    FilebindSandbox box;
    // Without another program's entry the refreshed MIME cache ends up empty, so it is removed;
    // the last block below keeps that entry and so keeps the cache.
    std::filesystem::remove(box.OtherEntry());
    if (!c.before.empty()) twtest::WriteFile(box.MimeApps(), c.before);
    ASSERT_EQ(0, box.Run({"onFileRelation", "###.zip,.7z", kApp, "1"}));
    ASSERT_TRUE(box.Notified());
    ASSERT_EQ(0, box.Run({"onRemoveRelation", "*", "strong", kApp, "1"}));
    EXPECT_FALSE(std::filesystem::exists(box.MimeCache()));  // refreshed, and empty now
    EXPECT_FALSE(std::filesystem::exists(box.DesktopEntry()));
    if (c.after.empty()) {
      EXPECT_FALSE(std::filesystem::exists(box.MimeApps()));
    } else {
      // As the key-file writer spaces it: a blank line may end it.
      std::string text = twtest::ReadFile(box.MimeApps());
      while (text.ends_with("\n\n")) text.pop_back();
      // The trailing blank lines trimmed above can come from the key-file writer, so the text is
      // compared without them.
      EXPECT_EQ(c.after, text);
    }
  }
  // Another program's entry keeps the refreshed cache.
  FilebindSandbox box;
  ASSERT_EQ(0, box.Run({"onFileRelation", "###.zip", kApp, "1"}));
  ASSERT_EQ(0, box.Run({"onRemoveRelation", "*", "strong", kApp, "1"}));
  // The cache is rebuilt after the removal and still carries the other entry's text/plain line.
  EXPECT_NE(std::string::npos, twtest::ReadFile(box.MimeCache()).find("text/plain=viewer.desktop;"));
}

// A mode of "Strong" exits 0 and notifies, yet changes nothing. A list without "###" exits 255
// without a notification. Leaving out the flag element also exits 255, and the store stays
// unchanged in every case.
TEST(FilebindProgramTest, RemovalModesAreExactWords) {
  FilebindSandbox box;
  ASSERT_EQ(0, box.Run({"onFileRelation", "###.zip", kApp, "1"}));
  const std::string before = box.Store().Dump();
  EXPECT_EQ(0, box.Run({"onRemoveRelation", "*", "Strong", kApp, "1"}));
  EXPECT_TRUE(box.Notified());
  EXPECT_EQ(before, box.Store().Dump());
  EXPECT_EQ(255, box.Run({"onRemoveRelation", ".zip", "strong", kApp, "1"}));
  EXPECT_FALSE(box.Notified());
  EXPECT_EQ(before, box.Store().Dump());
  EXPECT_EQ(255, box.Run({"onRemoveRelation", "*", "strong", kApp}));  // the flag element is missing
  EXPECT_EQ(before, box.Store().Dump());
}

// onPartFileRelation takes the list to add, then the list to remove; .zip, which is in neither
// list, keeps its association.
TEST(FilebindProgramTest, PartialRelationAssociatesAndRemoves) {
  FilebindSandbox box;
  ASSERT_EQ(0, box.Run({"onFileRelation", "###.zip,.rar", kApp, "0"}));
  EXPECT_EQ(0, box.Run({"onPartFileRelation", "###.7z,", "###.rar,", "strong", kApp, "1"}));
  EXPECT_TRUE(box.Notified());
  EXPECT_EQ(L"TWZip.zip", box.Default(L".zip"));
  EXPECT_EQ(L"TWZip.7z", box.Default(L".7z"));
  EXPECT_EQ(L"<none>", box.Default(L".rar"));
  EXPECT_FALSE(box.KeyExists(RegRoot::ClassesRoot, L"TWZip.rar"));
  EXPECT_EQ("application/zip;application/x-7z-compressed;",
            FilebindSandbox::KeyFileList(box.DesktopEntry(), "Desktop Entry", "MimeType"));
}

TEST(FilebindProgramTest, ACorruptStoreIsLeftAloneAndReported) {
  FilebindSandbox box;
  std::filesystem::create_directories(box.Root() / "config/TWZip");
  const std::string corrupt = "not a store\n";
  std::ofstream(box.Root() / "config/TWZip/registry") << corrupt;
  // The store does not begin with the expected header, so the run fails with 255 and must not
  // rewrite the file.
  EXPECT_EQ(255, box.Run({"onFileRelation", "*", kApp, "1"}));
  EXPECT_EQ(corrupt, twtest::ReadFile(box.Root() / "config/TWZip/registry"));
}

TEST(FilebindProgramTest, OtherContentOfMimeappsListSurvives) {
  FilebindSandbox box;
  std::ofstream(box.MimeApps()) << "# my settings\n[Default Applications]\nimage/png=viewer.desktop;\n"
                                   "application/zip=other.desktop;\n\n[Removed Associations]\ntext/html=x.desktop;\n";
  ASSERT_EQ(0, box.Run({"onFileRelation", "###.zip", kApp, "1"}));
  const std::string text = twtest::ReadFile(box.MimeApps());
  EXPECT_NE(std::string::npos, text.find("# my settings"));
  EXPECT_NE(std::string::npos, text.find("image/png=viewer.desktop;"));
  EXPECT_NE(std::string::npos, text.find("[Removed Associations]\ntext/html=x.desktop;"));
  // The user's comment, the other types and the Removed Associations group all survive, and TWZip
  // is put ahead of other.desktop.
  EXPECT_EQ("TWZip.desktop;other.desktop;",
            FilebindSandbox::KeyFileList(box.MimeApps(), "Default Applications", "application/zip"));
}

// ".iso" makes TWZip the default for disc images only, not for the game
// images that share the glob; it is still offered for them.
TEST(FilebindProgramTest, DefaultOnlyForTheTypeTheDesktopGivesTheExtension) {
  FilebindSandbox box;
  EXPECT_EQ(0, box.Run({"onFileRelation", "###.iso", kApp, "0"}));
  const auto list = [&](const char* group, const char* type) {
    return FilebindSandbox::KeyFileList(box.MimeApps(), group, type);
  };
  // The disc-image type gets TWZip as its default, while the game-image types that share the glob
  // only get an added association.
  EXPECT_EQ("TWZip.desktop;", list("Default Applications", "application/x-cd-image"));
  EXPECT_EQ("<none>", list("Default Applications", "application/x-wii-rom"));
  EXPECT_EQ("<none>", list("Default Applications", "application/x-sega-cd-rom"));
  EXPECT_EQ("TWZip.desktop;", list("Added Associations", "application/x-wii-rom"));
}

// The whole table is one transaction: the store file is replaced once.
TEST(FilebindProgramTest, OneCommandReplacesTheStoreOnce) {
  FilebindSandbox box;
  const std::filesystem::path folder = box.Root() / "config/TWZip";
  std::filesystem::create_directories(folder);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // IN_MOVED_TO fires when a file is renamed into the folder, so each replacement of "registry" by
  // rename counts once.
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO), 0);
  EXPECT_EQ(0, box.Run({"onFileRelation", "*", kApp, "0"}));
  int replaced = 0;
  alignas(inotify_event) char buffer[1 << 16];
  // The descriptor is nonblocking, so read returns -1 once the queue is drained, which ends the
  // loop. Each event is a header followed by len bytes of name, and p steps over both.
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->len > 0 && std::string(event->name) == "registry") ++replaced;
      p += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  // All 41 rows are written, yet the store is replaced exactly once.
  EXPECT_EQ(1, replaced);
  EXPECT_EQ(L"TWZip.crx", box.Default(L".crx"));
  EXPECT_EQ(L"TWZip.zip", box.Default(L".zip"));
}

TEST(FilebindProgramTest, AStoreThatIsALinkIsRefusedWithAClearError) {
  FilebindSandbox box;
  std::filesystem::create_directories(box.Root() / "config/TWZip");
  std::ofstream(box.Root() / "elsewhere") << "TWZip registry 1\n";
  std::filesystem::create_symlink(box.Root() / "elsewhere", box.Root() / "config/TWZip/registry");
  // The run fails with 255 and reports the link. The file the link points to, and the link itself,
  // are left as they were.
  EXPECT_EQ(255, box.Run({"onFileRelation", "###.zip", kApp, "0"}));
  EXPECT_NE(std::string::npos, box.Output().find("symbolic link"));
  EXPECT_EQ("TWZip registry 1\n", twtest::ReadFile(box.Root() / "elsewhere"));
  EXPECT_TRUE(std::filesystem::is_symlink(box.Root() / "config/TWZip/registry"));
}

}  // namespace
