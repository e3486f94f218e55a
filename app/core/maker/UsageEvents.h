#pragma once
// Usage events and the process-wide usage context.
#include <map>
#include <string>

namespace tw::core {

class CCodeData;

// Makes the usage context once: "function_module" = "other",
// "trigger_position" = "title".
void MakeUsageEventBase();
void SetUsageContext(const std::wstring& key, const std::wstring& value);
std::map<std::wstring, std::wstring> GetUsageContext();
// Whether the product service allows usage events ("1").
bool IsUsageReportOn();
// Hands the event id and the event's JSON to the product service's sink.
void SendUsageEvent(const std::wstring& eventId, const CCodeData& event);

}  // namespace tw::core
