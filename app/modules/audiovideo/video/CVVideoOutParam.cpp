#include "app/modules/audiovideo/video/CVVideoOutParam.h"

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

constexpr wchar_t kSection[] = L"PUBLIC";

const IniRangeRow<CVVideoOutParam> kRanges[] = {
    {L"outputType", &CVVideoOutParam::outputType, 0, 0, 1},
    {L"compresslevel", &CVVideoOutParam::compresslevel, 1, 0, 2},
    IniRangeEnd<CVVideoOutParam>(),
};

}  // namespace

const wchar_t* VideoModeName(int mode) {
  static constexpr const wchar_t* kNames[] = {L"速度优先", L"平衡", L"画质优先"};
  return mode >= 0 && mode < 3 ? kNames[mode] : kNames[1];
}

std::wstring CVVideoOutParam::GetModuleDir() { return GetDataDir() + L"module-video/"; }

CVVideoOutParam::CVVideoOutParam(const std::wstring& path) {
  const std::wstring desktop = GetDesktopDir();
  outdir = desktop.empty() ? desktop : desktop + L"/";
  const std::wstring file = path.empty() ? GetModuleDir() + L"config.ini" : path;
  // Without its folder the file cannot exist: the defaults stay, saving fails.
  if (CreateFolderPath(GetParentPath(file))) SetFile(file);
}

void CVVideoOutParam::Load() {
  if (!filePath.empty()) {
    SetSection(kSection);
    outdir = GetString(L"outdir", outdir);
    outputType = GetInt(L"outputType", outputType);
    compresslevel = GetInt(L"compresslevel", compresslevel);
    compresspercent = GetInt(L"compresspercent", compresspercent);
  }
  CheckIniRange(kRanges, this);
}

bool CVVideoOutParam::Save() {
  if (filePath.empty()) return false;
  SetSection(kSection);
  bool ok = WriteString(L"outdir", outdir);
  ok = WriteInt(L"outputType", outputType) && ok;
  ok = WriteInt(L"compresslevel", compresslevel) && ok;
  ok = WriteInt(L"compresspercent", compresspercent) && ok;
  return ok;
}

void CVVideoOutParam::ReportUsage(const std::wstring& button) const {
  MakeUsageEventBase();
  CCodeData event;
  event.SetWindow(L"MainWnd");
  event.SetButton(button);
  event.SetType(L"click");
  event.SetExtData(L"function_module", L"video");
  event.SetExtData(L"compressmode", TrText(VideoModeName(compresslevel)));
  event.SetExtData(L"compressivestrength", FormatWString(TrText(L"压缩百分比%d%%"), compresspercent));
  SendUsageEvent(L"1", event);
}

}  // namespace tw::shell
