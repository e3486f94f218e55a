// twzip-shellext-register: writes the keys of both file-manager extensions,
// naming the libraries among the program's parts, into the machine's store
// (the program's data folder, readable by every user, so every user's file
// manager offers the menus), or with "--user" into the user's own store;
// "--remove" takes them out again. Either can run any number of times with
// the same result. The extensions show the menus when either store registers
// them, so "--user --remove" only undoes "--user". Exit status 0 on success
// (and for "--help"), 1 on a failure of the store (a failed registration is
// taken back), 2 for an unknown argument.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/InstallLayout.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/TextCodec.h"
#include "platform/registry/FileRegistryBackend.h"
#include "shellext/ShellRegistration.h"
#include "shellext/ShellRegistrationCheck.h"

namespace {

constexpr char kUsage[] = "usage: twzip-shellext-register [--user] [--remove]\n";
constexpr char kHelp[] =
    "Registers the file-manager menus of TollwickZip.\n"
    "  (no option)      for every user, in the machine's store (as root)\n"
    "  --remove         takes the machine's registration back (as root)\n"
    "  --user           for the calling user only, in the user's own store\n"
    "  --user --remove  takes back only what --user registered: a user cannot\n"
    "                   hide the menus that the machine's registration shows\n"
    "  --help           shows this text\n";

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
  bool remove = false;
  bool user = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s%s", kUsage, kHelp);
      return 0;
    }
    bool* flag = std::strcmp(argv[i], "--remove") == 0 ? &remove : std::strcmp(argv[i], "--user") == 0 ? &user : nullptr;
    if (!flag || *flag) {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
    *flag = true;
  }
  const tw::InstallLayout layout = tw::ProgramLayout();
  const auto folder = tw::Utf8ToWideStrict(layout.parts);
  if (!remove && (!folder || folder->empty())) {
    std::fprintf(stderr, "twzip-shellext-register: the program's folder is unknown\n");
    return 1;
  }
  const std::string path = user ? tw::UserRegistryPath() : MachineRegistryPath(layout.data);
  // Only root writes the machine's store of a system install; told as the
  // uninstaller tells it, rather than as a failed write.
  if (!user && ::geteuid() != 0 && ::access(layout.data.c_str(), W_OK) != 0 && errno == EACCES) {
    std::fprintf(stderr,
                 "twzip-shellext-register: only root can change the menus of every user; run it as root: sudo %s%s\n",
                 tw::ProgramPath().c_str(), remove ? " --remove" : "");
    return 1;
  }
  // Both libraries in one transaction: one lock, one read, one atomic replace.
  const tw::FileRegistryBackend store(path);
  auto owned = store.BeginTransaction();
  tw::FileRegistryTransaction& transaction = *owned;
  tw::Registry registry(std::move(owned));
  tw::RegStatus status = remove ? RemoveAll(registry) : RegisterAll(registry, *folder + L"/");
  if (status != tw::kRegSuccess && !remove) RemoveAll(registry);
  const tw::RegStatus committed = transaction.Commit();
  if (status == tw::kRegSuccess) status = committed;
  // Every user's file manager reads the machine's store; only root writes it.
  if (status == tw::kRegSuccess && !user && ::chmod(path.c_str(), 0644) != 0 && errno != ENOENT) {
    status = tw::kRegAccessDenied;
  }
  if (status != tw::kRegSuccess) {
    std::fprintf(stderr, "twzip-shellext-register: the registry store %s failed (%ld)\n", path.c_str(), status);
    return 1;
  }
  return 0;
}
