/*
 * Turns a picked menu entry into a launch of the main program, warning first about selected items
 * whose names could not be converted. It also finds the menu icon file that notifications use.
 * ActivateShellCommand is the entry point, and ShowShellMessage is the sink the extensions pass
 * into it.
 */
#include "shellext/ShellMenuActivation.h"

#include "platform/base/TextCodec.h"
#include "shellext/CShellMenuModel.h"
#include "shellext/ModuleLayout.h"
#include "shellext/ShellNotification.h"

namespace {

constexpr wchar_t kNamesNotText[] =
    L"These items were not handed to TollwickZip because their names are not valid text:";
// A message lists this many names; the rest are counted.
constexpr std::size_t kNamesShown = 10;

std::wstring UnusableNamesMessage(const std::vector<std::string>& names) {
  std::wstring text = kNamesNotText;
  // Names are raw bytes, and the lossy conversion keeps a bad name displayable. With 13 names, ten
  // are listed and then the line "(3 more)".
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += L"\n" + tw::Utf8ToWideLossy(names[i]);
  if (names.size() > kNamesShown) text += L"\n(" + std::to_wstring(names.size() - kNamesShown) + L" more)";
  return text;
}

}  // namespace

HRESULT ActivateShellCommand(std::int32_t type, const ShellSelection& selection, bool detached,
                             const ShellMessageSink& showMessage) {
  // The warning comes before the launch, and it is shown even when nothing can be launched.
  // Without a sink the unusable names are dropped silently.
  if (!selection.unusable.empty() && showMessage) showMessage(UnusableNamesMessage(selection.unusable), GetShellMenuTitle());
  if (selection.paths.empty()) return kHrInvalidArg;
  return LaunchMainProgram(type, selection.paths, detached, showMessage);
}

std::string ShellMenuIconFile() {
  const std::string data = ModuleLayout(GetShellModulePath()).data;
  // An unknown data folder yields an empty path rather than a root-level "/icons/..." one.
  if (data.empty()) return {};
  return data + "/icons/" + std::to_string(kShellMenuIconId) + ".png";
}

void ShowShellMessage(const std::wstring& text, const std::wstring& caption) {
  NotifyShellMessage(text, caption, ShellMenuIconFile());
}
