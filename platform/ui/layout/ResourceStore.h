#pragma once
// Resources by "TYPE:name": layouts (LAYOUT, LAYOUTGLOBAL), menus (SMENUEX),
// global tables (UIDEFGLOBAL), language packs (lang, LANGGLOBAL), pictures
// (IMG, GIF) and icons (ICON). A folder is indexed once when added: every
// file <folder>/<TYPE>/<name>.<ext> is one resource; an icon file may carry
// its pixel size as <name>@<size>.<ext>. Types and names are compared
// without case. Resources added later hide earlier ones of the same name.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/text/UiText.h"

namespace tw::ui {

class ResourceStore {
 public:
  // False when the folder cannot be read.
  bool AddFolder(const std::string& folder);
  // A resource held in memory (tests, generated content).
  void AddMemory(std::wstring_view type, std::wstring_view name, std::string bytes);

  bool Has(std::wstring_view type, std::wstring_view name) const;
  std::optional<std::string> Read(std::wstring_view type, std::wstring_view name) const;
  // The file behind a resource, when it is one.
  std::optional<std::string> FilePath(std::wstring_view type, std::wstring_view name) const;
  // The icon of the name whose size is the least at or above `size`, else the
  // largest; the chosen size in `chosenSize`.
  std::optional<std::string> ReadIcon(std::wstring_view name, int size, int* chosenSize = nullptr) const;
  // The file of the icon ReadIcon would choose, when it is a file.
  std::optional<std::string> IconFilePath(std::wstring_view name, int size) const;
  // Every name of a type.
  std::vector<std::wstring> Names(std::wstring_view type) const;

  // "TYPE:name" split at the first colon; without colon the default type.
  static std::pair<std::wstring, std::wstring> SplitTypedName(std::wstring_view typedName,
                                                              std::wstring_view defaultType);

 private:
  struct Entry {
    std::string path;   // file, or empty for memory
    std::string bytes;  // memory content
  };
  struct IconEntry {
    int size = 0;
    Entry entry;
  };
  using Key = std::pair<std::wstring, std::wstring>;  // lower-case type and name
  static Key MakeKey(std::wstring_view type, std::wstring_view name);
  static std::optional<std::string> Load(const Entry& e);
  const IconEntry* FindIcon(std::wstring_view name, int size) const;

  std::map<Key, Entry> entries_;
  std::map<std::wstring, std::vector<IconEntry>> icons_;  // lower-case name
};

}  // namespace tw::ui
