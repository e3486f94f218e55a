#include "app/modules/audiovideo/audio/data/CaConvertParams.h"

#include <map>
#include <mutex>

#include "app/core/settings/IniKeyTable.h"
#include "app/core/ui/UiBridge.h"

using namespace tw::core;

namespace tw::modules::audiovideo {

namespace {

struct ChoiceTexts {
  std::map<int, std::wstring> mode;
  std::map<int, std::wstring> level;
  std::map<int, std::wstring> size;
};

// The maps are filled on first use, after the translator is installed;
// pages on the UI thread and tasks may ask at once, so they are locked.
std::wstring LookUp(std::map<int, std::wstring> ChoiceTexts::*which, int id) {
  static std::mutex mutex;
  static ChoiceTexts texts;
  std::lock_guard lock(mutex);
  if ((texts.*which).empty()) {
    texts.mode = {{0, TrText(L"快速压缩")}, {1, TrText(L"按大小压缩")}};
    texts.level = {{0, TrText(L"保证音质")}, {1, TrText(L"普通压缩")}, {2, TrText(L"极限压缩")}};
    texts.size.clear();
    const wchar_t* sizes[] = {L"原大小10%", L"原大小20%", L"原大小30%", L"原大小40%", L"原大小50%",
                              L"原大小60%", L"原大小70%", L"原大小80%", L"原大小90%"};
    for (int i = 0; i < 9; ++i) texts.size[i] = TrText(sizes[i]);
  }
  auto it = (texts.*which).find(id);
  return it == (texts.*which).end() ? std::wstring() : it->second;
}

}  // namespace

CaConvertParams::CaConvertParams() : format(CaFormatInfo::FromId(kCaFormatMp3)), dir(DefaultOutputFolder()) {}

std::wstring CaConvertParams::GetStrengthText() const {
  if (type == 0) return GetLevelText(type_compress_level);
  if (type == 1) return GetSizeText(type_compress_size);
  return {};
}

CaFormatInfo CaConvertParams::ResolveOutputFormat(int sourceFormatId) const {
  CaFormatInfo row = format.id == kCaFormatKeepSource ? CaFormatInfo::FromId(sourceFormatId) : format;
  // The stored row may predate this build's encoders: ask the table again.
  if (!row.isOutput || !CaFormatInfo::FromId(row.id).isOutput || row.id == kCaFormatKeepSource)
    return CaFormatInfo::FromId(kCaFormatMp3);
  return row;
}

std::wstring CaConvertParams::GetModeText(int id) { return LookUp(&ChoiceTexts::mode, id); }
std::wstring CaConvertParams::GetLevelText(int id) { return LookUp(&ChoiceTexts::level, id); }
std::wstring CaConvertParams::GetSizeText(int id) { return LookUp(&ChoiceTexts::size, id); }

}  // namespace tw::modules::audiovideo
