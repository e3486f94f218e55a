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
  tw::Registry registry(std::make_unique<tw::FileRegistryBackend>(tw::UserRegistryPath()));
  return RunAssociationCommand(elements, registry) & 0xFF;
}
