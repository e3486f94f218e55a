#pragma once
// The per-user registry: keys with case-insensitive, case-preserving names
// and REG_SZ values (the empty name is the key's default value), seen
// through the views HKEY_CURRENT_USER and HKEY_CLASSES_ROOT (the user's
// Software\Classes). Each operation is one transaction on the backend.
//
// Differences from the Windows functions, on purpose: deleting a tree always
// names a subkey (clearing a key's contents is its own operation, so an empty
// name can never wipe a whole view), and key names may not hold control
// characters.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/IRegistryBackend.h"
#include "platform/registry/RegistryKey.h"
#include "platform/registry/RegistryTypes.h"

namespace tw {

class Registry {
 public:
  explicit Registry(std::unique_ptr<IRegistryBackend> backend);

  static RegistryKey Root(RegRoot root);

  // Opens subKey below parent, creating it and missing parents. An empty
  // subKey opens parent itself.
  RegStatus CreateKey(const RegistryKey& parent, std::wstring_view subKey, unsigned access, RegistryKey* result);
  RegStatus OpenKey(const RegistryKey& parent, std::wstring_view subKey, unsigned access, RegistryKey* result);

  RegStatus SetStringValue(const RegistryKey& key, std::wstring_view name, std::wstring_view data);
  // capacity counts UTF-16 units including the terminating NUL, as a Windows
  // buffer would. A value that does not fit answers kRegMoreData; `needed`
  // (when given) receives the units it would take.
  RegStatus QueryStringValue(const RegistryKey& key, std::wstring_view name, std::size_t capacity,
                             std::wstring* data, std::size_t* needed = nullptr);
  RegStatus DeleteValue(const RegistryKey& key, std::wstring_view name);

  // Deletes a key without subkeys (kRegAccessDenied when it has some).
  RegStatus DeleteKey(const RegistryKey& parent, std::wstring_view subKey);
  // Deletes a key and everything below it; subKey must not be empty.
  RegStatus DeleteTree(const RegistryKey& parent, std::wstring_view subKey);
  // Deletes every value and subkey of key; the key itself stays.
  RegStatus ClearKey(const RegistryKey& key);

  // The store as text (see RegistryText.h); empty when it cannot be read.
  std::string Dump();

 private:
  static RegistryKey ChildKey(const RegistryKey& parent, const std::vector<std::wstring>& parts, unsigned access);
  RegStatus RemoveKey(const RegistryKey& parent, std::wstring_view subKey, bool withSubkeys);

  std::unique_ptr<IRegistryBackend> backend_;
};

}  // namespace tw
