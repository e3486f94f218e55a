#pragma once
// A file manager's selection as the menu sees it. The menu is chosen from
// every local item, whatever its name; only names with an exact text form
// can be handed to the main program (the list file carries text), so the
// others are kept apart for the message that names them.
#include <gio/gio.h>

#include <string>
#include <vector>

struct ShellSelection {
  std::vector<std::wstring> menuPaths;  // every local item; names that are not text read lossily
  std::vector<std::wstring> paths;      // the items that can be handed over, in selection order
  std::vector<std::string> unusable;    // display names of the local items that cannot
};

// Locations the caller owns a reference to, given back at the end.
class OwnedFiles {
 public:
  OwnedFiles() = default;
  ~OwnedFiles();
  OwnedFiles(const OwnedFiles&) = delete;
  OwnedFiles& operator=(const OwnedFiles&) = delete;
  // Takes the reference; null is ignored.
  void Add(GFile* owned);
  const std::vector<GFile*>& Files() const { return files_; }

 private:
  std::vector<GFile*> files_;
};

// Items without a local path (network places, the trash) are left out, as
// the file manager's own "Open with" would leave them.
ShellSelection ReadShellSelection(const std::vector<GFile*>& files);
