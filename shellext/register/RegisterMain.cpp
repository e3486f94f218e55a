// twzip-shellext-register: writes the keys of both file-manager extensions
// into the user's registry store, naming the libraries beside this program;
// "--remove" takes them out again. Either can run any number of times with
// the same result. Exit status 0 on success, 1 on a failure of the store
// (a failed registration is taken back), 2 for an unknown argument.
#include <cstdio>
#include <cstring>

#include "platform/base/KnownFolders.h"
#include "platform/base/TextCodec.h"
#include "platform/registry/FileRegistryBackend.h"
#include "shellext/ShellRegistration.h"

namespace {

constexpr ShellExtensionKind kKinds[] = {ShellExtensionKind::kCommand, ShellExtensionKind::kContextMenu};

tw::RegStatus RemoveAll(tw::Registry& registry) {
  for (const ShellExtensionKind kind : kKinds) {
    if (const tw::RegStatus status = UnregisterShellExtension(registry, kind); status != tw::kRegSuccess) return status;
  }
  return tw::kRegSuccess;
}

tw::RegStatus RegisterAll(tw::Registry& registry, const std::wstring& folder) {
  for (const ShellExtensionKind kind : kKinds) {
    if (const tw::RegStatus status = RegisterShellExtension(registry, kind, folder + ShellExtensionFileName(kind));
        status != tw::kRegSuccess) {
      return status;
    }
  }
  return tw::kRegSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  const bool remove = argc == 2 && std::strcmp(argv[1], "--remove") == 0;
  if (argc > 2 || (argc == 2 && !remove)) {
    std::fprintf(stderr, "usage: twzip-shellext-register [--remove]\n");
    return 2;
  }
  const auto folder = tw::Utf8ToWideStrict(tw::ProgramDir());
  if (!remove && (!folder || folder->empty())) {
    std::fprintf(stderr, "twzip-shellext-register: the program's folder is unknown\n");
    return 1;
  }
  // Both libraries in one transaction: one lock, one read, one atomic replace.
  const tw::FileRegistryBackend store(tw::UserRegistryPath());
  auto owned = store.BeginTransaction();
  tw::FileRegistryTransaction& transaction = *owned;
  tw::Registry registry(std::move(owned));
  tw::RegStatus status = remove ? RemoveAll(registry) : RegisterAll(registry, *folder + L"/");
  if (status != tw::kRegSuccess && !remove) RemoveAll(registry);
  const tw::RegStatus committed = transaction.Commit();
  if (status == tw::kRegSuccess) status = committed;
  if (status != tw::kRegSuccess) {
    std::fprintf(stderr, "twzip-shellext-register: the registry store failed (%ld)\n", status);
    return 1;
  }
  return 0;
}
