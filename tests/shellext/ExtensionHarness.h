#pragma once
// What the tests of both file-manager extensions share: the built library
// copied into a folder of its own beside a stand-in for TWZip and the menu's
// icon, a private session bus whose notification service records messages,
// the selection cases of the menu, and the scenarios run against either
// file manager's provider (through IMenuHost, which each test implements
// with its file manager's types).
#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/HangLimit.h"

namespace shelltest {

namespace fs = std::filesystem;

struct MenuLine {
  std::string label;
  std::string icon;
  bool sensitive = false;
};

// The menu one provider gave: a root item with a submenu, or flat entries.
struct MenuView {
  std::optional<MenuLine> root;
  std::vector<MenuLine> entries;
};

class IMenuHost {
 public:
  virtual ~IMenuHost() = default;
  // The provider's items for a right-click on these files; nullopt: none.
  virtual std::optional<MenuView> FileMenu(const std::vector<GFile*>& files) = 0;
  // Builds the menu for the files and activates the entry with that label;
  // false when there is none.
  // beforeActivation runs between the two (a file may vanish there).
  virtual bool Activate(const std::vector<GFile*>& files, const std::string& label,
                        const std::function<void()>& beforeActivation = {}) = 0;
};

// A private session bus with a notification service, for the whole program:
// made before anything in the process opens the session bus.
class FakeNotifications {
 public:
  FakeNotifications();
  ~FakeNotifications();
  FakeNotifications(const FakeNotifications&) = delete;
  FakeNotifications& operator=(const FakeNotifications&) = delete;
  bool Ok() const { return owned_; }
  // The body of the next notification, waited for while GLib's default
  // context is served; nullopt when none came.
  std::optional<std::string> WaitForBody(int timeoutMs = twtest::kHangLimitMs);
  void Clear() { bodies_.clear(); }
  // false: every call fails as if no notification service ran.
  void SetAnswering(bool answering) { answering_ = answering; }

 private:
  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* params, GDBusMethodInvocation* invocation, gpointer self);
  GPid daemon_ = 0;
  GDBusConnection* bus_ = nullptr;
  bool owned_ = false;
  bool answering_ = true;
  std::vector<std::string> bodies_;
};

// The library under test in a folder of its own ("app/"), with the menu's
// icon, the registration program and a stand-in TWZip that records its
// arguments and the list file it was given; HOME and the XDG folders point
// into the folder, and the library is registered for that user.
class ExtensionFolder {
 public:
  explicit ExtensionFolder(const std::string& libraryName);
  ~ExtensionFolder();
  ExtensionFolder(const ExtensionFolder&) = delete;
  ExtensionFolder& operator=(const ExtensionFolder&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path Library() const { return root_ / "app" / libraryName_; }
  fs::path IconFile() const { return root_ / "app/icons/201.png"; }
  fs::path ListFolder() const { return root_ / "data/TWZip/temp"; }
  // A fresh folder for a case's files.
  fs::path NewFilesFolder();
  // Runs the registration program (the copy beside the library, or one in
  // another folder) with these arguments; false when it failed.
  bool Register(const std::vector<std::string>& flags, const fs::path& programFolder = {});
  // Forgets the stand-in's last record and the list files.
  void Reset();
  // The stand-in's arguments, once it ran; empty at the deadline.
  std::vector<std::string> WaitForRun(int timeoutMs = twtest::kHangLimitMs);
  // The bytes of the list file the stand-in was given.
  std::string RecordedList() const;
  std::size_t ListFileCount() const;

 private:
  fs::path root_;
  std::string libraryName_;
  int folders_ = 0;
};

// Opens the library and resolves a symbol; fails the test when missing.
void* LibrarySymbol(GModule* library, const char* name);

// The lines a list file holds for these paths (bytes of the local names),
// computed with GLib's own converters: Base64 of UTF-16LE, CR LF.
std::string ExpectedList(const std::vector<std::string>& paths);

// Owned GFile references for the names in a folder.
class Files {
 public:
  Files() = default;
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
  void AddPath(const std::string& path);
  void AddUri(const std::string& uri);
  const std::vector<GFile*>& Get() const { return files_; }

 private:
  std::vector<GFile*> files_;
};

// A plain object over a location that implements a file manager's
// file-info interface, whose functions `init` fills (with InfoLocation ...).
GType LocationInfoType(const char* name, GType fileInfoInterface, GInterfaceInitFunc init);
GFile* InfoLocation(gpointer info);  // a new reference
char* InfoUri(gpointer info);
char* InfoName(gpointer info);
// New objects of that type for the files, in order.
GList* NewLocationInfos(GType type, const std::vector<GFile*>& files);

// The scenarios; `flat` tells the flat menu (entries with the small icon)
// from the root item with a submenu.
void CheckMenuForEverySelectionKind(IMenuHost& host, ExtensionFolder& folder, bool flat);
void CheckActivationHandsTheSelectionOver(IMenuHost& host, ExtensionFolder& folder);
void CheckNamesThatAreNotTextAreReported(IMenuHost& host, ExtensionFolder& folder, FakeNotifications& bus);
void CheckThousandsOfFiles(IMenuHost& host, ExtensionFolder& folder);
void CheckVanishedFilesAreStillHandedOver(IMenuHost& host, ExtensionFolder& folder);
// The menu comes only while the user's or the machine's store registers
// this library.
void CheckMenusOnlyWhileRegistered(IMenuHost& host, ExtensionFolder& folder);
void CheckUnwritableDataFolder(IMenuHost& host, ExtensionFolder& folder, FakeNotifications& bus);

}  // namespace shelltest
