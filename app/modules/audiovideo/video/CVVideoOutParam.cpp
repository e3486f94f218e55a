/*
 * Keeps the video page's output settings in an ini file and reports clicks as usage events. The
 * constructor only binds the file, so Load must be called before the fields hold stored values.
 * Load and Save go through the one key table under the "PUBLIC" section, which keeps the keys read
 * and the keys written the same.
 */
#include "app/modules/audiovideo/video/CVVideoOutParam.h"

#include "app/core/files/AppFolders.h"
#include "app/core/maker/CCodeData.h"
#include "app/core/maker/UsageEvents.h"
#include "app/core/settings/IniKeyTable.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"

using namespace tw::core;

namespace tw::modules::audiovideo {

namespace {

constexpr wchar_t kSection[] = L"PUBLIC";

// The percent has no range: the items give values outside 1..100 a meaning.
const IniKeyRow<CVVideoOutParam> kKeys[] = {
    {L"outdir", &CVVideoOutParam::outdir},
    {L"outputType", &CVVideoOutParam::outputType, IniRange{0, 0, 1}},
    {L"compresslevel", &CVVideoOutParam::compresslevel, IniRange{1, 0, 2}},
    {L"compresspercent", &CVVideoOutParam::compresspercent},
};

}  // namespace

const wchar_t* VideoModeName(int mode) {
  static constexpr const wchar_t* kNames[] = {L"速度优先", L"平衡", L"画质优先"};
  // Any mode outside 0..2 reports under index 1's name, so -1 and 3 both give the balanced name.
  return mode >= 0 && mode < 3 ? kNames[mode] : kNames[1];
}

std::wstring CVVideoOutParam::GetModuleDir() { return GetDataDir() + L"module-video/"; }

// outdir starts at the default output folder, so a file without that key still leaves a usable
// folder.
CVVideoOutParam::CVVideoOutParam(const std::wstring& path) : outdir(DefaultOutputFolder()) {
  BindSettingsFile(*this, path.empty() ? GetModuleDir() + L"config.ini" : path);
}

void CVVideoOutParam::Load() { LoadIniKeys(*this, kSection, kKeys); }

bool CVVideoOutParam::Save() { return SaveIniKeys(*this, kSection, kKeys); }

void CVVideoOutParam::ReportUsage(const std::wstring& button) const {
  MakeUsageEventBase();
  CCodeData event;
  event.SetWindow(L"MainWnd");
  event.SetButton(button);
  event.SetType(L"click");
  event.SetExtData(L"function_module", L"video");
  // The mode name is translated before it is sent.
  event.SetExtData(L"compressmode", TrText(VideoModeName(compresslevel)));
  // The percent is formatted into the translated template, so a percent of 60 ends with "60%".
  event.SetExtData(L"compressivestrength", FormatWString(TrText(L"压缩百分比%d%%"), compresspercent));
  SendUsageEvent(L"1", event);
}

}  // namespace tw::modules::audiovideo
