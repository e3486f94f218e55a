/*
 * Builds the registry script for one extension kind as a tree of ScriptKey nodes, then walks it
 * either to write or to remove keys under the classes root. ClassScript gives the same shape to
 * both walks, so removal visits exactly the keys registration writes. The module path only fills a
 * value and is left empty on removal. Each walk stops at the store's first failure and returns it.
 */
#include "shellext/ShellRegistration.h"

#include <vector>

#include "shellext/ShellExtensionIdentity.h"

namespace {

// kKeep keys are created and descended into but never deleted. kReplace keys are deleted whole
// before writing and on removal. kNone keys lose their named values and are then deleted.
enum class Mark { kNone, kKeep, kReplace };

struct ScriptValue {
  std::wstring name;  // empty: the key's default value
  std::wstring data;
};

struct ScriptKey {
  std::wstring name;
  Mark mark = Mark::kNone;
  std::vector<ScriptValue> values;
  std::vector<ScriptKey> children;
};

ScriptKey Keep(std::wstring name, std::vector<ScriptKey> children) {
  return ScriptKey{std::move(name), Mark::kKeep, {}, std::move(children)};
}

// A kept list key that holds one replaced handler key, whose default value is the class id.
ScriptKey HandlerEntry(const wchar_t* listName, const ShellExtensionIdentity& id) {
  return Keep(listName, {ScriptKey{id.handler, Mark::kReplace, {{L"", id.classId}}, {}}});
}

// The class script, with the module path in place of %MODULE%.
std::vector<ScriptKey> ClassScript(ShellExtensionKind kind, const std::wstring& modulePath) {
  const ShellExtensionIdentity& id = IdentityOf(kind);
  std::vector<ScriptKey> script;
  script.push_back(Keep(L"CLSID", {ScriptKey{id.classId,
                                             Mark::kReplace,
                                             {{L"", id.description}},
                                             {ScriptKey{L"Programmable", Mark::kReplace, {}, {}},
                                              ScriptKey{L"InprocServer32",
                                                        Mark::kNone,
                                                        {{L"", modulePath}, {L"ThreadingModel", L"Apartment"}},
                                                        {}},
                                              ScriptKey{L"TypeLib", Mark::kNone, {{L"", id.typeLibrary}}, {}},
                                              ScriptKey{L"Version", Mark::kNone, {{L"", L"1.0"}}, {}}}}}));
  // Only the command kind gets the verb key under AllFilesystemObjects. The context-menu kind
  // instead gets a second handler list, DragDropHandlers, below.
  if (kind == ShellExtensionKind::kCommand) {
    script.push_back(Keep(L"AllFilesystemObjects",
                          {Keep(L"shell", {ScriptKey{id.handler,
                                                      Mark::kNone,
                                                      {{L"ExplorerCommandHandler", id.classId}},
                                                      {}}})}));
  }
  std::vector<ScriptKey> fileLists = {HandlerEntry(L"ContextMenuHandlers", id)};
  if (kind == ShellExtensionKind::kContextMenu) fileLists.push_back(HandlerEntry(L"DragDropHandlers", id));
  script.push_back(Keep(L"*", {Keep(L"shellex", std::move(fileLists))}));
  // Directories, folders and drives each get their own context-menu handler entry under ShellEx.
  for (const wchar_t* type : {L"Directory", L"Folder", L"Drive"}) {
    script.push_back(Keep(type, {Keep(L"ShellEx", {HandlerEntry(L"ContextMenuHandlers", id)})}));
  }
  return script;
}

// Both walks treat an already absent key or value as done, which is what lets a second run leave
// the store unchanged.
bool Missing(tw::RegStatus status) { return status == tw::kRegFileNotFound; }

tw::RegStatus WriteKey(tw::Registry& registry, const tw::RegistryKey& parent, const ScriptKey& key) {
  if (key.mark == Mark::kReplace) {
    const tw::RegStatus removed = registry.DeleteTree(parent, key.name);
    // Deleting first means values left by an earlier registration do not survive under a replaced
    // key.
    if (removed != tw::kRegSuccess && !Missing(removed)) return removed;
  }
  tw::RegistryKey opened;
  if (const tw::RegStatus status = registry.CreateKey(parent, key.name, tw::kKeyAllAccess, &opened);
      status != tw::kRegSuccess) {
    return status;
  }
  for (const ScriptValue& value : key.values) {
    if (const tw::RegStatus status = registry.SetStringValue(opened, value.name, value.data);
        status != tw::kRegSuccess) {
      return status;
    }
  }
  for (const ScriptKey& child : key.children) {
    if (const tw::RegStatus status = WriteKey(registry, opened, child); status != tw::kRegSuccess) return status;
  }
  return tw::kRegSuccess;
}

tw::RegStatus RemoveKey(tw::Registry& registry, const tw::RegistryKey& parent, const ScriptKey& key) {
  if (key.mark == Mark::kReplace) {
    const tw::RegStatus status = registry.DeleteTree(parent, key.name);
    // A replaced key goes with everything it holds, so there is no descent into it.
    return Missing(status) ? tw::kRegSuccess : status;
  }
  tw::RegistryKey opened;
  if (const tw::RegStatus status = registry.OpenKey(parent, key.name, tw::kKeyAllAccess, &opened);
      status != tw::kRegSuccess) {
    // A parent that is already gone means its children are gone too.
    return Missing(status) ? tw::kRegSuccess : status;
  }
  for (const ScriptKey& child : key.children) {
    if (const tw::RegStatus status = RemoveKey(registry, opened, child); status != tw::kRegSuccess) return status;
  }
  // The children of a kept key were handled above, while the key itself and its values stay.
  if (key.mark == Mark::kKeep) return tw::kRegSuccess;
  for (const ScriptValue& value : key.values) {
    // The unnamed default value is not deleted on its own; it goes with the key when the key is
    // deleted.
    if (value.name.empty()) continue;
    const tw::RegStatus status = registry.DeleteValue(opened, value.name);
    if (status != tw::kRegSuccess && !Missing(status)) return status;
  }
  // A key that still has subkeys (someone else's) stays.
  const tw::RegStatus status = registry.DeleteKey(parent, key.name);
  // An access-denied result counts as success along with a missing key, so the walk continues past
  // such a key.
  return status == tw::kRegAccessDenied || Missing(status) ? tw::kRegSuccess : status;
}

}  // namespace

std::wstring ShellExtensionFileName(ShellExtensionKind kind) {
  // For kCommand this gives "libTWZipExtShell.so", and for kContextMenu it gives "libTWZipExt.so".
  return std::wstring(L"lib") + IdentityOf(kind).handler + L".so";
}

tw::RegStatus RegisterShellExtension(tw::Registry& registry, ShellExtensionKind kind, const std::wstring& modulePath) {
  const tw::RegistryKey root = tw::Registry::Root(tw::RegRoot::ClassesRoot);
  // Top-level keys are written in script order: CLSID first, then the handler lists.
  for (const ScriptKey& key : ClassScript(kind, modulePath)) {
    if (const tw::RegStatus status = WriteKey(registry, root, key); status != tw::kRegSuccess) return status;
  }
  return tw::kRegSuccess;
}

tw::RegStatus UnregisterShellExtension(tw::Registry& registry, ShellExtensionKind kind) {
  const tw::RegistryKey root = tw::Registry::Root(tw::RegRoot::ClassesRoot);
  // The empty module path does no harm here, because removal goes by key and value names and never
  // compares data.
  for (const ScriptKey& key : ClassScript(kind, {})) {
    if (const tw::RegStatus status = RemoveKey(registry, root, key); status != tw::kRegSuccess) return status;
  }
  return tw::kRegSuccess;
}
