#pragma once
// The GIF page's controller: turns list items into missions on the page's
// mission manager (one slot: the optimiser runs one file at a time) and
// holds the page's settings. Everything here runs on the UI thread.
#include <vector>

#include "app/modules/imagegif/gif/CGGifOutParam.h"
#include "app/ui/lists/CPIControler.h"
#include "app/ui/missions/CPMissionManager.h"

namespace tw::modules::imagegif {

class CGGifCompressControler : public ui::CPIControler, public ui::CPMissionCreateFactory {
 public:
  // `post` delivers the manager's UM_MISSION_DONE to the main window;
  // `settingsPath` empty: the data folder's file.
  explicit CGGifCompressControler(ui::CPMissionManager::Poster post, const std::wstring& settingsPath = {});
  // Saves the settings; the manager's destructor then waits for its worker.
  ~CGGifCompressControler() override;

  void ConvertOne(const ui::InfoItemPtr& item, int state) override;
  bool StartAll(const std::vector<ui::InfoItemPtr>& items) override;
  void JoinRun(const std::vector<ui::InfoItemPtr>& items) override;
  std::unique_ptr<ui::TMission<ui::CPInfoItem>> CreateMission(const ui::InfoItemPtr& item) override;

  CGGifOutParam& Settings() { return settings_; }
  const CGGifOutParam& Settings() const { return settings_; }
  ui::CPMissionManager& Missions() { return missions_; }

 private:
  CGGifOutParam settings_;
  ui::CPMissionManager missions_;  // declared last: destroyed (and joined) first
};

}  // namespace tw::modules::imagegif
