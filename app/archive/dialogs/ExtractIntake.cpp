/*
 * Each path the loading run offers is tested with Takes; accepted paths are appended to archives_
 * in order, a refused one returns false, and the count callback reports how many are kept.
 */
#include "app/archive/dialogs/ExtractIntake.h"

#include "app/archive/ArchiveFormatDetect.h"
#include "app/core/files/PathText.h"

namespace tw::archive {

bool ExtractIntake::Takes(const std::wstring& path) { return HasArchiveExtension(path) && core::WithinPathLimit(path); }

void ExtractIntake::LoadFiles(std::vector<std::wstring> files) {
  ui::RunLoadFiles(
      *this, files, ui::kExtractDialogTarget,
      [this](const std::wstring& path) {
        if (!Takes(path)) return false;
        archives_.push_back(path);
        return true;
      },
      [this] { return static_cast<int>(archives_.size()); }, notify_);
}

}  // namespace tw::archive
