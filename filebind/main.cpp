// filebind: writes and removes the archive associations of TWZip, for the
// registry store and for the desktop. It prints nothing; the exit status is
// its only report (0 success, 255 for the failure code -1).
#include <memory>
#include <vector>

#include "filebind/AssociationCommand.h"
#include "platform/base/TextCodec.h"
#include "platform/registry/FileRegistryBackend.h"

int main(int argc, char** argv) {
  std::vector<std::wstring> elements;
  for (int i = 0; i < argc; ++i) {
    // A path that is not valid text would be written as some other path.
    auto element = tw::Utf8ToWideStrict(argv[i]);
    if (!element) return -1 & 0xFF;
    elements.push_back(std::move(*element));
  }
  // One command is one transaction: one lock, one read, one atomic replace.
  const tw::FileRegistryBackend store(tw::UserRegistryPath());
  auto owned = store.BeginTransaction();
  tw::FileRegistryTransaction& transaction = *owned;
  tw::Registry registry(std::move(owned));
  bool committed = false;
  int status = RunAssociationCommand(elements, registry, [&] {
    committed = true;
    return transaction.Commit() == tw::kRegSuccess;
  });
  // A command that ended before its mirror step still saves what it changed.
  if (!committed && transaction.Commit() != tw::kRegSuccess) status = -1;
  return status & 0xFF;
}
