/*
 * Stores the GIF page's settings and converts them to and from the ini file. One key table drives
 * both loading and saving. Each row links a key to a member and, for numbers, to a default and an
 * allowed range. Construction binds the file and loads it at once, and ReportUsage adds the
 * current level and ratio to a click event.
 */
#include "app/modules/imagegif/gif/CGGifOutParam.h"

#include "app/core/files/AppFolders.h"
#include "app/core/maker/CCodeData.h"
#include "app/core/maker/UsageEvents.h"
#include "app/core/settings/IniKeyTable.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"

using namespace tw::core;

namespace tw::modules::imagegif {

namespace {

constexpr wchar_t kSection[] = L"PUBLIC";

// Each row is a key, its member, and IniRange{default, min, max}. outdir has no range and keeps
// the value set in the constructor when its key is missing.
const IniKeyRow<CGGifOutParam> kKeys[] = {
    {L"compresslevel", &CGGifOutParam::compresslevel, IniRange{1, 0, 3}},
    {L"pixratio", &CGGifOutParam::pixratio, IniRange{50, 1, 100}},
    {L"outdir", &CGGifOutParam::outdir},
    {L"outputType", &CGGifOutParam::outputType, IniRange{0, 0, 1}},
};

}  // namespace

const wchar_t* GifLevelName(int level) {
  static constexpr const wchar_t* kNames[] = {L"高", L"中", L"低", L"保持原色"};
  // A level outside 0–3 is named as level 1.
  return level >= 0 && level < 4 ? kNames[level] : kNames[1];
}

std::wstring CGGifOutParam::DefaultPath() { return GetDataDir() + L"module-gif/config.ini"; }

// outdir is set to the default folder before Load, so a file without the key leaves that default
// in place.
CGGifOutParam::CGGifOutParam(const std::wstring& path) : outdir(DefaultOutputFolder()) {
  BindSettingsFile(*this, path.empty() ? DefaultPath() : path);
  Load();
}

void CGGifOutParam::Load() { LoadIniKeys(*this, kSection, kKeys); }

bool CGGifOutParam::Save() { return SaveIniKeys(*this, kSection, kKeys); }

void CGGifOutParam::ReportUsage(const std::wstring& button) const {
  MakeUsageEventBase();
  CCodeData event;
  event.SetWindow(L"MainWnd");
  event.SetButton(button);
  event.SetType(L"click");
  event.SetExtData(L"function_module", L"GIF");
  event.SetExtData(L"export_format", L"gif");
  // Fields this page has no setting for are sent empty.
  event.SetExtData(L"compressmode", L"");
  event.SetExtData(L"compressivestrength", TrText(GifLevelName(compresslevel)));
  // The ratio is sent as a percentage of the original resolution, for example 50 gives "…50%".
  event.SetExtData(L"aspectratio", FormatWString(TrText(L"原分辨率%d%%"), pixratio));
  event.SetExtData(L"expectedsize", L"");
  event.SetExtData(L"averagebitrate", L"");
  SendUsageEvent(L"1", event);
}

}  // namespace tw::modules::imagegif
