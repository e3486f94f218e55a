#pragma once
// The main window's ways into the archive dialogs: its two large buttons
// (a picker first), and files dropped on its compress and extract targets
// (the compress dialog is filled through the loading dialog). Paths of more
// than 200 UTF-16 units are listed in the failed-files dialog instead.
#include <memory>
#include <string>
#include <vector>

#include "app/archive/dialogs/SDlgFileCompress.h"

namespace tw::shell {

class SDlgMain;

void InstallArchiveDialogRoutes();
// Runs the compress dialog while the main window is hidden; the window comes
// back unless the dialog started a job (the job brings it back when done).
void RunCompressDialog(SDlgMain& main, std::unique_ptr<archive::SDlgFileCompress> dialog);
// The home view's add buttons: 10 files to compress, 11 archives to extract.
void OnMainAddButton(SDlgMain& main, int target);
// Files for target 10 or 11 (UM_OPEN_FILES).
void OnMainOpenFiles(SDlgMain& main, std::vector<std::wstring> files, int target);

}  // namespace tw::shell
