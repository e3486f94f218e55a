#pragma once
// Path pieces the jobs share. Separators are '/'.
#include <functional>
#include <string>
#include <vector>

namespace tw::archive {

namespace archivejobs {

// Text before the last separator, without it; empty when there is none.
std::wstring FolderOf(const std::wstring& path);
// Text after the last separator.
std::wstring NameOf(const std::wstring& path);
// The name without its last extension; a name that starts with its only dot keeps it.
std::wstring TitleOf(const std::wstring& path);
// The last extension without the dot; empty when there is none.
std::wstring ExtensionOf(const std::wstring& path);
// folder + "/" + name, with exactly one separator.
std::wstring Join(const std::wstring& folder, const std::wstring& name);
// The settings a job's worker acts on, copied on the UI thread when the job
// starts: the settings dialog may change them while it runs.
struct JobSettings {
  bool subfolder = false;   // write under a "TollwickZip" folder
  bool openOutput = false;  // show the output when done
  static JobSettings Current();
};
// Where a job writes under `folder`: its "TollwickZip" folder when the
// settings ask for one, else the folder itself.
std::wstring OutputBase(const std::wstring& folder);
std::wstring OutputBase(const std::wstring& folder, bool subfolder);
bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);
bool IsFile(const std::wstring& path);
// Moves every file below `from` to the same place below `to`, making the
// folders on the way (empty ones too). A file whose move fails, or whose
// place is taken, stays where it is and is told to `failed` by its target.
void MoveTreeInto(const std::wstring& from, const std::wstring& to,
                  const std::function<void(const std::wstring&)>& failed);
// Creates a missing folder with its parents; the folders it made, outermost first.
std::vector<std::wstring> MakeFolders(const std::wstring& folder);
// Removes each of these folders that is empty, innermost first: a folder
// another job writes into as well stays.
void RemoveEmptyFolders(const std::vector<std::wstring>& folders);
// Deletes each path silently: a folder with its contents, anything else that exists as itself.
void DeletePaths(const std::vector<std::wstring>& paths);

}  // namespace archivejobs

}  // namespace tw::archive
