/*
 * Builds the ordered context-menu entries for a file-manager selection and records the extension
 * library's path process-wide. The constructor stores the path in the model and, under a mutex, in
 * the shared global that GetShellModulePath reads. BuildShellMenu picks command types from the
 * selection's extensions and folder status. It pairs each type with its text and with either an
 * icon string or a bitmap. GetBitmap loads such bitmaps from the library and caches them for the
 * model's lifetime.
 */
#include "CShellMenuModel.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>

#include "app/core/files/PathText.h"
#include "platform/base/TextCodec.h"
#include "shellext/ModuleLayout.h"
#include "shellext/ShellCommandType.h"
#include "shellext/ShellExtensionCategoryLists.h"
#include "shellext/ShellMenuIcon.h"

using namespace tw::core;

namespace {

// Longest module path in UTF-16 units; a longer one is refused rather than cut.
constexpr std::size_t kMaxModulePath = 259;

std::mutex g_moduleMutex;
std::wstring g_modulePath;  // guarded by g_moduleMutex

// A path that is not valid UTF-8 text, or cannot be stat'ed, counts as not a folder.
bool IsFolder(const std::wstring& path) {
  const auto utf8 = tw::WideToUtf8Strict(path);
  struct stat st{};
  return utf8 && ::stat(utf8->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::wstring ModulePathOf(const void* address) {
  Dl_info info{};
  // dladdr names the loaded object holding the address, and realpath then resolves links and
  // relative parts. A failure at either step, or a result that is not valid text, gives an empty
  // path.
  if (::dladdr(address, &info) == 0 || !info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (!::realpath(info.dli_fname, resolved)) return {};
  return tw::Utf8ToWideStrict(resolved).value_or(L"");
}

std::wstring GetShellModulePath() {
  std::lock_guard lock(g_moduleMutex);
  return g_modulePath;
}

std::wstring GetShellMenuTitle() { return L"TollwickZip"; }

// With no model made yet, the module path is empty and this yields only ", 0".
std::wstring GetShellMenuIconPath() { return GetShellModulePath() + L", 0"; }

std::wstring GetLowerExtension(std::wstring_view path, bool lowerCase) {
  std::wstring extension = GetPathExtension(std::wstring(path));
  if (lowerCase) {
    for (wchar_t& c : extension) {
      // Only ASCII A-Z are lowered; all other characters stay as they are.
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
  }
  return extension;
}

CShellMenuModel::CShellMenuModel(std::wstring modulePath)
    : modulePath_(tw::Utf16Length(modulePath) > kMaxModulePath ? std::wstring() : std::move(modulePath)) {
  std::lock_guard lock(g_moduleMutex);
  // Each new model overwrites the shared path, so the last one made wins.
  g_modulePath = modulePath_;
}

const ShellMenuBitmap* CShellMenuModel::GetBitmap(std::uint32_t iconId) {
  if (const auto it = bitmaps_.find(iconId); it != bitmaps_.end()) return it->second.get();
  auto bitmap = LoadShellMenuIcon(ModuleLayout(modulePath_).data, iconId, kShellSmallIconSize, kShellSmallIconSize);
  if (!bitmap) return nullptr;
  // The map owns the bitmap. The returned pointer stays valid until the model is destroyed,
  // because std::map nodes do not move.
  return (bitmaps_[iconId] = std::move(bitmap)).get();
}

std::uint16_t CShellMenuModel::BuildShellMenu(const std::vector<std::wstring>& paths, bool useIconString,
                                              std::vector<ShellMenuEntry>& entries) {
  entries.clear();
  const std::wstring iconString = useIconString ? GetShellMenuIconPath() : std::wstring();
  // Only one of the two icon forms is filled in. The bitmap is fetched even for an empty
  // selection, before the early return.
  const ShellMenuBitmap* bitmap = useIconString ? nullptr : GetBitmap(kShellMenuIconId);
  if (paths.empty()) return 0;

  std::vector<std::int32_t> types;
  if (paths.size() == 1) {
    // One item is judged by its extension only, a folder named backup.zip included.
    const std::wstring extension = GetLowerExtension(paths.front(), true);
    // A single archive gets four entries ending with preview. Any other single item gets compress,
    // plus that category's command when the extension maps to one; for example, "Notes.TXT" is
    // looked up as "txt".
    if (IsShellArchiveExtension(extension)) {
      types = {kShellExtractFiles, kShellExtractHere, kShellAddToApp, kShellPreviewArchive};
    } else {
      types = {kShellCompressZip};
      if (const std::int32_t category = FindShellCategoryCommand(extension); category != 0) types.push_back(category);
    }
  } else {
    // The kind all items share: 3 for archives, a category command, or 6 for a mix.
    std::int32_t kind = 0;
    // The loop stops at the first folder, uncategorised file or change of kind. Two archives keep
    // the extract-here kind, while an archive followed by a folder sets compress-only and stops.
    for (const std::wstring& path : paths) {
      std::int32_t itemKind = kShellCompressZip;
      if (!IsFolder(path)) {
        const std::wstring extension = GetLowerExtension(path, true);
        if (IsShellArchiveExtension(extension)) itemKind = kShellExtractHere;
        else if (const std::int32_t category = FindShellCategoryCommand(extension); category != 0) itemKind = category;
      }
      if (itemKind == kShellCompressZip || (kind != 0 && kind != itemKind)) {
        kind = kShellCompressZip;
        break;
      }
      kind = itemKind;
    }
    // Several archives swap the preview entry for extracting into separate folders.
    if (kind == kShellExtractHere) {
      types = {kShellExtractFiles, kShellExtractHere, kShellAddToApp, kShellExtractSeparateFolders};
    } else {
      types = {kShellCompressZip};
      if (kind != kShellCompressZip) types.push_back(kind);
    }
  }

  for (const std::int32_t type : types) {
    entries.push_back(ShellMenuEntry{type, GetShellCommandText(type), iconString, bitmap});
  }
  // At most four types are ever chosen, so the cast cannot lose entries.
  return static_cast<std::uint16_t>(entries.size());
}
