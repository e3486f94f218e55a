/*
 * Connects the PDF page's list actions to its mission manager and reports clicks through the
 * settings. The manager calls back into CreateMission to turn each item into a mission.
 */
#include "app/modules/documents/pdf/CPDFCompressController.h"

#include "app/core/ui/UiBridge.h"
#include "app/modules/documents/pdf/CPDFCompressMission.h"

using namespace tw::core;
using namespace tw::ui;

namespace tw::modules::documents {

// The manager gets this object as its mission factory and one slot. settings_ is built first, so a
// mission created afterwards always sees loaded settings.
CPDFCompressController::CPDFCompressController(CPDFMissionManager::Poster post, const std::wstring& settingsPath)
    : settings_(settingsPath), missions_(this, std::move(post), 1) {}

CPDFCompressController::~CPDFCompressController() { settings_.Save(); }

void CPDFCompressController::ConvertOne(const OfficeItemPtr& item, int state) {
  // States 0 and 2 queue the item, and any other state cancels it.
  if (state == 0 || state == 2) {
    settings_.ReportUsage(TrText(L"列表中的<单个转换>icon"));
    missions_.AddMission(item);
  } else {
    missions_.CancelMission(item);
  }
}

bool CPDFCompressController::StartAll(const std::vector<OfficeItemPtr>& items) {
  settings_.ReportUsage(TrText(L"<开始转换>按钮"));
  missions_.StartAll(items);
  return true;
}

// Same as StartAll but without a usage report.
void CPDFCompressController::JoinRun(const std::vector<OfficeItemPtr>& items) { missions_.StartAll(items); }

// Each mission copies the settings when it is created, so a later change only reaches missions
// created afterwards.
std::unique_ptr<CPOfficeMission> CPDFCompressController::CreateMission(const OfficeItemPtr& item) {
  return std::make_unique<CPDFCompressMission>(item, settings_);
}

}  // namespace tw::modules::documents
