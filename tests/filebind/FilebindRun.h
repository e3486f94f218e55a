/*
 * Gives each filebind test its own temporary tree and runs the real bin/filebind program in it.
 * The constructor lays out data/applications and config and places one other program's desktop
 * entry there. Run removes the MIME cache, starts filebind with only sandbox-relative XDG
 * variables, sends standard output and standard error to one file, and waits for it to exit. The
 * other members read back results: Store, Default and KeyExists open the file registry under
 * config/TWZip/registry, and KeyFileList and KeyFileString parse desktop and mimeapps files with
 * GLib. Construct, then Run, then inspect; each Run clears the previous run's notification
 * evidence.
 */
#pragma once
// Runs the built filebind program in a sandbox of temporary XDG folders and
// reads back what it left: the registry store, the desktop entry, the
// user's mimeapps.list, whether the desktop was notified, and its output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <glib.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "tests/support/TestPaths.h"
#include "platform/registry/FileRegistryBackend.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestFiles.h"

class FilebindSandbox {
 public:
  // root_ is built from folder_.Path(), which works only because folder_ is declared first and so
  // is constructed first.
  FilebindSandbox() : folder_("filebind"), root_(folder_.Path()) {
    // The notification shows as the MIME cache it refreshes in this folder;
    // another program's entry keeps that cache from being empty.
    std::filesystem::create_directories(root_ / "data/applications");
    std::filesystem::create_directories(root_ / "config");
    // The entry is written once per sandbox, so the cache that a notification rebuilds always has
    // something in it.
    twtest::WriteFile(OtherEntry(), "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n"
                                    "MimeType=text/plain;\n");
  }
  FilebindSandbox(const FilebindSandbox&) = delete;
  FilebindSandbox& operator=(const FilebindSandbox&) = delete;

  // Runs filebind with the given arguments; returns its exit status.
  int Run(const std::vector<std::string>& args) {
    // Removing the cache first means that Notified reports only on this run, not on an earlier
    // one.
    std::filesystem::remove(MimeCache());
    const std::string program = twtest::BinaryDir() + "/bin/filebind";
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    // posix_spawn needs non-const char*, and these pointers stay valid because argv is not changed
    // after this loop.
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    // This list replaces the whole environment, so HOME and every XDG folder point into the
    // sandbox and the real user's files are never read or written.
    std::vector<std::string> env = {"HOME=" + root_.string(), "XDG_CONFIG_HOME=" + (root_ / "config").string(),
                                    "XDG_DATA_HOME=" + (root_ / "data").string(),
                                    "XDG_RUNTIME_DIR=" + root_.string(), "XDG_DATA_DIRS=/usr/share",
                                    "PATH=/usr/bin:/bin"};
    // Sanitizer settings are passed on so that an instrumented filebind reports errors the same
    // way as the test process.
    for (const char* keep : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (root_ / "output").string();
    // The child's fd 1 is opened and truncated on each run; the dup2 that follows depends on this
    // order so that fd 2 shares the same file.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno, so any nonzero rc means the
    // program never ran.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      ADD_FAILURE() << "cannot start " << program;
      return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program killed by a signal gives -1, which WEXITSTATUS (always 0 to 255) can never return,
    // so a crash is not mistaken for an exit code.
    if (!WIFEXITED(status)) {
      ADD_FAILURE() << "filebind did not exit normally";
      return -1;
    }
    return WEXITSTATUS(status);
  }

  tw::Registry Store() const {
    // Each call opens a fresh Registry over the file, so it sees whatever the latest Run wrote.
    return tw::Registry(std::make_unique<tw::FileRegistryBackend>((root_ / "config/TWZip/registry").string()));
  }
  // The default value of a key below HKEY_CLASSES_ROOT; "<none>" without key or value.
  std::wstring Default(const std::wstring& key) const {
    tw::Registry store = Store();
    tw::RegistryKey k;
    std::wstring value;
    if (store.OpenKey(tw::Registry::Root(tw::RegRoot::ClassesRoot), key, tw::kKeyRead, &k) != tw::kRegSuccess ||
        store.QueryStringValue(k, L"", 1024, &value) != tw::kRegSuccess)
      return L"<none>";
    return value;
  }
  bool KeyExists(tw::RegRoot root, const std::wstring& key) const {
    tw::Registry store = Store();
    tw::RegistryKey k;
    return store.OpenKey(tw::Registry::Root(root), key, tw::kKeyRead, &k) == tw::kRegSuccess;
  }

  std::filesystem::path DesktopEntry() const { return root_ / "data/applications/TWZip.desktop"; }
  std::filesystem::path MimeApps() const { return root_ / "config/mimeapps.list"; }
  std::filesystem::path MimeCache() const { return root_ / "data/applications/mimeinfo.cache"; }
  std::filesystem::path OtherEntry() const { return root_ / "data/applications/viewer.desktop"; }
  // This relies on Run having deleted the cache, so the file exists only if this run rebuilt it.
  bool Notified() const { return std::filesystem::exists(MimeCache()); }
  std::string Output() const { return twtest::ReadFile(root_ / "output"); }
  const std::filesystem::path& Root() const { return root_; }

  // A list value of a key file ("" entries dropped), as "a;b;".
  static std::string KeyFileList(const std::filesystem::path& file, const char* group, const char* key) {
    GKeyFile* kf = g_key_file_new();
    std::string joined = "<none>";
    if (g_key_file_load_from_file(kf, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
      gsize n = 0;
      if (gchar** items = g_key_file_get_string_list(kf, group, key, &n, nullptr)) {
        joined.clear();
        for (gsize i = 0; i < n; ++i) joined += std::string(items[i]) + ";";
        g_strfreev(items);
      }
    }
    g_key_file_free(kf);
    return joined;
  }
  static std::string KeyFileString(const std::filesystem::path& file, const char* group, const char* key) {
    GKeyFile* kf = g_key_file_new();
    std::string value = "<none>";
    if (g_key_file_load_from_file(kf, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
      if (gchar* v = g_key_file_get_string(kf, group, key, nullptr)) {
        value = v;
        g_free(v);
      }
    }
    g_key_file_free(kf);
    return value;
  }

 private:
  // This is declared before root_, which is built from it.
  twtest::TempDir folder_;
  std::filesystem::path root_;
};
