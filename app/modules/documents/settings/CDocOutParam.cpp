/*
 * Keeps the five shared keys in one table that both loading and saving use, names the ini file,
 * and sends the start click event. The level and mode names are lookups that fall back to medium
 * and quick mode.
 */
#include "app/modules/documents/settings/CDocOutParam.h"

#include "app/core/files/AppFolders.h"
#include "app/core/maker/CCodeData.h"
#include "app/core/maker/UsageEvents.h"
#include "app/core/settings/IniKeyTable.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"

using namespace tw::core;

namespace tw::modules::documents {

namespace {

// Each range reads as {default, min, max}; a stored ratio of 150 reads as 50. outputdir has no
// range.
const IniKeyRow<CDocOutParam> kKeys[] = {
    {L"model", &CDocOutParam::model, IniRange{0, 0, 1}},
    {L"level", &CDocOutParam::level, IniRange{1, 0, 2}},
    {L"ratio", &CDocOutParam::ratio, IniRange{50, 1, 100}},
    {L"outputdir", &CDocOutParam::outputdir},
    {L"outputType", &CDocOutParam::outputType, IniRange{0, 0, 1}},
};

}  // namespace

const wchar_t* DocLevelName(int level) {
  static constexpr const wchar_t* kNames[] = {L"高", L"中", L"低"};
  // An out-of-range level is named like level 1, medium.
  return level >= 0 && level < 3 ? kNames[level] : kNames[1];
}

// Any model but 1 is named quick mode.
const wchar_t* DocModeName(int model) { return model == 1 ? L"自定义压缩" : L"快速压缩"; }

// outputdir holds the default folder before binding. An empty path gives the data folder +
// moduleFolder + "/config.ini".
CDocOutParam::CDocOutParam(const wchar_t* moduleFolder, const std::wstring& path) : outputdir(DefaultOutputFolder()) {
  BindSettingsFile(*this, path.empty() ? GetDataDir() + moduleFolder + L"/config.ini" : path);
}

// Load and save share kKeys, so the keys read and the keys written cannot drift apart.
void CDocOutParam::LoadSection(const wchar_t* sectionName) { LoadIniKeys(*this, sectionName, kKeys); }

bool CDocOutParam::SaveSection(const wchar_t* sectionName) { return SaveIniKeys(*this, sectionName, kKeys); }

void CDocOutParam::Report(const std::wstring& button, const wchar_t* module) const {
  MakeUsageEventBase();
  CCodeData event;
  event.SetWindow(L"MainWnd");
  event.SetButton(button);
  event.SetType(L"click");
  event.SetExtData(L"function_module", module);
  // The mode is reported only for 0 or 1. Quick mode adds the level name, and custom mode adds the
  // ratio, where "%%" prints a literal percent, so 50 becomes "50%".
  if (model == 0 || model == 1) event.SetExtData(L"compressmode", TrText(DocModeName(model)));
  if (model == 0) event.SetExtData(L"compressivestrength", TrText(DocLevelName(level)));
  if (model == 1) event.SetExtData(L"compressratio", FormatWString(L"%d%%", ratio));
  SendUsageEvent(L"1", event);
}

}  // namespace tw::modules::documents
