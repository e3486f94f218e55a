#pragma once
// The desktop's side of the associations: a desktop entry for the main
// program ($XDG_DATA_HOME/applications/TWZip.desktop, command
// "TWZip doubleClickFile %f") that lists the MIME types of every type whose
// ProgID is registered, and the user's defaults in
// $XDG_CONFIG_HOME/mimeapps.list. Writing a type makes TWZip the default for
// its MIME types; weak removal gives the default up only while TWZip holds
// it; strong removal takes TWZip out of every list of those types. Entries
// of other programs are never removed; a group of mimeapps.list that a
// removal empties goes, and so does the file when nothing is left in it.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct DesktopAssociationChange {
  std::wstring programPath;                 // of the types written; empty when none was
  std::vector<std::wstring> written;        // extensions associated by this run
  std::vector<std::wstring> removedWeak;    // extensions given up by a weak removal
  std::vector<std::wstring> removedStrong;  // extensions removed the strong way
  std::vector<std::wstring> registered;     // extensions whose ProgID exists afterwards
  std::vector<std::wstring> associated;     // extensions that name their ProgID afterwards
};

inline constexpr char kDesktopEntryId[] = "TWZip.desktop";

std::string DesktopEntryPath();
std::string MimeAppsListPath();

// The Exec value for the program; nullopt for a path the desktop entry
// cannot carry (control characters, a double quote, invalid text).
std::optional<std::string> DesktopExecLine(const std::wstring& programPath);

// False when a file could not be read or written; an unreadable
// mimeapps.list is left as it is.
bool PublishDesktopAssociation(const DesktopAssociationChange& change);

// Tells the desktop that associations changed: refreshes the MIME cache of
// the user's applications folder with the cache tool, waiting for it at most
// the time limit; a tool still running then is stopped and the run goes on.
// A cache the tool leaves without entries is removed.
void NotifyDesktop(const std::string& cacheTool = "/usr/bin/update-desktop-database",
                   std::chrono::milliseconds limit = std::chrono::seconds(10));
