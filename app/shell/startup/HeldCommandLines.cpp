/*
 * Hands held command lines to new processes of the program, or discards them, while keeping each
 * command line's selection list in step. A list is renewed before its successor starts, and
 * removed when no process will read it.
 */
#include "app/shell/startup/HeldCommandLines.h"

#include <sys/types.h>

#include <cerrno>

#include "app/shell/verbs/SelectionListReader.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/TextCodec.h"
#include "platform/process/ProcessSpawn.h"

namespace tw::shell {

namespace {

// Every element must convert strictly to UTF-8; a single failure drops the whole command line
// before any spawn. An empty program path is reported as ENOENT.
bool StartSuccessor(const CommandLineElements& commandLine, const std::string& program) {
  std::vector<std::string> args;
  for (const std::wstring& element : commandLine) {
    auto utf8 = tw::WideToUtf8Strict(element);
    if (!utf8) return false;
    args.push_back(std::move(*utf8));
  }
  pid_t pid = -1;
  const int error = program.empty() ? ENOENT : tw::SpawnProcess(program, args, pid);
  if (error != 0) {
    tw::OutputDebugText("TWZip: the program cannot be started again for a held command line (errno " +
                        std::to_string(error) + "); it is dropped\n");
    return false;
  }
  return true;
}

}  // namespace

void PassOnHeldCommandLines(const std::vector<CommandLineElements>& held, const std::string& program,
                            const std::wstring& listFolder) {
  for (const CommandLineElements& commandLine : held) {
    const std::wstring list = ListNameOf(commandLine);
    // Renewing before the spawn keeps the list fresh for the successor's stale-list cleanup. If
    // the spawn fails, the list is removed instead, since nothing will read it.
    RenewSelectionList(listFolder, list);
    if (!StartSuccessor(commandLine, program)) RemoveSelectionList(listFolder, list);
  }
}

void DropHeldCommandLines(const std::vector<CommandLineElements>& held, const std::wstring& listFolder) {
  for (const CommandLineElements& commandLine : held) RemoveSelectionList(listFolder, ListNameOf(commandLine));
  if (!held.empty()) {
    tw::OutputDebugText("TWZip: ended by the desktop; " + std::to_string(held.size()) +
                        " command line(s) waiting to be acted on were dropped\n");
  }
}

}  // namespace tw::shell
