#pragma once
// An Office page's controller: turns list items into missions on the page's
// mission manager (one slot: one document at a time) and holds the page's
// settings for its document kind. Everything here runs on the UI thread.
#include <vector>

#include "app/modules/documents/lists/IDocControler.h"
#include "app/modules/documents/settings/COfficeOutParam.h"
#include "app/ui/missions/COfficeMissionManager.h"

namespace tw::modules::documents {

class COfficeCompressController : public ui::CPOfficeMissionCreateFactory, public IDocControler {
 public:
  // `post` delivers the manager's UM_MISSION_DONE to the main window;
  // `settingsPath` empty: the data folder's file.
  explicit COfficeCompressController(ui::COfficeMissionManager::Poster post, const std::wstring& settingsPath = {});
  // Saves the settings under the page's kind; the manager's destructor then
  // waits for its worker.
  ~COfficeCompressController() override;

  std::unique_ptr<ui::CPOfficeMission> CreateMission(const ui::OfficeItemPtr& item) override;
  void ConvertOne(const ui::OfficeItemPtr& item, int state) override;
  bool StartAll(const std::vector<ui::OfficeItemPtr>& items) override;
  void JoinRun(const std::vector<ui::OfficeItemPtr>& items) override;

  // Stores the kind (1 Word, 2 Excel, 3 PowerPoint) and loads its section.
  void SetOfficeType(int type);
  int OfficeType() const { return type_; }
  COfficeOutParam& Settings() { return settings_; }
  const COfficeOutParam& Settings() const { return settings_; }
  ui::COfficeMissionManager& Missions() { return missions_; }

 private:
  COfficeOutParam settings_;
  int type_ = 0;
  ui::COfficeMissionManager missions_;  // declared last: destroyed (and joined) first
};

}  // namespace tw::modules::documents
