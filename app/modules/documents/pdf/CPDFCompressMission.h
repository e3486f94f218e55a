#pragma once
// One PDF of the PDF page through one Ghostscript rewrite. Runs on the
// page's single mission slot; Cancel comes from the UI thread and only sets
// flags: every text and state of the item is written by Run (or by the
// runner's callbacks, on Run's thread). Whatever ends without success leaves
// no output file behind.
#include <atomic>
#include <string>

#include "app/modules/documents/CGhostscriptRunner.h"
#include "app/ui/missions/COfficeMissionManager.h"

namespace tw::modules::documents {

class CPDFOutParam;

// Run's result when the output folder or name cannot be had.
inline constexpr int kPdfMissionNoOutput = -22;

class CPDFCompressMission : public ui::CPOfficeMission {
 public:
  // Copies the settings; later changes do not reach it.
  CPDFCompressMission(ui::OfficeItemPtr item, const CPDFOutParam& settings);

  int Run() override;
  bool Cancel() override;

 private:

  CGhostscriptRunner runner_;
  std::atomic<bool> cancelled_{false};
  std::wstring outputdir_;
  int outputType_ = 0;
  int model_ = 0;
  int level_ = 1;
  int ratio_ = 50;
};

}  // namespace tw::modules::documents
