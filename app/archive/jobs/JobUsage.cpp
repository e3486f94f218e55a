/*
 * Builds one usage event with fixed window, type and user_type fields plus the caller's detail
 * pairs, and sends it under event id "1".
 */
#include "app/archive/jobs/JobUsage.h"

#include "app/core/maker/CCodeData.h"
#include "app/core/maker/UsageEvents.h"

using namespace tw::core;

namespace tw::archive {

void ReportJobUsage(const std::wstring& button, const std::vector<std::pair<std::wstring, std::wstring>>& details) {
  CCodeData event;
  event.SetWindow(L"MainWnd");
  event.SetButton(button);
  event.SetType(L"click");
  for (const auto& [key, value] : details) event.SetExtData(key, value);
  event.SetExtData(L"user_type", L"0");
  SendUsageEvent(L"1", event);
}

}  // namespace tw::archive
