/*
 * Writes a selection list file: each path becomes a Base64 line of its UTF-16LE bytes. The file is
 * created under a freshly drawn name, drawn again on a clash. A failed write or close deletes the
 * file, so no partial list remains.
 */
#include "SelectionListFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "app/core/text/TextUtil.h"
#include "platform/base/Base64.h"
#include "platform/base/TextCodec.h"

using namespace tw::core;

namespace {

constexpr int kNameLength = 16;
// A clash of 16 random characters is rare; a few new draws settle it.
constexpr int kNameAttempts = 8;

}  // namespace

std::wstring EncodePathBase64(const std::wstring& path) {
  const auto bytes = tw::WideToUtf16Le(path);
  // A path that cannot be encoded yields an empty line. That line still gets CR LF, so the line
  // count stays equal to the selection's size.
  if (!bytes) return {};
  const std::string base64 = tw::Base64Encode(*bytes);
  return std::wstring(base64.begin(), base64.end());
}

std::optional<std::wstring> WriteSelectionListFile(const std::string& folder, const std::vector<std::wstring>& paths) {
  return WriteSelectionListFile(folder, paths, [] { return RandomAlnumString(kNameLength); });
}

std::optional<std::wstring> WriteSelectionListFile(const std::string& folder, const std::vector<std::wstring>& paths,
                                                   const std::function<std::wstring()>& drawName) {
  std::string content;
  for (const std::wstring& path : paths) {
    const std::wstring line = EncodePathBase64(path);
    content.append(line.begin(), line.end());
    content += "\r\n";
  }
  // A folder with no trailing slash gets one, so "/tmp/x" becomes "/tmp/x/". An empty folder
  // leaves the name relative to the working directory.
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::wstring name = drawName();
    const std::string file = prefix + std::string(name.begin(), name.end());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a name clash draws again, up to eight names in all; any other open error ends the
      // call at once.
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    FILE* stream = ::fdopen(fd, "wb");
    // When fdopen fails, the descriptor is closed here and the failure path below removes the
    // empty file.
    if (!stream) ::close(fd);
    const bool written = stream && std::fwrite(content.data(), 1, content.size(), stream) == content.size();
    const bool closed = stream && std::fclose(stream) == 0;
    // A partial list would hand the main program less than was selected.
    if (!written || !closed) {
      ::unlink(file.c_str());
      return std::nullopt;
    }
    return name;
  }
  return std::nullopt;
}
