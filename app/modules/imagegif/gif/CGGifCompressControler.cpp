/*
 * Connects the GIF page's list to its mission manager. Row clicks and the start buttons either
 * queue items or cancel them. The manager calls back into CreateMission to build each run, and
 * each run copies the settings as they are at that moment.
 */
#include "app/modules/imagegif/gif/CGGifCompressControler.h"

#include "app/core/ui/UiBridge.h"
#include "app/modules/imagegif/gif/CGGifCompressMission.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::imagegif {

// The manager gets this object as its mission factory, with one slot, so only one GIF runs at a
// time.
CGGifCompressControler::CGGifCompressControler(CPMissionManager::Poster post, const std::wstring& settingsPath)
    : settings_(settingsPath), missions_(this, std::move(post), 1) {}

// The settings are saved here before the members are destroyed, which is while the manager's
// worker may still be finishing.
CGGifCompressControler::~CGGifCompressControler() { settings_.Save(); }

void CGGifCompressControler::ConvertOne(const InfoItemPtr& item, int state) {
  // States 0 and 2 queue the item and log a usage event. Any other state cancels its mission.
  if (state == 0 || state == 2) {
    settings_.ReportUsage(TrText(L"列表中的<单个转换>icon"));
    missions_.AddMission(item);
  } else {
    missions_.CancelMission(item);
  }
}

bool CGGifCompressControler::StartAll(const std::vector<InfoItemPtr>& items) {
  settings_.ReportUsage(TrText(L"<开始转换>按钮"));
  missions_.StartAll(items);
  return true;
}

// Starts the items the same way StartAll does, but without a usage event.
void CGGifCompressControler::JoinRun(const std::vector<InfoItemPtr>& items) { missions_.StartAll(items); }

std::unique_ptr<TMission<CPInfoItem>> CGGifCompressControler::CreateMission(const InfoItemPtr& item) {
  return std::make_unique<CGGifCompressMission>(item, settings_);
}

}  // namespace tw::modules::imagegif
