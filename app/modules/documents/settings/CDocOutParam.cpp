#include "app/modules/documents/settings/CDocOutParam.h"

#include "app/core/files/AppFolders.h"
#include "app/core/files/FolderOps.h"
#include "app/core/files/PathText.h"
#include "app/core/maker/CCodeData.h"
#include "app/core/maker/UsageEvents.h"
#include "app/core/settings/CheckIniRange.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"

namespace tw::shell {

namespace {

const IniRangeRow<CDocOutParam> kRanges[] = {
    {L"model", &CDocOutParam::model, 0, 0, 1},
    {L"level", &CDocOutParam::level, 1, 0, 2},
    {L"ratio", &CDocOutParam::ratio, 50, 1, 100},
    {L"outputType", &CDocOutParam::outputType, 0, 0, 1},
    IniRangeEnd<CDocOutParam>(),
};

}  // namespace

const wchar_t* DocLevelName(int level) {
  static constexpr const wchar_t* kNames[] = {L"高", L"中", L"低"};
  return level >= 0 && level < 3 ? kNames[level] : kNames[1];
}

const wchar_t* DocModeName(int model) { return model == 1 ? L"自定义压缩" : L"快速压缩"; }

CDocOutParam::CDocOutParam(const wchar_t* moduleFolder, const std::wstring& path) {
  const std::wstring desktop = GetDesktopDir();
  outputdir = desktop.empty() ? desktop : desktop + L"/";
  const std::wstring file = path.empty() ? GetDataDir() + moduleFolder + L"/config.ini" : path;
  // Without its folder the file cannot exist: the defaults stay, saving fails.
  if (CreateFolderPath(GetParentPath(file))) SetFile(file);
}

void CDocOutParam::LoadSection(const wchar_t* sectionName) {
  if (!filePath.empty()) {
    SetSection(sectionName);
    outputdir = GetString(L"outputdir", outputdir);
    model = GetInt(L"model", model);
    level = GetInt(L"level", level);
    ratio = GetInt(L"ratio", ratio);
    outputType = GetInt(L"outputType", outputType);
  }
  CheckIniRange(kRanges, this);
}

bool CDocOutParam::SaveSection(const wchar_t* sectionName) {
  if (filePath.empty()) return false;
  SetSection(sectionName);
  bool ok = WriteInt(L"model", model);
  ok = WriteInt(L"level", level) && ok;
  ok = WriteInt(L"ratio", ratio) && ok;
  ok = WriteString(L"outputdir", outputdir) && ok;
  ok = WriteInt(L"outputType", outputType) && ok;
  return ok;
}

void CDocOutParam::Report(const std::wstring& button, const wchar_t* module) const {
  MakeUsageEventBase();
  CCodeData event;
  event.SetWindow(L"MainWnd");
  event.SetButton(button);
  event.SetType(L"click");
  event.SetExtData(L"function_module", module);
  if (model == 0 || model == 1) event.SetExtData(L"compressmode", TrText(DocModeName(model)));
  if (model == 0) event.SetExtData(L"compressivestrength", TrText(DocLevelName(level)));
  if (model == 1) event.SetExtData(L"compressratio", FormatWString(L"%d%%", ratio));
  SendUsageEvent(L"1", event);
}

}  // namespace tw::shell
