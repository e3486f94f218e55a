#pragma once
// The usage event of the image page's start button: the run's settings.
#include <string>

#include "app/core/maker/CCodeData.h"

namespace tw::modules::imagegif {

struct CiCmpsParam;

core::CCodeData BuildImageUsageEvent(const CiCmpsParam& settings, const std::wstring& button);
// Sends the event when usage reports are on; nothing is built otherwise.
void ReportImageUsage(const CiCmpsParam& settings, const std::wstring& button);

}  // namespace tw::modules::imagegif
