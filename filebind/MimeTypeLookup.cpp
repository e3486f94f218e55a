/*
 * Answers which MIME types the shared MIME database gives an extension's glob. It gathers the
 * database folders and reads every globs2 rule in them into one cached list, and
 * MimeTypesForExtension filters that list. DesktopTypeForExtension instead asks GIO for its guess
 * from a file name alone.
 */
#include "MimeTypeLookup.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gio/gio.h>

#include "platform/base/KnownFolders.h"
#include "platform/base/TextCodec.h"

namespace {

std::vector<std::string> MimeFolders() {
  std::vector<std::string> folders;
  // The user's data folder comes first, then XDG_DATA_DIRS, with a fixed fallback when that
  // variable is unset or empty.
  if (const std::string home = tw::DataHomeDir(); !home.empty()) folders.push_back(home);
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // The loop runs up to and including list.size(), so the last entry is cut too even though no
  // colon follows it; "/a:/b/" gives "/a" and "/b", and empty or relative entries are skipped.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] != ':') continue;
    std::string dir = list.substr(start, i - start);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (!dir.empty() && dir[0] == '/') folders.push_back(dir);
    start = i + 1;
  }
  return folders;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    // Only ASCII letters change; other bytes, such as those of UTF-8 sequences, stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

namespace {

struct GlobRule {
  std::string pattern;  // lower case
  std::string type;
};

// Every glob rule of the database, read once per process in database order.
const std::vector<GlobRule>& GlobRules() {
  static const std::vector<GlobRule> rules = [] {
    std::vector<GlobRule> all;
    for (const std::string& folder : MimeFolders()) {
      // A folder without a globs2 file adds no rules.
      std::ifstream in(folder + "/mime/globs2");
      // Lines: weight:type:glob[:flags]
      for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const auto first = line.find(':');
        // For "50:application/zip:*.zip" the colons fall at 2 and 18, giving type
        // "application/zip" and pattern "*.zip". A line with fewer than two colons is skipped, and
        // anything after a third colon is dropped.
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const auto third = line.find(':', second + 1);
        all.push_back({Lower(line.substr(second + 1, third == std::string::npos ? third : third - second - 1)),
                       line.substr(first + 1, second - first - 1)});
      }
    }
    return all;
  }();
  return rules;
}

}  // namespace

std::vector<std::string> MimeTypesForExtension(const std::wstring& extension) {
  const auto utf8 = tw::WideToUtf8Strict(extension);
  if (!utf8 || utf8->size() < 2 || (*utf8)[0] != '.') return {};
  // Patterns are compared as plain strings, so ".tar.gz" matches only a rule whose pattern is
  // literally "*.tar.gz".
  const std::string glob = "*" + Lower(*utf8);
  std::vector<std::string> types;
  for (const GlobRule& rule : GlobRules()) {
    // rfind with position 0 is a prefix test.
    if (rule.pattern != glob || rule.type.rfind("text/", 0) == 0) continue;
    if (std::find(types.begin(), types.end(), rule.type) == types.end()) types.push_back(rule.type);
  }
  return types;
}

std::string DesktopTypeForExtension(const std::wstring& extension) {
  const auto utf8 = tw::WideToUtf8Strict(extension);
  // A slash would turn the made-up file name into a path.
  if (!utf8 || utf8->size() < 2 || (*utf8)[0] != '.' || utf8->find('/') != std::string::npos) return {};
  gboolean uncertain = FALSE;
  // ".iso" becomes "file.iso"; no content is passed, so only the name decides the guess.
  gchar* guessed = g_content_type_guess(("file" + Lower(*utf8)).c_str(), nullptr, 0, &uncertain);
  if (!guessed) return {};
  gchar* mime = g_content_type_get_mime_type(guessed);
  g_free(guessed);
  std::string type = mime ? mime : "";
  g_free(mime);
  // The generic binary type counts as no answer.
  if (type == "application/octet-stream" || type.rfind("text/", 0) == 0) return {};
  return type;
}
