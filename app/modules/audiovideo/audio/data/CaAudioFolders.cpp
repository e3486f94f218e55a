/*
 * Derives the audio module's folders from the data folder and hands out temporary and
 * collision-free file names. An empty data folder stays empty through both folder getters.
 * NextTempNumber is thread-safe through an atomic counter; ReserveUniqueFile runs under a
 * function-local mutex and creates files exclusively.
 */
#include "app/modules/audiovideo/audio/data/CaAudioFolders.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "app/core/files/AppFolders.h"
#include "app/core/files/OsPath.h"
#include "app/core/files/PathText.h"

using namespace tw::core;

namespace tw::modules::audiovideo {

std::wstring GetModuleAudioDir() {
  const std::wstring data = GetDataDir();
  return data.empty() ? std::wstring() : data + L"module-audio/";
}

std::wstring GetAudioCacheDir() {
  const std::wstring module = GetModuleAudioDir();
  return module.empty() ? std::wstring() : module + L"cache/";
}

std::wstring NextTempNumber() {
  // The pre-increment gives each caller a distinct value, even from several threads.
  static std::atomic<unsigned long long> counter{0};
  return std::to_wstring(++counter);
}

std::wstring ReserveUniqueFile(const std::wstring& path) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const std::wstring folder = GetFolderOfPath(path, true);
  const std::wstring title = GetFileTitle(path);
  const std::wstring extension = GetFileExtension(path);
  std::wstring candidate = path;
  // Tries the path as given, then title_0, title_1 and so on: with "/a/song.mp3" taken, the next
  // try is "/a/song_0.mp3".
  for (long long n = 0; n <= INT_MAX; ++n) {
    const auto os = ToOsPath(candidate);
    if (!os) return {};
    // Exclusive creation tests and takes the name in one step, also against
    // other processes.
    const int fd = ::open(os->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) return {};
    candidate = folder + title + L"_" + std::to_wstring(n) + L"." + extension;
  }
  return {};
}

}  // namespace tw::modules::audiovideo
