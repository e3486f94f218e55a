/*
 * Checks that the path converts to a non-empty OS path and that stat, which follows links, finds a
 * regular file there.
 */
#include "app/modules/documents/PlainFile.h"

#include <sys/stat.h>

#include "app/core/files/OsPath.h"

using namespace tw::core;

namespace tw::modules::documents {

bool IsPlainFile(const std::wstring& path) {
  const auto os = ToOsPath(path);
  struct stat st {};
  return os && !os->empty() && ::stat(os->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace tw::modules::documents
