/*
 * Finds the install layout from the folder holding the library, treating a library at the root as
 * lying in "/".
 */
#include "shellext/ModuleLayout.h"

#include "platform/base/TextCodec.h"

tw::InstallLayout ModuleLayout(const std::wstring& modulePath) {
  const auto slash = modulePath.rfind(L'/');
  if (slash == std::wstring::npos) return {};
  const auto folder = tw::WideToUtf8Strict(modulePath.substr(0, slash == 0 ? 1 : slash));
  return folder ? tw::InstallLayoutOf(*folder) : tw::InstallLayout{};
}
