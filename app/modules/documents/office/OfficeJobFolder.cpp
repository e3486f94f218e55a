/*
 * Makes a private job folder under the given root, trying up to eight random 16-character names.
 * It keeps the first name mkdir creates and removes the folder with its contents on destruction or
 * Remove.
 */
#include "app/modules/documents/office/OfficeJobFolder.h"

#include <sys/stat.h>

#include <cerrno>

#include "app/core/files/FileOps.h"
#include "app/core/files/OsPath.h"
#include "app/core/text/TextUtil.h"

using namespace tw::core;

namespace tw::modules::documents {

OfficeJobFolder::OfficeJobFolder(const std::wstring& root) {
  std::wstring base = root;
  if (!base.empty() && base.back() != L'/') base += L'/';
  // A name that is taken is never reused: its contents are not ours.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::wstring candidate = base + RandomAlnumString(16);
    const auto os = ToOsPath(candidate);
    if (!os || os->empty()) return;
    if (::mkdir(os->c_str(), 0700) == 0) {
      path_ = candidate + L"/";
      return;
    }
    // Any error other than a name clash, such as a missing root, gives up at once and leaves the
    // path empty.
    if (errno != EEXIST) return;
  }
}

OfficeJobFolder::~OfficeJobFolder() { Remove(); }

void OfficeJobFolder::Remove() {
  if (path_.empty()) return;
  DeleteFolder(path_);
  // Clearing the path makes a second Remove, such as the destructor's, do nothing.
  path_.clear();
}

}  // namespace tw::modules::documents
