// The GNOME file manager's extension, loaded as the file manager loads it:
// the built library opened with GModule, its module entry points called with
// a type module, its provider type made and asked for items for file infos
// of our own.
#include <gio/gio.h>
#include <gmodule.h>
#include <gtest/gtest.h>
extern "C" {
#include <nautilus-extension.h>
}

#include <memory>

#include "tests/shellext/ExtensionHarness.h"

namespace {

using shelltest::MenuLine;
using shelltest::MenuView;

// A file info over a location, as the file manager's own would answer.
GFile* GetLocation(NautilusFileInfo* info) { return shelltest::InfoLocation(info); }
// Each getter forwards to the harness helpers, so these file infos answer from the GFile they were
// made over.
char* GetUri(NautilusFileInfo* info) { return shelltest::InfoUri(info); }
char* GetName(NautilusFileInfo* info) { return shelltest::InfoName(info); }
// Every file is reported as still present, whatever the disk says.
gboolean IsGone(NautilusFileInfo*) { return FALSE; }

// Interface init for the test's file info type, filling the location, URI, name and gone slots
// with the getters above.
void InitFileInfo(gpointer iface, gpointer) {
  auto* info = static_cast<NautilusFileInfoInterface*>(iface);
  info->get_location = GetLocation;
  info->get_uri = GetUri;
  info->get_name = GetName;
  info->is_gone = IsGone;
}

// The type is registered on the first call only, through a function-local static, because GObject
// rejects a second registration of the same type name; each call returns a new list the caller
// frees with nautilus_file_info_list_free.
GList* FileInfos(const std::vector<GFile*>& files) {
  static const GType type = shelltest::LocationInfoType("TwTestNautilusFileInfo", NAUTILUS_TYPE_FILE_INFO, InitFileInfo);
  return shelltest::NewLocationInfos(type, files);
}

// The type module the library registers its types in: loading it calls the
// library's initialisation, as the file manager's module loader does.
using InitializeFn = void (*)(GTypeModule*);
using ListTypesFn = void (*)(const GType**, int*);
using ShutdownFn = void (*)();
// The library's initialize entry point, set in SetUpTestSuite. It is global because the type
// module's load hook receives only the module, and it must be set before g_type_module_use
// triggers that hook.
InitializeFn g_initialize = nullptr;

struct TestTypeModule {
  GTypeModule parent;
};
struct TestTypeModuleClass {
  GTypeModuleClass parent;
};
// Runs on the module's first use and hands the module to the library so the library registers its
// types in it; returning TRUE tells GObject that loading succeeded.
gboolean LoadModule(GTypeModule* module) {
  g_initialize(module);
  return TRUE;
}
void UnloadModule(GTypeModule*) {}
void InitTypeModuleClass(gpointer klass, gpointer) {
  G_TYPE_MODULE_CLASS(klass)->load = LoadModule;
  G_TYPE_MODULE_CLASS(klass)->unload = UnloadModule;
}
// Registers the type module subclass once per process, with InitTypeModuleClass installing the
// load and unload hooks.
GType TestTypeModuleType() {
  static const GType type = [] {
    static const GTypeInfo info = {sizeof(TestTypeModuleClass), nullptr, nullptr, InitTypeModuleClass, nullptr,
                                   nullptr, sizeof(TestTypeModule), 0, nullptr, nullptr};
    return g_type_register_static(G_TYPE_TYPE_MODULE, "TwTestNautilusTypeModule", &info, static_cast<GTypeFlags>(0));
  }();
  return type;
}

// Reads the item's properties into a MenuLine. g_object_get hands back copies of the strings,
// which are freed here, and a missing label or icon becomes an empty string.
MenuLine LineOf(NautilusMenuItem* item) {
  gchar* label = nullptr;
  gchar* icon = nullptr;
  gboolean sensitive = FALSE;
  g_object_get(item, "label", &label, "icon", &icon, "sensitive", &sensitive, nullptr);
  MenuLine line{label ? label : "", icon ? icon : "", sensitive != FALSE};
  g_free(label);
  g_free(icon);
  return line;
}

// The returned menu carries a reference added by g_object_get, so the caller must unref it; it is
// null when the item opens no submenu.
NautilusMenu* SubmenuOf(NautilusMenuItem* item) {
  NautilusMenu* menu = nullptr;
  g_object_get(item, "menu", &menu, nullptr);
  return menu;
}

// Drives the provider the way the file manager does for a selection, answering the harness's menu
// questions with one root item and its flat submenu.
class NautilusHost final : public shelltest::IMenuHost {
 public:
  explicit NautilusHost(GObject* provider) : provider_(NAUTILUS_MENU_PROVIDER(provider)) {}

  // The file infos are freed right after the provider call, so the items are read without them.
  // Null items mean nothing is offered for this selection. Otherwise exactly one root item is
  // expected, and no entry of its submenu may have a submenu of its own.
  std::optional<MenuView> FileMenu(const std::vector<GFile*>& files) override {
    GList* infos = FileInfos(files);
    GList* items = nautilus_menu_provider_get_file_items(provider_, infos);
    nautilus_file_info_list_free(infos);
    if (!items) return std::nullopt;
    MenuView view;
    EXPECT_EQ(1u, g_list_length(items));
    auto* root = NAUTILUS_MENU_ITEM(items->data);
    view.root = LineOf(root);
    if (NautilusMenu* submenu = SubmenuOf(root)) {
      GList* entries = nautilus_menu_get_items(submenu);
      for (GList* node = entries; node; node = node->next) {
        view.entries.push_back(LineOf(NAUTILUS_MENU_ITEM(node->data)));
        EXPECT_EQ(nullptr, SubmenuOf(NAUTILUS_MENU_ITEM(node->data)));
      }
      nautilus_menu_item_list_free(entries);
      g_object_unref(submenu);
    }
    nautilus_menu_item_list_free(items);
    return view;
  }

  // Builds the menu afresh, then runs beforeActivation between building and activating, so a
  // caller can change the disk after the items exist. Only the first entry whose label matches is
  // activated, and false means no items, no submenu or no match.
  bool Activate(const std::vector<GFile*>& files, const std::string& label,
                const std::function<void()>& beforeActivation) override {
    GList* infos = FileInfos(files);
    GList* items = nautilus_menu_provider_get_file_items(provider_, infos);
    nautilus_file_info_list_free(infos);
    bool found = false;
    if (items) {
      NautilusMenu* submenu = SubmenuOf(NAUTILUS_MENU_ITEM(items->data));
      GList* entries = submenu ? nautilus_menu_get_items(submenu) : nullptr;
      if (beforeActivation) beforeActivation();
      for (GList* node = entries; node && !found; node = node->next) {
        if (LineOf(NAUTILUS_MENU_ITEM(node->data)).label == label) {
          nautilus_menu_item_activate(NAUTILUS_MENU_ITEM(node->data));
          found = true;
        }
      }
      nautilus_menu_item_list_free(entries);
      if (submenu) g_object_unref(submenu);
      nautilus_menu_item_list_free(items);
    }
    return found;
  }

 private:
  NautilusMenuProvider* provider_;
};

class NautilusExtensionTest : public ::testing::Test {
 protected:
  // Order matters: g_initialize must be found before g_type_module_use, since using the module
  // runs LoadModule, which calls it. G_MODULE_BIND_LOCAL keeps the library's symbols out of the
  // global namespace.
  static void SetUpTestSuite() {
    bus_ = std::make_unique<shelltest::FakeNotifications>();
    folder_ = std::make_unique<shelltest::ExtensionFolder>("libTWZipExtShell.so");
    library_ = g_module_open(folder_->Library().c_str(), G_MODULE_BIND_LOCAL);
    ASSERT_NE(nullptr, library_) << g_module_error();
    g_initialize = reinterpret_cast<InitializeFn>(shelltest::LibrarySymbol(library_, "nautilus_module_initialize"));
    listTypes_ = reinterpret_cast<ListTypesFn>(shelltest::LibrarySymbol(library_, "nautilus_module_list_types"));
    shutdown_ = reinterpret_cast<ShutdownFn>(shelltest::LibrarySymbol(library_, "nautilus_module_shutdown"));
    ASSERT_TRUE(g_initialize && listTypes_ && shutdown_);
    // A type module lives as long as the process (GObject never frees one).
    module_ = G_TYPE_MODULE(g_object_new(TestTypeModuleType(), nullptr));
    ASSERT_TRUE(g_type_module_use(module_));
    const GType* types = nullptr;
    int count = 0;
    listTypes_(&types, &count);
    // Exactly one type is expected, and it must implement the menu provider interface before an
    // instance is made from it.
    ASSERT_EQ(1, count);
    ASSERT_TRUE(g_type_is_a(types[0], NAUTILUS_TYPE_MENU_PROVIDER));
    provider_ = G_OBJECT(g_object_new(types[0], nullptr));
  }
  // Releases in reverse of set-up: the provider goes before the library's shutdown runs, and the
  // module's use count drops after it.
  static void TearDownTestSuite() {
    if (provider_) g_object_unref(provider_);
    provider_ = nullptr;
    if (shutdown_) shutdown_();
    if (module_) g_type_module_unuse(module_);
    // The library stays mapped: its types stay registered with GObject.
    folder_.reset();
    bus_.reset();
  }
  void SetUp() override { ASSERT_NE(nullptr, provider_); }

  static inline std::unique_ptr<shelltest::FakeNotifications> bus_;
  static inline std::unique_ptr<shelltest::ExtensionFolder> folder_;
  static inline GModule* library_ = nullptr;
  static inline ListTypesFn listTypes_ = nullptr;
  static inline ShutdownFn shutdown_ = nullptr;
  static inline GTypeModule* module_ = nullptr;
  static inline GObject* provider_ = nullptr;
};

TEST_F(NautilusExtensionTest, OneRootItemWithTheEntriesOfEverySelectionKind) {
  NautilusHost host(provider_);
  shelltest::CheckMenuForEverySelectionKind(host, *folder_, false);
}

TEST_F(NautilusExtensionTest, NoItemsForAFoldersBackground) {
  shelltest::Files files;
  files.AddPath(folder_->Root().string());
  // The folder itself, wrapped in a file info, stands for the background, and the provider must
  // return no items for it.
  GList* infos = FileInfos(files.Get());
  EXPECT_EQ(nullptr, nautilus_menu_provider_get_background_items(NAUTILUS_MENU_PROVIDER(provider_),
                                                                 NAUTILUS_FILE_INFO(infos->data)));
  nautilus_file_info_list_free(infos);
}

TEST_F(NautilusExtensionTest, AnEntryHandsItsSelectionToTheProgram) {
  NautilusHost host(provider_);
  shelltest::CheckActivationHandsTheSelectionOver(host, *folder_);
}

TEST_F(NautilusExtensionTest, NamesThatAreNotTextAreNamedInANotification) {
  NautilusHost host(provider_);
  shelltest::CheckNamesThatAreNotTextAreReported(host, *folder_, *bus_);
}

TEST_F(NautilusExtensionTest, ThousandsOfFiles) {
  NautilusHost host(provider_);
  shelltest::CheckThousandsOfFiles(host, *folder_);
}

TEST_F(NautilusExtensionTest, FilesThatVanishedAreLeftToTheProgram) {
  NautilusHost host(provider_);
  shelltest::CheckVanishedFilesAreStillHandedOver(host, *folder_);
}

TEST_F(NautilusExtensionTest, EntriesOnlyWhileTheLibraryIsRegistered) {
  NautilusHost host(provider_);
  shelltest::CheckMenusOnlyWhileRegistered(host, *folder_);
}

TEST_F(NautilusExtensionTest, AnUnwritableDataFolderIsNamed) {
  NautilusHost host(provider_);
  shelltest::CheckUnwritableDataFolder(host, *folder_, *bus_);
}

}  // namespace
