#pragma once
// Acts on a command line {verb, argument}: reads the selection list, starts
// archive jobs or dialogs, or hands the files to a module page. The main
// window is reached through IVerbHost, so the rules are testable alone.
#include <string>
#include <vector>

#include "app/shell/handover/CommandLineFrame.h"

namespace tw::shell {

class IArchiveJobs;

class IVerbHost {
 public:
  virtual ~IVerbHost() = default;
  virtual bool HasCurrentPage() const = 0;
  virtual int CurrentModule() const = 0;
  // Whether a page for the module exists (its verb does nothing otherwise).
  virtual bool HasPage(int module) const = 0;
  // Asks the current page to be left for the module; on consent detaches it.
  virtual bool LeaveCurrentPage(int module, const std::vector<std::wstring>& files) = 0;
  virtual void ShowNormal(bool foreground) = 0;
  // The main window is on the screen for the user (shown, not minimised).
  virtual bool IsOpenForUser() const = 0;
  virtual void Hide() = 0;
  // The command line cannot be used; `reason` is a text for TrText. A window
  // the user has open stays; an instance that was started for this command
  // line and has nothing else to show says why and ends.
  virtual void NothingToDo(const std::wstring& reason) = 0;
  virtual void PostOpenFiles(std::vector<std::wstring> files, int module) = 0;
  // One line a refused input.
  virtual void ShowFailedFiles(const std::vector<std::wstring>& lines) = 0;
  virtual void ReclaimAssociations() = 0;
  virtual int DoubleClickSetting() const = 0;  // GlobalSetting doubleclickfile
  virtual std::wstring ListFolder() const = 0;
  virtual IArchiveJobs& Jobs() = 0;
};

void DispatchVerb(IVerbHost& host, const CommandLineElements& commandLine);

// The reasons DispatchVerb gives NothingToDo.
inline constexpr wchar_t kReasonUnknownVerb[] = L"无法执行此命令：命令未知。";
inline constexpr wchar_t kReasonNoFiles[] = L"无法执行此命令：没有找到要处理的文件。";
inline constexpr wchar_t kReasonRelativePath[] = L"无法执行此命令：文件路径不是绝对路径。";

// Reads and deletes the named list; rejected paths go to the failed-files
// dialog (one too long by its name and cause).
std::vector<std::wstring> ReadSelectionListFile(IVerbHost& host, const std::wstring& name);

}  // namespace tw::shell
