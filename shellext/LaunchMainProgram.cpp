/*
 * Runs a series of checks in order: the command has a verb, the library path is known, the main
 * program exists beside it, and the list folder can be made. Only then does it write the selection
 * list and start the program apart from the host. Each failure tells the user through the sink,
 * when one is given, and returns kHrInvalidArg. Only a failed start removes the written list here.
 */
#include "LaunchMainProgram.h"

#include <unistd.h>

#include "app/core/files/AppFolders.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"
#include "shellext/CShellMenuModel.h"
#include "shellext/DetachedStart.h"
#include "shellext/ModuleLayout.h"
#include "shellext/SelectionListFile.h"
#include "shellext/ShellCommandType.h"

using namespace tw::core;

namespace {

constexpr wchar_t kCaption[] = L"TollwickZip";
constexpr wchar_t kFetchFailed[] = L"Failed to fetch the contents";
constexpr wchar_t kIntegrityFailed[] =
    L"Installer integrity check has failed, please redownload and reinstall the sotware!";

// The list folder is the user's to fix; the installation is not at fault.
std::wstring ListFolderMessage(const std::wstring& folder) {
  return L"The selection could not be saved in " + folder + L". Check that this folder can be written.";
}

bool StartProgram(const std::string& program, const std::string& verb, const std::string& listFolder,
                  const std::string& listName, bool detached) {
  // The full list path goes to the starter as its input file, so a program that dies before taking
  // it gets it removed. detached sets both the new session and the null streams.
  if (StartDetachedProcess(program, {program, verb, listName}, detached, detached, listFolder + listName) != 0) {
    tw::OutputDebugText(L"TWZip could not be started");
    return false;
  }
  return true;
}

}  // namespace

HRESULT LaunchMainProgram(std::int32_t type, const std::vector<std::wstring>& paths, bool detached,
                          const ShellMessageSink& showMessage) {
  const std::wstring verb = GetShellCommandVerb(type);
  if (verb.empty()) return kHrInvalidArg;
  // Without a sink every message is silent; the return codes stay the same.
  const auto tell = [&](const wchar_t* text) {
    if (showMessage) showMessage(text, kCaption);
  };

  const std::wstring modulePath = GetShellModulePath();
  if (modulePath.empty()) {
    tell(kFetchFailed);
    return kHrInvalidArg;
  }
  // The library lies among the program's parts; TWZip is found from there.
  const std::string programs = ModuleLayout(modulePath).programs;
  // A programs folder that is not valid text gives an empty program path, which the check below
  // catches along with an empty layout.
  const std::wstring program = tw::Utf8ToWideStrict(programs + "/TWZip").value_or(L"");
  if (programs.empty() || program.empty() || !PathExists(program)) {
    tell(kIntegrityFailed);
    return kHrInvalidArg;
  }
  const std::wstring dataFolder = GetDataDir();
  // With no data folder the list folder stays empty instead of becoming a bare "temp/" relative to
  // the working directory.
  const std::wstring listFolder = dataFolder.empty() ? std::wstring() : dataFolder + L"temp/";
  const auto listFolderOs = ToOsPath(listFolder);
  if (!listFolderOs || CreateDirRecursive(listFolder.c_str()) != 0) {
    tell(ListFolderMessage(listFolder).c_str());
    return kHrInvalidArg;
  }

  const auto name = WriteSelectionListFile(*listFolderOs, paths);
  if (!name) {
    tell(ListFolderMessage(listFolder).c_str());
    return kHrInvalidArg;
  }
  // The default names are drawn from letters and digits, so copying each wide unit into one byte
  // keeps the name as it is.
  const std::string listName(name->begin(), name->end());
  const auto programOs = ToOsPath(program);
  if (!programOs || !StartProgram(*programOs, tw::WideToUtf8Lossy(verb), *listFolderOs, listName, detached)) {
    // Nobody will read the list; do not leave it behind.
    ::unlink((*listFolderOs + listName).c_str());
    return kHrInvalidArg;
  }
  return kHrOk;
}
