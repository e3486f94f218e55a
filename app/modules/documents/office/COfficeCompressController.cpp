/*
 * Turns list actions into work on the page's mission manager, which calls back CreateMission to
 * build a compress mission from an item and the page's settings. ConvertOne queues an idle or
 * finished item and cancels any other. StartAll and JoinRun both queue a batch, but only StartAll
 * reports a usage event. SetOfficeType loads the settings for a kind, and destruction saves them
 * under the kind last set, or 0.
 */
#include "app/modules/documents/office/COfficeCompressController.h"

#include "app/core/ui/UiBridge.h"
#include "app/modules/documents/office/COfficeCompressMission.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::documents {

COfficeCompressController::COfficeCompressController(COfficeMissionManager::Poster post,
                                                     const std::wstring& settingsPath)
    : settings_(settingsPath), missions_(this, std::move(post), 1) {}

COfficeCompressController::~COfficeCompressController() { settings_.Save(type_); }

void COfficeCompressController::SetOfficeType(int type) {
  type_ = type;
  settings_.Load(type);
}

std::unique_ptr<CPOfficeMission> COfficeCompressController::CreateMission(const OfficeItemPtr& item) {
  return std::make_unique<COfficeCompressMission>(item, settings_);
}

void COfficeCompressController::ConvertOne(const OfficeItemPtr& item, int state) {
  if (state == 0 || state == 2) {
    settings_.ReportUsage(TrText(L"列表中的<单个转换>icon"));
    missions_.AddMission(item);
  } else {
    missions_.CancelMission(item);
  }
}

bool COfficeCompressController::StartAll(const std::vector<OfficeItemPtr>& items) {
  settings_.ReportUsage(TrText(L"<开始转换>按钮"));
  missions_.StartAll(items);
  return true;
}

void COfficeCompressController::JoinRun(const std::vector<OfficeItemPtr>& items) { missions_.StartAll(items); }

}  // namespace tw::modules::documents
