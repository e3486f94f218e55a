/*
 * Builds the menu's view of a file-manager selection. Each location with a local path goes into
 * menuPaths. Its bytes then either decode strictly as UTF-8, so it is also a path that can be
 * handed over, or are kept as a display name for the message. OwnedFiles unrefs every location it
 * took.
 */
#include "shellext/ShellSelection.h"

#include <memory>

#include "platform/base/TextCodec.h"

namespace {

// Frees the GLib strings on every way out of a loop pass, the continue included.
struct GFreeDeleter {
  void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

}  // namespace

OwnedFiles::~OwnedFiles() {
  for (GFile* file : files_) g_object_unref(file);
}

void OwnedFiles::Add(GFile* owned) {
  if (owned) files_.push_back(owned);
}

ShellSelection ReadShellSelection(const std::vector<GFile*>& files) {
  ShellSelection selection;
  for (GFile* file : files) {
    // Null locations and those without a local path end up in none of the three lists.
    if (!file) continue;
    const GText path(g_file_get_path(file));
    if (!path) continue;
    const std::string bytes(path.get());
    if (const auto wide = tw::Utf8ToWideStrict(bytes)) {
      selection.menuPaths.push_back(*wide);
      selection.paths.push_back(*wide);
    } else {
      selection.menuPaths.push_back(tw::Utf8ToWideLossy(bytes));
      const GText shown(g_filename_display_name(path.get()));
      // "?" stands in when GLib returns no display name.
      selection.unusable.emplace_back(shown ? shown.get() : "?");
    }
  }
  return selection;
}
