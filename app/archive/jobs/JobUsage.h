#pragma once
// The usage event a job sends when it has run to its end: window "MainWnd",
// the start button's text, type "click", the job's details and
// "user_type" "0", with the event id "1".
#include <string>
#include <utility>
#include <vector>

namespace tw::archive {

void ReportJobUsage(const std::wstring& button, const std::vector<std::pair<std::wstring, std::wstring>>& details);

}  // namespace tw::archive
