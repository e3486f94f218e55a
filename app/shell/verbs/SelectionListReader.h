#pragma once
// Reads the selection list file a file-manager extension wrote into the
// data folder's "temp/" and deletes it. Only names the extensions write
// (16 letters and digits) are read, so a command line can neither read nor
// delete anything outside that folder.
#include <chrono>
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

// A list lives from its writer's start of the program until the first
// instance takes it: a later start waits at most a few minutes for that
// instance's channel. A list older than this is one no one will read (its
// reader was killed, or its later start gave up).
inline constexpr std::chrono::minutes kStaleListAge{60};

// The list named by a command line {verb, list name}; empty when its
// argument is no list name (a path, say).
std::wstring ListNameOf(const std::vector<std::wstring>& commandLine);
// Removes folder + name (never through a link); a name that is not a list
// name removes nothing.
void RemoveSelectionList(const std::wstring& folder, const std::wstring& name);
// Dates folder + name now: it is handed on and lives again.
void RenewSelectionList(const std::wstring& folder, const std::wstring& name);
// Removes the lists in the folder last changed more than `maxAge` before
// now, except `own` (the list of the start's own arguments: a clock that
// differs from the file server's can date it back). Run by a first instance
// at its start: no other instance holds a list then, and a list a later
// start is about to hand over is younger.
void RemoveStaleSelectionLists(const std::wstring& folder, const std::wstring& own,
                               std::chrono::seconds maxAge = kStaleListAge);

}  // namespace tw::shell
