/*
 * Writes and removes file-type associations in the classes root and in the per-user Explorer keys.
 * WriteAssociation checks each text against the 260-unit limit and then sets the default values of
 * five keys in order. The weak removal acts only when the extension still names the given ProgID.
 * The strong one always clears the extension's default and per-user key, and deletes the ProgID
 * tree only for the table's own ProgIDs.
 */
#include "AssociationRegistry.h"

#include "filebind/AssociationTable.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WideFormat.h"

namespace {

using tw::Registry;
using tw::RegistryKey;

// Key paths and values are built in buffers of 260 units, terminator included.
constexpr std::size_t kMaxText = 259;

// The length is counted in UTF-16 units, so characters outside the BMP count twice.
bool Fits(const std::wstring& text) { return tw::Utf16Length(text) <= kMaxText; }

// CreateKey also opens an existing key, so writing again over an association works.
bool SetDefault(Registry& registry, const std::wstring& subKey, const std::wstring& value) {
  RegistryKey key;
  if (registry.CreateKey(Registry::Root(tw::RegRoot::ClassesRoot), subKey, tw::kKeyAllAccess, &key) != tw::kRegSuccess)
    return false;
  return registry.SetStringValue(key, L"", value) == tw::kRegSuccess;
}

}  // namespace

std::wstring GetFileExtsKeyPath(const std::wstring& extension) {
  return L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + extension;
}

std::wstring FormatOpenCommand(const std::wstring& path) {
  // "%%" gives a literal "%", so "/usr/bin/tool" becomes "\"/usr/bin/tool\" doubleClickFile
  // \"%1\"".
  return tw::FormatWide(L"\"%s\" doubleClickFile \"%%1\"", path);
}

bool WriteAssociation(Registry& registry, const std::wstring& extension, const std::wstring& path,
                      const std::wstring& progId, const std::wstring& defaultIcon, const std::wstring& typeName) {
  if (path.empty() || progId.empty() || defaultIcon.empty()) return false;
  // A quote in the path would end the quoted program name in the command early.
  if (path.find(L'"') != std::wstring::npos) return false;
  const std::wstring command = FormatOpenCommand(path);
  const std::wstring iconKey = tw::FormatWide(L"%s\\DefaultIcon", progId);
  const std::wstring shellKey = tw::FormatWide(L"%s\\Shell", progId);
  const std::wstring commandKey = tw::FormatWide(L"%s\\Shell\\Open\\Command", progId);
  // commandKey starts with progId and is longer than iconKey and shellKey, so checking it covers
  // those three too.
  for (const std::wstring* text : {&extension, &defaultIcon, &command, &commandKey}) {
    if (!Fits(*text)) return false;
  }
  // The first failing write stops the chain, and the keys written before it stay.
  return SetDefault(registry, extension, progId) && SetDefault(registry, progId, typeName) &&
         SetDefault(registry, iconKey, defaultIcon) && SetDefault(registry, shellKey, L"Open") &&
         SetDefault(registry, commandKey, command);
}

bool RemoveAssociationWeak(Registry& registry, const std::wstring& extension, const std::wstring& progId) {
  if (extension.empty() || progId.empty()) return false;
  const RegistryKey classes = Registry::Root(tw::RegRoot::ClassesRoot);
  RegistryKey key;
  if (registry.OpenKey(classes, extension, tw::kKeyRead, &key) != tw::kRegSuccess) return false;
  std::wstring named;
  // A value longer than the 260-unit buffer is not ours.
  if (registry.QueryStringValue(key, L"", kMaxText + 1, &named) != tw::kRegSuccess) return false;
  // An extension now naming another program is left alone and reports false.
  if (tw::FoldRegistryName(named) != tw::FoldRegistryName(progId)) return false;

  // Reopened with write access for the delete; if that fails, the call still returns true.
  if (registry.OpenKey(classes, extension, tw::kKeyRead | tw::kKeyWrite, &key) == tw::kRegSuccess) {
    registry.DeleteValue(key, L"");
  }
  DeleteUserChoice(registry, extension);
  return true;
}

void RemoveAssociationStrong(Registry& registry, const std::wstring& extension, const std::wstring& progId) {
  if (extension.empty() || progId.empty()) return;
  const RegistryKey classes = Registry::Root(tw::RegRoot::ClassesRoot);
  RegistryKey key;
  // Unlike the weak removal, the default is deleted whatever program it names.
  if (registry.OpenKey(classes, extension, tw::kKeyRead | tw::kKeyWrite, &key) == tw::kRegSuccess) {
    registry.DeleteValue(key, L"");
  }
  // Only our own ProgIDs are ever deleted as a whole.
  if (IsAssociationProgId(progId)) registry.DeleteTree(classes, progId);
  // The per-user FileExts key is cleared, not deleted.
  if (registry.OpenKey(Registry::Root(tw::RegRoot::CurrentUser), GetFileExtsKeyPath(extension),
                       tw::kKeyRead | tw::kKeyWrite, &key) == tw::kRegSuccess) {
    registry.ClearKey(key);
  }
}

void DeleteUserChoice(Registry& registry, const std::wstring& extension) {
  registry.DeleteKey(Registry::Root(tw::RegRoot::CurrentUser), GetFileExtsKeyPath(extension) + L"\\UserChoice");
}
