/*
 * Supplies the shared harness for shell extension tests. ExtensionFolder builds a private install
 * under a temporary root, registers the extension there and records what a fake main program was
 * started with. FakeNotifications serves notifications on a private session bus and records their
 * bodies. GObject file-info objects wrap a GFile, and check functions drive any IMenuHost through
 * menus and activations. A check usually calls Reset, makes a fresh files folder, builds a Files
 * list, then asks the host for a menu or activates an entry. It then waits on WaitForRun or
 * WaitForBody for what the fake program wrote or the bus received. The environment variables these
 * classes set apply to the whole process.
 */
#include "tests/shellext/ExtensionHarness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TestFiles.h"
#include "tests/support/TestPaths.h"

namespace shelltest {

namespace {

// The Notify method with its usual argument list. The fifth argument, index 4, is the body that
// OnCall reads.
constexpr char kNotificationsXml[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method></interface></node>";

// Records its arguments and a copy of the list it was given, beside itself.
constexpr char kFakeProgram[] =
    "#!/bin/sh\n"
    "here=\"$(dirname \"$0\")\"\n"
    "printf '%s\\n' \"$@\" > \"$here/args.tmp\"\n"
    "cp \"$XDG_DATA_HOME/TWZip/temp/$2\" \"$here/list\"\n"
    "mv \"$here/args.tmp\" \"$here/args\"\n";

// The same titles as in the model test, here as the UTF-8 labels the host reports.
const std::vector<std::string> kSingleArchive = {"Extract files", "Extract to the current folder",
                                                 "Add to TollwickZip", "Preview the archive"};
const std::vector<std::string> kManyArchives = {"Extract files", "Extract to the current folder",
                                                "Add to TollwickZip", "Extract each archive to separate folder"};

// One selected item. folder marks it to be created as a directory instead of a file.
struct Item {
  std::string name;
  bool folder = false;
};

struct SelectionCase {
  const char* what;
  std::vector<Item> items;
  std::vector<std::string> titles;  // empty: no menu at all
  const char* uri = nullptr;        // a virtual item instead of the items
};

// The cases follow the model test's rules but go through a real host, so folders and files are
// created on disk before the menu is requested.
const std::vector<SelectionCase>& SelectionCases() {
  static const std::vector<SelectionCase> cases = {
      {"Word file", {{"Report.DOCX"}}, {"Compress to ZIP file", "Compress Word file size"}},
      {"GIF before image", {{"a.gif"}}, {"Compress to ZIP file", "Compress GIF file size"}},
      {"video before audio", {{"clip.3gpp"}}, {"Compress to ZIP file", "Compress video file size"}},
      {"unknown extension", {{"notes.txt"}}, {"Compress to ZIP file"}},
      {"no extension", {{"README"}}, {"Compress to ZIP file"}},
      {"archive", {{"x.ZIP"}}, kSingleArchive},
      {"folder named like an archive", {{"backup.zip", true}}, kSingleArchive},
      {"plain folder", {{"Photos", true}}, {"Compress to ZIP file"}},
      {"three images", {{"a.jpg"}, {"b.png"}, {"c.webp"}}, {"Compress to ZIP file", "Compress image file size"}},
      {"image and GIF", {{"a.jpg"}, {"b.gif"}}, {"Compress to ZIP file"}},
      {"two archives", {{"a.rar"}, {"b.7z"}}, kManyArchives},
      {"archive and folder", {{"a.zip"}, {"d", true}}, {"Compress to ZIP file"}},
      {"archive and Word file", {{"a.zip"}, {"b.docx"}}, {"Compress to ZIP file"}},
      {"empty selection", {}, {}},
      {"only an item without a local path", {}, {}, "trash:///x.zip"},
  };
  return cases;
}

std::vector<std::string> Labels(const std::vector<MenuLine>& lines) {
  std::vector<std::string> labels;
  for (const MenuLine& line : lines) labels.push_back(line.label);
  return labels;
}

// Creates or truncates a file that holds the single byte x, which CheckUnwritableDataFolder later
// reads back.
void Touch(const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; }

// Instance layout of the type made by LocationInfoType. The parent must come first, and location
// holds one reference, which is dropped in finalize.
struct LocationInfo {
  GObject parent;
  GFile* location;
};
struct LocationInfoClass {
  GObjectClass parent;
};

// Releases the file, then chains to the finalize of GObject, the parent class.
void FinalizeLocationInfo(GObject* object) {
  g_object_unref(reinterpret_cast<LocationInfo*>(object)->location);
  G_OBJECT_CLASS(g_type_class_peek(G_TYPE_OBJECT))->finalize(object);
}

void InitLocationInfoClass(gpointer klass, gpointer) { G_OBJECT_CLASS(klass)->finalize = FinalizeLocationInfo; }

}  // namespace

// Registers a GObject subclass under name and attaches the file-info interface with the caller's
// init. The class init installs FinalizeLocationInfo.
GType LocationInfoType(const char* name, GType fileInfoInterface, GInterfaceInitFunc init) {
  static const GTypeInfo info = {sizeof(LocationInfoClass), nullptr, nullptr, InitLocationInfoClass, nullptr, nullptr,
                                 sizeof(LocationInfo), 0, nullptr, nullptr};
  const GType type = g_type_register_static(G_TYPE_OBJECT, name, &info, static_cast<GTypeFlags>(0));
  const GInterfaceInfo iface = {init, nullptr, nullptr};
  g_type_add_interface_static(type, fileInfoInterface, &iface);
  return type;
}

// Returns a new reference that the caller must release. InfoUri and InfoName return newly
// allocated strings from GIO.
GFile* InfoLocation(gpointer info) { return G_FILE(g_object_ref(static_cast<LocationInfo*>(info)->location)); }
char* InfoUri(gpointer info) { return g_file_get_uri(static_cast<LocationInfo*>(info)->location); }
char* InfoName(gpointer info) { return g_file_get_basename(static_cast<LocationInfo*>(info)->location); }

// Makes one object per file in selection order, each holding its own reference. The caller owns
// both the list and the objects.
GList* NewLocationInfos(GType type, const std::vector<GFile*>& files) {
  GList* list = nullptr;
  for (GFile* file : files) {
    auto* info = static_cast<LocationInfo*>(g_object_new(type, nullptr));
    info->location = G_FILE(g_object_ref(file));
    list = g_list_append(list, info);
  }
  return list;
}

// Starts a private dbus-daemon and points DBUS_SESSION_BUS_ADDRESS at it, so later session-bus
// connections in this process reach it. It then claims org.freedesktop.Notifications on that bus.
FakeNotifications::FakeNotifications() {
  gchar* out = nullptr;
  GError* error = nullptr;
  gint status = 0;
  const gchar* argv[] = {"/usr/bin/dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1",
                         nullptr};
  // With these flags the daemon writes its address, then its pid, one per line, to the captured
  // stdout.
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, nullptr,
                    &status, &error)) {
    ADD_FAILURE() << "dbus-daemon: " << (error ? error->message : "");
    if (error) g_error_free(error);
    return;
  }
  std::istringstream lines(out ? out : "");
  g_free(out);
  std::string address;
  std::string pid;
  std::getline(lines, address);
  std::getline(lines, pid);
  // Missing output leaves daemon_ and bus_ unset and does not fail the test.
  if (address.empty() || pid.empty()) return;
  daemon_ = std::atoi(pid.c_str());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  // The message-bus flag makes the connection register with the daemon, which it must do before it
  // can request a name.
  const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  bus_ = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
  if (!bus_) {
    ADD_FAILURE() << "bus: " << (error ? error->message : "");
    if (error) g_error_free(error);
    return;
  }
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kNotificationsXml, nullptr);
  // this is passed as the user data so OnCall can find the instance.
  static const GDBusInterfaceVTable vtable = {OnCall, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus_, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this,
                                    nullptr, nullptr);
  g_dbus_node_info_unref(info);
  GVariant* reply = g_dbus_connection_call_sync(
      bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
      5000, nullptr, nullptr);
  if (reply) {
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    // A reply code of 1 means this connection became the primary owner of the name. Any other code
    // leaves owned_ false.
    owned_ = result == 1;
    g_variant_unref(reply);
  }
}

FakeNotifications::~FakeNotifications() {
  if (bus_) {
    g_dbus_connection_close_sync(bus_, nullptr, nullptr);
    g_object_unref(bus_);
  }
  // Without this signal the forked daemon would keep running after the test.
  if (daemon_ > 0) ::kill(daemon_, SIGTERM);
}

void FakeNotifications::OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                               GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
  auto* fake = static_cast<FakeNotifications*>(self);
  if (!fake->answering_) {
    // What the bus itself answers when no service has the name.
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.ServiceUnknown",
                                               "The name is not activatable");
    return;
  }
  if (g_strcmp0(method, "Notify") == 0) {
    const gchar* body = nullptr;
    // &s borrows the string from params, and it is copied into bodies_ before params goes away.
    g_variant_get_child(params, 4, "&s", &body);
    fake->bodies_.emplace_back(body ? body : "");
  }
  g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
}

// Runs the default main context by hand so the bus callbacks run on this thread. It polls every 2
// ms until a body arrives or timeoutMs passes, and returns bodies oldest first.
std::optional<std::string> FakeNotifications::WaitForBody(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (bodies_.empty()) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  std::string body = bodies_.front();
  bodies_.erase(bodies_.begin());
  return body;
}

// Builds root/app with a copy of the library, the icon, an executable fake TWZip and the register
// tool. It then points HOME and the XDG folders into the root before registering for the user, so
// registration and list files stay inside the root.
ExtensionFolder::ExtensionFolder(const std::string& libraryName) : libraryName_(libraryName) {
  std::string pattern = (fs::temp_directory_path() / "tw-shellext-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    ADD_FAILURE() << "no temporary folder";
    return;
  }
  root_ = pattern;
  const fs::path bin = fs::path(twtest::BinaryDir()) / "bin";
  fs::create_directories(root_ / "app/icons");
  fs::copy_file(bin / libraryName, Library());
  fs::copy_file(bin / "icons/201.png", IconFile());
  std::ofstream(root_ / "app/TWZip") << kFakeProgram;
  fs::permissions(root_ / "app/TWZip", fs::perms::owner_all);
  fs::copy_file(bin / "twzip-shellext-register", root_ / "app/twzip-shellext-register");
  ::setenv("HOME", root_.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  // Runs after the environment is set, so the --user registration lands under this root.
  if (!Register({"--user"})) ADD_FAILURE() << "the library could not be registered";
}

// Runs the register tool from programFolder, or from root/app when programFolder is empty, with
// flags as its arguments. Returns true only if the tool started and exited with status zero.
bool ExtensionFolder::Register(const std::vector<std::string>& flags, const fs::path& programFolder) {
  std::string program = ((programFolder.empty() ? root_ / "app" : programFolder) / "twzip-shellext-register").string();
  std::vector<char*> argv = {program.data()};
  // A copy, so that argv can point at writable strings that live until the spawn returns.
  std::vector<std::string> args = flags;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gint status = 0;
  return g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, &status,
                      nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

ExtensionFolder::~ExtensionFolder() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

fs::path ExtensionFolder::NewFilesFolder() {
  // Named files1, files2 and so on, so each call yields a fresh, empty folder.
  const fs::path folder = root_ / ("files" + std::to_string(++folders_));
  fs::create_directories(folder);
  return folder;
}

// Clears what the previous run left, so WaitForRun and RecordedList see only the next start.
void ExtensionFolder::Reset() {
  std::error_code ec;
  fs::remove(root_ / "app/args", ec);
  fs::remove(root_ / "app/list", ec);
  fs::remove_all(ListFolder(), ec);
}

std::vector<std::string> ExtensionFolder::WaitForRun(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The fake program renames args.tmp to args only after writing it, so once args exists its
  // content is complete.
  while (!fs::exists(root_ / "app/args")) {
    // On timeout, the empty result makes the callers' size checks fail.
    if (std::chrono::steady_clock::now() > deadline) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(root_ / "app/args");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ExtensionFolder::RecordedList() const { return twtest::ReadFile((root_ / "app/list").string()); }

std::size_t ExtensionFolder::ListFileCount() const {
  std::size_t count = 0;
  std::error_code ec;
  // A missing list folder sets ec and gives a count of 0.
  for (fs::directory_iterator it(ListFolder(), ec), end; !ec && it != end; it.increment(ec)) ++count;
  return count;
}

void* LibrarySymbol(GModule* library, const char* name) {
  gpointer symbol = nullptr;
  // A null library or a missing symbol records a failure and returns null.
  EXPECT_TRUE(library && g_module_symbol(library, name, &symbol)) << name;
  return symbol;
}

// Builds the list the extension is expected to write: each path as UTF-16 little-endian bytes,
// base64 encoded, followed by CRLF. For example, "a" becomes the unit 0x0061, the bytes 61 00 and
// the line YQA=.
std::string ExpectedList(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) {
    glong units = 0;
    gunichar2* utf16 = g_utf8_to_utf16(path.c_str(), -1, nullptr, &units, nullptr);
    std::string bytes;
    // Characters outside the basic plane arrive as two surrogate units. If the path is not valid
    // UTF-8, utf16 is null and that line is empty.
    for (glong i = 0; utf16 && i < units; ++i) {
      bytes += static_cast<char>(utf16[i] & 0xFF);
      bytes += static_cast<char>(utf16[i] >> 8);
    }
    g_free(utf16);
    gchar* base64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    list += base64;
    list += "\r\n";
    g_free(base64);
  }
  return list;
}

// Files holds one reference for each GFile it made.
Files::~Files() {
  for (GFile* file : files_) g_object_unref(file);
}

void Files::AddPath(const std::string& path) { files_.push_back(g_file_new_for_path(path.c_str())); }

void Files::AddUri(const std::string& uri) { files_.push_back(g_file_new_for_uri(uri.c_str())); }

void CheckMenuForEverySelectionKind(IMenuHost& host, ExtensionFolder& folder, bool flat) {
  // Each case gets a new files folder, so names from earlier cases never share its directory.
  for (const SelectionCase& c : SelectionCases()) {
    SCOPED_TRACE(c.what);
    const fs::path dir = folder.NewFilesFolder();
    Files files;
    for (const Item& item : c.items) {
      if (item.folder) {
        fs::create_directories(dir / item.name);
      } else {
        Touch(dir / item.name);
      }
      files.AddPath((dir / item.name).string());
    }
    // The trash URI has no local path, and on its own it must give no menu.
    if (c.uri) files.AddUri(c.uri);
    const auto menu = host.FileMenu(files.Get());
    if (c.titles.empty()) {
      EXPECT_FALSE(menu.has_value());
      continue;
    }
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(c.titles, Labels(menu->entries));
    for (const MenuLine& entry : menu->entries) {
      // Every entry carries the path of the installed icon file and is enabled.
      EXPECT_EQ(folder.IconFile().string(), entry.icon) << entry.label;
      EXPECT_TRUE(entry.sensitive) << entry.label;
    }
    // In flat form the entries stand alone. Otherwise they sit under a TollwickZip root item.
    if (flat) {
      EXPECT_FALSE(menu->root.has_value());
    } else {
      ASSERT_TRUE(menu->root.has_value());
      EXPECT_EQ("TollwickZip", menu->root->label);
      EXPECT_EQ(folder.IconFile().string(), menu->root->icon);
      EXPECT_TRUE(menu->root->sensitive);
    }
  }
}

void CheckActivationHandsTheSelectionOver(IMenuHost& host, ExtensionFolder& folder) {
  folder.Reset();
  const fs::path dir = folder.NewFilesFolder();
  // Newlines, quotes, shell syntax and non-ASCII characters, one of them outside the basic plane,
  // must all survive the list file byte for byte.
  const std::vector<std::string> paths = {(dir / "a\nb \"q\" 'x' $(false).zip").string(),
                                          (dir / "中 ☃ \xF0\x9F\x98\x80.rar").string()};
  Files files;
  for (const std::string& path : paths) {
    Touch(path);
    files.AddPath(path);
  }
  ASSERT_TRUE(host.Activate(files.Get(), "Extract to the current folder"));
  const auto args = folder.WaitForRun();
  // Only the verb and the list name reach the command line. The paths travel in the list, so a
  // newline in a name adds no argument.
  ASSERT_EQ(2u, args.size());
  EXPECT_EQ("extracthere", args[0]);
  // The list file name is 16 characters long and lies in the list folder.
  EXPECT_EQ(16u, args[1].size());
  EXPECT_TRUE(fs::exists(folder.ListFolder() / args[1]));
  EXPECT_EQ(ExpectedList(paths), folder.RecordedList());
}

void CheckNamesThatAreNotTextAreReported(IMenuHost& host, ExtensionFolder& folder, FakeNotifications& bus) {
  ASSERT_TRUE(bus.Ok());
  bus.Clear();
  folder.Reset();
  const fs::path dir = folder.NewFilesFolder();
  // 0xFF and 0xFE are not valid UTF-8, so this name cannot be turned into text.
  const std::string bad = (dir / "bad\xFF\xFE.zip").string();
  const std::string good = (dir / "good.7z").string();
  Touch(bad);
  Touch(good);
  {
    Files files;
    files.AddPath(bad);
    files.AddPath(good);
    // The menu is chosen from both names all the same.
    const auto menu = host.FileMenu(files.Get());
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(kManyArchives, Labels(menu->entries));
    ASSERT_TRUE(host.Activate(files.Get(), "Extract files"));
    const auto body = bus.WaitForBody();
    ASSERT_TRUE(body.has_value());
    EXPECT_NE(std::string::npos, body->find("not valid text")) << *body;
    // Each invalid byte is shown as U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_NE(std::string::npos, body->find("bad\xEF\xBF\xBD\xEF\xBF\xBD.zip")) << *body;
    const auto args = folder.WaitForRun();
    ASSERT_EQ(2u, args.size());
    EXPECT_EQ("extract", args[0]);
    // Only the good name is handed over. The bad one is left out of the list.
    EXPECT_EQ(ExpectedList({good}), folder.RecordedList());
  }
  folder.Reset();
  Files only;
  only.AddPath(bad);
  ASSERT_TRUE(host.Activate(only.Get(), "Preview the archive"));
  // A notification still comes when the bad name is the only one.
  ASSERT_TRUE(bus.WaitForBody().has_value());
  // Nothing could be handed over: no list, no start.
  EXPECT_EQ(0u, folder.ListFileCount());
}

void CheckThousandsOfFiles(IMenuHost& host, ExtensionFolder& folder) {
  folder.Reset();
  std::vector<std::string> paths;
  Files files;
  // 5000 paths under a folder that does not exist. The menu and the list depend on the names
  // alone.
  for (int i = 0; i < 5000; ++i) {
    paths.push_back("/nowhere/picture " + std::to_string(i) + ".jpg");
    files.AddPath(paths.back());
  }
  const auto menu = host.FileMenu(files.Get());
  ASSERT_TRUE(menu.has_value());
  EXPECT_EQ((std::vector<std::string>{"Compress to ZIP file", "Compress image file size"}), Labels(menu->entries));
  ASSERT_TRUE(host.Activate(files.Get(), "Compress image file size"));
  const auto args = folder.WaitForRun();
  ASSERT_EQ(2u, args.size());
  EXPECT_EQ("compressimage", args[0]);
  EXPECT_EQ(ExpectedList(paths), folder.RecordedList());
}

void CheckVanishedFilesAreStillHandedOver(IMenuHost& host, ExtensionFolder& folder) {
  folder.Reset();
  const fs::path dir = folder.NewFilesFolder();
  const std::vector<std::string> paths = {(dir / "a.pdf").string(), (dir / "b.pdf").string()};
  Files files;
  for (const std::string& path : paths) {
    Touch(path);
    files.AddPath(path);
  }
  // The main program reports what it cannot find; the pick still reaches it.
  ASSERT_TRUE(host.Activate(files.Get(), "Compress PDF file size", [&] { fs::remove(paths[1]); }));
  const auto args = folder.WaitForRun();
  ASSERT_EQ(2u, args.size());
  EXPECT_EQ("compresspdf", args[0]);
  // The list still holds both paths, including the one removed by the callback passed to Activate.
  EXPECT_EQ(ExpectedList(paths), folder.RecordedList());
}

void CheckMenusOnlyWhileRegistered(IMenuHost& host, ExtensionFolder& folder) {
  const fs::path dir = folder.NewFilesFolder();
  Touch(dir / "a.zip");
  Files files;
  files.AddPath((dir / "a.zip").string());
  struct Step {
    std::vector<std::string> flags;
    bool menu;
  };
  // Registered for the user, for nobody, for the machine, for nobody, and
  // for both: either store brings the menu, and only they do.
  const Step steps[] = {{{"--user", "--remove"}, false}, {{}, true}, {{"--remove"}, false},
                        {{"--user"}, true},           {{}, true}};
  EXPECT_TRUE(host.FileMenu(files.Get()).has_value()) << "registered at the start";
  // Starting from the user registration, removing the user entry gives no menu. Adding the machine
  // entry gives a menu, removing it gives none, adding the user entry again gives one, and adding
  // the machine entry as well still gives one.
  for (const Step& step : steps) {
    std::string what;
    for (const std::string& flag : step.flags) what += flag + " ";
    ASSERT_TRUE(folder.Register(step.flags)) << what;
    EXPECT_EQ(step.menu, host.FileMenu(files.Get()).has_value()) << "after " << what;
  }
  // A registration that names another library is not this one's.
  ASSERT_TRUE(folder.Register({"--remove"}));
  ASSERT_TRUE(folder.Register({"--user", "--remove"}));
  // The copy of the tool in elsewhere has no library beside it. Per the comment above, the user
  // registration it makes is not this library's, so it must bring no menu.
  const fs::path moved = folder.Root() / "elsewhere";
  fs::create_directories(moved);
  fs::copy_file(folder.Root() / "app/twzip-shellext-register", moved / "twzip-shellext-register");
  EXPECT_TRUE(folder.Register({"--user"}, moved));
  EXPECT_FALSE(host.FileMenu(files.Get()).has_value());
  // Restores the user registration for the checks that run after this one.
  ASSERT_TRUE(folder.Register({"--user"}));
}

void CheckUnwritableDataFolder(IMenuHost& host, ExtensionFolder& folder, FakeNotifications& bus) {
  ASSERT_TRUE(bus.Ok());
  bus.Clear();
  folder.Reset();
  const fs::path dir = folder.NewFilesFolder();
  Touch(dir / "a.txt");
  // A file where the data folder should be: no folder can be made there.
  const fs::path blocked = folder.Root() / "blocked";
  Touch(blocked);
  ::setenv("XDG_DATA_HOME", blocked.c_str(), 1);
  Files files;
  files.AddPath((dir / "a.txt").string());
  // The result is saved and XDG_DATA_HOME restored before any ASSERT, because an early return
  // would leave the blocked path in place for later checks.
  const bool activated = host.Activate(files.Get(), "Compress to ZIP file");
  ::setenv("XDG_DATA_HOME", (folder.Root() / "data").c_str(), 1);
  ASSERT_TRUE(activated);
  const auto body = bus.WaitForBody();
  ASSERT_TRUE(body.has_value());
  // The message names the TWZip/temp/ folder that could not be made under the blocked path.
  EXPECT_EQ("The selection could not be saved in " + blocked.string() + "/TWZip/temp/. Check that this folder can be written.",
            *body);
  // Nothing was written: not beside the files, not in the blocked place.
  std::size_t beside = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++beside;
  // Only a.txt is in the files folder.
  EXPECT_EQ(1u, beside);
  EXPECT_EQ("x", twtest::ReadFile(blocked.string()));
  // No args file, so the program was never started.
  EXPECT_FALSE(fs::exists(folder.Root() / "app/args"));
}

}  // namespace shelltest
