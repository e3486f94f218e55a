#include "app/shell/verbs/VerbDispatch.h"

#include "app/archive/ArchiveParams.h"
#include "app/archive/dialogs/ExtractIntake.h"
#include "app/core/files/PathText.h"
#include "app/core/ui/UiBridge.h"
#include "app/shell/verbs/IArchiveJobs.h"
#include "app/shell/verbs/SelectionListReader.h"
#include "app/shell/verbs/VerbTable.h"
#include "app/ui/pages/ILoadingFilePart.h"
#include "platform/base/DebugOutput.h"

using namespace tw::archive;
using namespace tw::core;

namespace tw::shell {

namespace {

FileUnCompressParam ExtractRecord(int mode) {
  FileUnCompressParam param;
  param.launchedFromShell = true;
  param.mode = mode;
  return param;
}

// A verb's job or dialog stands alone: the main window goes unless a page is
// current or the user has it open.
void HideForVerb(IVerbHost& host) {
  if (!host.HasCurrentPage() && !host.IsOpenForUser()) host.Hide();
}

void Preview(IVerbHost& host, const std::vector<std::wstring>& paths) {
  if (paths.size() != 1) {
    host.ShowNormal(false);
    return;
  }
  HideForVerb(host);
  host.Jobs().OpenPreviewDialog(paths.front());
}

void ToModule(IVerbHost& host, int module, const std::wstring& listName) {
  // The window first: a failed-files tip for the list then stands over it.
  host.ShowNormal(true);
  std::vector<std::wstring> paths = ReadSelectionListFile(host, listName);
  if (paths.empty()) return;
  if (!host.HasPage(module)) {
    // The module's page is not part of this build: the window is all it gets.
    tw::OutputDebugText(L"verb: module " + std::to_wstring(module) + L" has no page\n");
    return;
  }
  if (host.HasCurrentPage() && host.CurrentModule() != module && !host.LeaveCurrentPage(module, paths)) return;
  host.PostOpenFiles(std::move(paths), module);
}

// The dialog takes only archives: the rest is listed as failed, and with
// nothing left no dialog opens.
void OpenExtractDialog(IVerbHost& host, const std::vector<std::wstring>& paths) {
  std::vector<std::wstring> archives, refused;
  for (const std::wstring& path : paths) (ExtractIntake::Takes(path) ? archives : refused).push_back(path);
  if (!refused.empty()) host.ShowFailedFiles(refused);
  if (archives.empty()) {
    host.NothingToDo(kReasonNoFiles);
    return;
  }
  host.Jobs().OpenExtractDialog(archives, DialogOrigin::Shell);
}

}  // namespace

std::vector<std::wstring> ReadSelectionListFile(IVerbHost& host, const std::wstring& name) {
  SelectionList list = ReadSelectionList(host.ListFolder(), name);
  if (!list.rejected.empty()) {
    // A path too long is named as the listing names a file, with the cause
    // a row says; a path that is not absolute names no file, and stands.
    std::vector<std::wstring> lines;
    for (const std::wstring& path : list.rejected)
      lines.push_back(WithinPathLimit(path) ? path : RejectedFileLine(path, TrText(L"文件名过长")));
    host.ShowFailedFiles(lines);
  }
  return std::move(list.accepted);
}

void DispatchVerb(IVerbHost& host, const CommandLineElements& commandLine) {
  if (commandLine.size() < 2) {
    host.ReclaimAssociations();
    return;
  }
  const std::wstring& argument = commandLine[1];
  const VerbInfo verb = LookUpVerb(commandLine[0]);
  switch (verb.action) {
    case VerbAction::kUnknown:
      // Nothing is read or deleted for a verb nobody sends.
      tw::OutputDebugText("verb: an unknown verb was ignored\n");
      host.NothingToDo(kReasonUnknownVerb);
      return;
    case VerbAction::kDoubleClickFile:
      // The sender made its path absolute; a relative one would be resolved
      // in this process's folder and could name another file.
      if (argument.empty() || argument.front() != L'/') {
        tw::OutputDebugText("verb: a path that is not absolute was refused\n");
        host.NothingToDo(kReasonRelativePath);
        return;
      }
      if (host.DoubleClickSetting() == 0) {
        host.Jobs().StartExtractJob({argument}, ExtractRecord(verb.value));
      } else {
        Preview(host, {argument});
      }
      return;
    case VerbAction::kPreview:
      Preview(host, ReadSelectionListFile(host, argument));
      return;
    case VerbAction::kModule:
      ToModule(host, verb.value, argument);
      return;
    case VerbAction::kExtractJob:
    case VerbAction::kExtractDialog:
    case VerbAction::kCompressHere:
      break;
  }
  const std::vector<std::wstring> paths = ReadSelectionListFile(host, argument);
  if (paths.empty()) {
    host.NothingToDo(kReasonNoFiles);
    return;
  }
  HideForVerb(host);
  if (verb.action == VerbAction::kCompressHere) {
    FileCompressParam param;
    param.exitWhenDone = true;
    param.mode = verb.value;
    host.Jobs().StartCompressHereJob(paths, param);
  } else if (verb.action == VerbAction::kExtractJob) {
    host.Jobs().StartExtractJob(paths, ExtractRecord(verb.value));
  } else {
    OpenExtractDialog(host, paths);
  }
}

}  // namespace tw::shell
