#pragma once
// The PDF page's controller: turns list items into missions on the page's
// mission manager (one slot: one Ghostscript run at a time) and holds the
// page's settings. Everything here runs on the UI thread.
#include <memory>
#include <string>
#include <vector>

#include "app/modules/documents/lists/IDocControler.h"
#include "app/modules/documents/settings/CPDFOutParam.h"
#include "app/ui/missions/COfficeMissionManager.h"

namespace tw::modules::documents {

class CPDFCompressController : public IDocControler, public ui::CPPDFMissionCreateFactory {
 public:
  // `post` delivers the manager's UM_MISSION_DONE to the main window;
  // `settingsPath` empty: the data folder's file.
  explicit CPDFCompressController(ui::CPDFMissionManager::Poster post, const std::wstring& settingsPath = {});
  // Saves the settings; the manager's destructor then waits for its worker.
  ~CPDFCompressController() override;

  void ConvertOne(const ui::OfficeItemPtr& item, int state) override;
  bool StartAll(const std::vector<ui::OfficeItemPtr>& items) override;
  void JoinRun(const std::vector<ui::OfficeItemPtr>& items) override;
  std::unique_ptr<ui::CPOfficeMission> CreateMission(const ui::OfficeItemPtr& item) override;

  CPDFOutParam& Settings() { return settings_; }
  const CPDFOutParam& Settings() const { return settings_; }
  ui::CPDFMissionManager& Missions() { return missions_; }

 private:
  CPDFOutParam settings_;
  ui::CPDFMissionManager missions_;  // declared last: destroyed (and joined) first
};

}  // namespace tw::modules::documents
