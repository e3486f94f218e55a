#pragma once
// One key of the registry tree: its name as created, its string values and
// its subkeys. Names compare without regard to case but keep the case they
// were created with.
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tw {

// The form under which names are compared (Unicode upper case, locale-free).
std::wstring FoldRegistryName(std::wstring_view name);

struct RegistryValue {
  std::wstring name;  // empty for the default value
  std::wstring data;  // REG_SZ text without its terminator
};

struct RegistryNode {
  std::wstring name;
  std::map<std::wstring, RegistryValue> values;                  // by folded name
  std::map<std::wstring, std::unique_ptr<RegistryNode>> children;  // by folded name

  RegistryNode* FindChild(std::wstring_view childName) const;
  RegistryNode& AddChild(std::wstring_view childName);  // returns the existing one when present
  const RegistryValue* FindValue(std::wstring_view valueName) const;
};

}  // namespace tw
