/*
 * Answers whether an extension library is registered by reading registry stores from disk and
 * looking for the keys that registration writes. ShellExtensionRegisteredFor tries the machine
 * store in the data folder derived from the module path, then the user store. ReadStore loads and
 * parses one file, and IsShellExtensionRegistered checks a parsed tree under Software\Classes.
 */
#include "shellext/ShellRegistrationCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <optional>

#include "platform/base/TextCodec.h"
#include "platform/base/UniqueFd.h"
#include "platform/registry/FileRegistryBackend.h"
#include "platform/registry/RegistryText.h"
#include "shellext/ModuleLayout.h"
#include "shellext/ShellExtensionIdentity.h"

namespace {

// An empty path returns the root itself, and any missing step returns null.
const tw::RegistryNode* Find(const tw::RegistryNode& root, std::initializer_list<std::wstring_view> path) {
  const tw::RegistryNode* node = &root;
  for (const std::wstring_view name : path) {
    node = node->FindChild(name);
    if (!node) return nullptr;
  }
  return node;
}

// A null key is accepted, so Find's result can be passed straight in.
bool HasValue(const tw::RegistryNode* key, std::wstring_view name, std::wstring_view data) {
  const tw::RegistryValue* value = key ? key->FindValue(name) : nullptr;
  return value && value->data == data;
}

// A missing, unreadable or malformed store registers nothing. Never blocks
// on something that is not a regular file.
std::optional<tw::RegistryNode> ReadStore(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // O_NOFOLLOW refuses a symbolic link at the last step. O_NONBLOCK keeps the open from waiting on
  // a FIFO before fstat rejects it.
  tw::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st{};
  if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    // A read interrupted by a signal is retried rather than treated as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return tw::ParseRegistry(text);
}

}  // namespace

std::string MachineRegistryPath(const std::string& dataFolder) {
  return dataFolder.empty() ? std::string() : dataFolder + "/registry";
}

bool IsShellExtensionRegistered(const tw::RegistryNode& store, ShellExtensionKind kind, const std::wstring& modulePath) {
  if (modulePath.empty()) return false;
  const ShellExtensionIdentity& id = IdentityOf(kind);
  const tw::RegistryNode* classes = Find(store, {L"Software", L"Classes"});
  // The server path must equal the given module path exactly, so a registration that points at
  // another copy of the library does not count.
  if (!classes || !HasValue(Find(*classes, {L"CLSID", id.classId, L"InprocServer32"}), L"", modulePath)) return false;
  // For the command kind the evidence is the verb key under AllFilesystemObjects. For the
  // context-menu kind it is the handler entry under "*".
  if (kind == ShellExtensionKind::kCommand) {
    return HasValue(Find(*classes, {L"AllFilesystemObjects", L"shell", id.handler}), L"ExplorerCommandHandler",
                    id.classId);
  }
  return HasValue(Find(*classes, {L"*", L"shellex", L"ContextMenuHandlers", id.handler}), L"", id.classId);
}

bool ShellExtensionRegisteredFor(ShellExtensionKind kind, const std::wstring& modulePath) {
  // A module path without a strict UTF-8 form counts as unregistered.
  if (!tw::WideToUtf8Strict(modulePath)) return false;
  const std::string data = ModuleLayout(modulePath).data;
  // The machine store is tried first, and either store alone is enough. An empty data folder gives
  // an empty path, which ReadStore turns down at once.
  for (const std::string& path : {MachineRegistryPath(data), tw::UserRegistryPath()}) {
    if (const auto store = ReadStore(path); store && IsShellExtensionRegistered(*store, kind, modulePath)) return true;
  }
  return false;
}
