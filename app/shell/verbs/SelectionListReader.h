#pragma once
// Reads the selection list file a file-manager extension wrote into the
// data folder's "temp/" and deletes it. Only names the extensions write
// (16 letters and digits) are read, so a command line can neither read nor
// delete anything outside that folder.
#include <string>
#include <vector>

namespace tw::shell {

struct SelectionList {
  std::vector<std::wstring> accepted;  // in file order, without repeats
  std::vector<std::wstring> rejected;  // paths of 201 UTF-16 units or more, or not absolute
};

// The folder the lists live in, with its trailing separator; empty when the
// data folder is unknown.
std::wstring SelectionListFolder();

// True for exactly 16 characters of A-Z, a-z and 0-9.
bool IsSelectionListName(const std::wstring& name);

// Reads and deletes folder + name. A name that is not a list name reads
// nothing and deletes nothing (one debug line). A missing folder or file
// gives an empty list. A file that is not a regular file (a FIFO, a folder,
// a link) is neither read nor followed; it is removed like any list file.
SelectionList ReadSelectionList(const std::wstring& folder, const std::wstring& name);

}  // namespace tw::shell
