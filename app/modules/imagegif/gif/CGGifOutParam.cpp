#include "app/modules/imagegif/gif/CGGifOutParam.h"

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

const IniRangeRow<CGGifOutParam> kRanges[] = {
    {L"compresslevel", &CGGifOutParam::compresslevel, 1, 0, 3},
    {L"pixratio", &CGGifOutParam::pixratio, 50, 1, 100},
    {L"outputType", &CGGifOutParam::outputType, 0, 0, 1},
    IniRangeEnd<CGGifOutParam>(),
};

}  // namespace

const wchar_t* GifLevelName(int level) {
  static constexpr const wchar_t* kNames[] = {L"高", L"中", L"低", L"保持原色"};
  return level >= 0 && level < 4 ? kNames[level] : kNames[1];
}

std::wstring CGGifOutParam::DefaultPath() { return GetDataDir() + L"module-gif/config.ini"; }

CGGifOutParam::CGGifOutParam(const std::wstring& path) {
  const std::wstring desktop = GetDesktopDir();
  outdir = desktop.empty() ? desktop : desktop + L"/";
  const std::wstring file = path.empty() ? DefaultPath() : path;
  // Without its folder the file cannot exist: the defaults stay, saving fails.
  if (CreateFolderPath(GetParentPath(file))) SetFile(file);
  Load();
}

void CGGifOutParam::Load() {
  if (!filePath.empty()) {
    SetSection(kSection);
    compresslevel = GetInt(L"compresslevel", compresslevel);
    pixratio = GetInt(L"pixratio", pixratio);
    outdir = GetString(L"outdir", outdir);
    outputType = GetInt(L"outputType", outputType);
  }
  CheckIniRange(kRanges, this);
}

bool CGGifOutParam::Save() {
  if (filePath.empty()) return false;
  SetSection(kSection);
  bool ok = WriteInt(L"compresslevel", compresslevel);
  ok = WriteInt(L"pixratio", pixratio) && ok;
  ok = WriteString(L"outdir", outdir) && ok;
  ok = WriteInt(L"outputType", outputType) && ok;
  return ok;
}

void CGGifOutParam::ReportUsage(const std::wstring& button) const {
  MakeUsageEventBase();
  CCodeData event;
  event.SetWindow(L"MainWnd");
  event.SetButton(button);
  event.SetType(L"click");
  event.SetExtData(L"function_module", L"GIF");
  event.SetExtData(L"export_format", L"gif");
  event.SetExtData(L"compressmode", L"");
  event.SetExtData(L"compressivestrength", TrText(GifLevelName(compresslevel)));
  event.SetExtData(L"aspectratio", FormatWString(TrText(L"原分辨率%d%%"), pixratio));
  event.SetExtData(L"expectedsize", L"");
  event.SetExtData(L"averagebitrate", L"");
  SendUsageEvent(L"1", event);
}

}  // namespace tw::shell
