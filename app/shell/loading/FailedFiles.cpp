#include "app/core/UiBridge.h"
#include "app/shell/loading/FailedFiles.h"
#include "platform/base/WideFormat.h"

void ShowFailedFiles(const std::vector<std::wstring>& names) {
  auto prompt = GetUserPrompt();
  if (!prompt || names.empty()) return;
  std::vector<std::wstring> lines;
  lines.push_back(tw::FormatWide(TrText(L"已为您过滤%d个无法识别或已经存在的文件！"), static_cast<int>(names.size())));
  lines.insert(lines.end(), names.begin(), names.end());
  prompt->ShowTip({TrText(L"提示"), lines, TrText(L"确认"), L""});
}
