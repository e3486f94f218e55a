#pragma once
// The video page's controller: turns list items into missions on the page's
// mission manager (one slot: one conversion at a time) and holds the page's
// settings. Everything here runs on the UI thread.
#include <vector>

#include "app/modules/audiovideo/video/CVVideoOutParam.h"
#include "app/ui/lists/CPIControler.h"
#include "app/ui/missions/CPMissionManager.h"

namespace tw::shell {

class CVVideoCompressController : public CPIControler, public CPMissionCreateFactory {
 public:
  // `post` delivers the manager's UM_MISSION_DONE to the main window;
  // `settingsPath` empty: the data folder's file.
  explicit CVVideoCompressController(CPMissionManager::Poster post, const std::wstring& settingsPath = {});
  // Saves the settings; the manager's destructor then cancels and joins.
  ~CVVideoCompressController() override;

  void ConvertOne(const InfoItemPtr& item, int state) override;
  bool StartAll(const std::vector<InfoItemPtr>& items) override;
  std::unique_ptr<TMission<CPInfoItem>> CreateMission(const InfoItemPtr& item) override;

  CVVideoOutParam& Settings() { return settings_; }
  const CVVideoOutParam& Settings() const { return settings_; }
  CPMissionManager& Missions() { return missions_; }

 private:
  CVVideoOutParam settings_;
  CPMissionManager missions_;  // declared last: destroyed (and joined) first
};

}  // namespace tw::shell
