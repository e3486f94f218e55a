#include "DesktopAssociation.h"

#include <algorithm>
#include <cerrno>
#include <glib.h>
#include <glib/gstdio.h>
#include <memory>
#include <thread>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "filebind/MimeTypeLookup.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/TextCodec.h"
#include "platform/process/ProcessSpawn.h"

namespace {

constexpr char kEntryGroup[] = "Desktop Entry";
constexpr char kDefaultGroup[] = "Default Applications";
constexpr char kAddedGroup[] = "Added Associations";

struct KeyFileDeleter {
  void operator()(GKeyFile* f) const { g_key_file_free(f); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

using StringList = std::vector<std::string>;

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

StringList MimeTypesOf(const std::vector<std::wstring>& extensions) {
  StringList types;
  for (const std::wstring& extension : extensions) {
    for (std::string& type : MimeTypesForExtension(extension)) {
      if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(std::move(type));
    }
  }
  return types;
}

bool Contains(const StringList& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Loads a key file; a missing file gives an empty one, an unreadable one null.
KeyFile Load(const std::string& path) {
  KeyFile file(g_key_file_new());
  GError* error = nullptr;
  if (g_key_file_load_from_file(file.get(), path.c_str(),
                                static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
                                &error)) {
    return file;
  }
  const bool missing = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT);
  g_error_free(error);
  return missing ? KeyFile(g_key_file_new()) : nullptr;
}

bool Save(GKeyFile* file, const std::string& path) {
  if (g_mkdir_with_parents(FolderOf(path).c_str(), 0700) != 0) return false;
  GError* error = nullptr;
  const bool saved = g_key_file_save_to_file(file, path.c_str(), &error);
  if (error) g_error_free(error);
  return saved;
}

StringList GetList(GKeyFile* file, const char* group, const std::string& key) {
  StringList list;
  gsize count = 0;
  if (gchar** items = g_key_file_get_string_list(file, group, key.c_str(), &count, nullptr)) {
    for (gsize i = 0; i < count; ++i) {
      if (*items[i]) list.emplace_back(items[i]);
    }
    g_strfreev(items);
  }
  return list;
}

// Stores a list, dropping the key when it is empty; true when it changed.
bool SetList(GKeyFile* file, const char* group, const std::string& key, const StringList& list) {
  if (GetList(file, group, key) == list) return false;
  if (list.empty()) {
    g_key_file_remove_key(file, group, key.c_str(), nullptr);
    return true;
  }
  std::vector<const gchar*> items;
  for (const std::string& item : list) items.push_back(item.c_str());
  g_key_file_set_string_list(file, group, key.c_str(), items.data(), items.size());
  return true;
}

StringList Without(StringList list, const std::string& item) {
  std::erase(list, item);
  return list;
}

StringList First(const std::string& item, const StringList& list) {
  StringList result{item};
  for (const std::string& other : list) {
    if (other != item) result.push_back(other);
  }
  return result;
}

// A compressor's type also stands for the tars it compresses: a user who
// ticks GZ expects ".tar.gz" (and ".tgz") to open in TWZip too, and the
// desktop gives those files a type of their own. A form the MIME database
// does not know (".tar.zip") adds nothing.
std::vector<std::wstring> WithTarForms(std::vector<std::wstring> extensions) {
  const std::size_t count = extensions.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (extensions[i] != L".tar") extensions.push_back(L".tar" + extensions[i]);
  }
  return extensions;
}

bool PublishEntry(const DesktopAssociationChange& change) {
  const std::string path = DesktopEntryPath();
  if (change.registered.empty()) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  KeyFile entry = Load(path);
  if (!entry) return false;
  if (!change.programPath.empty()) {
    const auto exec = DesktopExecLine(change.programPath);
    if (!exec) return false;
    g_key_file_set_string(entry.get(), kEntryGroup, "Exec", exec->c_str());
  } else if (!g_key_file_has_key(entry.get(), kEntryGroup, "Exec", nullptr)) {
    return true;  // nothing to start yet; the next write creates the entry
  }
  g_key_file_set_string(entry.get(), kEntryGroup, "Type", "Application");
  g_key_file_set_string(entry.get(), kEntryGroup, "Name", "TollwickZip");
  // The installed launcher's icon, so that "Open With" shows it too.
  g_key_file_set_string(entry.get(), kEntryGroup, "Icon", "tollwickzip");
  g_key_file_set_boolean(entry.get(), kEntryGroup, "Terminal", FALSE);
  // Started for files only; the program's own launcher is installed with it.
  g_key_file_set_boolean(entry.get(), kEntryGroup, "NoDisplay", TRUE);
  SetList(entry.get(), kEntryGroup, "MimeType", MimeTypesOf(change.registered));
  return Save(entry.get(), path);
}

bool HasKeys(GKeyFile* file, const char* group) {
  gsize count = 0;
  if (gchar** keys = g_key_file_get_keys(file, group, &count, nullptr)) g_strfreev(keys);
  return count > 0;
}

// A group this run emptied goes (all it held was ours); one already empty
// stays. A list left with nothing at all, not even a comment, goes too.
bool SaveWithoutEmptyTraces(GKeyFile* file, const std::string& path, const StringList& filledGroups) {
  for (const std::string& group : filledGroups) {
    if (!HasKeys(file, group.c_str())) g_key_file_remove_group(file, group.c_str(), nullptr);
  }
  gsize groups = 0;
  g_strfreev(g_key_file_get_groups(file, &groups));
  gsize length = 0;
  gchar* text = g_key_file_to_data(file, &length, nullptr);
  const bool blank = groups == 0 && (!text || g_strstrip(text)[0] == '\0');
  g_free(text);
  if (blank) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  return Save(file, path);
}

bool PublishDefaults(const DesktopAssociationChange& change) {
  const std::string path = MimeAppsListPath();
  KeyFile list = Load(path);
  if (!list) return false;
  StringList filledGroups;
  for (const char* group : {kDefaultGroup, kAddedGroup}) {
    if (HasKeys(list.get(), group)) filledGroups.emplace_back(group);
  }
  const std::string id = kDesktopEntryId;
  bool changed = false;
  // TWZip is offered for every type of the extension's glob, but becomes the
  // default only for the type the desktop gives the extension (".iso" is a
  // disc image, not the game images that share its glob).
  for (const std::string& type : MimeTypesOf(change.written))
    changed |= SetList(list.get(), kAddedGroup, type, First(id, GetList(list.get(), kAddedGroup, type)));
  for (const std::wstring& extension : change.written) {
    const std::string type = DesktopTypeForExtension(extension);
    if (type.empty() || !Contains(MimeTypesForExtension(extension), type)) continue;
    changed |= SetList(list.get(), kDefaultGroup, type, First(id, GetList(list.get(), kDefaultGroup, type)));
  }
  // A MIME type that another still associated extension shares stays ours.
  const StringList kept = MimeTypesOf(change.associated);
  for (const std::string& type : MimeTypesOf(change.removedWeak)) {
    const StringList defaults = GetList(list.get(), kDefaultGroup, type);
    if (Contains(kept, type) || defaults.empty() || defaults.front() != id) continue;
    changed |= SetList(list.get(), kDefaultGroup, type, Without(defaults, id));
  }
  for (const std::string& type : MimeTypesOf(change.removedStrong)) {
    if (Contains(kept, type)) continue;
    changed |= SetList(list.get(), kDefaultGroup, type, Without(GetList(list.get(), kDefaultGroup, type), id));
    changed |= SetList(list.get(), kAddedGroup, type, Without(GetList(list.get(), kAddedGroup, type), id));
  }
  return !changed || SaveWithoutEmptyTraces(list.get(), path, filledGroups);
}

// The cache tool leaves a cache without entries once no entry of the folder
// names a type (ours gone with the last association); it says nothing an
// absent cache does not, and would stay as a trace of the program.
void RemoveEmptyCache(const std::string& path) {
  KeyFile cache = Load(path);
  if (!cache) return;
  gsize groups = 0;
  gchar** names = g_key_file_get_groups(cache.get(), &groups);
  const bool empty = groups == 0 || (groups == 1 && !HasKeys(cache.get(), names[0]));
  g_strfreev(names);
  // One that cannot be removed stays: it is harmless, only untidy.
  if (empty) ::unlink(path.c_str());
}

}  // namespace

std::string DesktopEntryPath() {
  const std::string data = tw::DataHomeDir();
  return data.empty() ? std::string() : data + "/applications/" + kDesktopEntryId;
}

std::string MimeAppsListPath() {
  const std::string config = tw::ConfigHomeDir();
  return config.empty() ? std::string() : config + "/mimeapps.list";
}

std::optional<std::string> DesktopExecLine(const std::wstring& programPath) {
  const auto utf8 = tw::WideToUtf8Strict(programPath);
  if (!utf8 || utf8->empty()) return std::nullopt;
  std::string quoted;
  for (char c : *utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '"') return std::nullopt;
    if (c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return "\"" + quoted + "\" doubleClickFile %f";
}

bool PublishDesktopAssociation(const DesktopAssociationChange& requested) {
  if (DesktopEntryPath().empty() || MimeAppsListPath().empty()) return false;
  DesktopAssociationChange change = requested;
  for (auto* list : {&change.written, &change.removedWeak, &change.removedStrong, &change.registered,
                     &change.associated}) {
    *list = WithTarForms(std::move(*list));
  }
  const bool entry = PublishEntry(change);
  const bool defaults = PublishDefaults(change);
  return entry && defaults;
}

void NotifyDesktop(const std::string& cacheTool, std::chrono::milliseconds limit) {
  const std::string folder = FolderOf(DesktopEntryPath());
  struct stat st{};
  if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  if (::access(cacheTool.c_str(), X_OK) != 0) return;  // no cache tool: the desktop rereads the files itself
  // The tool reports nothing through its console.
  tw::SpawnOptions options;
  options.program = cacheTool;
  options.argv = {cacheTool, "-q", folder};
  options.in = options.out = options.err = tw::kNullStream;
  pid_t pid = 0;
  if (tw::SpawnProcess(options, pid) != 0) return;
  // The cache is a courtesy; its outcome changes nothing, but a hung tool
  // must not hold the caller.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) RemoveEmptyCache(folder + "/mimeinfo.cache");
    if (done == pid || (done < 0 && errno != EINTR)) return;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}
