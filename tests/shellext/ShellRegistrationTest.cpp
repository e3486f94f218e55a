/*
 * Tests that registering each shell extension kind writes exactly its own keys into a store, and
 * that removing it takes them out again while leaving keys of other programs and shared skeleton
 * keys in place. The store is in memory and preloaded with a neighbouring handler and a stale key
 * under our class; after every step its whole Dump text is compared with an expected text built
 * from the helpers below. Each step is done twice to show it gives the same result when repeated,
 * and a second test registers both kinds to show that removing one keeps the other's keys.
 */
#include "shellext/ShellRegistration.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/registry/MemoryRegistryBackend.h"

namespace {

// The two class identifiers, one per extension kind, as they appear in the key paths and handler
// values of the expected dumps.
constexpr char kCommandClass[] = "{2EC24D6C-A843-428D-9A8E-0C507BF6BB26}";
constexpr char kMenuClass[] = "{8436D069-7FD5-417B-A07F-3F8889C1EF4A}";

// What the user had before: another program's handler beside ours, and a
// stale key inside our class that a registration must not keep.
std::unique_ptr<tw::Registry> StoreWithNeighbours(const char* classId) {
  // A fresh in-memory backend, so no test touches a real store.
  auto store = std::make_unique<tw::Registry>(std::make_unique<tw::MemoryRegistryBackend>());
  const tw::RegistryKey root = tw::Registry::Root(tw::RegRoot::ClassesRoot);
  tw::RegistryKey key;
  EXPECT_EQ(tw::kRegSuccess, store->CreateKey(root, L"*\\shellex\\ContextMenuHandlers\\Other", tw::kKeyAllAccess, &key));
  EXPECT_EQ(tw::kRegSuccess, store->SetStringValue(key, L"", L"{other}"));
  // A stale key under our own class, which must be missing from the dump after registration.
  const std::wstring stale = L"CLSID\\" + std::wstring(classId, classId + std::char_traits<char>::length(classId)) +
                             L"\\Stale";
  EXPECT_EQ(tw::kRegSuccess, store->CreateKey(root, stale, tw::kKeyAllAccess, &key));
  return store;
}

// Expected text for one class: its description as the default value, the library path with
// apartment threading, an empty Programmable key, the type library and version 1.0.
std::string ClassKeys(const std::string& id, const std::string& description, const std::string& module,
                      const std::string& typeLibrary) {
  return "[Software\\Classes\\CLSID\\" + id + "]\n@=\"" + description + "\"\n" +
         "[Software\\Classes\\CLSID\\" + id + "\\InprocServer32]\n@=\"" + module +
         "\"\n\"ThreadingModel\"=\"Apartment\"\n" + "[Software\\Classes\\CLSID\\" + id + "\\Programmable]\n" +
         "[Software\\Classes\\CLSID\\" + id + "\\TypeLib]\n@=\"" + typeLibrary + "\"\n" +
         "[Software\\Classes\\CLSID\\" + id + "\\Version]\n@=\"1.0\"\n";
}

// A handler key whose default value is the class identifier.
std::string Handler(const std::string& under, const std::string& name, const std::string& id) {
  return "[Software\\Classes\\" + under + "\\" + name + "]\n@=\"" + id + "\"\n";
}

// registered is the whole dump after registration, removed the whole dump after removal.
struct Case {
  ShellExtensionKind kind;
  const char* classId;
  std::string registered;
  std::string removed;
};

std::vector<Case> Cases() {
  // The format header and the skeleton keys created for the neighbouring handler, present in every
  // dump.
  const std::string head =
      "TWZip registry 1\n[Software]\n[Software\\Classes]\n[Software\\Classes\\*]\n[Software\\Classes\\*\\shellex]\n"
      "[Software\\Classes\\*\\shellex\\ContextMenuHandlers]\n";
  const std::string other = "[Software\\Classes\\*\\shellex\\ContextMenuHandlers\\Other]\n@=\"{other}\"\n";
  // Adds the skeleton handler keys under Directory, Drive and Folder; with an empty name it adds
  // only the skeleton, which is what must remain after removal.
  const auto folders = [](const std::string& name, const std::string& id) {
    std::string text;
    for (const char* type : {"Directory", "Drive", "Folder"}) {
      text += std::string("[Software\\Classes\\") + type + "]\n[Software\\Classes\\" + type + "\\ShellEx]\n" +
              "[Software\\Classes\\" + type + "\\ShellEx\\ContextMenuHandlers]\n";
      if (!name.empty()) text += Handler(std::string(type) + "\\ShellEx\\ContextMenuHandlers", name, id);
    }
    return text;
  };
  const std::string shellId = kCommandClass;
  const std::string menuId = kMenuClass;
  // After removal each kind leaves its empty parents (the shell key, or the drag-and-drop handler
  // key) and an empty CLSID key, with the stale key gone.
  return {
      {ShellExtensionKind::kCommand, kCommandClass,
       head + other + Handler("*\\shellex\\ContextMenuHandlers", "TWZipExtShell", shellId) +
           "[Software\\Classes\\AllFilesystemObjects]\n[Software\\Classes\\AllFilesystemObjects\\shell]\n"
           "[Software\\Classes\\AllFilesystemObjects\\shell\\TWZipExtShell]\n"
           "\"ExplorerCommandHandler\"=\"" + shellId + "\"\n[Software\\Classes\\CLSID]\n" +
           ClassKeys(shellId, "TWZip ExplorerShell Ext Class", "/opt/tw/libTWZipExtShell.so",
                     "{8EBB05E0-F71E-4EFF-A738-5BC79400CC8D}") +
           folders("TWZipExtShell", shellId),
       head + other +
           "[Software\\Classes\\AllFilesystemObjects]\n[Software\\Classes\\AllFilesystemObjects\\shell]\n"
           "[Software\\Classes\\CLSID]\n" + folders("", "")},
      {ShellExtensionKind::kContextMenu, kMenuClass,
       head + other + Handler("*\\shellex\\ContextMenuHandlers", "TWZipExt", menuId) +
           "[Software\\Classes\\*\\shellex\\DragDropHandlers]\n" + Handler("*\\shellex\\DragDropHandlers", "TWZipExt", menuId) +
           "[Software\\Classes\\CLSID]\n" +
           ClassKeys(menuId, "TWZip ContextMenuExt Class", "/opt/tw/libTWZipExt.so",
                     "{D0E3707F-F527-4500-8337-0D7328B65CCC}") +
           folders("TWZipExt", menuId),
       head + other + "[Software\\Classes\\*\\shellex\\DragDropHandlers]\n[Software\\Classes\\CLSID]\n" +
           folders("", "")},
  };
}

TEST(ShellRegistrationTest, WritesAndRemovesExactlyItsKeysTwiceTheSame) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    auto store = StoreWithNeighbours(c.classId);
    // The library path built from the kind's file name must match the paths in the expected dumps.
    const std::wstring module = L"/opt/tw/" + ShellExtensionFileName(c.kind);
    // Running each step twice shows that repeating a registration or a removal changes nothing.
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(tw::kRegSuccess, RegisterShellExtension(*store, c.kind, module));
      EXPECT_EQ(c.registered, store->Dump()) << "registration " << round;
    }
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(tw::kRegSuccess, UnregisterShellExtension(*store, c.kind));
      EXPECT_EQ(c.removed, store->Dump()) << "removal " << round;
    }
  }
}

TEST(ShellRegistrationTest, TheTwoLibrariesKeepEachOthersKeys) {
  auto store = StoreWithNeighbours(kMenuClass);
  ASSERT_EQ(tw::kRegSuccess, RegisterShellExtension(*store, ShellExtensionKind::kContextMenu, L"/opt/tw/libTWZipExt.so"));
  const std::string menuOnly = store->Dump();
  ASSERT_EQ(tw::kRegSuccess,
            RegisterShellExtension(*store, ShellExtensionKind::kCommand, L"/opt/tw/libTWZipExtShell.so"));
  ASSERT_EQ(tw::kRegSuccess, UnregisterShellExtension(*store, ShellExtensionKind::kCommand));
  // The command library's own skeleton keys stay, as the registrar's "keep" says.
  const std::string after = store->Dump();
  // The search text ends in "]", so it matches only the menu kind's handler keys, not the command
  // kind's longer name.
  EXPECT_NE(std::string::npos, after.find("\\TWZipExt]"));
  EXPECT_EQ(std::string::npos, after.find("TWZipExtShell"));
  EXPECT_EQ(std::string::npos, after.find(kCommandClass));
  // Confirms the menu kind's class was present before the command kind was added.
  EXPECT_NE(std::string::npos, menuOnly.find(kMenuClass));
  // The menu kind's class still points at its own library.
  EXPECT_NE(std::string::npos, after.find(std::string(kMenuClass) + "\\InprocServer32]\n@=\"/opt/tw/libTWZipExt.so\""));
}

}  // namespace
