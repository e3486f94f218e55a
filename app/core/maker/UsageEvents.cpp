/*
 * Keeps a process-wide usage context map behind a lock and passes usage events to the product
 * service as JSON text. The map is a function-local static, made with two default entries on the
 * first locked access. GetUsageContext returns a copy of it.
 */
#include "app/core/maker/UsageEvents.h"

#include <mutex>

#include "app/core/maker/CCodeData.h"
#include "app/core/maker/CProductServiceLoader.h"

namespace tw::core {

namespace {

std::mutex gContextLock;
std::map<std::wstring, std::wstring>* gContext = nullptr;  // guarded by gContextLock; made once, kept

std::map<std::wstring, std::wstring>& ContextLocked() {
  if (gContext == nullptr) {
    static std::map<std::wstring, std::wstring> context{{L"function_module", L"other"}, {L"trigger_position", L"title"}};
    gContext = &context;
  }
  return *gContext;
}

}  // namespace

void MakeUsageEventBase() {
  std::lock_guard lock(gContextLock);
  ContextLocked();
}

void SetUsageContext(const std::wstring& key, const std::wstring& value) {
  std::lock_guard lock(gContextLock);
  ContextLocked()[key] = value;
}

std::map<std::wstring, std::wstring> GetUsageContext() {
  std::lock_guard lock(gContextLock);
  return ContextLocked();
}

// Any flag other than exactly "1", including the empty service's "0", counts as off.
bool IsUsageReportOn() { return GetProductService().GetUsageReportFlag() == L"1"; }

void SendUsageEvent(const std::wstring& eventId, const CCodeData& event) {
  MakeUsageEventBase();
  GetProductService().SendUsageEvent(eventId, event.ToWString());
}

}  // namespace tw::core
