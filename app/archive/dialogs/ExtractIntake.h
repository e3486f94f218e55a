#pragma once
// The extract dialog's intake: which of the files handed to it are archives
// it takes. Every way into the dialog (a drop, the add-archives button, a
// file manager's hand-over) passes it; what it refuses goes to the
// failed-files dialog, and with nothing taken no dialog opens.
#include <string>
#include <vector>

#include "app/ui/pages/ILoadingFilePart.h"

namespace tw::archive {

class ExtractIntake : public ui::ILoadingFilePart {
 public:
  // `notify`: the main window, told with UM_FILES_LOADED (null: nobody).
  explicit ExtractIntake(tw::HWND notify) : notify_(notify) {}

  // An archive by its extension, with a path within the program's limit.
  static bool Takes(const std::wstring& path);

  // Loading dialog's worker: keeps what it takes, names what it refuses.
  void LoadFiles(std::vector<std::wstring> files) override;
  const std::vector<std::wstring>& Archives() const { return archives_; }

 private:
  tw::HWND notify_;
  std::vector<std::wstring> archives_;
};

}  // namespace tw::archive
