#pragma once
// One document of an Office page through the package engine. Runs on the
// page's single mission slot; Cancel comes from the UI thread and only
// raises flags (the engine's stop and `cancelled_`): Run alone writes the
// item's texts, so the two never write them at once. Whatever ends without
// success leaves no output file behind.
#include <atomic>
#include <string>

#include "app/modules/documents/office/COfficeZipEngine.h"
#include "app/ui/missions/COfficeMissionManager.h"

namespace tw::modules::documents {

class CDocOutParam;

// Run's result when no output folder or name could be had.
inline constexpr int kOfficeMissionNoOutput = -22;

class COfficeCompressMission : public ui::CPOfficeMission {
 public:
  // Copies the settings; later changes do not reach it.
  COfficeCompressMission(ui::OfficeItemPtr item, const CDocOutParam& settings);

  int Run() override;
  bool Cancel() override;

  // The engine's strength for these settings.
  int Strength() const;

 private:

  COfficeZipEngine engine_;
  std::atomic<bool> cancelled_{false};
  std::wstring outdir_;
  int outputType_ = 0;
  int model_ = 0;
  int level_ = 1;
  int ratio_ = 50;
};

}  // namespace tw::modules::documents
