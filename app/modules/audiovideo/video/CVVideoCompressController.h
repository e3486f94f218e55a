#pragma once
// The video page's controller: turns list items into missions on the page's
// mission manager (one slot: one conversion at a time) and holds the page's
// settings. Everything here runs on the UI thread.
#include <vector>

#include "app/modules/audiovideo/video/CVVideoOutParam.h"
#include "app/ui/lists/CPIControler.h"
#include "app/ui/missions/CPMissionManager.h"

namespace tw::modules::audiovideo {

class CVVideoCompressController : public ui::CPIControler, public ui::CPMissionCreateFactory {
 public:
  // `post` delivers the manager's UM_MISSION_DONE to the main window;
  // `settingsPath` empty: the data folder's file.
  explicit CVVideoCompressController(ui::CPMissionManager::Poster post, const std::wstring& settingsPath = {});
  // Saves the settings; the manager's destructor then cancels and joins.
  ~CVVideoCompressController() override;

  void ConvertOne(const ui::InfoItemPtr& item, int state) override;
  bool StartAll(const std::vector<ui::InfoItemPtr>& items) override;
  void JoinRun(const std::vector<ui::InfoItemPtr>& items) override;
  std::unique_ptr<ui::TMission<ui::CPInfoItem>> CreateMission(const ui::InfoItemPtr& item) override;

  CVVideoOutParam& Settings() { return settings_; }
  const CVVideoOutParam& Settings() const { return settings_; }
  ui::CPMissionManager& Missions() { return missions_; }

 private:
  CVVideoOutParam settings_;
  ui::CPMissionManager missions_;  // declared last: destroyed (and joined) first
};

}  // namespace tw::modules::audiovideo
