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
  for (int i = 0; i < argc; ++i) elements.push_back(tw::Utf8ToWideLossy(argv[i]));
  tw::Registry registry(std::make_unique<tw::FileRegistryBackend>(tw::UserRegistryPath()));
  return RunAssociationCommand(elements, registry) & 0xFF;
}
