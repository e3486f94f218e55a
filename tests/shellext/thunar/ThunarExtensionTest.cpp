// The Xfce file manager's extension, loaded as the file manager loads it:
// the built library opened with GModule, its module entry points called with
// a provider plugin, its provider type made and asked for items for file
// infos of our own.
#include <gio/gio.h>
#include <gmodule.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
extern "C" {
#include <thunarx/thunarx.h>
}

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/shellext/ExtensionHarness.h"

namespace {

using shelltest::MenuLine;
using shelltest::MenuView;

// Each getter forwards to the harness helpers, so these infos answer from the GFile they wrap.
GFile* FileLocation(ThunarxFileInfo* info) { return shelltest::InfoLocation(info); }
gchar* FileUri(ThunarxFileInfo* info) { return shelltest::InfoUri(info); }
gchar* FileName(ThunarxFileInfo* info) { return shelltest::InfoName(info); }
// Asks the file system on every call, following symbolic links; a missing or unreadable file
// answers not-a-folder rather than failing.
gboolean FileIsDirectory(ThunarxFileInfo* info) {
  GFile* location = shelltest::InfoLocation(info);
  const bool folder = g_file_query_file_type(location, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY;
  g_object_unref(location);
  return folder;
}

void InitFileInfo(gpointer iface, gpointer) {
  auto* info = static_cast<ThunarxFileInfoIface*>(iface);
  info->get_location = FileLocation;
  info->get_uri = FileUri;
  info->get_name = FileName;
  info->is_directory = FileIsDirectory;
}

// Registered once per process through a function-local static, since GObject refuses a second type
// of the same name; the caller frees the list with thunarx_file_info_list_free.
GList* FileInfos(const std::vector<GFile*>& files) {
  static const GType type = shelltest::LocationInfoType("TwTestThunarxFileInfo", THUNARX_TYPE_FILE_INFO, InitFileInfo);
  return shelltest::NewLocationInfos(type, files);
}

// The provider plugin the library registers its types through: a type
// module, as the file manager's own; loading it calls the library's
// initialisation.
using InitializeFn = void (*)(ThunarxProviderPlugin*);
using ListTypesFn = void (*)(const GType**, gint*);
using ShutdownFn = void (*)();
// Set in SetUpTestSuite before the plugin is used; it is global because the load hook receives
// only the module.
InitializeFn g_initialize = nullptr;

// The GTypeModule parent comes first, so a pointer to the plugin casts between the module and
// TestPlugin; resident is the flag that the provider plugin interface reads and writes.
struct TestPlugin {
  GTypeModule parent;
  gboolean resident;
};
struct TestPluginClass {
  GTypeModuleClass parent;
};
// Runs on the plugin's first use. The module is passed as a provider plugin, which this type
// implements through InitPluginIface.
gboolean LoadPlugin(GTypeModule* module) {
  g_initialize(reinterpret_cast<ThunarxProviderPlugin*>(module));
  return TRUE;
}
void UnloadPlugin(GTypeModule*) {}
// The resident flag is only stored for the library to read back; nothing here acts on it.
gboolean GetResident(const ThunarxProviderPlugin* plugin) { return reinterpret_cast<const TestPlugin*>(plugin)->resident; }
void SetResident(ThunarxProviderPlugin* plugin, gboolean resident) {
  reinterpret_cast<TestPlugin*>(plugin)->resident = resident;
}
// Registration calls from the library go straight to the underlying GTypeModule, so every type,
// interface, enum and flags type it adds belongs to this plugin.
GType RegisterType(ThunarxProviderPlugin* plugin, GType parent, const gchar* name, const GTypeInfo* info,
                   GTypeFlags flags) {
  return g_type_module_register_type(G_TYPE_MODULE(plugin), parent, name, info, flags);
}
void AddInterface(ThunarxProviderPlugin* plugin, GType type, GType iface, const GInterfaceInfo* info) {
  g_type_module_add_interface(G_TYPE_MODULE(plugin), type, iface, info);
}
GType RegisterEnum(ThunarxProviderPlugin* plugin, const gchar* name, const GEnumValue* values) {
  return g_type_module_register_enum(G_TYPE_MODULE(plugin), name, values);
}
GType RegisterFlags(ThunarxProviderPlugin* plugin, const gchar* name, const GFlagsValue* values) {
  return g_type_module_register_flags(G_TYPE_MODULE(plugin), name, values);
}
void InitPluginIface(gpointer iface, gpointer) {
  auto* plugin = static_cast<ThunarxProviderPluginIface*>(iface);
  plugin->get_resident = GetResident;
  plugin->set_resident = SetResident;
  plugin->register_type = RegisterType;
  plugin->add_interface = AddInterface;
  plugin->register_enum = RegisterEnum;
  plugin->register_flags = RegisterFlags;
}
void InitPluginClass(gpointer klass, gpointer) {
  G_TYPE_MODULE_CLASS(klass)->load = LoadPlugin;
  G_TYPE_MODULE_CLASS(klass)->unload = UnloadPlugin;
}
// Registers the plugin type and attaches the provider plugin interface once, both before
// SetUpTestSuite makes the first instance.
GType TestPluginType() {
  static const GType type = [] {
    static const GTypeInfo info = {sizeof(TestPluginClass), nullptr, nullptr, InitPluginClass, nullptr, nullptr,
                                   sizeof(TestPlugin), 0, nullptr, nullptr};
    const GType t = g_type_register_static(G_TYPE_TYPE_MODULE, "TwTestThunarxPlugin", &info, static_cast<GTypeFlags>(0));
    static const GInterfaceInfo iface = {InitPluginIface, nullptr, nullptr};
    g_type_add_interface_static(t, THUNARX_TYPE_PROVIDER_PLUGIN, &iface);
    return t;
  }();
  return type;
}

// Every item must be flat: a submenu fails the expectation, and the reference added by
// g_object_get is dropped. The string copies are freed, and a missing label or icon becomes an
// empty string.
MenuLine LineOf(ThunarxMenuItem* item) {
  gchar* label = nullptr;
  gchar* icon = nullptr;
  gboolean sensitive = FALSE;
  ThunarxMenu* submenu = nullptr;
  g_object_get(item, "label", &label, "icon", &icon, "sensitive", &sensitive, "menu", &submenu, nullptr);
  MenuLine line{label ? label : "", icon ? icon : "", sensitive != FALSE};
  EXPECT_EQ(nullptr, submenu) << line.label;  // a flat menu
  if (submenu) g_object_unref(submenu);
  g_free(label);
  g_free(icon);
  return line;
}

// How the file manager came to ask: a right click on the selection, or files dropped onto a
// folder.
enum class Gesture { kRightClick, kDrop };

// Answers the harness's menu questions with a flat list: FileMenu leaves the root empty and puts
// every item among the entries.
class ThunarHost final : public shelltest::IMenuHost {
 public:
  ThunarHost(GObject* provider, GtkWidget* window, Gesture gesture, const std::string& dropFolder)
      : provider_(THUNARX_MENU_PROVIDER(provider)), window_(window), gesture_(gesture), dropFolder_(dropFolder) {}

  std::optional<MenuView> FileMenu(const std::vector<GFile*>& files) override {
    GList* items = Items(files);
    if (!items) return std::nullopt;
    MenuView view;
    for (GList* node = items; node; node = node->next) view.entries.push_back(LineOf(THUNARX_MENU_ITEM(node->data)));
    thunarx_menu_item_list_free(items);
    return view;
  }

  // beforeActivation runs after the items are built and before any item is activated, even when
  // the provider returned none. Only the first item with the matching label is activated, and
  // false means there was no match.
  bool Activate(const std::vector<GFile*>& files, const std::string& label,
                const std::function<void()>& beforeActivation) override {
    GList* items = Items(files);
    if (beforeActivation) beforeActivation();
    bool found = false;
    for (GList* node = items; node && !found; node = node->next) {
      if (LineOf(THUNARX_MENU_ITEM(node->data)).label == label) {
        thunarx_menu_item_activate(THUNARX_MENU_ITEM(node->data));
        found = true;
      }
    }
    thunarx_menu_item_list_free(items);
    return found;
  }

 private:
  // Frees the selection's infos before returning. The drop target gets its own one-element info
  // list, which is freed once the provider call is made.
  GList* Items(const std::vector<GFile*>& files) {
    GList* infos = FileInfos(files);
    GList* items = nullptr;
    if (gesture_ == Gesture::kRightClick) {
      items = thunarx_menu_provider_get_file_menu_items(provider_, window_, infos);
    } else {
      // The folder the files were dropped on plays no part.
      GFile* target = g_file_new_for_path(dropFolder_.c_str());
      GList* folder = FileInfos({target});
      g_object_unref(target);
      // The first and only info of that list stands for the drop target.
      items = thunarx_menu_provider_get_dnd_menu_items(provider_, window_, THUNARX_FILE_INFO(folder->data), infos);
      thunarx_file_info_list_free(folder);
    }
    thunarx_file_info_list_free(infos);
    return items;
  }

  // provider_ and window_ are borrowed from the fixture, which keeps both alive for the whole
  // suite.
  ThunarxMenuProvider* provider_;
  GtkWidget* window_;
  Gesture gesture_;
  std::string dropFolder_;
};

class ThunarExtensionTest : public ::testing::Test {
 protected:
  // GTK must initialise before the offscreen window is made, and the suite stops when no display
  // is present. The initialize entry must be found before g_type_module_use, because using the
  // plugin runs LoadPlugin, which calls it.
  static void SetUpTestSuite() {
    // The file manager asks with its window; the test display provides one.
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus in tests
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    window_ = gtk_offscreen_window_new();
    bus_ = std::make_unique<shelltest::FakeNotifications>();
    folder_ = std::make_unique<shelltest::ExtensionFolder>("libTWZipExt.so");
    library_ = g_module_open(folder_->Library().c_str(), G_MODULE_BIND_LOCAL);
    ASSERT_NE(nullptr, library_) << g_module_error();
    g_initialize = reinterpret_cast<InitializeFn>(shelltest::LibrarySymbol(library_, "thunar_extension_initialize"));
    listTypes_ = reinterpret_cast<ListTypesFn>(shelltest::LibrarySymbol(library_, "thunar_extension_list_types"));
    shutdown_ = reinterpret_cast<ShutdownFn>(shelltest::LibrarySymbol(library_, "thunar_extension_shutdown"));
    ASSERT_TRUE(g_initialize && listTypes_ && shutdown_);
    // A type module lives as long as the process (GObject never frees one).
    plugin_ = G_TYPE_MODULE(g_object_new(TestPluginType(), nullptr));
    ASSERT_TRUE(g_type_module_use(plugin_));
    const GType* types = nullptr;
    gint count = 0;
    listTypes_(&types, &count);
    ASSERT_EQ(1, count);
    ASSERT_TRUE(g_type_is_a(types[0], THUNARX_TYPE_MENU_PROVIDER));
    provider_ = G_OBJECT(g_object_new(types[0], nullptr));
  }
  // Releases in reverse of set-up: the provider goes before the library's shutdown, the plugin's
  // use count drops after it, and the window goes last.
  static void TearDownTestSuite() {
    if (provider_) g_object_unref(provider_);
    provider_ = nullptr;
    if (shutdown_) shutdown_();
    if (plugin_) g_type_module_unuse(plugin_);
    folder_.reset();
    bus_.reset();
    if (window_) gtk_widget_destroy(window_);
    window_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(nullptr, provider_); }

  // The drop folder is left empty, since a right click never reads it.
  ThunarHost RightClick() { return ThunarHost(provider_, window_, Gesture::kRightClick, {}); }

  static inline std::unique_ptr<shelltest::FakeNotifications> bus_;
  static inline std::unique_ptr<shelltest::ExtensionFolder> folder_;
  static inline GModule* library_ = nullptr;
  static inline ListTypesFn listTypes_ = nullptr;
  static inline ShutdownFn shutdown_ = nullptr;
  static inline GTypeModule* plugin_ = nullptr;
  static inline GObject* provider_ = nullptr;
  static inline GtkWidget* window_ = nullptr;
};

TEST_F(ThunarExtensionTest, FlatEntriesWithTheirIconForEverySelectionKind) {
  ThunarHost host = RightClick();
  shelltest::CheckMenuForEverySelectionKind(host, *folder_, true);
}

TEST_F(ThunarExtensionTest, ADropWithTheRightButtonOffersTheEntriesOfTheDroppedFiles) {
  // Drops onto the extension folder's root and expects the same entries that a right click on the
  // selection offers.
  ThunarHost host(provider_, window_, Gesture::kDrop, folder_->Root().string());
  shelltest::CheckMenuForEverySelectionKind(host, *folder_, true);
}

TEST_F(ThunarExtensionTest, NoItemsForAFoldersBackground) {
  shelltest::Files files;
  files.AddPath(folder_->Root().string());
  GList* infos = FileInfos(files.Get());
  EXPECT_EQ(nullptr, thunarx_menu_provider_get_folder_menu_items(THUNARX_MENU_PROVIDER(provider_), window_,
                                                                 THUNARX_FILE_INFO(infos->data)));
  thunarx_file_info_list_free(infos);
}

TEST_F(ThunarExtensionTest, AnEntryHandsItsSelectionToTheProgram) {
  ThunarHost host = RightClick();
  shelltest::CheckActivationHandsTheSelectionOver(host, *folder_);
}

TEST_F(ThunarExtensionTest, NamesThatAreNotTextAreNamedInANotification) {
  ThunarHost host = RightClick();
  shelltest::CheckNamesThatAreNotTextAreReported(host, *folder_, *bus_);
}

TEST_F(ThunarExtensionTest, ThousandsOfFiles) {
  ThunarHost host = RightClick();
  shelltest::CheckThousandsOfFiles(host, *folder_);
}

// A desktop without a notification service: the message shows in a box of
// the file manager's own toolkit, and its button closes it.
TEST_F(ThunarExtensionTest, WithoutANotificationServiceTheMessageShowsInAMessageBox) {
  // The fake notification service stops answering, so a message box has to appear instead. It is
  // switched back on before the first assertion that can end the test, so later tests see an
  // answering service.
  bus_->SetAnswering(false);
  const std::filesystem::path dir = folder_->NewFilesFolder();
  // A name whose bytes are not valid text, so that activating Extract files must raise a message.
  const std::string bad = (dir / "bad\xFF.zip").string();
  std::ofstream(bad) << "x";
  shelltest::Files files;
  files.AddPath(bad);
  ThunarHost host = RightClick();
  ASSERT_TRUE(host.Activate(files.Get(), "Extract files", {}));
  GtkWidget* box = nullptr;
  // Polls for up to 20 seconds with a 2 millisecond pause between rounds; each round first
  // dispatches every pending main-loop event so a scheduled dialog gets shown, then scans the
  // toplevel windows.
  const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (!box && g_get_monotonic_time() < deadline) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
      // Only a visible message dialog counts; when several match, the last one listed is kept.
      if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) box = GTK_WIDGET(w->data);
    }
    g_list_free(windows);
    g_usleep(2000);
  }
  bus_->SetAnswering(true);
  ASSERT_NE(nullptr, box) << "no message box";
  EXPECT_STREQ("TollwickZip", gtk_window_get_title(GTK_WINDOW(box)));
  gchar* text = nullptr;
  g_object_get(box, "text", &text, nullptr);
  EXPECT_NE(nullptr, strstr(text ? text : "", "not valid text")) << (text ? text : "");
  EXPECT_NE(nullptr, strstr(text ? text : "", "bad\xEF\xBF\xBD.zip")) << (text ? text : "");
  g_free(text);
  // The extra reference keeps the widget valid for the checks below, even if the response destroys
  // it.
  g_object_ref(box);
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  // Either outcome counts as closed: the dialog is destroyed or merely hidden.
  EXPECT_TRUE(gtk_widget_in_destruction(box) || !gtk_widget_get_visible(box)) << "the button closes it";
  g_object_unref(box);
}

TEST_F(ThunarExtensionTest, FilesThatVanishedAreLeftToTheProgram) {
  ThunarHost host = RightClick();
  shelltest::CheckVanishedFilesAreStillHandedOver(host, *folder_);
}

TEST_F(ThunarExtensionTest, EntriesOnlyWhileTheLibraryIsRegistered) {
  ThunarHost host = RightClick();
  shelltest::CheckMenusOnlyWhileRegistered(host, *folder_);
}

TEST_F(ThunarExtensionTest, AnUnwritableDataFolderIsNamed) {
  ThunarHost host = RightClick();
  shelltest::CheckUnwritableDataFolder(host, *folder_, *bus_);
}

}  // namespace
