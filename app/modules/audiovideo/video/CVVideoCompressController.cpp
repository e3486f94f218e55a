/*
 * Connects the video page's list to its mission manager: single conversions and start-all requests
 * record a usage entry and queue missions, which CreateMission builds from the item and the
 * current settings.
 */
#include "app/modules/audiovideo/video/CVVideoCompressController.h"

#include "app/core/ui/UiBridge.h"
#include "app/modules/audiovideo/video/CVVideoCompressMission.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::audiovideo {

CVVideoCompressController::CVVideoCompressController(CPMissionManager::Poster post, const std::wstring& settingsPath)
    : settings_(settingsPath), missions_(this, std::move(post), 1) {}

CVVideoCompressController::~CVVideoCompressController() { settings_.Save(); }

void CVVideoCompressController::ConvertOne(const InfoItemPtr& item, int state) {
  // States 0 and 2 (idle or finished) queue the item; any other state cancels its mission.
  if (state == 0 || state == 2) {
    settings_.ReportUsage(TrText(L"列表中的<单个转换>icon"));
    missions_.AddMission(item);
  } else {
    missions_.CancelMission(item);
  }
}

bool CVVideoCompressController::StartAll(const std::vector<InfoItemPtr>& items) {
  settings_.ReportUsage(TrText(L"<开始转换>按钮"));
  missions_.StartAll(items);
  return true;
}

// Queues like StartAll but records no usage.
void CVVideoCompressController::JoinRun(const std::vector<InfoItemPtr>& items) { missions_.StartAll(items); }

std::unique_ptr<TMission<CPInfoItem>> CVVideoCompressController::CreateMission(const InfoItemPtr& item) {
  return std::make_unique<CVVideoCompressMission>(item, settings_);
}

}  // namespace tw::modules::audiovideo
