#pragma once
// The answer to an extracted top-level file whose name exists in the output
// folder: shows the existing file's path and both files' name, size and time,
// and ends with one of the seven choices (end codes below; 100 when recalled
// or cancelled from outside). It runs on the extract job's worker thread.
#include "app/archive/dialogs/ask/ConflictFileInfo.h"
#include "app/archive/dialogs/ask/SDlgJobAsk.h"

namespace tw::archive {

enum NameConflictCode {
  kConflictCancel = 2,
  kConflictClose = 8,
  kConflictReplace = 30,
  kConflictReplaceAll = 31,
  kConflictSkip = 32,
  kConflictSkipAll = 33,
  kConflictRename = 34,
  kConflictRenameAll = 35,
};

class SDlgFileNameSampleHandle : public SDlgJobAsk {
 public:
  SDlgFileNameSampleHandle(ConflictFileInfo existing, ConflictFileInfo extracted);

  void OnEvent(tw::ui::EventArgs& evt) override;

 protected:
  tw::LRESULT ProcessWindowMessage(tw::UINT msg, tw::WPARAM wParam, tw::LPARAM lParam) override;

 private:
  void OnInitDialog();

  ConflictFileInfo existing_;
  ConflictFileInfo extracted_;
};

}  // namespace tw::archive
