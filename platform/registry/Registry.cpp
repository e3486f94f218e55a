/*
 * Implements registry keys and string values on top of an IRegistryBackend. A RegistryKey is a
 * path of name parts plus access bits and flags; nothing stays open, so every operation finds its
 * node again inside one backend Read or Update callback. Sub-key strings split on backslashes into
 * parts, Find walks an existing path and Make creates one. A key flagged isRoot_ is a view whose
 * node may not exist yet: reads treat it as absent and writes create it, while a missing non-root
 * key reports kRegKeyDeleted.
 */
#include "Registry.h"

#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/registry/RegistryText.h"

namespace tw {
namespace {

using Path = std::vector<std::wstring>;

// E.g. A\B gives {A, B}; an empty part (a doubled, leading or trailing backslash), a control
// character, or a part longer than kMaxKeyNameLength gives kRegInvalidParameter. An empty string
// gives no parts.
RegStatus SplitSubKey(std::wstring_view subKey, Path& parts) {
  parts.clear();
  if (subKey.empty()) return kRegSuccess;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= subKey.size(); ++i) {
    if (i < subKey.size() && subKey[i] != L'\\') {
      if (subKey[i] < 0x20 || subKey[i] == 0x7F) return kRegInvalidParameter;
      continue;
    }
    const std::wstring_view part = subKey.substr(start, i - start);
    if (part.empty() || part.size() > kMaxKeyNameLength) return kRegInvalidParameter;
    parts.emplace_back(part);
    start = i + 1;
  }
  return kRegSuccess;
}

// const_cast lets Read and Update callbacks share one walker; the Read callbacks here only read
// through the result.
RegistryNode* Find(const RegistryNode& root, const Path& path) {
  auto* node = const_cast<RegistryNode*>(&root);
  for (const std::wstring& part : path) {
    node = node->FindChild(part);
    if (!node) return nullptr;
  }
  return node;
}

// *created turns true when a part was not found before AddChild; it is never reset, so callers
// start it at false.
RegistryNode& Make(RegistryNode& root, const Path& path, bool* created = nullptr) {
  RegistryNode* node = &root;
  for (const std::wstring& part : path) {
    if (created && !node->FindChild(part)) *created = true;
    node = &node->AddChild(part);
  }
  return *node;
}

Path Join(const Path& base, const Path& more) {
  Path joined = base;
  joined.insert(joined.end(), more.begin(), more.end());
  return joined;
}

// The node of an open key; a view's root is made on demand when writing.
RegStatus NodeOf(RegistryNode& root, const Path& path, bool isRoot, bool forWrite, RegistryNode** node) {
  *node = Find(root, path);
  if (*node) return kRegSuccess;
  // A non-root key whose node is gone reports kRegKeyDeleted.
  if (!isRoot) return kRegKeyDeleted;
  // A root view with no node reads as not found; writes create it below.
  if (!forWrite) return kRegFileNotFound;
  *node = &Make(root, path);
  return kRegSuccess;
}

}  // namespace

Registry::Registry(std::unique_ptr<IRegistryBackend> backend) : backend_(std::move(backend)) {}

RegistryKey Registry::Root(RegRoot root) {
  RegistryKey key;
  // ClassesRoot is the view at Software\Classes; any other root is the top of the tree, with an
  // empty path.
  if (root == RegRoot::ClassesRoot) key.path_ = {L"Software", L"Classes"};
  key.access_ = kKeyAllAccess;
  key.open_ = true;
  key.isRoot_ = true;
  return key;
}

RegistryKey Registry::ChildKey(const RegistryKey& parent, const std::vector<std::wstring>& parts, unsigned access) {
  RegistryKey key;
  key.path_ = Join(parent.path_, parts);
  key.access_ = access;
  key.open_ = true;
  // An empty sub-key under a root stays a root, so the new handle still creates its node on
  // demand.
  key.isRoot_ = parent.isRoot_ && parts.empty();
  return key;
}

RegStatus Registry::CreateKey(const RegistryKey& parent, std::wstring_view subKey, unsigned access,
                              RegistryKey* result) {
  if (!parent.open_ || !result) return kRegInvalidHandle;
  Path parts;
  if (const RegStatus s = SplitSubKey(subKey, parts); s != kRegSuccess) return s;
  RegStatus status = kRegSuccess;
  const RegStatus stored = backend_->Update([&](RegistryNode& root) {
    bool created = false;
    // A root view's missing node counts as created, so the path is saved even when parts is empty.
    if (!Find(root, parent.path_)) {
      if (!parent.isRoot_) {
        status = kRegKeyDeleted;
        return false;
      }
      created = true;
    }
    Make(root, Join(parent.path_, parts), &created);
    // False when every part already existed, so the store is not rewritten.
    return created;
  });
  if (stored != kRegSuccess) return stored;
  if (status != kRegSuccess) return status;
  *result = ChildKey(parent, parts, access);
  return kRegSuccess;
}

RegStatus Registry::OpenKey(const RegistryKey& parent, std::wstring_view subKey, unsigned access,
                            RegistryKey* result) {
  if (!parent.open_ || !result) return kRegInvalidHandle;
  Path parts;
  if (const RegStatus s = SplitSubKey(subKey, parts); s != kRegSuccess) return s;
  RegStatus status = kRegSuccess;
  const RegStatus read = backend_->Read([&](const RegistryNode& root) {
    // A root view with an empty sub-key opens even when its node does not exist yet.
    if (parent.isRoot_ && parts.empty()) return;
    if (!Find(root, parent.path_)) {
      // Like NodeOf: a missing root view is not found, while a missing non-root parent was
      // deleted.
      status = parent.isRoot_ ? kRegFileNotFound : kRegKeyDeleted;
      return;
    }
    if (!Find(root, Join(parent.path_, parts))) status = kRegFileNotFound;
  });
  if (read != kRegSuccess) return read;
  if (status != kRegSuccess) return status;
  *result = ChildKey(parent, parts, access);
  return kRegSuccess;
}

RegStatus Registry::SetStringValue(const RegistryKey& key, std::wstring_view name, std::wstring_view data) {
  if (!key.open_) return kRegInvalidHandle;
  if (!(key.access_ & kKeyWrite)) return kRegAccessDenied;
  RegStatus status = kRegSuccess;
  const RegStatus stored = backend_->Update([&](RegistryNode& root) {
    RegistryNode* node = nullptr;
    status = NodeOf(root, key.path_, key.isRoot_, true, &node);
    if (status != kRegSuccess) return false;
    // An existing value keeps the case of its name.
    const std::wstring folded = FoldRegistryName(name);
    // Lookup uses the folded name, so names that fold alike reach the same entry.
    const auto it = node->values.find(folded);
    if (it == node->values.end()) {
      node->values.emplace(folded, RegistryValue{std::wstring(name), std::wstring(data)});
      return true;
    }
    // Equal data is no change, so the store is not rewritten.
    if (it->second.data == data) return false;
    it->second.data = std::wstring(data);
    return true;
  });
  return stored != kRegSuccess ? stored : status;
}

RegStatus Registry::QueryStringValue(const RegistryKey& key, std::wstring_view name, std::size_t capacity,
                                     std::wstring* data, std::size_t* needed) {
  if (!key.open_) return kRegInvalidHandle;
  if (!(key.access_ & kKeyRead)) return kRegAccessDenied;
  RegStatus status = kRegSuccess;
  const RegStatus read = backend_->Read([&](const RegistryNode& root) {
    RegistryNode* node = nullptr;
    status = NodeOf(const_cast<RegistryNode&>(root), key.path_, key.isRoot_, false, &node);
    if (status != kRegSuccess) return;
    const RegistryValue* value = node->FindValue(name);
    if (!value) {
      status = kRegFileNotFound;
      return;
    }
    // Size in UTF-16 units plus one for the terminator; e.g. L"abc" needs 4, so capacity 3 gives
    // kRegMoreData with *needed set to 4.
    const std::size_t units = Utf16Length(value->data) + 1;
    if (needed) *needed = units;
    if (units > capacity) {
      status = kRegMoreData;
      return;
    }
    // data stays untouched when the capacity is too small.
    if (data) *data = value->data;
  });
  return read != kRegSuccess ? read : status;
}

RegStatus Registry::DeleteValue(const RegistryKey& key, std::wstring_view name) {
  if (!key.open_) return kRegInvalidHandle;
  if (!(key.access_ & kKeyWrite)) return kRegAccessDenied;
  RegStatus status = kRegSuccess;
  const RegStatus stored = backend_->Update([&](RegistryNode& root) {
    RegistryNode* node = nullptr;
    // forWrite is false, so deleting from a root view with no node reports not found instead of
    // creating the node.
    status = NodeOf(root, key.path_, key.isRoot_, false, &node);
    if (status != kRegSuccess) return false;
    if (node->values.erase(FoldRegistryName(name)) == 0) {
      status = kRegFileNotFound;
      return false;
    }
    return true;
  });
  return stored != kRegSuccess ? stored : status;
}

RegStatus Registry::DeleteKey(const RegistryKey& parent, std::wstring_view subKey) {
  return RemoveKey(parent, subKey, false);
}

RegStatus Registry::DeleteTree(const RegistryKey& parent, std::wstring_view subKey) {
  return RemoveKey(parent, subKey, true);
}

RegStatus Registry::RemoveKey(const RegistryKey& parent, std::wstring_view subKey, bool withSubkeys) {
  if (!parent.open_) return kRegInvalidHandle;
  Path parts;
  if (const RegStatus s = SplitSubKey(subKey, parts); s != kRegSuccess) return s;
  // An empty sub-key would name the parent itself, which is refused.
  if (parts.empty()) return kRegInvalidParameter;
  RegStatus status = kRegSuccess;
  const RegStatus stored = backend_->Update([&](RegistryNode& root) {
    const Path full = Join(parent.path_, parts);
    RegistryNode* node = Find(root, full);
    if (!node) {
      // Not found when the parent exists or is a root view; deleted when the parent itself is
      // gone.
      status = Find(root, parent.path_) || parent.isRoot_ ? kRegFileNotFound : kRegKeyDeleted;
      return false;
    }
    // DeleteKey refuses a key with subkeys; DeleteTree removes the whole subtree.
    if (!withSubkeys && !node->children.empty()) {
      status = kRegAccessDenied;
      return false;
    }
    // full was found, so its parent path exists and this Find is not null.
    Find(root, Path(full.begin(), full.end() - 1))->children.erase(FoldRegistryName(full.back()));
    return true;
  });
  return stored != kRegSuccess ? stored : status;
}

RegStatus Registry::ClearKey(const RegistryKey& key) {
  if (!key.open_) return kRegInvalidHandle;
  if (!(key.access_ & kKeyWrite)) return kRegAccessDenied;
  RegStatus status = kRegSuccess;
  const RegStatus stored = backend_->Update([&](RegistryNode& root) {
    RegistryNode* node = nullptr;
    status = NodeOf(root, key.path_, key.isRoot_, false, &node);
    if (status != kRegSuccess) {
      if (key.isRoot_ && status == kRegFileNotFound) status = kRegSuccess;  // an empty view is already clear
      return false;
    }
    // An already empty key reports success without a write.
    if (node->values.empty() && node->children.empty()) return false;
    node->values.clear();
    node->children.clear();
    return true;
  });
  return stored != kRegSuccess ? stored : status;
}

std::string Registry::Dump() {
  std::string text;
  // A backend failure gives an empty string.
  if (backend_->Read([&](const RegistryNode& root) { text = SerializeRegistry(root); }) != kRegSuccess) return {};
  return text;
}

}  // namespace tw
