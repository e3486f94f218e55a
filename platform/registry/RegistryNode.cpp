/*
 * Stores and finds a key's subkeys and values under folded names, so lookups ignore case while
 * each node keeps the case it was first given.
 */
#include "RegistryNode.h"

#include <glib.h>

namespace tw {

std::wstring FoldRegistryName(std::wstring_view name) {
  std::wstring folded;
  folded.reserve(name.size());
  // Each character is upper-cased alone and without a locale, so "zip" and "ZIP" fold to the same
  // map key.
  for (wchar_t c : name) folded += static_cast<wchar_t>(g_unichar_toupper(static_cast<gunichar>(c)));
  return folded;
}

RegistryNode* RegistryNode::FindChild(std::wstring_view childName) const {
  const auto it = children.find(FoldRegistryName(childName));
  return it == children.end() ? nullptr : it->second.get();
}

RegistryNode& RegistryNode::AddChild(std::wstring_view childName) {
  // operator[] inserts an empty slot when the name is absent; a later call with another casing
  // finds the same node and keeps the first name.
  auto& slot = children[FoldRegistryName(childName)];
  if (!slot) {
    slot = std::make_unique<RegistryNode>();
    slot->name = std::wstring(childName);
  }
  return *slot;
}

const RegistryValue* RegistryNode::FindValue(std::wstring_view valueName) const {
  const auto it = values.find(FoldRegistryName(valueName));
  return it == values.end() ? nullptr : &it->second;
}

}  // namespace tw
