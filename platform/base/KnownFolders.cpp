/*
 * Finds the home, XDG data, config and runtime folders, the desktop and the running program's
 * folder, with an empty string when unknown. Environment variables count first, and only when
 * absolute. Home falls back to the password database, and the data and config homes fall back to
 * fixed folders under home.
 */
#include "KnownFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {
namespace {

// XDG variables count only when they hold an absolute path.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v && v[0] == '/') return v;
  return {};
}

// A lone "/" is kept so the root stays a path; "/a//" becomes "/a".
std::string StripTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool IsDirectory(const std::string& p) {
  struct stat st{};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads XDG_DESKTOP_DIR="$HOME/..." from user-dirs.dirs.
std::string DesktopFromUserDirs(const std::string& home) {
  std::ifstream in(ConfigHomeDir() + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DESKTOP_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With home /home/u, "$HOME/Desktop" becomes "/home/u/Desktop"; substr(5) drops the five
    // characters of $HOME.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // Only the first XDG_DESKTOP_DIR line counts: an empty or relative value gives empty, and
    // later lines are not tried.
    if (value.empty() || value[0] != '/') return {};
    return StripTrailingSlash(value);
  }
  return {};
}

}  // namespace

std::string HomeDir() {
  if (auto h = AbsoluteEnv("HOME"); !h.empty()) return StripTrailingSlash(h);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return StripTrailingSlash(pw->pw_dir);
  return {};
}

std::string DataHomeDir() {
  if (auto v = AbsoluteEnv("XDG_DATA_HOME"); !v.empty()) return StripTrailingSlash(v);
  const std::string home = HomeDir();
  return home.empty() ? std::string() : home + "/.local/share";
}

std::string ConfigHomeDir() {
  if (auto v = AbsoluteEnv("XDG_CONFIG_HOME"); !v.empty()) return StripTrailingSlash(v);
  const std::string home = HomeDir();
  return home.empty() ? std::string() : home + "/.config";
}

std::string RuntimeDir() { return StripTrailingSlash(AbsoluteEnv("XDG_RUNTIME_DIR")); }

std::string DesktopDir() {
  const std::string home = HomeDir();
  // An empty result fails IsDirectory, so a missing or unreadable user-dirs.dirs falls through to
  // ~/Desktop.
  if (std::string d = DesktopFromUserDirs(home); IsDirectory(d)) return d;
  if (std::string d = home + "/Desktop"; IsDirectory(d)) return d;
  return home;
}

std::string ProgramPath() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink adds no terminator, and a result that fills the whole buffer may be cut short, so it
  // counts as unknown.
  if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return {};
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

std::string ProgramDir() {
  const std::string exe = ProgramPath();
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  // A program directly in the root, "/prog", gives "/" rather than an empty folder.
  return slash == 0 ? "/" : exe.substr(0, slash);
}

}  // namespace tw
