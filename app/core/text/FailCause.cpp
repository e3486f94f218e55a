/*
 * Maps each failure cause to its untranslated Chinese source text, and FailCauseText passes that
 * text through the installed translator. None gives an empty text, which skips translation, so a
 * translator never sees an empty key.
 */
#include "app/core/text/FailCause.h"

#include "app/core/ui/UiBridge.h"

namespace tw::core {

const wchar_t* FailCauseSource(FailCause cause) {
  switch (cause) {
    case FailCause::Password: return L"受密码保护";
    case FailCause::Damaged: return L"文件已损坏或不完整";
    case FailCause::TooLarge: return L"文件超出处理上限";
    case FailCause::NotSmaller: return L"文件已无压缩空间";
    case FailCause::SampleRate: return L"不支持该音频的采样率";
    case FailCause::Unreadable: return L"无法识别该文件格式";
    case FailCause::NoRoom: return L"内存或磁盘空间不足";
    case FailCause::FileAccess: return L"文件无法读取或写入";
    case FailCause::Failed: return L"压缩失败";
    case FailCause::None: break;
  }
  return L"";
}

std::wstring FailCauseText(FailCause cause) {
  const std::wstring source = FailCauseSource(cause);
  return source.empty() ? source : TrText(source);
}

}  // namespace tw::core
