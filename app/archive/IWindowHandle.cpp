#include "app/archive/IWindowHandle.h"

#include "platform/base/DebugOutput.h"
#include "platform/base/WideFormat.h"

IWindowHandle::~IWindowHandle() {
  tw::OutputDebugText(tw::FormatWide(L"%p %s\n", static_cast<const void*>(this), L"IWindowHandle::~IWindowHandle"));
}
